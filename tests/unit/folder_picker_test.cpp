// The folder picker over the in-memory system: where the dialog starts, the
// folder a choice gives, and the body of pick_dir.
#include <gtest/gtest.h>

#include "installer/folder_picker.h"
#include "tests/case_name.h"
#include "tests/unit/fake_system.h"

namespace slm {
namespace {

using test::FakeDialog;
using test::FakeSystem;

struct StartCase {
  std::string current;
  std::string start;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StartCase.
void PrintTo(const StartCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.current);
}

class PickerStartFolder : public ::testing::TestWithParam<StartCase> {};

// D:\file is registered as a file and is still accepted as the parent in one case, so existence is
// what counts here, not being a directory.
TEST_P(PickerStartFolder, IsAnExistingParentElseProgramFiles) {
  FakeSystem system;
  // Differs from the existing C:\Program Files, so the expected text shows which route was taken.
  // It is not among the folders either: the fallback is used although it does not exist.
  system.env = {{"ProgramW6432", "C:\\PF"}};
  system.folders = {"C:\\Program Files", "D:\\"};
  system.files = {"D:\\file"};
  EXPECT_EQ(picker_start_folder(system, GetParam().current), GetParam().start);
}

// An empty path, a bare root and a relative name all end at the fallback, as does a path whose
// parent is missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickerStartFolder,
    ::testing::Values(StartCase{"C:\\Program Files\\salt marsh", "C:\\Program Files"},
                      StartCase{"C:\\Program Files\\salt marsh\\", "C:\\Program Files"},
                      StartCase{"D:\\salt marsh", "D:\\"}, StartCase{"D:\\file\\x", "D:\\file"},
                      StartCase{"", "C:\\PF"}, StartCase{"C:\\", "C:\\PF"},
                      StartCase{"salt marsh", "C:\\PF"},
                      StartCase{"E:\\gone\\salt marsh", "C:\\PF"}),
    slm::test::CaseName());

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

TEST_P(InstallDirForChoice, EndsInTheProductFolder) {
  EXPECT_EQ(install_dir_for_choice(GetParam().style, GetParam().chosen), GetParam().answer);
}

// A last component equal to the product folder in any of these spellings is kept as chosen, even
// with its trailing backslash. The whole component must match: "salt marsh2" gets the folder
// appended. A root already ends in a separator and gets no second one.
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
    slm::test::CaseName());

TEST(PickDir, OpensTheDialogInTheStartFolderAndFormsTheAnswer) {
  FakeSystem system;
  system.folders = {"C:\\Program Files"};
  FakeDialog dialog;
  dialog.answer = "D:\\Apps";
  EXPECT_EQ(pick_dir(system, dialog, "C:\\Program Files\\salt marsh"), "D:\\Apps\\salt marsh");
  // An empty answer stands for a dialog closed without a choice, which must come through as
  // nullopt.
  dialog.answer.reset();
  EXPECT_EQ(pick_dir(system, dialog, "C:\\Program Files\\salt marsh"), std::nullopt);
  // Two equal entries show that both calls opened the dialog, and in the parent of the current
  // folder.
  EXPECT_EQ(dialog.start_folders, (std::vector<std::string>(2, "C:\\Program Files")));
}

}  // namespace
}  // namespace slm
