# Outside libraries that an executable may take in as static archives.
#
# penwick_external(NAME SHARED target ARCHIVES names... [SYSTEM libraries...])
# defines penwick_external_NAME, which a module lists among its LIBRARIES in
# place of the shared library `target`. An executable whose property
# PENWICK_STATIC_EXTERNALS is true links the archives lib<name>.a instead,
# then the SYSTEM libraries they need: a program started afresh for every
# command line (penwick-call) then spends no time loading and relocating
# those libraries and the C++ runtime they bring along.
set(penwick_static_externals "$<BOOL:$<TARGET_PROPERTY:PENWICK_STATIC_EXTERNALS>>")

# Each module that links a library defines it; the first definition holds.
function(penwick_external name)
  if(TARGET penwick_external_${name})
    return()
  endif()
  cmake_parse_arguments(ARG "" "SHARED" "ARCHIVES;SYSTEM" ${ARGN})
  add_library(penwick_external_${name} INTERFACE)
  target_link_libraries(penwick_external_${name} INTERFACE "$<$<NOT:${penwick_static_externals}>:${ARG_SHARED}>")
  foreach(archive IN LISTS ARG_ARCHIVES)
    find_library(PENWICK_ARCHIVE_${archive} NAMES lib${archive}.a REQUIRED)
    target_link_libraries(penwick_external_${name} INTERFACE
      "$<${penwick_static_externals}:${PENWICK_ARCHIVE_${archive}}>")
  endforeach()
  foreach(library IN LISTS ARG_SYSTEM)
    target_link_libraries(penwick_external_${name} INTERFACE "$<${penwick_static_externals}:${library}>")
  endforeach()
endfunction()

# Makes `target` an executable that links the outside libraries above, and
# the C++ runtime, statically.
function(penwick_link_externals_statically target)
  set_target_properties(${target} PROPERTIES PENWICK_STATIC_EXTERNALS ON)
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
endfunction()
