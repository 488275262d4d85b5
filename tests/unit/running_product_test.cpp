// Which install directories are looked into, and which running programs lie
// inside one, by Windows and by POSIX path rules.
#include "installer/running_product.h"

#include <gtest/gtest.h>

#include <string>

namespace slm {
namespace {

constexpr PathStyle kWindows = PathStyle::windows;
constexpr PathStyle kPosix = PathStyle::posix;

// A program right inside the folder, and one further down, count only when
// the folder is the product's own: a full path below a root.
TEST(RunningProduct, LooksOnlyIntoAFullPathBelowARoot) {
  struct Case {
    PathStyle style;
    std::string_view dir;
    bool checked;
  };
  const Case cases[] = {
      {kWindows, "C:\\Program Files\\salt marsh", true},
      {kWindows, "c:/apps/salt marsh/", true},
      {kWindows, "\\\\?\\C:\\salt marsh", true},
      {kWindows, "", false},
      {kWindows, "salt marsh", false},
      {kWindows, ".\\salt marsh", false},
      {kWindows, "C:salt marsh", false},  // the drive's current folder
      {kWindows, "\\salt marsh", false},  // the current drive
      {kWindows, "C:", false},
      {kWindows, "C:\\", false},
      {kWindows, "d:/", false},
      {kWindows, "\\\\?\\C:\\", false},
      {kWindows, "C:\\salt marsh\\..", false},
      {kWindows, "C:\\Program Files\\..\\salt marsh", false},
      // The product lives on a drive: a share is left alone.
      {kWindows, "\\\\server\\share\\salt marsh", false},
      {kWindows, "\\\\?\\UNC\\server\\share\\salt marsh", false},
      {kWindows, "\\\\server\\share\\", false},
      {kWindows, "\\\\server", false},
      {kWindows, "\\\\.\\C:\\salt marsh", false},  // a device path
      {kPosix, "/opt/salt marsh", true},
      {kPosix, "/opt/salt marsh/", true},
      {kPosix, "", false},
      {kPosix, "opt/salt marsh", false},
      {kPosix, "/", false},
      {kPosix, "//", false},
      {kPosix, "/opt/..", false},
      {kPosix, "C:\\Program Files\\salt marsh", false},
  };
  for (const Case& c : cases) {
    const std::string separator = c.style == kWindows ? "\\" : "/";
    for (const std::string& image : {std::string(c.dir) + separator + "desktop.exe",
                                     std::string(c.dir) + separator + "bin" + separator + "x.exe"})
      EXPECT_EQ(lies_inside(c.style, image, c.dir), c.checked)
          << (c.style == kWindows ? "windows: " : "posix: ") << image << " in " << c.dir;
  }
}

TEST(RunningProduct, ProgramLiesInsideTheFolderAtAnyDepth) {
  struct Case {
    PathStyle style;
    std::string_view image;
    std::string_view dir;
    bool inside;
  };
  const Case cases[] = {
      {kWindows, "C:\\salt marsh\\desktop.exe", "C:\\salt marsh", true},
      {kWindows, "C:\\salt marsh\\bin\\tools\\helper.exe", "C:\\salt marsh", true},
      {kWindows, "c:\\SALT MARSH\\desktop.exe", "C:\\Salt Marsh", true},
      {kWindows, "C:/salt marsh/desktop.exe", "C:\\salt marsh", true},
      {kWindows, "C:\\salt marsh\\desktop.exe", "C:/salt marsh/", true},
      {kWindows, "C:\\salt marsh\\desktop.exe", "C:\\salt marsh\\\\", true},
      {kWindows, "C:\\\\salt marsh\\\\desktop.exe", "C:\\salt marsh", true},
      {kWindows, "\\\\?\\C:\\salt marsh\\desktop.exe", "C:\\salt marsh", true},
      {kWindows, "C:\\salt marsh\\desktop.exe", "\\\\?\\c:\\salt marsh", true},
      {kWindows, "C:\\salt marsh\\desktop.exe", "C:\\.\\salt marsh\\.", true},
      // The system's paths are resolved already; a folder with ".." is not looked into.
      {kWindows, "C:\\salt marsh\\desktop.exe", "C:\\Program Files\\..\\salt marsh", false},
      // A name that begins like the folder's is another folder.
      {kWindows, "C:\\salt marsh 2\\x.exe", "C:\\salt marsh", false},
      {kWindows, "C:\\salt marshes\\x.exe", "C:\\salt marsh", false},
      {kWindows, "C:\\salt marsh.exe", "C:\\salt marsh", false},
      {kWindows, "C:\\salt marsh", "C:\\salt marsh", false},
      {kWindows, "C:\\salt\\desktop.exe", "C:\\salt marsh", false},
      {kWindows, "D:\\salt marsh\\desktop.exe", "C:\\salt marsh", false},
      {kWindows, "\\\\srv\\apps\\salt marsh\\x.exe", "C:\\salt marsh", false},
      // Only ASCII letters are the same in either case.
      {kWindows, "C:\\S\xC3\x84LT\\x.exe", "C:\\s\xC3\xA4lt", false},
      {kPosix, "/opt/salt marsh/desktop.exe", "/opt/salt marsh", true},
      {kPosix, "/opt/salt marsh/lib/deep/x", "/opt//salt marsh/", true},
      {kPosix, "/opt/salt marsh/x", "/opt/./salt marsh/.", true},
      {kPosix, "/opt/salt marsh/x", "/opt/other/../salt marsh", false},
      {kPosix, "/opt/Salt Marsh/x", "/opt/salt marsh", false},
      {kPosix, "/opt/salt marsh 2/x", "/opt/salt marsh", false},
      {kPosix, "/opt/salt marsh\\x", "/opt/salt marsh", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lies_inside(c.style, c.image, c.dir), c.inside)
        << (c.style == kWindows ? "windows: " : "posix: ") << c.image << " in " << c.dir;
}

TEST(RunningProduct, NamesTheFirstProgramInsideByItsFileName) {
  using namespace std::literals;
  const std::string images =
      "C:\\windows\\explorer.exe\0C:\\salt marsh 2\\desktop.exe\0"
      "C:\\salt marsh\\bin\\Helper.EXE\0C:\\salt marsh\\x.exe\0"s;
  EXPECT_EQ(program_running_in(kWindows, images, "c:\\SALT MARSH"), "Helper.EXE");
  EXPECT_EQ(program_running_in(kWindows, images, "C:\\Program Files\\salt marsh"), "");
  // A folder that is not looked into has nothing running in it, and one that
  // holds a NUL names none (the listed paths hold none).
  for (std::string_view dir : {""sv, "C:\\"sv, "salt marsh"sv, "C:\\salt marsh\0"sv})
    EXPECT_EQ(program_running_in(kWindows, images, dir), "") << dir;
  EXPECT_EQ(program_running_in(kPosix, "/opt/a/x\0/opt/s/desktop.exe\0"s, "/opt/s"), "desktop.exe");
  EXPECT_EQ(program_running_in(kPosix, "", "/opt/s"), "");
}

}  // namespace
}  // namespace slm
