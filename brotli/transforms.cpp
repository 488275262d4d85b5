/*
 * Builds the output form of a static dictionary word: a prefix, the word after one elementary
 * change, and a suffix. transform_word() looks up the three parts by id, shortens its view of the
 * word if asked, copies it behind the prefix and changes case in that copy, so the dictionary
 * itself is not modified. Prefix and suffix are copied at a fixed width, so the parts must be
 * written from front to back and the destination needs spare room past the result.
 */
#include "brotli/transforms.h"

#include <algorithm>
#include <cstring>

namespace slm::brotli {

namespace {

// The elementary changes share one number range: 0 to 2 here, 3 to 11 for omit_first(1) to
// omit_first(9), and 12 upwards for omit_last(). transform_word() relies on this order, and
// omit_first(10) would collide with omit_last(1).
constexpr std::uint8_t kId = 0;
constexpr std::uint8_t kFermentFirst = 1;
constexpr std::uint8_t kFermentAll = 2;
constexpr std::uint8_t omit_first(unsigned n) {
  return static_cast<std::uint8_t>(2 + n);
}
constexpr std::uint8_t omit_last(unsigned n) {
  return static_cast<std::uint8_t>(11 + n);
}

// Upper-cases one UTF-8 character the way the format defines it and returns
// its length: ASCII letters flip case bit 5, two-byte sequences flip bit 5 of
// their second byte, longer ones flip bits 0 and 2 of their third byte.
std::size_t ferment(std::uint8_t* word, std::size_t length, std::size_t pos) {
  // This branch also takes bytes 128 to 191, which are stepped over unchanged.
  if (word[pos] < 192) {
    if (word[pos] >= 'a' && word[pos] <= 'z') word[pos] ^= 32;
    return 1;
  }
  if (word[pos] < 224) {
    // A word may end inside a sequence. The missing byte is then left alone, but the full sequence
    // length is still returned, so callers must compare the position with `<`. For a whole
    // sequence, c3 a9 becomes c3 89.
    if (pos + 1 < length) word[pos + 1] ^= 32;
    return 2;
  }
  if (pos + 2 < length) word[pos + 2] ^= 5;
  return 3;
}

// Copies n <= 24 bytes in a few fixed-size moves that stay inside the source.
void copy_word(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  // The last move ends exactly at n and may overlap the earlier ones: 20 bytes are copied as 0-7,
  // 8-15 and 12-19. Beyond 24 bytes a gap would open, as n = 25 would miss byte 16.
  if (n >= 8) {
    std::memcpy(dst, src, 8);
    if (n > 16) std::memcpy(dst + 8, src + 8, 8);
    std::memcpy(dst + n - 8, src + n - 8, 8);
  } else if (n >= 4) {
    // The same overlap with two moves: 5 bytes are copied as 0-3 and 1-4.
    std::memcpy(dst, src, 4);
    std::memcpy(dst + n - 4, src + n - 4, 4);
  } else {
    // Words this short arise when an omit transform cuts a longer one; n may be 0.
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i];
  }
}

}  // namespace

// clang-format off
const std::array<WordTransform, kWordTransformCount> kWordTransforms = {{
    {"", kId, ""},                         // 0
    {"", kId, " "},
    {" ", kId, " "},
    {"", omit_first(1), ""},
    {"", kFermentFirst, " "},
    {"", kId, " the "},
    {" ", kId, ""},
    {"s ", kId, " "},
    {"", kId, " of "},
    {"", kFermentFirst, ""},
    {"", kId, " and "},                    // 10
    {"", omit_first(2), ""},
    {"", omit_last(1), ""},
    {", ", kId, " "},
    {"", kId, ", "},
    {" ", kFermentFirst, " "},
    {"", kId, " in "},
    {"", kId, " to "},
    {"e ", kId, " "},
    {"", kId, "\""},
    {"", kId, "."},                        // 20
    {"", kId, "\">"},
    {"", kId, "\n"},
    {"", omit_last(3), ""},
    {"", kId, "]"},
    {"", kId, " for "},
    {"", omit_first(3), ""},
    {"", omit_last(2), ""},
    {"", kId, " a "},
    {"", kId, " that "},
    {" ", kFermentFirst, ""},              // 30
    {"", kId, ". "},
    {".", kId, ""},
    {" ", kId, ", "},
    {"", omit_first(4), ""},
    {"", kId, " with "},
    {"", kId, "'"},
    {"", kId, " from "},
    {"", kId, " by "},
    {"", omit_first(5), ""},
    {"", omit_first(6), ""},               // 40
    {" the ", kId, ""},
    {"", omit_last(4), ""},
    {"", kId, ". The "},
    {"", kFermentAll, ""},
    {"", kId, " on "},
    {"", kId, " as "},
    {"", kId, " is "},
    {"", omit_last(7), ""},
    {"", omit_last(1), "ing "},
    {"", kId, "\n\t"},                     // 50
    {"", kId, ":"},
    {" ", kId, ". "},
    {"", kId, "ed "},
    {"", omit_first(9), ""},
    {"", omit_first(7), ""},
    {"", omit_last(6), ""},
    {"", kId, "("},
    {"", kFermentFirst, ", "},
    {"", omit_last(8), ""},
    {"", kId, " at "},                     // 60
    {"", kId, "ly "},
    {" the ", kId, " of "},
    {"", omit_last(5), ""},
    {"", omit_last(9), ""},
    {" ", kFermentFirst, ", "},
    {"", kFermentFirst, "\""},
    {".", kId, "("},
    {"", kFermentAll, " "},
    {"", kFermentFirst, "\">"},
    {"", kId, "=\""},                      // 70
    {" ", kId, "."},
    {".com/", kId, ""},
    {" the ", kId, " of the "},
    {"", kFermentFirst, "'"},
    {"", kId, ". This "},
    {"", kId, ","},
    {".", kId, " "},
    {"", kFermentFirst, "("},
    {"", kFermentFirst, "."},
    {"", kId, " not "},                    // 80
    {" ", kId, "=\""},
    {"", kId, "er "},
    {" ", kFermentAll, " "},
    {"", kId, "al "},
    {" ", kFermentAll, ""},
    {"", kId, "='"},
    {"", kFermentAll, "\""},
    {"", kFermentFirst, ". "},
    {" ", kId, "("},
    {"", kId, "ful "},                     // 90
    {" ", kFermentFirst, ". "},
    {"", kId, "ive "},
    {"", kId, "less "},
    {"", kFermentAll, "'"},
    {"", kId, "est "},
    {" ", kFermentFirst, "."},
    {"", kFermentAll, "\">"},
    {" ", kId, "='"},
    {"", kFermentFirst, ","},
    {"", kId, "ize "},                     // 100
    {"", kFermentAll, "."},
    {"\xc2\xa0", kId, ""},
    {" ", kId, ","},
    {"", kFermentFirst, "=\""},
    {"", kFermentAll, "=\""},
    {"", kId, "ous "},
    {"", kFermentAll, ", "},
    {"", kFermentFirst, "='"},
    {" ", kFermentFirst, ","},
    {" ", kFermentAll, "=\""},             // 110
    {" ", kFermentAll, ", "},
    {"", kFermentAll, ","},
    {"", kFermentAll, "("},
    {"", kFermentAll, ". "},
    {" ", kFermentAll, "."},
    {"", kFermentAll, "='"},
    {" ", kFermentAll, ". "},
    {" ", kFermentFirst, "=\""},
    {" ", kFermentAll, "='"},
    {" ", kFermentFirst, "='"},            // 120
}};
// clang-format on

std::size_t transform_word(unsigned id, std::span<const std::uint8_t> word, std::uint8_t* out) {
  // The id is not checked here, so it must be below kWordTransformCount.
  const WordTransform& transform = kWordTransforms[id];
  // Eight bytes are written whatever the prefix's size; the word and suffix then overwrite the
  // surplus.
  std::memcpy(out, transform.prefix.bytes.data(), 8);
  std::uint8_t* body = out + transform.prefix.size;
  const unsigned elementary = transform.elementary;
  if (elementary >= omit_last(1)) {
    // The cap keeps the subtraction from wrapping: omitting 9 bytes from a 4-byte word leaves it
    // empty. The larger ids are tested first because they would also pass the omit_first() test
    // below.
    word =
        word.first(word.size() - std::min<std::size_t>(elementary - omit_last(1) + 1, word.size()));
  } else if (elementary >= omit_first(1)) {
    word = word.subspan(std::min<std::size_t>(elementary - omit_first(1) + 1, word.size()));
  }
  copy_word(body, word.data(), word.size());
  // Without the empty check, ferment() would read a byte that isn't part of the word.
  if (elementary == kFermentFirst && !word.empty()) {
    ferment(body, word.size(), 0);
  } else if (elementary == kFermentAll) {
    for (std::size_t pos = 0; pos < word.size();) pos += ferment(body, word.size(), pos);
  }
  std::uint8_t* suffix = body + word.size();
  // This can write up to 8 bytes past the returned length, which the output buffer's slack has to
  // absorb.
  std::memcpy(suffix, transform.suffix.bytes.data(), 8);
  // Counts only the real sizes: a 4-byte word under transform 49 loses one byte and gains "ing ",
  // giving 0 + 3 + 4 = 7.
  return static_cast<std::size_t>(suffix + transform.suffix.size - out);
}

}  // namespace slm::brotli
