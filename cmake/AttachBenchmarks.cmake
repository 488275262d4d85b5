# Reads bench/ into a build whose top-level CMakeLists.txt does not add it.
# tools/bench configures its own build folder with
#   -DCMAKE_PROJECT_salt_marsh_setup_INCLUDE=<this file>
# which project() includes; once the top level has been read, bench/ is read
# in its scope, unless the top level has added it as a folder by then.
# (A deferred call may not add a folder, so it includes the file instead.)
function(_slm_attach_benchmarks)
  get_property(added DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  if(NOT ${CMAKE_SOURCE_DIR}/bench IN_LIST added)
    include(${CMAKE_SOURCE_DIR}/bench/CMakeLists.txt)
  endif()
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _slm_attach_benchmarks)
