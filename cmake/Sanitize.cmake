# SLM_SANITIZE builds the Brotli decoder and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (the `sanitize` preset); any finding aborts the test.
option(SLM_SANITIZE "Build the Brotli decoder and its tests with ASan and UBSan" OFF)

function(slm_sanitize target)
  if(SLM_SANITIZE)
    set(flags -fsanitize=address,undefined -fno-sanitize-recover=all)
    target_compile_options(${target} PRIVATE ${flags} -fno-omit-frame-pointer)
    # Public, so that whatever links the instrumented code links the runtimes.
    target_link_options(${target} PUBLIC ${flags})
  endif()
endfunction()
