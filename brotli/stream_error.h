#pragma once
// How the decoder's parts give up on a stream: they throw a StreamError, which
// decode() turns into its result. Nothing outside the decoder sees it.

#include <string_view>

#include "brotli/decode.h"

namespace slm::brotli {

struct StreamError {
  DecodeError error;
  std::string_view detail;
};

[[noreturn]] inline void throw_stream_error(DecodeError error, std::string_view detail) {
  throw StreamError{error, detail};
}

}  // namespace slm::brotli
