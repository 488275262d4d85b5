// slm-launch: starts a program under Wine with the environment and desktop a
// test asks for, since the variables that Wine sets itself (ProgramW6432,
// ProgramFiles, TMP, TEMP) cannot be passed from Linux.
//
//   slm-launch [--set NAME=VALUE | --unset NAME | --desktop]... PROGRAM [ARG]...
//
// --desktop runs the program on a desktop of its own, so that its windows go
// to this process's X display whatever desktop other tests opened before. The
// program inherits the standard handles; slm-launch waits for it and ends with
// its exit code, which it also prints as "exit 0x%08X" on standard error
// (Wine hands Linux only the low 8 bits).
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "base/command_line.h"

namespace {

int usage() {
  std::fputs(
      "usage: slm-launch [--set NAME=VALUE | --unset NAME | --desktop]... PROGRAM [ARG]...\n",
      stderr);
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int next = 1;
  HDESK desktop = nullptr;
  std::wstring desktop_name;
  for (; next < argc && std::wstring_view(argv[next]).starts_with(L"--"); ++next) {
    const std::wstring_view option = argv[next];
    if (option == L"--desktop") {
      desktop_name = L"slm-launch-" + std::to_wstring(GetCurrentProcessId());
      desktop = CreateDesktopW(desktop_name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
      if (desktop == nullptr) return std::fprintf(stderr, "cannot create a desktop\n"), 1;
    } else if (next + 1 < argc && option == L"--set") {
      const std::wstring assignment = argv[++next];
      const std::size_t equals = assignment.find(L'=');
      if (equals == std::wstring::npos) return usage();
      SetEnvironmentVariableW(assignment.substr(0, equals).c_str(),
                              assignment.substr(equals + 1).c_str());
    } else if (next + 1 < argc && option == L"--unset") {
      SetEnvironmentVariableW(argv[++next], nullptr);
    } else {
      return usage();
    }
  }
  if (next >= argc) return usage();

  std::wstring line = slm::quote_windows_argument<wchar_t>(argv[next]);
  for (int i = next + 1; i < argc; ++i)
    line += L" " + slm::quote_windows_argument<wchar_t>(argv[i]);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  if (desktop != nullptr) startup.lpDesktop = desktop_name.data();
  PROCESS_INFORMATION started = {};
  if (!CreateProcessW(argv[next], line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                      nullptr, nullptr, &startup, &started)) {
    std::fprintf(stderr, "cannot start the program: error %lu\n", GetLastError());
    return 1;
  }
  CloseHandle(started.hThread);
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD exit_code = 1;
  GetExitCodeProcess(started.hProcess, &exit_code);
  CloseHandle(started.hProcess);
  if (desktop != nullptr) CloseDesktop(desktop);
  std::fprintf(stderr, "exit 0x%08lX\n", exit_code);
  return static_cast<int>(exit_code);
}
