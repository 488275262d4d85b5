# The program's image is read whole before it runs, also from a network share
# or a removable drive (run-from-swap.mjs says why).

set(_slm_run_from_swap_script ${CMAKE_CURRENT_LIST_DIR}/run-from-swap.mjs)

# slm_run_from_swap(<target>)
# Sets IMAGE_FILE_NET_RUN_FROM_SWAP and IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP in
# the PE executable <target> after each link.
function(slm_run_from_swap target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${NODE_EXECUTABLE} ${_slm_run_from_swap_script} $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
