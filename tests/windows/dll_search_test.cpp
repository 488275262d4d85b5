// The shell restricts the DLL search to the system folder before main runs: a
// DLL beside the program is not found by name.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "shell/win32/dll_search_guard.h"

namespace slm {
namespace {

TEST(DllSearch, SkipsTheProgramsOwnFolder) {
  wchar_t program[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring beside(program, length);
  beside = beside.substr(0, beside.find_last_of(L"\\/") + 1) + L"slm-planted.dll";

  HMODULE by_path = LoadLibraryExW(beside.c_str(), nullptr, 0);
  ASSERT_NE(by_path, nullptr) << "the planted DLL itself does not load";
  FreeLibrary(by_path);

  HMODULE by_name = LoadLibraryW(L"slm-planted.dll");
  EXPECT_EQ(by_name, nullptr) << "the DLL beside the program was loaded by name";
  if (by_name != nullptr) FreeLibrary(by_name);
}

// When the search cannot be restricted, the program ends at once with the
// fail-fast status and says why on standard error, before any window exists.
TEST(DllSearchDeathTest, AnUnrestrictedSearchEndsTheProgram) {
  auto failed_fast = [](int status) { return static_cast<DWORD>(status) == 0xC0000409; };
  EXPECT_EXIT(shell::require_restricted_dll_search(FALSE), failed_fast,
              "DLL search could not be restricted");
}

}  // namespace
}  // namespace slm
