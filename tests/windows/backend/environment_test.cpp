// Where `default_dir` proposes to install, from this process's environment as
// the Win32 back end reads it.
#include <gtest/gtest.h>

#include "installer/locations.h"
#include "os/face_system.h"
#include "tests/windows/backend/support.h"

namespace slm::test {
namespace {

TEST(DefaultDirTest, FollowsProgramW6432ThenProgramFilesThenTheFixedFolder) {
  const std::wstring long_folder = L"D:\\" + std::wstring(300, L'p');
  const struct {
    const char* name;
    std::optional<std::wstring> w6432;
    std::optional<std::wstring> program_files;
    std::string answer;
  } cases[] = {
      {"ProgramW6432 set", L"D:\\Programs", L"E:\\Apps", "D:\\Programs\\salt marsh"},
      {"ProgramW6432 empty", L"", L"E:\\Apps", "\\salt marsh"},
      {"only ProgramFiles", std::nullopt, L"E:\\Apps", "E:\\Apps\\salt marsh"},
      {"neither", std::nullopt, std::nullopt, "C:\\Program Files\\salt marsh"},
      {"base ends in a backslash", L"D:\\Programs\\", std::nullopt, "D:\\Programs\\\\salt marsh"},
      {"unpaired surrogate", L"D:\\\xD800", L"E:\\Apps", "E:\\Apps\\salt marsh"},
      {"longer than a first guess", long_folder, std::nullopt, utf8(long_folder) + "\\salt marsh"},
  };
  std::unique_ptr<System> system = make_face_system();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedVariable w6432{L"ProgramW6432", c.w6432};
    ScopedVariable program_files{L"ProgramFiles", c.program_files};
    // An error left by an earlier call must not make an empty value look unset.
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    EXPECT_EQ(default_dir(*system), c.answer);
  }
}

}  // namespace
}  // namespace slm::test
