// Runs a program as its debugger and reports how it ends, holding it at its
// fail-fast until told to go on, so that its windows can still be looked at.
//
// Usage: slm-failfast-probe REPORT STDERR RESUME SIZE PROGRAM
//   REPORT  gets "fail-fast 0xCODE REASON" when the program fails fast (the
//           process then stays as it is until the file RESUME exists), and
//           "exit 0xCODE" when it has ended.
//   STDERR  gets the program's standard error.
//   SIZE    of the desktop of the probe's own that the program runs on
//           (tests/windows/own_desktop.h), "1280x1024": the X screen's, so
//           that the program's windows are where X shows them.
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/windows/own_desktop.h"

namespace {

// Which code a fail-fast raises, with the reason as its first parameter.
constexpr DWORD kFailFast = STATUS_STACK_BUFFER_OVERRUN;
constexpr int kResumeTimeoutMs = 60000;

void report(FILE* out, const char* format, unsigned long code, unsigned long long reason = 0) {
  std::fprintf(out, format, code, reason);
  std::fflush(out);
}

void wait_for(const wchar_t* resume) {
  for (int waited = 0; waited < kResumeTimeoutMs; waited += 50) {
    if (GetFileAttributesW(resume) != INVALID_FILE_ATTRIBUTES) return;
    Sleep(50);
  }
}

HANDLE inheritable_file(const wchar_t* path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: slm-failfast-probe REPORT STDERR RESUME SIZE PROGRAM\n");
    return 2;
  }
  const wchar_t* program = argv[5];
  FILE* out = _wfopen(argv[1], L"wb");
  HANDLE error_file = inheritable_file(argv[2]);
  slm::testing_support::OwnDesktop desktop(argv[4]);
  if (out == nullptr || error_file == INVALID_HANDLE_VALUE || desktop.handle() == nullptr) {
    std::fprintf(stderr, "slm-failfast-probe: cannot set up (%lu)\n", GetLastError());
    return 2;
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.lpDesktop = desktop.name().data();
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = error_file;
  std::wstring command_line = L"\"" + std::wstring(program) + L"\"";
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program, command_line.data(), nullptr, nullptr, TRUE, DEBUG_ONLY_THIS_PROCESS,
                      nullptr, nullptr, &startup, &process)) {
    report(out, "cannot start 0x%08lX\n", GetLastError());
    return 1;
  }
  CloseHandle(error_file);

  for (;;) {
    DEBUG_EVENT event{};
    if (!WaitForDebugEvent(&event, INFINITE)) return 1;
    DWORD go_on = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        CloseHandle(event.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT: {
        const EXCEPTION_RECORD& exception = event.u.Exception.ExceptionRecord;
        if (exception.ExceptionCode == EXCEPTION_BREAKPOINT) break;  // the loader's, at start
        go_on = DBG_EXCEPTION_NOT_HANDLED;                           // the program's own business
        if (exception.ExceptionCode == kFailFast) {
          report(out, "fail-fast 0x%08lX %llu\n", exception.ExceptionCode,
                 exception.NumberParameters > 0 ? exception.ExceptionInformation[0] : ~0ull);
          wait_for(argv[3]);
        }
        break;
      }
      case EXIT_PROCESS_DEBUG_EVENT:
        report(out, "exit 0x%08lX\n", event.u.ExitProcess.dwExitCode);
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
        std::fclose(out);
        return 0;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, go_on);
  }
}
