// Runs a program as its debugger and reports how it ends, holding it at its
// fail-fast until told to go on, so that its windows can still be looked at.
//
// Usage: slm-failfast-probe REPORT STDERR RESUME SIZE PROGRAM
//   REPORT  gets "message-box owned|unowned TEXT" for each message box the
//           program shows (TEXT in UTF-8, line breaks as spaces), "fail-fast
//           0xCODE REASON" when the program fails fast (the process then stays
//           as it is until the file RESUME exists), and "exit 0xCODE" when it
//           has ended.
//   STDERR  gets the program's standard error.
//   SIZE    of the desktop of the probe's own that the program runs on
//           (tests/windows/own_desktop.h), "1280x1024": the X screen's, so
//           that the program's windows are where X shows them.
#include <windows.h>

#include <cstdio>
#include <set>
#include <string>

#include "tests/windows/own_desktop.h"

namespace {

// Which code a fail-fast raises, with the reason as its first parameter.
constexpr DWORD kFailFast = STATUS_STACK_BUFFER_OVERRUN;
constexpr int kResumeTimeoutMs = 60000;
constexpr DWORD kLookForBoxesMs = 100;
// The static control that holds a message box's text.
constexpr int kMessageBoxText = 0xFFFF;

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

std::string utf8(const std::wstring& text) {
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string converted(bytes > 0 ? bytes - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, converted.data(), bytes, nullptr, nullptr);
  return converted;
}

// Reports each message box of the program once. The probe's thread joins the
// program's desktop (it has no windows of its own, so it may), since Wine's
// EnumDesktopWindows does not list another desktop's windows.
class MessageBoxWatch {
 public:
  MessageBoxWatch(FILE* out, HDESK desktop, DWORD process) : out_(out), process_(process) {
    SetThreadDesktop(desktop);
  }

  void look() { EnumWindows(&MessageBoxWatch::visit, reinterpret_cast<LPARAM>(this)); }

 private:
  static BOOL CALLBACK visit(HWND window, LPARAM self) {
    reinterpret_cast<MessageBoxWatch*>(self)->check(window);
    return TRUE;
  }

  void check(HWND window) {
    DWORD owner_process = 0;
    GetWindowThreadProcessId(window, &owner_process);
    wchar_t class_name[16] = {};
    GetClassNameW(window, class_name, 16);
    if (owner_process != process_ || std::wstring(class_name) != L"#32770" ||
        !IsWindowVisible(window) || reported_.contains(window))
      return;
    // The program may be stopped at a debug event that only this thread can
    // answer: a message sent to it without a time limit would wait forever.
    // A box that does not answer in time is read on a later look.
    wchar_t text[4096] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(GetDlgItem(window, kMessageBoxText), WM_GETTEXT, 4096,
                             reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, kLookForBoxesMs,
                             &copied))
      return;
    reported_.insert(window);
    std::wstring line(text);
    for (wchar_t& c : line)
      if (c == L'\r' || c == L'\n') c = L' ';
    std::fprintf(out_, "message-box %s %s\n",
                 GetWindow(window, GW_OWNER) != nullptr ? "owned" : "unowned", utf8(line).c_str());
    std::fflush(out_);
  }

  FILE* out_;
  DWORD process_;
  std::set<HWND> reported_;
};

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
  slm::test::OwnDesktop desktop(argv[4]);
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

  MessageBoxWatch boxes(out, desktop.handle(), process.dwProcessId);
  for (;;) {
    DEBUG_EVENT event{};
    if (!WaitForDebugEvent(&event, kLookForBoxesMs)) {
      if (GetLastError() != ERROR_SEM_TIMEOUT && GetLastError() != WAIT_TIMEOUT) return 1;
      boxes.look();
      continue;
    }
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
