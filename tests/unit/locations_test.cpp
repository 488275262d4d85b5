// The bodies of default_dir and existing_install over the in-memory system:
// the proposed folder and an installed one found in the uninstall entries.
#include <gtest/gtest.h>

#include "installer/locations.h"
#include "installer/registry_text.h"
#include "tests/case_name.h"
#include "tests/support/text.h"
#include "tests/unit/fake_system.h"

namespace slm {
namespace {

using test::FakeSystem;
using test::utf16le;

struct EnvCase {
  const char* what;
  std::map<std::string, std::string> env;
  std::string default_dir;
};

void PrintTo(const EnvCase& c, std::ostream* out) {
  *out << c.what;
}

class DefaultDir : public ::testing::TestWithParam<EnvCase> {};

TEST_P(DefaultDir, JoinsProgramFilesAndTheProductFolder) {
  FakeSystem system;
  system.env = GetParam().env;
  EXPECT_EQ(default_dir(system), GetParam().default_dir) << GetParam().what;
}

// A variable that is set but empty still wins over the next one, which leaves just the separator
// and the product folder. The join adds its separator without looking at the end of the value, so
// "D:\" gives two backslashes. The built-in fallback is used only when neither variable is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultDir,
    ::testing::Values(
        EnvCase{
            "ProgramW6432 first",
            {{"ProgramW6432", "C:\\Program Files"}, {"ProgramFiles", "C:\\Program Files (x86)"}},
            "C:\\Program Files\\salt marsh"},
        EnvCase{"ProgramW6432 empty counts",
                {{"ProgramW6432", ""}, {"ProgramFiles", "E:\\PF"}},
                "\\salt marsh"},
        EnvCase{"then ProgramFiles", {{"ProgramFiles", "E:\\PF"}}, "E:\\PF\\salt marsh"},
        EnvCase{"neither", {}, "C:\\Program Files\\salt marsh"},
        EnvCase{"a trailing backslash stays", {{"ProgramW6432", "D:\\"}}, "D:\\\\salt marsh"}),
    slm::test::CaseName());

// No variables are set, so the fallback is used, and the posix style joins it with a forward
// slash.
TEST(DefaultDir, UsesTheSystemsSeparatorAndFallback) {
  FakeSystem system;
  system.style = PathStyle::posix;
  system.fallback = "/home/u/.local/opt";
  EXPECT_EQ(default_dir(system), "/home/u/.local/opt/salt marsh");
}

// Builds a registry value from text as UTF-16LE bytes. The type can be changed to store the same
// text as another kind of string.
RegistryValue sz(std::string_view text, std::uint32_t type = kRegSz) {
  return {type, utf16le(text)};
}

class ExistingInstall : public ::testing::Test {
 protected:
  // Tests put this subkey under either root, while the second one is used only under
  // local_machine.
  static constexpr const char* kRow1 =
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\salt marsh";
  static constexpr const char* kRow2 =
      "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\salt marsh";

  void entry(RegistryRoot root, const char* key, std::map<std::string, RegistryValue> values) {
    // Replaces all values of an entry that already exists under the same root and key.
    system_.registry[{root, key}] = std::move(values);
  }

  // Tests search through this helper, so the check for open keys follows each search, including
  // those that find nothing.
  std::optional<Existing> find() {
    std::optional<Existing> found = existing_install(system_);
    EXPECT_EQ(system_.keys_open, 0) << "every opened key is closed";
    return found;
  }

  FakeSystem system_;
};

TEST_F(ExistingInstall, NoEntryGivesNothing) {
  EXPECT_EQ(find(), std::nullopt);
}

// The first row names a folder that is missing from the set, so it is passed over with its
// version. The second row exists and supplies both fields. The per-user folder exists too, but its
// entry comes later.
TEST_F(ExistingInstall, TakesTheFirstRowNamingAnExistingFolder) {
  system_.folders = {"C:\\Old\\salt marsh", "C:\\Current\\salt marsh"};
  entry(RegistryRoot::local_machine, kRow1,
        {{"InstallLocation", sz("C:\\Gone\\salt marsh")}, {"DisplayVersion", sz("0.17.0")}});
  entry(RegistryRoot::local_machine, kRow2,
        {{"InstallLocation", sz("C:\\Current\\salt marsh")}, {"DisplayVersion", sz("0.17.2")}});
  entry(RegistryRoot::current_user, kRow1,
        {{"InstallLocation", sz("C:\\Old\\salt marsh")}, {"DisplayVersion", sz("0.16.0")}});
  std::optional<Existing> found = find();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->dir, "C:\\Current\\salt marsh");
  EXPECT_EQ(found->version, "0.17.2");
  // The per-user key is absent, so the search stops at the first match and does not open the rest.
  EXPECT_EQ(system_.opened_keys, (std::vector<std::string>{kRow1, kRow2}));
}

// Neither machine-wide key is registered, so the search must go on past keys that cannot be
// opened.
TEST_F(ExistingInstall, FindsThePerUserEntry) {
  system_.folders = {"C:\\Users\\u\\salt marsh"};
  entry(RegistryRoot::current_user, kRow1,
        {{"InstallLocation", sz("C:\\Users\\u\\salt marsh")}, {"DisplayVersion", sz("0.18.0")}});
  std::optional<Existing> found = find();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->dir, "C:\\Users\\u\\salt marsh");
}

TEST_F(ExistingInstall, SkipsRowsWithoutAUsableLocation) {
  struct Case {
    const char* what;
    std::map<std::string, RegistryValue> values;
  };
  // Exists for the NUL case: that location, cut at its NUL, reads C:\x and would look like a real
  // folder. The row must be skipped because of the NUL.
  system_.folders = {"C:\\x"};
  system_.files = {"C:\\file"};
  // Quotes and spaces alone leave nothing after trimming. A file fails because a directory is
  // required here. The expandable string is taken literally, and no folder is named with the
  // percent signs.
  for (const Case& c :
       {Case{"no location", {{"DisplayVersion", sz("1")}}},
        Case{"location is a DWORD", {{"InstallLocation", {kRegDword, {1, 0, 0, 0}}}}},
        Case{"only quotes and spaces", {{"InstallLocation", sz(" \" \"  ")}}},
        Case{"a file, not a folder", {{"InstallLocation", sz("C:\\file")}}},
        Case{"a NUL inside", {{"InstallLocation", sz(std::string_view("C:\\x\0\\gone", 10))}}},
        Case{"not expanded", {{"InstallLocation", sz("%SystemDrive%\\x", kRegExpandSz)}}}}) {
    system_.registry.clear();
    entry(RegistryRoot::local_machine, kRow1, c.values);
    EXPECT_EQ(find(), std::nullopt) << c.what;
  }
}

// White space and quotes around the location are removed, even when nested, while the version
// keeps its spaces.
TEST_F(ExistingInstall, CleansTheLocationButNotTheVersion) {
  struct Case {
    const char* what;
    RegistryValue location;
    std::optional<RegistryValue> version;
    Existing expected;
  };
  // The fake compares paths as exact text, so the form with a trailing backslash needs its own
  // entry. The last name is the multi-string case: its two strings are joined by a newline and the
  // closing NULs are dropped.
  system_.folders = {"C:\\Program Files\\salt marsh", "C:\\Program Files\\salt marsh\\",
                     "C:\\a\nC:\\b"};
  const Case cases[] = {
      {"quotes and white space",
       sz(" \"  C:\\Program Files\\salt marsh \" \r\n"),
       sz(" 0.18.0 "),
       {"C:\\Program Files\\salt marsh", " 0.18.0 "}},
      {"trailing backslash kept",
       sz("C:\\Program Files\\salt marsh\\"),
       sz("0.18.0"),
       {"C:\\Program Files\\salt marsh\\", "0.18.0"}},
      {"no version",
       sz("C:\\Program Files\\salt marsh"),
       std::nullopt,
       {"C:\\Program Files\\salt marsh", ""}},
      {"version as DWORD",
       sz("C:\\Program Files\\salt marsh"),
       RegistryValue{kRegDword, {1, 0, 0, 0}},
       {"C:\\Program Files\\salt marsh", ""}},
      {"multi-string",
       RegistryValue{kRegMultiSz, utf16le(std::string_view("C:\\a\0C:\\b\0\0", 11))},
       sz("1"),
       {"C:\\a\nC:\\b", "1"}},
  };
  for (const Case& c : cases) {
    system_.registry.clear();
    std::map<std::string, RegistryValue> values{{"InstallLocation", c.location}};
    // A missing version leaves the value out altogether. That and a version of the wrong type both
    // give an empty text, and the install is still found.
    if (c.version) values["DisplayVersion"] = *c.version;
    entry(RegistryRoot::local_machine, kRow2, values);
    std::optional<Existing> found = find();
    // Ends the test when nothing was found, because the lines below read through the optional.
    ASSERT_TRUE(found) << c.what;
    EXPECT_EQ(found->dir, c.expected.dir) << c.what;
    EXPECT_EQ(found->version, c.expected.version) << c.what;
  }
}

}  // namespace
}  // namespace slm
