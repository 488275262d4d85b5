#pragma once
// The 121 word transforms applied to static dictionary words (RFC 7932
// section 8 and appendix B).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace slm::brotli {

// A prefix or suffix of at most 8 bytes, kept in a fixed array so that it
// can be copied as one 8-byte word.
struct Affix {
  constexpr Affix(const char* text) {  // implicit: the table is written as string literals
    while (text[size] != '\0') {
      bytes[size] = text[size];
      ++size;
    }
  }
  std::string_view view() const { return {bytes.data(), size}; }

  std::array<char, 8> bytes{};
  std::uint8_t size = 0;
};

struct WordTransform {
  Affix prefix;
  // Numbered as in appendix B: identity 0, ferment first 1, ferment all 2,
  // omit first 1..9 as 3..11, omit last 1..9 as 12..20.
  std::uint8_t elementary;
  Affix suffix;
};

inline constexpr unsigned kWordTransformCount = 121;
extern const std::array<WordTransform, kWordTransformCount> kWordTransforms;

// Longest transformed word: 24 bytes of word and 13 of prefix and suffix.
inline constexpr std::size_t kMaxTransformedWordLength = 37;

// Writes transform `id` (< kWordTransformCount) of `word` to `out`, which has
// room for kMaxTransformedWordLength bytes; returns the length written.
std::size_t transform_word(unsigned id, std::span<const std::uint8_t> word, std::uint8_t* out);

}  // namespace slm::brotli
