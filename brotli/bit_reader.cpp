/*
 * Out-of-line parts of the bit reader: handing out raw bytes, which repositions the bit buffer,
 * and raising the error that ends decoding.
 */
#include "brotli/bit_reader.h"

#include "brotli/stream_error.h"

namespace slm::brotli {

std::span<const std::uint8_t> BitReader::take_bytes(std::size_t n) {
  // Buffered bits count as unread: with next_ 8 bytes in and 40 bits buffered, the position is 3.
  const std::size_t position = consumed_bits() / 8;
  const auto size = static_cast<std::size_t>(end_ - begin_);
  if (position > size || n > size - position) {
    throw_stream_error(DecodeError::truncated, "stream ends inside raw bytes");
  }
  std::span<const std::uint8_t> bytes(begin_ + position, n);
  // Restart the buffer right after the taken bytes.
  next_ = begin_ + position + n;
  // Left-over bits would be OR-ed into the next fill.
  bits_ = 0;
  count_ = 0;
  zeros_fed_ = 0;
  return bytes;
}

void BitReader::reject_stream(bool overran, std::string_view why) {
  if (overran) throw_stream_error(DecodeError::truncated, "stream ends early");
  throw_stream_error(DecodeError::malformed, why);
}

}  // namespace slm::brotli
