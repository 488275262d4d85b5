// The body of launch_and_exit over the in-memory system.
#include <gtest/gtest.h>

#include "installer/launch.h"
#include "tests/case_name.h"
#include "tests/unit/fake_system.h"

namespace slm {
namespace {

using test::FakeExit;
using test::FakeSystem;

struct LaunchCase {
  const char* what;
  // Files and folders are separate sets because a candidate may exist as either.
  std::set<std::string> files;
  std::set<std::string> folders;
  std::string dir;
  std::string launched;
};

void PrintTo(const LaunchCase& c, std::ostream* out) {
  *out << c.what;
}

class LaunchAndExit : public ::testing::TestWithParam<LaunchCase> {};

// The single-element comparison also shows that no second candidate is opened after the first.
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
  // The fake's lookups cut a path at its first NUL, so any path built on this folder would seem to
  // exist. The launch has to be refused because of the NUL itself, not because a lookup fails.
  system.files = {"C:\\sm"};  // what the system would start: the text before the NUL
  FakeExit exit;
  // The length keeps the NUL and the x: five characters, the NUL and one more make 7.
  launch_and_exit(system, exit, std::string_view("C:\\sm\0x", 7));
  EXPECT_EQ(system.desktop_opened, std::vector<std::string>{});
  // The exit is requested even though nothing was opened.
  EXPECT_EQ(exit.requests, 1);
}

// With neither candidate present, desktop.exe is handed over anyway. A folder of that name also
// wins over an existing second candidate, so the check is for existence only. A trailing backslash
// on the folder must not be doubled in the result.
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
    slm::test::CaseName());

}  // namespace
}  // namespace slm
