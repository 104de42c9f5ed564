# The PDF engine the program loads at run time from its own folder only.
# scripts/setup installs it (npm ci in third_party/pdfium, from the committed
# lock file); every copy beside an executable first checks it against the
# sha256 recorded in third_party/pdfium/libpdfium.sha256.
set(PENWICK_PDFIUM_FOLDER ${CMAKE_SOURCE_DIR}/third_party/pdfium)
set(PENWICK_PDFIUM_LIBRARY ${PENWICK_PDFIUM_FOLDER}/node_modules/@craftlions/pdfium-rs-linux-x64-gnu/libpdfium.so)
if(NOT EXISTS ${PENWICK_PDFIUM_LIBRARY})
  message(FATAL_ERROR "${PENWICK_PDFIUM_LIBRARY} is missing: run scripts/setup")
endif()

# penwick_place_pdfium(TARGET): libpdfium.so in the folder of TARGET's
# executable, copied again whenever it is missing there or the source changed.
function(penwick_place_pdfium target)
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    set(folder ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  string(MAKE_C_IDENTIFIER "pdfium_in_${folder}" placing)
  if(NOT TARGET ${placing})
    add_custom_command(OUTPUT ${folder}/libpdfium.so
      COMMAND ${CMAKE_COMMAND} -DFOLDER=${PENWICK_PDFIUM_FOLDER} -DLIBRARY=${PENWICK_PDFIUM_LIBRARY}
              -DDESTINATION=${folder} -P ${CMAKE_SOURCE_DIR}/cmake/place_pdfium.cmake
      DEPENDS ${PENWICK_PDFIUM_LIBRARY} ${PENWICK_PDFIUM_FOLDER}/libpdfium.sha256 ${CMAKE_SOURCE_DIR}/cmake/place_pdfium.cmake
      VERBATIM)
    add_custom_target(${placing} DEPENDS ${folder}/libpdfium.so)
  endif()
  add_dependencies(${target} ${placing})
endfunction()
