#pragma once
// Reads a stream's bits least significant first (RFC 7932 section 1.5.1).
//
// Reading never goes past the stream: beyond its end the reader supplies zero
// bits and remembers that it did, so the decoder can run its loops without a
// bounds check per field and still tell a truncated stream from a complete one
// (overran()). Every loop of the decoder is bounded by the meta-block length or
// an alphabet size, so zero bits can never make it spin.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace slm::brotli {

class BitReader {
 public:
  // After refill() at least this many bits can be peeked and skipped.
  static constexpr unsigned kRefilledBits = 32;

  explicit BitReader(std::span<const std::uint8_t> stream)
      : begin_(stream.data()), next_(stream.data()), end_(stream.data() + stream.size()) {}

  void refill() {
    if (count_ < kRefilledBits) fill();
  }

  // The buffered bits, next bit lowest; callers mask what they use.
  std::uint64_t window() const { return bits_; }

  void skip(unsigned n) {
    bits_ >>= n;
    count_ -= n;
  }

  // Takes n <= 24 bits as an integer; needs a refill() since the last kRefilledBits - n bits.
  std::uint32_t take(unsigned n) {
    const auto value = static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << n) - 1));
    skip(n);
    return value;
  }

  // Refills and takes n <= 24 bits.
  std::uint32_t read(unsigned n) {
    refill();
    return take(n);
  }

  // True once the decoder has used bits that lie beyond the stream's end.
  bool overran() const { return zeros_fed_ * 8 > count_; }

  // Bits consumed so far, including any zero bits supplied past the end.
  std::size_t consumed_bits() const {
    return (static_cast<std::size_t>(next_ - begin_) + zeros_fed_) * 8 - count_;
  }

  // Reads the 0..7 bits up to the next byte boundary (they must be zero where
  // they appear in the format, which the caller checks).
  std::uint32_t read_fill_bits() { return read((8 - consumed_bits() % 8) % 8); }

  // Takes `n` whole bytes straight from the stream; the reader must be at a
  // byte boundary. Fails as truncated when the stream holds fewer.
  std::span<const std::uint8_t> take_bytes(std::size_t n);

  // Gives up on the stream: as truncated when the reader has run past the end
  // (the rule broke only because bits were missing), else as malformed.
  [[noreturn]] void reject(std::string_view why) const { reject_stream(overran(), why); }

  // Fails as truncated when the reader has run past the end.
  void check_not_overrun() const {
    if (overran()) reject("stream ends early");
  }

 private:
  // Out of line and given only values, so that a reader copied into a local
  // variable never has its address taken and can live in registers.
  [[noreturn]] static void reject_stream(bool overran, std::string_view why);

  void fill();
  void fill_near_end();

  // Buffered bits above count_ may hold copies of the next bytes (see fill());
  // they equal what a later fill puts there, so OR-ing them in again is harmless.
  std::uint64_t bits_ = 0;
  unsigned count_ = 0;
  const std::uint8_t* begin_;
  const std::uint8_t* next_;
  const std::uint8_t* end_;
  std::size_t zeros_fed_ = 0;
};

inline void BitReader::fill() {
  if (end_ - next_ < 8) return fill_near_end();
  std::uint64_t word;
  std::memcpy(&word, next_, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped |= ((word >> (8 * i)) & 0xff) << (56 - 8 * i);
    word = swapped;
  }
  bits_ |= word << count_;
  const unsigned bytes = (63 - count_) >> 3;
  next_ += bytes;
  count_ += bytes * 8;
}

inline void BitReader::fill_near_end() {
  while (count_ <= 56) {
    std::uint64_t byte = 0;
    if (next_ < end_) {
      byte = *next_++;
    } else {
      ++zeros_fed_;
    }
    bits_ |= byte << count_;
    count_ += 8;
  }
}

}  // namespace slm::brotli
