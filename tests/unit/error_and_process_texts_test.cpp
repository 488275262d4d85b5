// The texts of the back end's errors and of the inner installer's process:
// error descriptions, exit codes, command lines, the environment block, the
// work folder's name, and the UTF-8/UTF-16 conversions they rest on.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "base/command_line.h"
#include "base/environment_block.h"
#include "base/error_description.h"
#include "base/unicode.h"
#include "installer/error_text.h"
#include "installer/work_folder_name.h"
#include "tests/case_name.h"

namespace slm {
namespace {

// A lookup that succeeded: status keeps its default, which error_description reads as "use the
// text".
SystemMessage found(std::string text) {
  SystemMessage message;
  message.text = std::move(text);
  return message;
}

// A lookup that gave no usable text. lookup_error matters for lookup_failed only; for
// not_well_formed the encoding name appears in its place.
SystemMessage fallback(SystemMessage::Status status, std::int32_t lookup_error = 0) {
  SystemMessage message;
  message.status = status;
  message.lookup_error = lookup_error;
  message.lookup_name = "FormatMessageW()";
  message.encoding = "UTF-16";
  return message;
}

TEST(ErrorDescription, IsTheTrimmedMessageAndTheCode) {
  // Only the end is trimmed: the line break goes, while the full stop and inner spaces stay. The
  // next case mixes a space, a tab and repeated line breaks, and the last has nothing to trim.
  EXPECT_EQ(
      error_description(183, found("Cannot create a file when that file already exists.\r\n")),
      "Cannot create a file when that file already exists. (os error 183)");
  EXPECT_EQ(error_description(5, found("Access denied. \t\r\n\r\n")),
            "Access denied. (os error 5)");
  EXPECT_EQ(error_description(2, found("No such file or directory")),
            "No such file or directory (os error 2)");
}

TEST(ErrorDescription, NamesTheLookupWhenItFails) {
  // The code 12345 appears twice, first in the substitute message and then in the suffix that
  // every description gets. 317 is the error of the lookup itself.
  EXPECT_EQ(error_description(12345, fallback(SystemMessage::Status::lookup_failed, 317)),
            "OS Error 12345 (FormatMessageW() returned error 317) (os error 12345)");
  EXPECT_EQ(error_description(7, fallback(SystemMessage::Status::not_well_formed)),
            "OS Error 7 (FormatMessageW() returned invalid UTF-16) (os error 7)");
}

TEST(ExitCodeText, ReadsTheCodeAsSigned32Bit) {
  EXPECT_EQ(exit_code_text(2), "installer exit code 2");
  // 0xC0000005 is 3221225477 unsigned; less 4294967296 that gives -1073741819. The next two lines
  // sit on either side of the sign change.
  EXPECT_EQ(exit_code_text(0xC0000005u), "installer exit code -1073741819");
  EXPECT_EQ(exit_code_text(0x7FFFFFFFu), "installer exit code 2147483647");
  EXPECT_EQ(exit_code_text(0x80000000u), "installer exit code -2147483648");
  EXPECT_EQ(exit_code_text(0xFFFFFFFFu), "installer exit code -1");
}

// Shared by the two quoting suites below, which expect different results for the same plain path.
struct QuoteCase {
  std::string_view arg;
  std::string_view quoted;
};

// PrintToString escapes the text, so tabs, quotes and backslashes stay visible in a failure
// message.
void PrintTo(const QuoteCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.arg);
}

class QuoteWindowsArgument : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteWindowsArgument, FollowsTheStandardRules) {
  EXPECT_EQ(quote_windows_argument(GetParam().arg), GetParam().quoted);
}

// Quotes are added only for a space, a tab or an empty argument, which would otherwise vanish from
// the command line. A quote alone needs just its backslash, so a"b stays unwrapped. In a\"b c the
// one backslash becomes two, the quote gains a third, and the space wraps the whole: "a\\\"b c".
INSTANTIATE_TEST_SUITE_P(
    Cases, QuoteWindowsArgument,
    ::testing::Values(QuoteCase{"C:\\x\\desktop.exe", "C:\\x\\desktop.exe"},
                      QuoteCase{"C:\\Program Files\\salt marsh\\desktop.exe",
                                "\"C:\\Program Files\\salt marsh\\desktop.exe\""},
                      QuoteCase{"a\tb", "\"a\tb\""}, QuoteCase{"", "\"\""},
                      // Backslashes before the closing quote are doubled.
                      QuoteCase{"C:\\a b\\", "\"C:\\a b\\\\\""},
                      // A quote inside is escaped, backslashes before it doubled.
                      QuoteCase{"a\"b", "a\\\"b"}, QuoteCase{"a\\\"b c", "\"a\\\\\\\"b c\""},
                      // Backslashes elsewhere stay single.
                      QuoteCase{"\\\\server\\share", "\\\\server\\share"}),
    slm::test::CaseName());

TEST(CommandLine, InnerInstallerGetsItsArgumentsBare) {
  // The folder holds a space and still gets no quotes, unlike the program path, which is quoted
  // even when it is a plain p.exe.
  const std::array<std::wstring, 2> args = {L"/S", L"/D=C:\\Program Files\\salt marsh"};
  EXPECT_EQ(verbatim_command_line<wchar_t>(L"C:\\T\\slm-setup\\slm-inner-setup.exe", args),
            L"\"C:\\T\\slm-setup\\slm-inner-setup.exe\" /S /D=C:\\Program Files\\salt marsh");
  // An empty folder still leaves the bare /D= in place; the argument is not dropped.
  const std::array<std::wstring, 2> empty_dir = {L"/S", L"/D="};
  EXPECT_EQ(verbatim_command_line<wchar_t>(L"p.exe", empty_dir), L"\"p.exe\" /S /D=");
}

TEST(EnvironmentBlock, SetsVariablesInPlaceOfThoseOfTheSameNameInAnyCase) {
  using namespace std::string_literals;
  const std::array<EnvironmentEntry<wchar_t>, 2> temp = {{{L"TEMP", L"C:\\w"}, {L"TMP", L"C:\\w"}}};
  // A block is a run of entries, each ended by a NUL, with one more NUL after the last. The s
  // suffix keeps the embedded NULs, at which a plain literal converted to a string would be cut.
  const struct {
    std::wstring block;
    std::wstring expected;
  } cases[] = {
      {L"\0"s, L"TEMP=C:\\w\0TMP=C:\\w\0\0"s},
      // The names in any case go, others stay in their order; a name may begin
      // with '=', and a value may hold one.
      {L"=C:=C:\\a\0tmp=x\0PATH=C:\\b\0Temp=y\0TEMPO=z\0A=b=c\0\0"s,
       L"=C:=C:\\a\0PATH=C:\\b\0TEMPO=z\0A=b=c\0TEMP=C:\\w\0TMP=C:\\w\0\0"s},
  };
  // In the second case tmp=x and Temp=y go, while TEMPO=z stays because whole names are compared,
  // not beginnings. The new entries follow at the end in the order of the array, not where the old
  // ones stood.
  for (const auto& c : cases)
    EXPECT_EQ(environment_block_with<wchar_t>(c.block.c_str(), std::span(temp)), c.expected);
  // A null block counts as an empty one and gives just the two new entries.
  EXPECT_EQ(environment_block_with<wchar_t>(nullptr, std::span(temp)), cases[0].expected);
}

TEST(WorkFolderName, IsTheFolderNameAndTheBytesInHexadecimal) {
  // Bytes chosen for the edges: 0x00 and 0x01 must keep their leading zero, and those from 0x80 up
  // must not be widened as negative numbers. Eight bytes always give 16 lowercase digits.
  const std::array<std::uint8_t, 8> bytes = {0x00, 0x01, 0x7f, 0x80, 0xab, 0xcd, 0xef, 0xff};
  EXPECT_EQ(work_folder_name(bytes), "slm-setup-00017f80abcdefff");
  EXPECT_TRUE(is_work_folder_name(std::string_view(work_folder_name(bytes))));
}

TEST(WorkFolderName, OnlyExactlySuchANameIsARunFolder) {
  // A run folder's name is the 10 characters of "slm-setup-" and 16 lowercase hexadecimal digits,
  // 26 in all. The row beginning with x also has 26, so its prefix and not its length must refuse
  // it.
  const struct {
    std::string_view name;
    bool run_folder;
  } cases[] = {
      {"slm-setup-0123456789abcdef", true},
      {"slm-setup-0123456789ABCDEF", false},
      {"slm-setup-0123456789abcde", false},
      {"slm-setup-0123456789abcdef0", false},
      {"slm-setup-0123456789abcdeg", false},
      {"slm-setup-notes", false},
      {"slm-setup_0123456789abcdef", false},
      {"SLM-SETUP-0123456789abcdef", false},
      {"xslm-setup-0123456789abcde", false},
      {"slm-setup", false},
      {"sub", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_work_folder_name(c.name), c.run_folder) << c.name;
    // Widening character by character is enough because all these names are ASCII. Both overloads
    // must give the same verdict.
    const std::wstring wide(c.name.begin(), c.name.end());
    EXPECT_EQ(is_work_folder_name(std::wstring_view(wide)), c.run_folder) << c.name;
  }
}

class ExplorerCommandLine : public ::testing::TestWithParam<QuoteCase> {};

// explorer.exe splits at commas and equals signs as well as at spaces, so the
// path is always one quoted field.
TEST_P(ExplorerCommandLine, GivesThePathAsOneQuotedArgument) {
  // The path is quoted even when it has no space, where quote_windows_argument would leave it
  // bare.
  EXPECT_EQ(single_argument_command_line<char>("C:\\Windows\\explorer.exe", GetParam().arg),
            "\"C:\\Windows\\explorer.exe\" " + std::string(GetParam().quoted));
}

// The row with ,/root, shows the danger: unquoted, that single path would split into three fields,
// the middle one looking like a switch.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExplorerCommandLine,
    ::testing::Values(
        QuoteCase{"C:\\x\\desktop.exe", "\"C:\\x\\desktop.exe\""},
        QuoteCase{"C:\\Program Files\\salt marsh\\desktop.exe",
                  "\"C:\\Program Files\\salt marsh\\desktop.exe\""},
        QuoteCase{"C:\\a,b\\desktop.exe", "\"C:\\a,b\\desktop.exe\""},
        QuoteCase{"C:\\x,/root,C:\\y\\desktop.exe", "\"C:\\x,/root,C:\\y\\desktop.exe\""},
        QuoteCase{"C:\\a;b\\desktop.exe", "\"C:\\a;b\\desktop.exe\""},
        QuoteCase{"C:\\a=b\\desktop.exe", "\"C:\\a=b\\desktop.exe\""},
        QuoteCase{"C:\\a, b; c\\salt marsh.exe", "\"C:\\a, b; c\\salt marsh.exe\""},
        QuoteCase{"\\\\server\\share,1\\desktop.exe", "\"\\\\server\\share,1\\desktop.exe\""},
        // Backslashes before the closing quote are doubled.
        QuoteCase{"C:\\x\\", "\"C:\\x\\\\\""}),
    slm::test::CaseName());

TEST(Unicode, Utf16ToUtf8StrictRefusesUnpairedSurrogates) {
  EXPECT_EQ(utf8_from_utf16(u"salt marsh \u00E9\U0001F30A"), "salt marsh \xC3\xA9\xF0\x9F\x8C\x8A");
  EXPECT_EQ(utf8_from_utf16(u""), "");
  EXPECT_EQ(utf8_from_utf16(std::u16string{u'a', char16_t(0xD83C)}), std::nullopt);
  EXPECT_EQ(utf8_from_utf16(std::u16string{char16_t(0xDF0A), u'a'}), std::nullopt);
  // The two halves of a pair in the wrong order do not combine; each becomes its own U+FFFD, which
  // is EF BF BD in UTF-8.
  EXPECT_EQ(utf8_from_utf16_lossy(std::u16string{char16_t(0xDF0A), char16_t(0xD83C)}),
            "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Unicode, Utf8ToUtf16) {
  EXPECT_EQ(utf16_from_utf8("C:\\\xC3\xA9\xF0\x9F\x8C\x8A"), u"C:\\\u00E9\U0001F30A");
  // The literal is split because a \x escape takes every hexadecimal digit that follows, and b is
  // one. The single bad byte becomes one U+FFFD and the text after it survives.
  EXPECT_EQ(utf16_from_utf8("a\xFF"
                            "b"),
            u"a\uFFFDb");
}

struct Utf8Case {
  std::string_view bytes;
  bool well_formed;
};

void PrintTo(const Utf8Case& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.bytes);
}

class WellFormedUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(WellFormedUtf8, Judges) {
  EXPECT_EQ(is_well_formed_utf8(GetParam().bytes), GetParam().well_formed);
}

// U+FFFD itself must pass, so well-formedness cannot be judged by converting and looking for
// replacement characters. ED A0 80 would decode to U+D800 and F4 90 80 80 to U+110000, one past
// the last code point.
INSTANTIATE_TEST_SUITE_P(Cases, WellFormedUtf8,
                         ::testing::Values(Utf8Case{"", true}, Utf8Case{"/opt/salt marsh", true},
                                           Utf8Case{"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8C\x8A", true},
                                           Utf8Case{"\xEF\xBF\xBD", true},   // U+FFFD itself
                                           Utf8Case{"\xFF", false},          // never a UTF-8 byte
                                           Utf8Case{"\xC3", false},          // cut short
                                           Utf8Case{"\xC0\xAF", false},      // overlong "/"
                                           Utf8Case{"\xED\xA0\x80", false},  // a surrogate
                                           Utf8Case{"\xF4\x90\x80\x80", false},  // past U+10FFFF
                                           Utf8Case{"\x80", false}),
                         slm::test::CaseName());  // lone continuation

}  // namespace
}  // namespace slm
