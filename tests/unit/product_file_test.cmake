# The build refuses a product.json whose values are missing or would break a
# path, a registry key or a C++ literal, naming the key; a good file passes.
#   cmake -DSOURCE=<repository> -DWORK=<scratch folder> -P product_file_test.cmake
file(READ ${SOURCE}/common/product.json good)

# Each case: a name, then the JSON member that replaces the good one (or
# REMOVE key), then the key the refusal must name.
set(cases
  "product folder missing|REMOVE product_folder_name|product_folder_name"
  "product folder empty|\"product_folder_name\": \"\"|product_folder_name"
  "product folder with a backslash|\"product_folder_name\": \"salt\\\\marsh\"|product_folder_name"
  "product folder with a slash|\"product_folder_name\": \"salt/marsh\"|product_folder_name"
  "product folder with a quote|\"product_folder_name\": \"salt\\\"marsh\"|product_folder_name"
  "product folder with a colon|\"product_folder_name\": \"C:marsh\"|product_folder_name"
  "product folder with a tab|\"product_folder_name\": \"salt\\tmarsh\"|product_folder_name"
  "product folder ending in a dot|\"product_folder_name\": \"salt marsh.\"|product_folder_name"
  "product folder ending in a space|\"product_folder_name\": \"salt marsh \"|product_folder_name"
  "product folder is ..|\"product_folder_name\": \"..\"|product_folder_name"
  "product folder not a text|\"product_folder_name\": 7|product_folder_name"
  "launch list missing|REMOVE launch_executables|launch_executables"
  "launch list empty|\"launch_executables\": []|launch_executables"
  "launch list not a list|\"launch_executables\": \"desktop.exe\"|launch_executables"
  "launch list holding a number|\"launch_executables\": [\"desktop.exe\", 1]|launch_executables"
  "launch entry with a path|\"launch_executables\": [\"bin\\\\desktop.exe\"]|launch_executables"
  "launch entry with a semicolon|\"launch_executables\": [\"a;b.exe\"]|launch_executables"
  "launch entry with a star|\"launch_executables\": [\"*.exe\"]|launch_executables"
  "identity with a quote|\"product_name\": \"salt \\\"marsh\\\" setup\"|product_name"
  "version not three numbers|\"version\": \"1.0\"|version")

# The good file with one member replaced or removed.
function(variant member out)
  if(member MATCHES "^REMOVE (.*)$")
    string(JSON text REMOVE "${good}" ${CMAKE_MATCH_1})
  else()
    string(REGEX MATCH "^\"([a-z_]+)\": (.*)$" _ "${member}")
    string(JSON text SET "${good}" ${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(check file)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSLM_PRODUCT_FILE=${file} -P ${SOURCE}/cmake/Product.cmake
    RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
  set(status ${status} PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${WORK})
set(failures "")
check(${SOURCE}/common/product.json)
if(NOT status EQUAL 0)
  string(APPEND failures "the project's own product.json is refused: ${errors}\n")
endif()
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 what)
  list(GET parts 1 member)
  list(GET parts 2 key)
  variant("${member}" text)
  set(file ${WORK}/product.json)
  file(WRITE ${file} "${text}")
  check(${file})
  if(status EQUAL 0)
    string(APPEND failures "${what}: accepted\n")
  elseif(NOT errors MATCHES "\"${key}\"")
    string(APPEND failures "${what}: refused without naming \"${key}\": ${errors}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH cases count)
message("product.json: the good file passes, ${count} bad ones are refused naming their key")
