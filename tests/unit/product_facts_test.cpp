// The back end built for another product (tests/unit/CMakeLists.txt gives it
// the folder name "Heron Works" and the executables heron.exe, "Heron
// Works.exe" and heron-cli.exe): its facts reach the proposed folder, the
// uninstall key looked for, the folder picker, PLAY and the line that names
// it running.
#include <gtest/gtest.h>

#include "installer/folder_picker.h"
#include "installer/install_procedure.h"
#include "installer/launch.h"
#include "installer/locations.h"
#include "installer/registry_text.h"
#include "tests/support/text.h"
#include "tests/unit/fake_system.h"

namespace slm {
namespace {

using test::FakeDialog;
using test::FakeExit;
using test::FakeSystem;

// The folder name is appended to the value of ProgramW6432, so the one variable set here is enough
// to give the proposal.
TEST(AnotherProduct, IsProposedInItsOwnFolder) {
  FakeSystem system;
  system.env = {{"ProgramW6432", "C:\\Program Files"}};
  EXPECT_EQ(default_dir(system), "C:\\Program Files\\Heron Works");
}

TEST(AnotherProduct, IsLookedForUnderItsOwnUninstallKey) {
  FakeSystem system;
  const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Heron Works";
  system.folders = {"D:\\Heron"};
  // Registry strings are stored as UTF-16LE bytes, so the fake holds the encoded form and the
  // lookup has to decode it.
  const std::vector<std::uint8_t> location = test::utf16le("D:\\Heron");
  system.registry[{RegistryRoot::local_machine, key}] = {{"InstallLocation", {kRegSz, location}}};
  const std::optional<Existing> found = existing_install(system);
  // ASSERT ends the test here when nothing is found; with EXPECT the next line would dereference
  // an empty optional.
  ASSERT_TRUE(found);
  EXPECT_EQ(found->dir, "D:\\Heron");
  EXPECT_EQ(system.opened_keys.front(), key);
}

TEST(AnotherProduct, ChosenFoldersEndInItsFolder) {
  FakeSystem system;
  FakeDialog dialog;
  dialog.answer = "D:\\Apps";
  EXPECT_EQ(pick_dir(system, dialog, "C:\\Program Files\\Heron Works"), "D:\\Apps\\Heron Works");
  // A choice that already ends in the product's folder name, in whatever letter case, gets no
  // second one appended and keeps the spelling that was chosen.
  dialog.answer = "D:\\HERON WORKS";
  EXPECT_EQ(pick_dir(system, dialog, "C:\\Program Files\\Heron Works"), "D:\\HERON WORKS");
}

TEST(AnotherProduct, PlayTakesItsExecutablesInTheirOrder) {
  struct Case {
    const char* what;
    std::set<std::string> files;
    std::string launched;
  };
  // The expected program is the first of heron.exe, Heron Works.exe and heron-cli.exe that exists
  // in the folder. With none of them there, the first name is still opened, and the desktop.exe
  // lying in the folder is not picked up.
  for (const Case& c : {
           Case{"all three",
                {"D:\\h\\heron.exe", "D:\\h\\Heron Works.exe", "D:\\h\\heron-cli.exe"},
                "D:\\h\\heron.exe"},
           Case{"the last only", {"D:\\h\\heron-cli.exe"}, "D:\\h\\heron-cli.exe"},
           Case{"the second and third",
                {"D:\\h\\Heron Works.exe", "D:\\h\\heron-cli.exe"},
                "D:\\h\\Heron Works.exe"},
           Case{"none: the first", {"D:\\h\\desktop.exe"}, "D:\\h\\heron.exe"},
       }) {
    // Fresh fakes for each case, so desktop_opened holds this launch alone and comparing the whole
    // vector also catches a second launch.
    FakeSystem system;
    system.files = c.files;
    FakeExit exit;
    launch_and_exit(system, exit, "D:\\h");
    EXPECT_EQ(system.desktop_opened, std::vector<std::string>{c.launched}) << c.what;
  }
}

TEST(AnotherProduct, IsNamedWhenItRunsFromTheFolder) {
  FakeSystem system;
  // The third executable is the one running, so the refusal must cover more than the main program.
  // The error gives both the product name and the file name of the image.
  system.program_images = {"D:\\Heron Works\\heron-cli.exe"};
  const std::vector<std::uint8_t> payload(16);
  const Result<void, std::string> done = run_install(system, payload, "D:\\Heron Works");
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(),
            "in use: Heron Works is running (heron-cli.exe); close it, then try again");
}

}  // namespace
}  // namespace slm
