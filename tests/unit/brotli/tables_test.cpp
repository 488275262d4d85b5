// The decoder's data tables against the lengths and CRC-32 values RFC 7932
// publishes for them, and the word transforms' rules on sample words.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brotli/context.h"
#include "brotli/dictionary.h"
#include "brotli/transforms.h"
#include "tests/case_name.h"

namespace slm::brotli {
namespace {

// CRC-32 as RFC 7932 appendix C defines it.
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xffffffff;
  for (std::uint8_t byte : bytes) {
    std::uint32_t c = (crc ^ byte) & 0xff;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xedb88320 ^ (c >> 1) : c >> 1;
    crc = c ^ (crc >> 8);
  }
  return crc ^ 0xffffffff;
}

TEST(BrotliTables, DictionaryIsTheOneOfAppendixA) {
  const std::span<const std::uint8_t> dictionary = dictionary_bytes();
  EXPECT_EQ(dictionary.size(), 122784u);
  EXPECT_EQ(crc32(dictionary), 0x5136cb04u);
}

TEST(BrotliTables, WordsSitWhereTheirLengthAndIndexSay) {
  auto word = [](unsigned length, std::uint32_t index) {
    const auto bytes = dictionary_word(length, index);
    return std::string(bytes.begin(), bytes.end());
  };
  EXPECT_EQ(word(4, 0), "time");  // the first bytes of appendix A
  EXPECT_EQ(word(4, 1), "down");
  EXPECT_EQ(word(24, 31).size(), 24u);
  EXPECT_EQ(dictionary_word(24, 31).data() + 24, dictionary_bytes().data() + kDictionarySize);
}

// Appendix B: each transform as prefix, 0, elementary transform id, suffix, 0.
TEST(BrotliTables, TransformsAreTheOnesOfAppendixB) {
  std::vector<std::uint8_t> serialized;
  for (const WordTransform& t : kWordTransforms) {
    const std::string_view prefix = t.prefix.view();
    const std::string_view suffix = t.suffix.view();
    serialized.insert(serialized.end(), prefix.begin(), prefix.end());
    serialized.push_back(0);
    serialized.push_back(t.elementary);
    serialized.insert(serialized.end(), suffix.begin(), suffix.end());
    serialized.push_back(0);
  }
  EXPECT_EQ(serialized.size(), 648u);
  EXPECT_EQ(crc32(serialized), 0x3d965f81u);
}

TEST(BrotliTables, ContextLookupTablesAreTheOnesOfSection7) {
  EXPECT_EQ(crc32(kUtf8ContextOfLast), 0x8e91efb7u);
  EXPECT_EQ(crc32(kUtf8ContextOfSecondLast), 0xd01a32f4u);
  EXPECT_EQ(crc32(kSignedContextGroup), 0x0dd7a0d6u);
}

struct TransformCase {
  unsigned id;
  std::string_view word;
  std::string_view expected;
};

void PrintTo(const TransformCase& c, std::ostream* os) {
  *os << "transform " << c.id << " of \"" << c.word << "\"";
}

class BrotliWordTransform : public ::testing::TestWithParam<TransformCase> {};

TEST_P(BrotliWordTransform, BuildsPrefixTransformedWordSuffix) {
  const TransformCase& c = GetParam();
  std::uint8_t out[kMaxTransformedWordLength];
  const auto* word = reinterpret_cast<const std::uint8_t*>(c.word.data());
  const std::size_t size = transform_word(c.id, {word, c.word.size()}, out);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(out), size), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, BrotliWordTransform,
    ::testing::Values(
        TransformCase{0, "time", "time"}, TransformCase{73, "time", " the time of the "},
        TransformCase{3, "time", "ime"},            // omit first 1
        TransformCase{54, "time", ""},              // omit first 9 of a shorter word
        TransformCase{12, "time", "tim"},           // omit last 1
        TransformCase{64, "timeless", ""},          // omit last 9 of a shorter word
        TransformCase{49, "make", "making "},       // omit last 1, then "ing "
        TransformCase{9, "time", "Time"},           // ferment first: ASCII letter
        TransformCase{44, "time-out", "TIME-OUT"},  // ferment all: ASCII letters only
        TransformCase{9, "\xc3\xa9t\xc3\xa9", "\xc3\x89t\xc3\xa9"},  // 2-byte: flip bit 5
        TransformCase{44, "\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89"},
        TransformCase{44,
                      "\xe3\x81\x82"
                      "a",
                      "\xe3\x81\x87"
                      "A"},                     // 3-byte: flip bits 0, 2
        TransformCase{44, "ab\xc3", "AB\xc3"},  // a cut-off sequence is left alone
        TransformCase{44, "a\xe3\x81", "A\xe3\x81"}, TransformCase{102, "time", "\xc2\xa0time"}),
    slm::test::CaseName());

}  // namespace
}  // namespace slm::brotli
