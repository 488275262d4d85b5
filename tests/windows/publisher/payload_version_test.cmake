# slm-payload-version, which the build runs on the payload: the version to
# embed is the version resource's, or the one given when there is none; a
# given version that differs from the resource's, no version at all, and a
# version that would break the C++ literal stop the build, naming the file and
# the versions.
#   cmake -DTOOL=<slm-payload-version> -DVERSIONED=<installer with 0.18.0>
#         -DUNVERSIONED=<installer without a version resource> -DWORK=<folder>
#         -P payload_version_test.cmake

# Each case: what, the file (VERSIONED or UNVERSIONED), the version given (or
# -), then the version written, or FAILS followed by texts the refusal names.
set(cases
  "resource only|VERSIONED|-|0.18.0"
  "resource and the same version|VERSIONED|0.18.0|0.18.0"
  "given only|UNVERSIONED|2.5.1|2.5.1"
  "resource and another version|VERSIONED|9.9.9|FAILS,VERSIONED,\"0.18.0\",9.9.9"
  "neither|UNVERSIONED|-|FAILS,UNVERSIONED,-DSLM_PRODUCT_VERSION="
  "given with a quote|UNVERSIONED|1\"2|FAILS,UNVERSIONED,unexpected character")

file(MAKE_DIRECTORY ${WORK})
set(header ${WORK}/version.h)
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 what)
  list(GET parts 1 which)
  list(GET parts 2 given)
  list(GET parts 3 expected)
  set(file ${${which}})
  set(arguments ${file} ${header})
  if(NOT given STREQUAL "-")
    list(APPEND arguments "${given}")
  endif()
  file(REMOVE ${header})
  execute_process(COMMAND ${TOOL} ${arguments} RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(expected MATCHES "^FAILS")
    string(REPLACE "," ";" named "${expected}")
    list(REMOVE_AT named 0)
    if(status EQUAL 0)
      string(APPEND failures "${what}: accepted\n")
    elseif(EXISTS ${header})
      string(APPEND failures "${what}: refused but left a header\n")
    endif()
    foreach(text IN LISTS named)
      if(DEFINED ${text})
        set(text ${${text}})
      endif()
      string(FIND "${errors}" "${text}" at)
      if(at EQUAL -1)
        string(APPEND failures "${what}: the refusal does not name ${text}: ${errors}\n")
      endif()
    endforeach()
  elseif(NOT status EQUAL 0)
    string(APPEND failures "${what}: refused: ${errors}\n")
  else()
    file(READ ${header} written)
    if(NOT written MATCHES "kPayloadProductVersion = \"${expected}\";")
      string(APPEND failures "${what}: wrote ${written}\n")
    endif()
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
