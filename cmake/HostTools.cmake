# Programs that run on the build machine during the build (bundle compressor,
# dictionary extractor, ...). In the native build they are ordinary targets; in
# the cross build they come from a nested native build of tools/host.
#
# slm_host_tool(<name>) sets SLM_HOST_TOOL_<name> to the program's path and
# SLM_HOST_TOOL_<name>_DEPENDS to what a custom command must depend on.

if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(_slm_host_dir ${CMAKE_BINARY_DIR}/host-tools)
  set(_slm_host_names slm-bundle slm-brotli-dictionary slm-payload-version)
  set(_slm_host_products "")
  foreach(_name IN LISTS _slm_host_names)
    list(APPEND _slm_host_products ${_slm_host_dir}/${_name})
  endforeach()
  ExternalProject_Add(slm_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/host
    BINARY_DIR ${_slm_host_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${_slm_host_products})
else()
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools/host ${CMAKE_BINARY_DIR}/host-tools)
endif()

function(slm_host_tool name)
  if(CMAKE_CROSSCOMPILING)
    set(SLM_HOST_TOOL_${name} ${_slm_host_dir}/${name} PARENT_SCOPE)
    set(SLM_HOST_TOOL_${name}_DEPENDS slm_host_tools ${_slm_host_dir}/${name} PARENT_SCOPE)
  else()
    set(SLM_HOST_TOOL_${name} $<TARGET_FILE:${name}> PARENT_SCOPE)
    set(SLM_HOST_TOOL_${name}_DEPENDS ${name} PARENT_SCOPE)
  endif()
endfunction()
