# The project's own targets build warning-free.
function(slm_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(SLM_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
