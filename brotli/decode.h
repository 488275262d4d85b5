#pragma once
// Decoding of whole Brotli streams (RFC 7932) held in memory.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace slm::brotli {

enum class DecodeError {
  none,
  truncated,     // the stream ends before its last meta-block is complete
  malformed,     // the stream breaks a rule of the format
  output_limit,  // the decoded data would exceed the caller's limit
};

struct DecodeResult {
  std::vector<std::uint8_t> bytes;
  DecodeError error = DecodeError::none;
  std::string_view detail;  // the rule the stream broke, for logs; empty on success
  bool ok() const { return error == DecodeError::none; }
};

// Decodes one complete stream into a new buffer of at most `max_output` bytes.
// The fill bits after the last meta-block must be zero; whole bytes after the
// stream's end are ignored, as libbrotli's one-shot decoder ignores them.
// A meta-block that announces more data than the limit allows fails with
// output_limit before it is decoded.
DecodeResult decode(std::span<const std::uint8_t> stream, std::size_t max_output);

std::string_view describe(DecodeError error);

}  // namespace slm::brotli
