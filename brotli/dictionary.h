#pragma once
// The static dictionary (RFC 7932 section 8). Its bytes are taken from
// libbrotlicommon at build time and embedded in the program's read-only data.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace slm::brotli {

inline constexpr unsigned kMinWordLength = 4;
inline constexpr unsigned kMaxWordLength = 24;
inline constexpr std::size_t kDictionarySize = 122784;

// NDBITS: there are 2^kWordIndexBits[length] words of each length.
inline constexpr std::array<std::uint8_t, kMaxWordLength + 1> kWordIndexBits = {
    0, 0, 0, 0, 10, 10, 11, 11, 10, 10, 10, 10, 10, 9, 9, 8, 7, 7, 8, 7, 7, 6, 6, 5, 5};

// DOFFSET: where the words of each length start; the last entry is the size.
inline constexpr std::array<std::uint32_t, kMaxWordLength + 2> kWordOffsets = [] {
  std::array<std::uint32_t, kMaxWordLength + 2> offsets{};
  for (unsigned length = 0; length <= kMaxWordLength; ++length) {
    const std::uint32_t words = length < kMinWordLength ? 0 : 1u << kWordIndexBits[length];
    offsets[length + 1] = offsets[length] + length * words;
  }
  return offsets;
}();
static_assert(kWordOffsets[kMaxWordLength + 1] == kDictionarySize);

// All dictionary bytes.
std::span<const std::uint8_t> dictionary_bytes();

// Word `index` (< 2^kWordIndexBits[length]) of a length in 4..24.
inline std::span<const std::uint8_t> dictionary_word(unsigned length, std::uint32_t index) {
  return dictionary_bytes().subspan(kWordOffsets[length] + index * length, length);
}

}  // namespace slm::brotli
