// The program's start-up object leaves the folder the program was started
// from: ctest starts this test in its build folder, and before main the
// current folder has become the system folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace slm {
namespace {

std::wstring folder_from(UINT (*WINAPI get)(LPWSTR, UINT)) {
  wchar_t folder[MAX_PATH] = {};
  return std::wstring(folder, get(folder, MAX_PATH));
}

TEST(StartFolder, IsTheSystemFolderBeforeMainRuns) {
  wchar_t current[MAX_PATH] = {};
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, current);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(std::wstring(current, length), folder_from(GetSystemDirectoryW));
}

}  // namespace
}  // namespace slm
