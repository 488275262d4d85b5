# SLM_SANITIZE builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (the `sanitize` preset): the decoder's tests, and
# the Linux program whose ending while a job runs the end-to-end tests check.
# Any finding aborts.
option(SLM_SANITIZE "Build with ASan and UBSan" OFF)

if(SLM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
