#pragma once
// Backward distances (RFC 7932 section 4): the ring buffer of the last four
// distances and the meaning of each distance symbol for the meta-block's
// postfix bits (NPOSTFIX) and direct codes (NDIRECT).

#include <array>
#include <cstdint>

namespace slm::brotli {

inline constexpr unsigned kSpecialDistanceSymbols = 16;
inline constexpr unsigned kMaxDistanceAlphabetSize = 16 + 120 + (48 << 3);

class RecentDistances {
 public:
  // The distance a symbol below 16 stands for; zero or negative values make
  // the stream invalid, which the caller checks.
  std::int64_t resolve(unsigned symbol) const {
    const Special& special = kSpecial[symbol];
    return std::int64_t{back(special.back)} + special.delta;
  }

  void push(std::uint32_t distance) { ring_[next_++ & 3] = distance; }

 private:
  struct Special {
    std::uint8_t back;  // 0 = last distance, 1 = second-to-last, ...
    std::int8_t delta;
  };
  // clang-format off
  static constexpr std::array<Special, kSpecialDistanceSymbols> kSpecial = {{
      {0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, -1}, {0, 1}, {0, -2}, {0, 2},
      {0, -3}, {0, 3}, {1, -1}, {1, 1}, {1, -2}, {1, 2}, {1, -3}, {1, 3},
  }};
  // clang-format on

  std::uint32_t back(unsigned n) const { return ring_[(next_ - 1 - n) & 3]; }

  // Oldest first: fourth-to-last 16, third-to-last 15, second-to-last 11, last 4.
  std::array<std::uint32_t, 4> ring_ = {16, 15, 11, 4};
  unsigned next_ = 4;
};

// Symbols from 16 on: distance = base + (extra bits << postfix bits).
class DistanceCodes {
 public:
  struct Code {
    std::uint32_t base;
    std::uint8_t extra_bits;
  };

  void configure(unsigned postfix_bits, unsigned direct_codes);

  unsigned alphabet_size() const { return alphabet_size_; }
  unsigned postfix_bits() const { return postfix_bits_; }
  const Code& code(unsigned symbol) const { return codes_[symbol]; }

 private:
  std::array<Code, kMaxDistanceAlphabetSize> codes_{};
  unsigned postfix_bits_ = 0;
  unsigned direct_codes_ = 0;
  unsigned alphabet_size_ = 0;
};

}  // namespace slm::brotli
