// The web view's profile folder, made by an elevated process in a folder that
// another account's unelevated programs may change (win32::make_folder_in):
// made or taken as a plain folder, never through a link at its name or at its
// parent's, and nothing made above it.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/scratch_folder.h"
#include "tests/windows/backend/support.h"
#include "win32/folders.h"

namespace slm::test {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kName[] = L"app.saltmarsh.setup";

Result<void> make_profile(const fs::path& parent) {
  return win32::make_folder_in(NativePath(parent.native()), NativePath(kName));
}

class ProfileFolder : public ::testing::Test {
 protected:
  ScratchFolder scratch_;
  const fs::path local_ = scratch_.path() / L"Local";
  const fs::path elsewhere_ = scratch_.path() / L"elsewhere";

  void SetUp() override { fs::create_directories(elsewhere_); }
};

TEST_F(ProfileFolder, IsMadeOrTakenWhenItIsAPlainFolder) {
  fs::create_directories(local_);
  ASSERT_TRUE(make_profile(local_));
  EXPECT_TRUE(fs::is_directory(local_ / kName));
  write_file(local_ / kName / L"kept.txt", "kept");
  ASSERT_TRUE(make_profile(local_)) << "an existing folder is taken";
  EXPECT_EQ(read_file(local_ / kName / L"kept.txt"), "kept");
}

TEST_F(ProfileFolder, IsNeitherAFileNorMadeWithParents) {
  fs::create_directories(local_);
  write_file(local_ / kName, "a file");
  EXPECT_FALSE(make_profile(local_));
  EXPECT_EQ(read_file(local_ / kName), "a file");

  const Result<void> without_parent = make_profile(scratch_.path() / L"missing");
  ASSERT_FALSE(without_parent);
  EXPECT_FALSE(fs::exists(scratch_.path() / L"missing"));
}

// A link planted at the profile's name or in place of its parent sends
// nothing elsewhere.
TEST_F(ProfileFolder, IsRefusedThroughALinkAtItsNameOrItsParent) {
  fs::create_directories(local_);
  {
    FolderLink at_name(local_ / kName, elsewhere_);
    if (!at_name.made()) GTEST_SKIP() << "no folder link can be made here";
    const Result<void> made = make_profile(local_);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().code, static_cast<std::int32_t>(ERROR_CANT_ACCESS_FILE));
  }
  fs::remove_all(local_);
  FolderLink as_parent(local_, elsewhere_);
  ASSERT_TRUE(as_parent.made());
  const Result<void> made = make_profile(local_);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().code, static_cast<std::int32_t>(ERROR_CANT_ACCESS_FILE));
  EXPECT_TRUE(fs::is_empty(elsewhere_)) << "a folder was made where the link points";
}

}  // namespace
}  // namespace slm::test
