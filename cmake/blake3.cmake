# The official BLAKE3 C implementation as Debian installs it with
# librust-blake3-dev; found by a glob so a new packaged version still builds.
file(GLOB PENWICK_BLAKE3_DIRS /usr/share/cargo/registry/blake3-*/c)
list(SORT PENWICK_BLAKE3_DIRS COMPARE NATURAL ORDER DESCENDING)
list(GET PENWICK_BLAKE3_DIRS 0 BLAKE3_DIR)
if(NOT EXISTS "${BLAKE3_DIR}/blake3.c")
  message(FATAL_ERROR "BLAKE3 C sources not found: install librust-blake3-dev")
endif()

add_library(blake3 STATIC
  ${BLAKE3_DIR}/blake3.c
  ${BLAKE3_DIR}/blake3_dispatch.c
  ${BLAKE3_DIR}/blake3_portable.c
  ${BLAKE3_DIR}/blake3_sse2_x86-64_unix.S
  ${BLAKE3_DIR}/blake3_sse41_x86-64_unix.S
  ${BLAKE3_DIR}/blake3_avx2_x86-64_unix.S
  ${BLAKE3_DIR}/blake3_avx512_x86-64_unix.S)
target_include_directories(blake3 SYSTEM PUBLIC ${BLAKE3_DIR})
target_compile_options(blake3 PRIVATE -O2)
set_target_properties(blake3 PROPERTIES POSITION_INDEPENDENT_CODE ON)
