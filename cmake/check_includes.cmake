# cmake -DFOLDER=dir -DALLOWED=a,b -DMODULES=a,b,c -DSTAMP=file -P check_includes.cmake
# Fails when a .hpp or .cpp in FOLDER includes "<module>/..." for a module of
# MODULES that is not in ALLOWED; touches STAMP when every include passes.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" allowed "${ALLOWED}")
string(REPLACE "," ";" modules "${MODULES}")
file(GLOB files ${FOLDER}/*.hpp ${FOLDER}/*.cpp)
set(violations "")
foreach(file IN LISTS files)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(include IN LISTS includes)
    string(REGEX MATCH "\"([^\"/]+)/" ignored "${include}")
    set(module ${CMAKE_MATCH_1})
    # The window layer lives below platform/ but is a module of its own.
    if(include MATCHES "\"platform/gui/")
      set(module platform_gui)
    endif()
    if(module IN_LIST modules AND NOT module IN_LIST allowed)
      string(STRIP "${include}" include)
      string(APPEND violations "\n  ${file}: ${include}")
    endif()
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "Includes outside the declared dependencies (${ALLOWED}):${violations}")
endif()
file(TOUCH ${STAMP})
