# What the shipped executable takes beside its payload, and what shows it.

set(_slm_overhead_script ${CMAKE_CURRENT_LIST_DIR}/PayloadOverheadReport.cmake)

# slm_small_executable(<target>)
# Leaves out of <target>'s file what the program never runs or reads: the
# symbol table and the debug sections that the static runtime brings along
# (-s), and the sections nothing refers to (--gc-sections). Debug builds keep
# both.
function(slm_small_executable target)
  target_link_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-s;-Wl,--gc-sections>")
endfunction()

# slm_link_map(<target>)
# Writes the linker's map of <target> as <target>.map in the current binary
# folder: which archive member brought what into the file, and why.
function(slm_link_map target)
  target_link_options(${target} PRIVATE "-Wl,-Map=${CMAKE_CURRENT_BINARY_DIR}/${target}.map")
endfunction()

# slm_report_payload_overhead(<target> <payload file>)
# After each link of <target>, prints what the program itself takes in its
# file: the file's size less the size of the payload it embeds. The figures
# are also written beside it, in <target file>.overhead.json, for tools/bench.
function(slm_report_payload_overhead target payload)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXECUTABLE=$<TARGET_FILE:${target}> -DPAYLOAD=${payload}
            -P ${_slm_overhead_script}
    VERBATIM)
endfunction()
