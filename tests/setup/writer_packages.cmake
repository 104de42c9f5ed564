# cmake -DWRITER=LIST -DTESTS=LIST -P writer_packages.cmake
# Fails when the writer's set-up (scripts/run) would install a package that
# only the tests need: one of the tests' own list, or an input method, a test
# framework or a virtual display, which can change a writer's desktop.
cmake_minimum_required(VERSION 3.25)

function(read_packages file out)
  file(STRINGS "${file}" lines)
  set(packages "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line)
      list(APPEND packages "${line}")
    endif()
  endforeach()
  set(${out} "${packages}" PARENT_SCOPE)
endfunction()

read_packages("${WRITER}" writer)
read_packages("${TESTS}" tests)
if(NOT writer OR NOT tests)
  message(FATAL_ERROR "an empty package list: ${WRITER} or ${TESTS}")
endif()

set(offending "")
foreach(package IN LISTS writer)
  if(package IN_LIST tests OR package MATCHES "^(ibus|fcitx|libgtest|libgmock|libbenchmark|googletest)|^(xvfb|xdotool|openbox)$")
    list(APPEND offending "${package}")
  endif()
endforeach()
if(offending)
  message(FATAL_ERROR "the writer's set-up installs test-only packages: ${offending}")
endif()
