# cmake -DFOLDER=... -DLIBRARY=... -DDESTINATION=... -P place_pdfium.cmake
# Copies the engine into DESTINATION only when it has the recorded sha256.
file(STRINGS ${FOLDER}/libpdfium.sha256 recorded LIMIT_COUNT 1)
string(REGEX MATCH "^[0-9a-f]+" expected "${recorded}")
file(SHA256 ${LIBRARY} actual)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} has sha256 ${actual}, not the recorded ${expected}")
endif()
# A fresh file renamed into place: a program still running keeps the copy it
# loaded, and the new time stamp tells the build the copy is done.
file(COPY_FILE ${LIBRARY} ${DESTINATION}/libpdfium.so.new)
file(RENAME ${DESTINATION}/libpdfium.so.new ${DESTINATION}/libpdfium.so)
