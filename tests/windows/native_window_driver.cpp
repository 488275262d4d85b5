// Starts the program on a desktop of its own and drives its native setup
// window from outside, through the window's controls only (their class, text
// and visibility; a button pressed with BM_CLICK), never by screen positions.
//
// Usage: slm-native-window-driver REPORT SIZE PROGRAM STEP...
//   REPORT gets one line for each step, and the program's end.
//   SIZE   of the desktop (tests/windows/own_desktop.h), "1280x1024".
//   STEP   wait:TEXT   until a visible control shows TEXT ("saw TEXT")
//          wait-start:TEXT  ... a text that begins with TEXT
//          press:TEXT  clicks the visible button that shows TEXT
//          close       asks the window to close (WM_CLOSE, as Alt+F4 does, sent:
//                      done when this returns)
//          window      "window" while the program's window is there, else "no window"
//          focus:TEXT  until the control with the focus shows TEXT ("focus TEXT")
//          key:VK      posts the key's press and release to the focused control
//          end-session asks the window whether the session may end (a log-off's
//                      WM_QUERYENDSESSION): "end allowed" or "end refused"
//          dump        one line per control: "control CLASS shown|hidden TEXT"
//          shot:NAME   writes "shot NAME", then waits for the file REPORT.NAME
//          sleep:MS    waits MS milliseconds
//          alive       "alive" when the program still runs, else "ended"
//          exit        waits for the program's end: "exit 0xCODE"
//   A step that cannot be done writes "failed STEP" and ends the run; a
//   message box of the program's ends it with "message-box TEXT". The program
//   is ended when the steps are over.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/windows/own_desktop.h"

namespace {

constexpr int kWaitMs = 60000;
constexpr int kPollMs = 50;
constexpr UINT kAnswerMs = 2000;

std::string utf8(const std::wstring& text) {
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string converted(bytes > 0 ? bytes - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, converted.data(), bytes, nullptr, nullptr);
  return converted;
}

std::wstring class_of(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// Read through a sent message, which reaches another process's edits too.
std::wstring text_of(HWND window) {
  wchar_t text[2048] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text),
                           SMTO_ABORTIFHUNG, kAnswerMs, &copied))
    return L"";
  return text;
}

class Program {
 public:
  explicit Program(DWORD process) : process_(process) {}

  // The program's visible window of `window_class`, or null.
  HWND top_level(const wchar_t* window_class) {
    found_ = nullptr;
    wanted_ = window_class;
    EnumWindows(&Program::visit, reinterpret_cast<LPARAM>(this));
    return found_;
  }

  std::vector<HWND> controls() {
    std::vector<HWND> all;
    HWND main = top_level(L"slm-main-window");
    if (main != nullptr) EnumChildWindows(main, &Program::collect, reinterpret_cast<LPARAM>(&all));
    return all;
  }

  // The window with the keyboard focus in the program's window thread.
  HWND focus() {
    HWND main = top_level(L"slm-main-window");
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (main == nullptr || !GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info))
      return nullptr;
    return info.hwndFocus;
  }

  // The visible control that shows `text`, or only begins with it.
  HWND visible_control(const std::wstring& text, bool whole = true) {
    for (HWND control : controls()) {
      if (!IsWindowVisible(control)) continue;
      const std::wstring shown = text_of(control);
      if (whole ? shown == text : shown.starts_with(text)) return control;
    }
    return nullptr;
  }

 private:
  static BOOL CALLBACK visit(HWND window, LPARAM self) {
    auto* program = reinterpret_cast<Program*>(self);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == program->process_ && IsWindowVisible(window) &&
        class_of(window) == program->wanted_) {
      program->found_ = window;
      return FALSE;
    }
    return TRUE;
  }
  static BOOL CALLBACK collect(HWND window, LPARAM all) {
    reinterpret_cast<std::vector<HWND>*>(all)->push_back(window);
    return TRUE;
  }

  DWORD process_;
  const wchar_t* wanted_ = L"";
  HWND found_ = nullptr;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: slm-native-window-driver REPORT SIZE PROGRAM STEP...\n");
    return 2;
  }
  const std::wstring report_path = argv[1];
  FILE* out = _wfopen(argv[1], L"wb");
  slm::test::OwnDesktop desktop(argv[2]);
  if (out == nullptr || desktop.handle() == nullptr || !SetThreadDesktop(desktop.handle())) {
    std::fprintf(stderr, "slm-native-window-driver: cannot set up (%lu)\n", GetLastError());
    return 2;
  }
  auto report = [out](const std::string& line) {
    std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
  };

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.lpDesktop = desktop.name().data();
  std::wstring command_line = L"\"" + std::wstring(argv[3]) + L"\"";
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(argv[3], command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started)) {
    report("cannot start " + std::to_string(GetLastError()));
    return 1;
  }
  CloseHandle(started.hThread);
  Program program(started.dwProcessId);

  auto ended = [&] { return WaitForSingleObject(started.hProcess, 0) == WAIT_OBJECT_0; };
  // Polls `done` until it holds, the program ends or shows a box, or time runs out.
  auto await = [&](auto done) {
    for (int waited = 0; waited < kWaitMs; waited += kPollMs) {
      if (done()) return true;
      if (HWND box = program.top_level(L"#32770")) {
        report("message-box " + utf8(text_of(GetDlgItem(box, 0xFFFF))));
        return false;
      }
      if (ended()) return false;
      Sleep(kPollMs);
    }
    return false;
  };

  bool going = true;
  for (int i = 4; i < argc && going; ++i) {
    const std::wstring step = argv[i];
    const std::wstring argument = step.substr(step.find(L':') + 1);
    const std::string name = utf8(step);
    if (step.starts_with(L"wait:") || step.starts_with(L"wait-start:")) {
      const bool whole = step.starts_with(L"wait:");
      going = await([&] { return program.visible_control(argument, whole) != nullptr; });
      report((going ? "saw " : "failed ") + (going ? utf8(argument) : name));
    } else if (step.starts_with(L"press:")) {
      HWND button = program.visible_control(argument);
      going = button != nullptr && class_of(button) == L"Button" &&
              PostMessageW(button, BM_CLICK, 0, 0);
      report((going ? "pressed " : "failed ") + (going ? utf8(argument) : name));
    } else if (step == L"close") {
      HWND main = program.top_level(L"slm-main-window");
      DWORD_PTR answer = 0;
      going = main != nullptr &&
              SendMessageTimeoutW(main, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &answer);
      report(going ? "closed" : "failed close");
    } else if (step == L"dump") {
      for (HWND control : program.controls())
        report("control " + utf8(class_of(control)) +
               (IsWindowVisible(control) ? " shown " : " hidden ") + utf8(text_of(control)));
    } else if (step.starts_with(L"shot:")) {
      report("shot " + utf8(argument));
      const std::wstring taken = report_path + L"." + argument;
      for (int waited = 0; waited < kWaitMs; waited += kPollMs) {
        if (GetFileAttributesW(taken.c_str()) != INVALID_FILE_ATTRIBUTES) break;
        Sleep(kPollMs);
      }
    } else if (step == L"end-session") {
      HWND main = program.top_level(L"slm-main-window");
      DWORD_PTR answer = 0;
      going = main != nullptr && SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                                     SMTO_ABORTIFHUNG, kAnswerMs, &answer);
      report(!going ? "failed end-session" : answer ? "end allowed" : "end refused");
    } else if (step.starts_with(L"focus:")) {
      going = await([&] { return text_of(program.focus()) == argument; });
      report((going ? "focus " : "failed ") + (going ? utf8(argument) : name));
    } else if (step.starts_with(L"key:")) {
      // Where the keyboard would deliver it: to the control with the focus,
      // through the program's run loop.
      const auto key = static_cast<WPARAM>(std::stoul(argument));
      HWND target = program.focus();
      going = target != nullptr && PostMessageW(target, WM_KEYDOWN, key, 1) &&
              PostMessageW(target, WM_KEYUP, key, 0xC0000001);
      report((going ? "key " : "failed ") + name.substr(going ? 4 : 0));
    } else if (step == L"window") {
      report(program.top_level(L"slm-main-window") != nullptr ? "window" : "no window");
    } else if (step.starts_with(L"sleep:")) {
      Sleep(static_cast<DWORD>(std::stoul(argument)));
    } else if (step == L"alive") {
      report(ended() ? "ended" : "alive");
    } else if (step == L"exit") {
      going = WaitForSingleObject(started.hProcess, kWaitMs) == WAIT_OBJECT_0;
      DWORD code = 0;
      GetExitCodeProcess(started.hProcess, &code);
      char line[32];
      std::snprintf(line, sizeof line, "exit 0x%08lX", code);
      report(going ? line : "failed exit");
    } else {
      report("failed unknown step " + name);
      going = false;
    }
  }
  if (!ended()) TerminateProcess(started.hProcess, 1);
  WaitForSingleObject(started.hProcess, kWaitMs);
  CloseHandle(started.hProcess);
  std::fclose(out);
  return 0;
}
