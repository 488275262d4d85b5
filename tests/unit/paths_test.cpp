/*
 * Checks the path helpers on plain strings, with the exact text expected for each input. Each
 * table row names its own PathStyle, so Windows and POSIX rules are both tested on whichever
 * platform runs the tests. The tables keep two results apart: an empty optional means the path has
 * no such part, while an empty string is a real answer. Each case type has a PrintTo, which
 * GoogleTest uses to show a failing row readably.
 */
#include "base/paths.h"
#include "tests/case_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace slm {
namespace {

constexpr auto W = PathStyle::windows;
constexpr auto P = PathStyle::posix;
// Not the same as "": the bare name "salt marsh" has the parent "", while a root such as "C:\" has
// no parent at all.
const std::optional<std::string_view> kNone;

// The views point at string literals, which live as long as the program, so the cases can be
// copied freely.
struct ParentCase {
  PathStyle style;
  std::string_view path;
  std::optional<std::string_view> parent;
};

std::string_view style_name(PathStyle style) {
  return style == PathStyle::windows ? "windows" : "posix";
}

// PrintToString puts the path in quotes, which makes an empty path or a trailing space visible in
// a failure message.
void PrintTo(const ParentCase& c, std::ostream* out) {
  *out << style_name(c.style) << ' ' << ::testing::PrintToString(c.path);
}

class ParentPath : public ::testing::TestWithParam<ParentCase> {};

TEST_P(ParentPath, DropsTheLastComponent) {
  EXPECT_EQ(parent_path(GetParam().style, GetParam().path), GetParam().parent);
}

// Separators around the dropped name go with it: "C:\a\\b" gives "C:\a". A trailing "." is passed
// over first, so "C:\a\." drops "a" and gives "C:\". A root keeps its separator and has no parent;
// a server with its share counts as a root, so "\\server\share\x" stops at "\\server\share\".
// "C:x" has no separator after the drive, and its parent is "C:".
INSTANTIATE_TEST_SUITE_P(
    Cases, ParentPath,
    ::testing::Values(
        ParentCase{W, "C:\\Program Files\\salt marsh", "C:\\Program Files"},
        ParentCase{W, "C:\\Program Files\\salt marsh\\", "C:\\Program Files"},
        ParentCase{W, "C:\\Program Files\\salt marsh\\\\", "C:\\Program Files"},
        ParentCase{W, "C:/Program Files/salt marsh", "C:/Program Files"},
        ParentCase{W, "C:\\a\\\\b", "C:\\a"}, ParentCase{W, "C:\\a\\.", "C:\\"},
        ParentCase{W, "C:\\x", "C:\\"}, ParentCase{W, "C:\\", kNone}, ParentCase{W, "C:", kNone},
        ParentCase{W, "C:x", "C:"}, ParentCase{W, "", kNone}, ParentCase{W, "\\", kNone},
        ParentCase{W, "\\x", "\\"}, ParentCase{W, "salt marsh", ""}, ParentCase{W, "a\\b", "a"},
        ParentCase{W, "\\\\server\\share", kNone}, ParentCase{W, "\\\\server\\share\\", kNone},
        ParentCase{W, "\\\\server\\share\\x", "\\\\server\\share\\"},
        ParentCase{W, "\\\\?\\C:\\x\\y", "\\\\?\\C:\\x"}, ParentCase{W, "\\\\?\\C:\\", kNone},
        ParentCase{W, "\\\\?\\UNC\\server\\share\\x", "\\\\?\\UNC\\server\\share\\"},
        // In a "\\?\" path only "\" separates.
        ParentCase{W, "\\\\?\\C:\\a/b", "\\\\?\\C:\\"},
        ParentCase{P, "/home/user/salt marsh", "/home/user"},
        ParentCase{P, "/home/user/salt marsh/", "/home/user"}, ParentCase{P, "/x", "/"},
        ParentCase{P, "/", kNone}, ParentCase{P, "", kNone}, ParentCase{P, "x", ""},
        // A backslash is an ordinary character on POSIX.
        ParentCase{P, "C:\\Program Files\\salt marsh", ""}),
    slm::test::CaseName());

struct NameCase {
  PathStyle style;
  std::string_view path;
  std::optional<std::string_view> name;
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << style_name(c.style) << ' ' << ::testing::PrintToString(c.path);
}

class LastName : public ::testing::TestWithParam<NameCase> {};

TEST_P(LastName, IsThePlainLastComponent) {
  EXPECT_EQ(last_name(GetParam().style, GetParam().path), GetParam().name);
}

// The name comes back in its own letter case and without trailing separators. Roots, a bare drive,
// a share and a final ".." have no plain name, so a caller must handle the empty result.
INSTANTIATE_TEST_SUITE_P(
    Cases, LastName,
    ::testing::Values(NameCase{W, "D:\\Apps\\SALT MARSH", "SALT MARSH"},
                      NameCase{W, "D:\\Apps\\salt marsh\\", "salt marsh"},
                      NameCase{W, "D:\\", kNone}, NameCase{W, "D:", kNone}, NameCase{W, "", kNone},
                      NameCase{W, "D:\\Apps\\..", kNone}, NameCase{W, "\\\\server\\share", kNone},
                      NameCase{P, "/srv/salt marsh", "salt marsh"}, NameCase{P, "/", kNone}),
    slm::test::CaseName());

struct JoinCase {
  PathStyle style;
  std::string_view base;
  std::string_view joined;
};

// The component is "desktop.exe" in every case, so the base is enough to tell the rows apart.
void PrintTo(const JoinCase& c, std::ostream* out) {
  *out << style_name(c.style) << ' ' << ::testing::PrintToString(c.base);
}

class JoinComponent : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinComponent, PutsOneSeparatorBetween) {
  EXPECT_EQ(join_component(GetParam().style, GetParam().base, "desktop.exe"), GetParam().joined);
}

// A separator is added only where the base lacks one. On Windows a trailing "/" counts as one and
// is kept as it is, while on POSIX a trailing backslash is part of the name and "/" still follows
// it. An empty base adds nothing, so the result stays relative.
INSTANTIATE_TEST_SUITE_P(Cases, JoinComponent,
                         ::testing::Values(JoinCase{W, "C:\\a b", "C:\\a b\\desktop.exe"},
                                           JoinCase{W, "C:\\a b\\", "C:\\a b\\desktop.exe"},
                                           JoinCase{W, "C:\\a b/", "C:\\a b/desktop.exe"},
                                           JoinCase{W, "D:\\", "D:\\desktop.exe"},
                                           JoinCase{W, "", "desktop.exe"},
                                           JoinCase{P, "/opt/x", "/opt/x/desktop.exe"},
                                           JoinCase{P, "/opt/x/", "/opt/x/desktop.exe"},
                                           JoinCase{P, "/opt/x\\", "/opt/x\\/desktop.exe"}),
                         slm::test::CaseName());

// Unlike join_component, the separator goes in unconditionally: "D:\" ends up with two
// backslashes, and an empty base gives a path that begins with one.
TEST(JoinPlain, NeverLooksAtTheBase) {
  EXPECT_EQ(join_plain(W, "C:\\Program Files", "salt marsh"), "C:\\Program Files\\salt marsh");
  EXPECT_EQ(join_plain(W, "D:\\", "salt marsh"), "D:\\\\salt marsh");
  EXPECT_EQ(join_plain(W, "", "salt marsh"), "\\salt marsh");
  EXPECT_EQ(join_plain(P, "/opt", "salt marsh"), "/opt/salt marsh");
}

// Letter case is the one difference ignored: a trailing space or an underscore in place of a space
// makes the strings unequal.
TEST(EqualsAsciiIgnoringCase, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(equals_ascii_ignoring_case("SALT MARSH", "salt marsh"));
  EXPECT_TRUE(equals_ascii_ignoring_case("Salt Marsh", "salt marsh"));
  EXPECT_FALSE(equals_ascii_ignoring_case("salt marsh ", "salt marsh"));
  EXPECT_FALSE(equals_ascii_ignoring_case("salt_marsh", "salt marsh"));
  // "\xC3\x84" and "\xC3\xA4" are Ä and ä: not folded.
  EXPECT_FALSE(equals_ascii_ignoring_case("\xC3\x84", "\xC3\xA4"));
}

}  // namespace
}  // namespace slm
