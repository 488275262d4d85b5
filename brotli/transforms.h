#pragma once
// The 121 word transforms applied to static dictionary words (RFC 7932
// section 8 and appendix B).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace slm::brotli {

struct WordTransform {
  std::string_view prefix;
  // Numbered as in appendix B: identity 0, ferment first 1, ferment all 2,
  // omit first 1..9 as 3..11, omit last 1..9 as 12..20.
  std::uint8_t elementary;
  std::string_view suffix;
};

inline constexpr unsigned kWordTransformCount = 121;
extern const std::array<WordTransform, kWordTransformCount> kWordTransforms;

// Longest transformed word: 24 bytes of word and 13 of prefix and suffix.
inline constexpr std::size_t kMaxTransformedWordLength = 37;

// Writes transform `id` (< kWordTransformCount) of `word` to `out`, which has
// room for kMaxTransformedWordLength bytes; returns the length written.
std::size_t transform_word(unsigned id, std::span<const std::uint8_t> word, std::uint8_t* out);

}  // namespace slm::brotli
