# Two builds of one commit give the same bytes, whatever folder they run in
# and whenever they run.

# Neither the source nor the build folder reaches an object (__FILE__,
# debug information). The build folder lies inside the source folder here,
# so its mapping comes last: GCC tries the last matching one first.
add_compile_options(
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
  -ffile-prefix-map=${PROJECT_BINARY_DIR}/=build/)

# The time stamp ld writes into a PE header: SOURCE_DATE_EPOCH from the
# environment, else the time of the commit the sources come from. It is
# written to a file at every build, and only when it changed, so that a new
# commit relinks what carries it and an unchanged one relinks nothing.
set(SLM_SOURCE_DATE_EPOCH_FILE ${CMAKE_BINARY_DIR}/source-date-epoch)
add_custom_target(slm_source_date_epoch
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DOUTPUT=${SLM_SOURCE_DATE_EPOCH_FILE} -P ${CMAKE_CURRENT_LIST_DIR}/SourceDateEpoch.cmake
  BYPRODUCTS ${SLM_SOURCE_DATE_EPOCH_FILE}
  COMMENT "Reading the source date"
  VERBATIM)

set(_slm_link_at_source_date ${CMAKE_CURRENT_LIST_DIR}/link-at-source-date)

# slm_source_dated_link(<target>)
# Links the PE executable <target> with the source date as its time stamp.
function(slm_source_dated_link target)
  set_target_properties(${target} PROPERTIES
    C_LINKER_LAUNCHER "${_slm_link_at_source_date};${SLM_SOURCE_DATE_EPOCH_FILE}"
    CXX_LINKER_LAUNCHER "${_slm_link_at_source_date};${SLM_SOURCE_DATE_EPOCH_FILE}"
    LINK_DEPENDS ${SLM_SOURCE_DATE_EPOCH_FILE})
  add_dependencies(${target} slm_source_date_epoch)
endfunction()
