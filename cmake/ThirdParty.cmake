# Libraries taken from Debian, usable by both faces.

# nlohmann/json is header-only; the cross build must not search /usr/include as
# a whole, so its headers are copied into the build tree and used from there.
set(_slm_json_dir ${CMAKE_BINARY_DIR}/third_party/include)
if(NOT EXISTS ${_slm_json_dir}/nlohmann/json.hpp)
  file(COPY /usr/include/nlohmann DESTINATION ${_slm_json_dir})
endif()
add_library(slm_json INTERFACE)
target_include_directories(slm_json SYSTEM INTERFACE ${_slm_json_dir})
# The library's throws without the messages they build (common/json_throw.h),
# given to every target that uses it, so that no two see the library alike.
target_compile_options(slm_json INTERFACE
  "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/common/json_throw.h>")

# GoogleTest from Debian's sources, compiled by the same toolchain as the tests.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
