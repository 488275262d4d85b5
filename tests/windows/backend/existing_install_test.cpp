// `existing_install` on the Win32 back end, reading uninstall entries that the
// tests write into the registry of this Wine prefix (or Windows).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "installer/locations.h"
#include "os/face_system.h"
#include "tests/support/scratch_folder.h"
#include "tests/windows/backend/support.h"
#include "tests/windows/backend/uninstall_entries.h"

namespace slm::test {
namespace {

namespace fs = std::filesystem;

class ExistingInstallTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so both paths are already set.
  ExistingInstallTest() {
    fs::create_directories(folder_);
    write_file(file_, "not a folder");
  }

  // Reads the registry anew at each call, so a test may change the entries between two calls.
  std::optional<Existing> existing() { return existing_install(*system_); }

  // Must stay ahead of `folder_` and `file_`: members are initialized in the order of declaration,
  // and both paths are taken from it.
  ScratchFolder scratch_;
  const fs::path folder_ = scratch_.path() / L"Program Files" / L"salt marsh";
  const fs::path file_ = scratch_.path() / L"a file";
  UninstallEntries entries_;
  std::unique_ptr<System> system_ = make_face_system();
};

// Tests `arg` first, so an empty answer fails the match instead of being dereferenced.
MATCHER_P2(IsExisting, dir, version, "") {
  return arg && arg->dir == dir && arg->version == version;
}

TEST_F(ExistingInstallTest, NoEntryAnswersNothing) {
  EXPECT_EQ(existing(), std::nullopt);
}

TEST_F(ExistingInstallTest, FirstRowWhoseFolderExistsAnswers) {
  const fs::path other = scratch_.path() / L"other";
  fs::create_directories(other);
  // The machine row comes first but its folder was never made, so the 32-bit row answers. The
  // version must come from that same row, 0.17.2 and not 0.1.0, and the user row is not reached
  // although its folder exists.
  entries_.set_string(Row::machine, L"InstallLocation", (scratch_.path() / L"gone").native());
  entries_.set_string(Row::machine, L"DisplayVersion", L"0.1.0");
  entries_.set_string(Row::machine_32_bit, L"InstallLocation", folder_.native());
  entries_.set_string(Row::machine_32_bit, L"DisplayVersion", L"0.17.2");
  entries_.set_string(Row::user, L"InstallLocation", other.native());
  EXPECT_THAT(existing(), IsExisting(path_text(folder_), "0.17.2"));
}

TEST_F(ExistingInstallTest, UserEntryAloneIsFound) {
  entries_.set_string(Row::user, L"InstallLocation", folder_.native());
  entries_.set_string(Row::user, L"DisplayVersion", L"0.9.1");
  EXPECT_THAT(existing(), IsExisting(path_text(folder_), "0.9.1"));
}

TEST_F(ExistingInstallTest, LocationNamingAFileIsPassedOver) {
  entries_.set_string(Row::machine, L"InstallLocation", file_.native());
  // The path exists, so a mere check for existence would accept it; only a folder will do.
  EXPECT_EQ(existing(), std::nullopt);
  entries_.set_string(Row::user, L"InstallLocation", folder_.native());
  EXPECT_THAT(existing(), IsExisting(path_text(folder_), ""));
}

TEST_F(ExistingInstallTest, LocationIsDecodedAndCleaned) {
  const std::wstring folder = folder_.native();
  // Built by count, because a literal L"\0" would convert to an empty string.
  const std::wstring nul(1, L'\0');
  // Names a folder that exists, so if the reference were expanded, the REG_EXPAND_SZ case would
  // find an install instead of nothing.
  ScopedVariable reference{L"SLM_TEST_FOLDER", folder};
  // White space and quotes are stripped from both ends in any mixture, while a trailing backslash
  // is kept. NULs at the end are dropped, however many, but one with text after it makes the value
  // name nothing. The type counts as well: the same characters that answer as REG_SZ answer
  // nothing as REG_BINARY.
  const struct {
    const char* name;
    DWORD type;
    std::wstring data;
    std::optional<std::string> dir;
  } cases[] = {
      {"plain", REG_SZ, folder + nul, utf8(folder)},
      {"quoted, white space outside and in", REG_SZ, L" \t\"\" " + folder + L" \"\r\n" + nul,
       utf8(folder)},
      {"only quotes and white space", REG_SZ, L" \"  \" " + nul, std::nullopt},
      {"trailing backslash stays", REG_SZ, folder + L"\\" + nul, utf8(folder) + "\\"},
      {"without its NUL", REG_SZ, folder, utf8(folder)},
      {"several NULs", REG_SZ, folder + nul + nul + nul, utf8(folder)},
      {"a NUL inside: names nothing", REG_SZ, folder + nul + L"gone" + nul, std::nullopt},
      {"REG_EXPAND_SZ is not expanded", REG_EXPAND_SZ, L"%SLM_TEST_FOLDER%" + nul, std::nullopt},
      {"REG_MULTI_SZ of one string", REG_MULTI_SZ, folder + nul + nul, utf8(folder)},
      {"REG_MULTI_SZ of two strings", REG_MULTI_SZ, folder + nul + folder + nul + nul,
       std::nullopt},
      {"REG_BINARY", REG_BINARY, folder + nul, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the value of the case before, so the cases need no cleaning up in between.
    entries_.set(Row::machine, L"InstallLocation", c.type, c.data);
    std::optional<Existing> found = existing();
    EXPECT_EQ(found ? std::optional<std::string>(found->dir) : std::nullopt, c.dir);
  }
}

TEST_F(ExistingInstallTest, VersionThatIsNoStringIsEmpty) {
  entries_.set_string(Row::machine, L"InstallLocation", folder_.native());
  EXPECT_THAT(existing(), IsExisting(path_text(folder_), "")) << "DisplayVersion missing";
  // A version of the wrong type costs only the version: the install is still found by its folder.
  entries_.set(Row::machine, L"DisplayVersion", DWORD{18});
  EXPECT_THAT(existing(), IsExisting(path_text(folder_), "")) << "DisplayVersion a REG_DWORD";
}

TEST_F(ExistingInstallTest, ValuesLongerThanTheFirstBufferAreReadWhole) {
  // Comparing the whole text shows up a value cut off at the size of a first read, which a check
  // of its beginning would miss.
  const std::wstring version(1500, L'7');  // 3000 bytes
  entries_.set_string(Row::machine, L"InstallLocation", folder_.native());
  entries_.set_string(Row::machine, L"DisplayVersion", version);
  EXPECT_THAT(existing(), IsExisting(path_text(folder_), utf8(version)));
}

}  // namespace
}  // namespace slm::test
