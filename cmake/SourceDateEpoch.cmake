# Writes the source date, in seconds since 1970, to OUTPUT when it differs
# from what is there: SOURCE_DATE_EPOCH when set, else the committer time of
# SOURCE_DIR's last commit. Sources outside git without SOURCE_DATE_EPOCH
# get 0, still the same in every build.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed)
    message(STATUS "No git history and no SOURCE_DATE_EPOCH: the source date is 0")
    set(epoch 0)
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: '${epoch}'")
endif()
file(WRITE "${OUTPUT}.tmp" "${epoch}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
