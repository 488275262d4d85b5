/*
 * Checks how text read from the registry is decoded and tidied: raw value bytes become UTF-8 or no
 * text at all, and an install location loses the white space and quotes around it. Two tables of
 * cases each feed one parameterized test body. A last test pins the white space set on its own, by
 * members and close neighbours.
 */
#include "installer/registry_text.h"
#include "tests/case_name.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace slm {
namespace {

using test::utf16le;

// An empty optional in text means the type is not text at all, which differs from an empty string:
// a kRegSz value without data decodes to "".
struct DecodeCase {
  const char* what;
  std::uint32_t type;
  std::vector<std::uint8_t> data;
  std::optional<std::string> text;
};

void PrintTo(const DecodeCase& c, std::ostream* out) {
  *out << c.what;
}

class DecodeRegistryString : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeRegistryString, Decodes) {
  EXPECT_EQ(decode_registry_string(GetParam().type, GetParam().data), GetParam().text)
      << GetParam().what;
}

// Takes its argument by value, so the caller's bytes stay as they were. For "ab" it gives five
// bytes, and the fifth would show up as an "A" if the decoder padded it to a full unit.
std::vector<std::uint8_t> with_odd_byte(std::vector<std::uint8_t> bytes) {
  bytes.push_back(0x41);
  return bytes;
}

// Data with NULs in it is built with an explicit length, since a plain literal would end at the
// first NUL. In "one\0two\0\0" the 9 units are two words, one inner NUL and two trailing ones: the
// inner one becomes a line feed and the trailing ones go. The wave U+1F30A is a surrogate pair in
// UTF-16 and four bytes in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeRegistryString,
    ::testing::Values(
        DecodeCase{"plain", kRegSz, utf16le(u"C:\\Apps\\salt marsh"), "C:\\Apps\\salt marsh"},
        DecodeCase{"trailing NULs go", kRegSz, utf16le(std::u16string(u"0.18.0\0\0\0", 9)),
                   "0.18.0"},
        DecodeCase{"odd last byte ignored", kRegSz, with_odd_byte(utf16le(u"ab")), "ab"},
        DecodeCase{"empty", kRegSz, {}, ""},
        DecodeCase{"non-ASCII", kRegSz, utf16le(u"D:\\Spiele\\\u00FC\U0001F30A"),
                   "D:\\Spiele\\\xC3\xBC\xF0\x9F\x8C\x8A"},
        DecodeCase{"unpaired surrogates become U+FFFD", kRegSz,
                   utf16le(std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00)}),
                   "a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD"},
        DecodeCase{"expand string taken literally", kRegExpandSz, utf16le(u"%ProgramFiles%\\x"),
                   "%ProgramFiles%\\x"},
        DecodeCase{"multi-string: inner NULs become line feeds", kRegMultiSz,
                   utf16le(std::u16string(u"one\0two\0\0", 9)), "one\ntwo"},
        DecodeCase{"NUL inside a plain string stays", kRegSz, utf16le(std::u16string(u"a\0b", 3)),
                   std::string("a\0b", 3)},
        DecodeCase{"DWORD is not text", kRegDword, {1, 0, 0, 0}, std::nullopt},
        DecodeCase{"binary is not text", 3, utf16le(u"x"), std::nullopt}),
    slm::test::CaseName());

struct CleanCase {
  std::string_view raw;
  std::string_view cleaned;
};

// PrintToString quotes and escapes the text, so tabs, line ends and stray quotes in a failing case
// can be seen.
void PrintTo(const CleanCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.raw);
}

class CleanInstallLocation : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanInstallLocation, Cleans) {
  EXPECT_EQ(clean_install_location(GetParam().raw), GetParam().cleaned);
}

// White space and quotes are stripped from both ends in whatever mix they come, so a lone pair of
// quotes with blanks leaves nothing. Quotes inside the path, a closing backslash and %variables%
// stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleanInstallLocation,
    ::testing::Values(CleanCase{"C:\\Program Files\\salt marsh", "C:\\Program Files\\salt marsh"},
                      CleanCase{" \t\"  C:\\Program Files\\salt marsh \"\r\n",
                                "C:\\Program Files\\salt marsh"},
                      CleanCase{"\"\"\"C:\\x\"\"", "C:\\x"}, CleanCase{"C:\\x\\", "C:\\x\\"},
                      CleanCase{"C:\\a \"b\" c", "C:\\a \"b\" c"}, CleanCase{" \" \" ", ""},
                      CleanCase{"\"\"", ""},
                      // U+3000 and U+00A0 around, U+200B (not White_Space) kept.
                      CleanCase{"\xE3\x80\x80\"C:\\x\"\xC2\xA0", "C:\\x"},
                      CleanCase{"\xE2\x80\x8B"
                                "C:\\x",
                                "\xE2\x80\x8B"
                                "C:\\x"},
                      CleanCase{"%ProgramFiles%\\x", "%ProgramFiles%\\x"}),
    slm::test::CaseName());

TEST(WhiteSpace, IsExactlyTheUnicodeSet) {
  const std::vector<char32_t> white = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,
                                       0x85,   0xA0,   0x1680, 0x2000, 0x2005, 0x200A,
                                       0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  // Mostly direct neighbours of the members above, such as 0x08 and 0x0E around 0x09 to 0x0D, so a
  // range that is one too wide fails. 0x200B, 0x2060 and 0xFEFF are invisible characters that
  // still do not count.
  const std::vector<char32_t> not_white = {0x08,   0x0E,   0x1F,   0x21,   0x84,   0x86,  0x180E,
                                           0x200B, 0x2027, 0x202A, 0x2060, 0xFEFF, 0x3001};
  // The cast prints the code point as a hex number; a char32_t cannot be streamed to a narrow
  // stream in C++20.
  for (char32_t cp : white) EXPECT_TRUE(is_white_space(cp)) << std::hex << std::uint32_t(cp);
  for (char32_t cp : not_white) EXPECT_FALSE(is_white_space(cp)) << std::hex << std::uint32_t(cp);
}

}  // namespace
}  // namespace slm
