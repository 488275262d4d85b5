// Interim implementation on the system's libbrotli, Linux face only.
#include "brotli/decode.h"

#include <brotli/decode.h>

namespace slm::brotli {

DecodeResult decode(std::span<const std::uint8_t> stream, std::size_t max_output) {
  DecodeResult result;
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  const std::uint8_t* next_in = stream.data();
  std::size_t avail_in = stream.size();
  std::uint8_t chunk[65536];
  for (;;) {
    std::uint8_t* next_out = chunk;
    std::size_t avail_out = sizeof chunk;
    BrotliDecoderResult r =
        BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    std::size_t produced = sizeof chunk - avail_out;
    if (result.bytes.size() + produced > max_output) {
      result.error = DecodeError::output_limit;
      break;
    }
    result.bytes.insert(result.bytes.end(), chunk, chunk + produced);
    if (r == BROTLI_DECODER_RESULT_SUCCESS) {
      if (avail_in != 0) result.error = DecodeError::malformed;
      break;
    }
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
      result.error = DecodeError::truncated;
      break;
    }
    if (r == BROTLI_DECODER_RESULT_ERROR) {
      result.error = DecodeError::malformed;
      break;
    }
  }
  BrotliDecoderDestroyInstance(state);
  if (!result.ok()) result.bytes.clear();
  return result;
}

std::string_view describe(DecodeError error) {
  switch (error) {
    case DecodeError::none: return "no error";
    case DecodeError::truncated: return "brotli stream is truncated";
    case DecodeError::malformed: return "brotli stream is malformed";
    case DecodeError::output_limit: return "brotli output exceeds the limit";
  }
  return "unknown brotli error";
}

}  // namespace slm::brotli
