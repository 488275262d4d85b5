# Prints and records the size of EXECUTABLE less the size of the PAYLOAD it
# embeds (run by slm_report_payload_overhead after each link).
file(SIZE "${EXECUTABLE}" executable_bytes)
file(SIZE "${PAYLOAD}" payload_bytes)
math(EXPR overhead_bytes "${executable_bytes} - ${payload_bytes}")
math(EXPR overhead_kib "(${overhead_bytes} + 1023) / 1024")
cmake_path(GET EXECUTABLE FILENAME name)
message(STATUS "${name}: ${executable_bytes} bytes, of which the payload ${payload_bytes}; "
               "the program without it: ${overhead_bytes} bytes (${overhead_kib} KiB)")
file(WRITE "${EXECUTABLE}.overhead.json"
"{\"executable\": \"${EXECUTABLE}\", \"executable_bytes\": ${executable_bytes}, \
\"payload\": \"${PAYLOAD}\", \"payload_bytes\": ${payload_bytes}, \
\"overhead_bytes\": ${overhead_bytes}}
")
