# The core's modules and the direction between them.
#
# penwick_module(NAME SOURCES files... [DEPENDS modules...] [LIBRARIES libraries...])
# builds src/NAME as the static library penwick_NAME. DEPENDS names every
# module whose headers the module includes; each must be defined before it,
# so the order of definition is the order of the layers and no circle can
# form. LIBRARIES are outside libraries, linked privately.
#
# A build step checks the includes: a file of the module that includes
# "<module>/..." for a module outside DEPENDS (or itself) stops the build.
# Ninja runs the step again whenever a file of the module changes.

set(PENWICK_CHECK_INCLUDES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)

# Makes `target` wait for a check of every .hpp and .cpp in `folder` against
# the modules in `allowed`.
function(penwick_check_includes target folder allowed)
  file(GLOB files CONFIGURE_DEPENDS ${folder}/*.hpp ${folder}/*.cpp)
  string(REPLACE ";" "," allowed_text "${allowed}")
  string(REPLACE ";" "," modules_text "${PENWICK_CORE_MODULES};${PENWICK_SHELL_MODULES}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.includes-checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DALLOWED=${allowed_text} -DMODULES=${modules_text}
            -DSTAMP=${stamp} -P ${PENWICK_CHECK_INCLUDES_SCRIPT}
    DEPENDS ${files} ${PENWICK_CHECK_INCLUDES_SCRIPT}
    COMMENT "Checking the includes of ${folder}"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()

function(penwick_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LIBRARIES" ${ARGN})
  set(reachable ${ARG_DEPENDS})
  foreach(dependency IN LISTS ARG_DEPENDS)
    if(NOT TARGET penwick_${dependency})
      message(FATAL_ERROR "module ${name} depends on ${dependency}, which is not defined before it")
    endif()
    get_property(below GLOBAL PROPERTY PENWICK_REACHABLE_${dependency})
    list(APPEND reachable ${below})
  endforeach()
  list(REMOVE_DUPLICATES reachable)
  # Everything the module builds on, directly or not: what its tests may use.
  set_property(GLOBAL PROPERTY PENWICK_REACHABLE_${name} ${reachable})

  add_library(penwick_${name} STATIC ${ARG_SOURCES})
  list(TRANSFORM ARG_DEPENDS PREPEND penwick_ OUTPUT_VARIABLE dependency_targets)
  target_link_libraries(penwick_${name} PUBLIC penwick_options ${dependency_targets} PRIVATE ${ARG_LIBRARIES})
  penwick_check_includes(penwick_${name} ${CMAKE_CURRENT_SOURCE_DIR} "${name};${ARG_DEPENDS}")
endfunction()
