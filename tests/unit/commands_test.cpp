// The bodies of default_dir, existing_install, pick_dir and launch_and_exit
// over the in-memory system.
#include <gtest/gtest.h>

#include "installer/folder_picker.h"
#include "installer/launch.h"
#include "installer/locations.h"
#include "installer/registry_text.h"
#include "tests/case_name.h"
#include "tests/support/text.h"
#include "tests/unit/fake_system.h"

namespace slm {
namespace {

using testing::FakeDialog;
using testing::FakeExit;
using testing::FakeSystem;
using testing_support::utf16le;

// An absent key and an empty string in env are different inputs: the fake returns nothing for the
// first and a present, empty value for the second.
struct EnvCase {
  const char* what;
  std::map<std::string, std::string> env;
  std::string default_dir;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter, so it
// has to stay in the namespace of EnvCase. Without it a failure would show the struct as raw
// bytes.
void PrintTo(const EnvCase& c, std::ostream* out) {
  *out << c.what;
}

class DefaultDir : public ::testing::TestWithParam<EnvCase> {};

// The fake consults only its own env map, so the variables of the machine running the tests have
// no effect on the result.
TEST_P(DefaultDir, JoinsProgramFilesAndTheProductFolder) {
  FakeSystem system;
  system.env = GetParam().env;
  EXPECT_EQ(default_dir(system), GetParam().default_dir) << GetParam().what;
}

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
    slm::testing_support::CaseName());

// This test sets no variable, so the answer rests on the two fields below: fallback supplies the
// base and the posix style supplies the forward slash.
TEST(DefaultDir, UsesTheSystemsSeparatorAndFallback) {
  FakeSystem system;
  system.style = PathStyle::posix;
  system.fallback = "/home/u/.local/opt";
  EXPECT_EQ(default_dir(system), "/home/u/.local/opt/salt marsh");
}

// Builds a registry string value with its text as UTF-16 little-endian bytes. Passing another type
// keeps the same bytes but changes how they are to be read, as the kRegExpandSz case below does.
RegistryValue sz(std::string_view text, std::uint32_t type = kRegSz) {
  return {type, utf16le(text)};
}

class ExistingInstall : public ::testing::Test {
 protected:
  static constexpr const char* kRow1 =
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\salt marsh";
  static constexpr const char* kRow2 =
      "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\salt marsh";

  // Assigns the whole key, so a second call with the same root and key replaces the earlier values
  // and does not merge with them.
  void entry(RegistryRoot root, const char* key, std::map<std::string, RegistryValue> values) {
    system_.registry[{root, key}] = std::move(values);
  }

  // Tests look up through this helper and not through existing_install directly, because it also
  // checks that the count of open keys is back at zero, whether or not something was found.
  std::optional<Existing> find() {
    std::optional<Existing> found = existing_install(system_);
    EXPECT_EQ(system_.keys_open, 0) << "every opened key is closed";
    return found;
  }

  // GoogleTest builds a new fixture for each TEST_F, so nothing leaks between tests. A loop inside
  // one test shares this object and has to reset what it changes.
  FakeSystem system_;
};

TEST_F(ExistingInstall, NoEntryGivesNothing) {
  EXPECT_EQ(find(), std::nullopt);
}

// Three entries compete. The first names C:\Gone, which is not among the folders, so it is passed
// over; the second names an existing folder and wins; the third would also qualify but comes too
// late.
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
  // The fake records a key only when it exists, and without its root. A search that went on to the
  // per-user entry would therefore show kRow1 a second time at the end.
  EXPECT_EQ(system_.opened_keys, (std::vector<std::string>{kRow1, kRow2}));
}

// With no machine-wide entry present, the search has to go on to the current user's root under the
// same key path.
TEST_F(ExistingInstall, FindsThePerUserEntry) {
  system_.folders = {"C:\\Users\\u\\salt marsh"};
  entry(RegistryRoot::current_user, kRow1,
        {{"InstallLocation", sz("C:\\Users\\u\\salt marsh")}, {"DisplayVersion", sz("0.18.0")}});
  std::optional<Existing> found = find();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->dir, "C:\\Users\\u\\salt marsh");
}

// Each case puts one unusable entry in an otherwise empty registry, so finding nothing means that
// this entry was refused.
TEST_F(ExistingInstall, SkipsRowsWithoutAUsableLocation) {
  struct Case {
    const char* what;
    std::map<std::string, RegistryValue> values;
  };
  // C:\x exists on purpose. The fake's path queries stop at the first NUL, so the location with a
  // NUL inside would pass a plain folder check as C:\x; it has to be refused before that.
  system_.folders = {"C:\\x"};
  system_.files = {"C:\\file"};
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

// Quotes and white space are stripped from both ends of the location, while the version keeps its
// spaces. A version that is missing or not a string becomes empty and does not disqualify the
// entry.
TEST_F(ExistingInstall, CleansTheLocationButNotTheVersion) {
  struct Case {
    const char* what;
    RegistryValue location;
    std::optional<RegistryValue> version;
    Existing expected;
  };
  // The fake matches folders by exact text, so the form with a trailing backslash needs its own
  // entry. The name with a line feed lets the multi-string case pass the folder check.
  system_.folders = {"C:\\Program Files\\salt marsh", "C:\\Program Files\\salt marsh\\",
                     "C:\\a\nC:\\b"};
  // In the multi-string case the eleven characters are two four-character paths, the NUL between
  // them and two closing NULs. The middle NUL becomes a line feed and the closing ones vanish.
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
    // An absent version leaves the value out of the key altogether, which is a different case from
    // storing an empty string.
    if (c.version) values["DisplayVersion"] = *c.version;
    entry(RegistryRoot::local_machine, kRow2, values);
    std::optional<Existing> found = find();
    ASSERT_TRUE(found) << c.what;
    EXPECT_EQ(found->dir, c.expected.dir) << c.what;
    EXPECT_EQ(found->version, c.expected.version) << c.what;
  }
}

struct StartCase {
  std::string current;
  std::string start;
};

// Quotes the text, so that the case with an empty current folder is still visible in the output.
void PrintTo(const StartCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.current);
}

class PickerStartFolder : public ::testing::TestWithParam<StartCase> {};

// The start folder is the parent of the current one if that parent exists. Otherwise it is the
// Program Files folder, which is not itself checked: C:\PF is missing from the folders below and
// is still returned.
TEST_P(PickerStartFolder, IsAnExistingParentElseProgramFiles) {
  FakeSystem system;
  system.env = {{"ProgramW6432", "C:\\PF"}};
  system.folders = {"C:\\Program Files", "D:\\"};
  // Existence is enough for the parent, even when it is a file: D:\file\x gives D:\file.
  system.files = {"D:\\file"};
  EXPECT_EQ(picker_start_folder(system, GetParam().current), GetParam().start);
}

// A trailing backslash does not count as a level, so both spellings of the first path give
// C:\Program Files. A bare root, a lone name and an empty string have no usable parent and take
// the fallback.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickerStartFolder,
    ::testing::Values(StartCase{"C:\\Program Files\\salt marsh", "C:\\Program Files"},
                      StartCase{"C:\\Program Files\\salt marsh\\", "C:\\Program Files"},
                      StartCase{"D:\\salt marsh", "D:\\"}, StartCase{"D:\\file\\x", "D:\\file"},
                      StartCase{"", "C:\\PF"}, StartCase{"C:\\", "C:\\PF"},
                      StartCase{"salt marsh", "C:\\PF"},
                      StartCase{"E:\\gone\\salt marsh", "C:\\PF"}),
    slm::testing_support::CaseName());

struct ChoiceCase {
  PathStyle style;
  std::string chosen;
  std::string answer;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) {
  *out << (c.style == PathStyle::windows ? "windows " : "posix ")
       << ::testing::PrintToString(c.chosen);
}

class InstallDirForChoice : public ::testing::TestWithParam<ChoiceCase> {};

// This step works on the text alone: it takes a path style and the chosen path, and no system to
// ask whether anything exists.
TEST_P(InstallDirForChoice, EndsInTheProductFolder) {
  EXPECT_EQ(install_dir_for_choice(GetParam().style, GetParam().chosen), GetParam().answer);
}

// On Windows the last name is compared without regard to case and the user's spelling is kept. The
// whole name must match, so salt marsh2 still gets a subfolder. A root already ends in a
// separator, so none is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallDirForChoice,
    ::testing::Values(
        ChoiceCase{PathStyle::windows, "D:\\Apps", "D:\\Apps\\salt marsh"},
        ChoiceCase{PathStyle::windows, "D:\\Apps\\SALT MARSH", "D:\\Apps\\SALT MARSH"},
        ChoiceCase{PathStyle::windows, "D:\\Apps\\Salt Marsh\\", "D:\\Apps\\Salt Marsh\\"},
        ChoiceCase{PathStyle::windows, "D:\\", "D:\\salt marsh"},
        ChoiceCase{PathStyle::windows, "D:\\salt marsh2", "D:\\salt marsh2\\salt marsh"},
        ChoiceCase{PathStyle::posix, "/srv", "/srv/salt marsh"},
        ChoiceCase{PathStyle::posix, "/", "/salt marsh"}),
    slm::testing_support::CaseName());

TEST(PickDir, OpensTheDialogInTheStartFolderAndFormsTheAnswer) {
  FakeSystem system;
  system.folders = {"C:\\Program Files"};
  FakeDialog dialog;
  dialog.answer = "D:\\Apps";
  EXPECT_EQ(pick_dir(system, dialog, "C:\\Program Files\\salt marsh"), "D:\\Apps\\salt marsh");
  // An empty answer is what the dialog gives when no folder is chosen, and it has to come through
  // as nothing and not as a default path.
  dialog.answer.reset();
  EXPECT_EQ(pick_dir(system, dialog, "C:\\Program Files\\salt marsh"), std::nullopt);
  EXPECT_EQ(dialog.start_folders, (std::vector<std::string>(2, "C:\\Program Files")));
}

struct LaunchCase {
  const char* what;
  std::set<std::string> files;
  std::set<std::string> folders;
  std::string dir;
  std::string launched;
};

void PrintTo(const LaunchCase& c, std::ostream* out) {
  *out << c.what;
}

class LaunchAndExit : public ::testing::TestWithParam<LaunchCase> {};

// The candidates are desktop.exe and then salt marsh.exe inside the given folder. Comparing the
// whole list also shows that just one of them was opened.
TEST_P(LaunchAndExit, HandsTheFirstExistingCandidateToTheDesktopThenExits) {
  FakeSystem system;
  system.files = GetParam().files;
  system.folders = GetParam().folders;
  FakeExit exit;
  launch_and_exit(system, exit, GetParam().dir);
  EXPECT_EQ(system.desktop_opened, std::vector<std::string>{GetParam().launched})
      << GetParam().what;
  EXPECT_EQ(exit.requests, 1);
}

TEST(LaunchAndExit, StartsNothingForAFolderWithANulButStillExits) {
  FakeSystem system;
  system.files = {"C:\\sm"};  // what the system would start: the text before the NUL
  FakeExit exit;
  // The explicit length of seven keeps the NUL and the x after it. Built from the bare literal,
  // the view would end at C:\sm and the test would check nothing.
  launch_and_exit(system, exit, std::string_view("C:\\sm\0x", 7));
  EXPECT_EQ(system.desktop_opened, std::vector<std::string>{});
  EXPECT_EQ(exit.requests, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchAndExit,
    ::testing::Values(
        LaunchCase{"both",
                   {"C:\\sm\\desktop.exe", "C:\\sm\\salt marsh.exe"},
                   {},
                   "C:\\sm",
                   "C:\\sm\\desktop.exe"},
        LaunchCase{
            "only the second", {"C:\\sm\\salt marsh.exe"}, {}, "C:\\sm", "C:\\sm\\salt marsh.exe"},
        LaunchCase{"neither", {}, {}, "C:\\sm", "C:\\sm\\desktop.exe"},
        LaunchCase{"a folder counts",
                   {"C:\\sm\\salt marsh.exe"},
                   {"C:\\sm\\desktop.exe"},
                   "C:\\sm",
                   "C:\\sm\\desktop.exe"},
        LaunchCase{"trailing backslash",
                   {"C:\\sm\\salt marsh.exe"},
                   {},
                   "C:\\sm\\",
                   "C:\\sm\\salt marsh.exe"},
        LaunchCase{"spaces",
                   {},
                   {},
                   "C:\\Program Files\\salt marsh",
                   "C:\\Program Files\\salt marsh\\desktop.exe"}),
    slm::testing_support::CaseName());

}  // namespace
}  // namespace slm
