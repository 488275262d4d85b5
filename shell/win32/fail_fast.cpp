#include "shell/win32/fail_fast.h"

#include <atomic>
#include <optional>

#include "base/result.h"
#include "common/config.h"
#include "win32/system_message.h"
#include "win32/wide_text.h"

namespace slm::shell {

namespace {

std::atomic<HWND> g_message_owner{nullptr};
std::atomic<bool> g_failing{false};

// What the compiler intrinsic __fastfail(code) emits; mingw-w64 has no such
// intrinsic. Windows ends the process at once, bypassing exception handlers.
[[noreturn]] void fast_fail(unsigned code) {
  asm volatile("int $0x29" : : "c"(code) : "memory");
  __builtin_unreachable();
}

// Written to the handle itself rather than through the C runtime's streams,
// whose formatting code would otherwise be linked for this alone.
void print_error(std::string_view message) {
  const std::string line = std::string(message) + "\n";
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  if (error != nullptr && error != INVALID_HANDLE_VALUE)
    tolerate(WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr),
             "nobody reads the standard error of a program without a console, and the person "
             "is told in the box");
}

void tell_the_person(std::string_view message) {
  std::wstring text = win32::wide_from_utf8_lossy(message);
  std::wstring caption = win32::wide_from_utf8_lossy(config::kProductName);
  MessageBoxW(g_message_owner.load(), text.c_str(), caption.c_str(),
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace

void set_fatal_message_owner(HWND window) {
  g_message_owner = window;
}

void fail_fast(std::string_view message) {
  print_error(message);
  // The box runs a message loop of its own, which may dispatch work that
  // fails too: only the first failure is shown, a later one ends at once.
  if (!g_failing.exchange(true)) tell_the_person(message);
  fast_fail(FAST_FAIL_FATAL_APP_EXIT);
}

void fail_fast_without_box(std::string_view message) {
  print_error(message);
  fast_fail(FAST_FAIL_FATAL_APP_EXIT);
}

std::string describe_hresult(HRESULT result) {
  std::optional<std::wstring> text = win32::system_message_text(static_cast<DWORD>(result));
  const std::string message(
      without_trailing_line_space(text ? win32::utf8_from_wide_lossy(*text) : std::string()));
  std::string code = "0x00000000";
  auto bits = static_cast<unsigned long>(result);
  for (std::size_t digit = code.size() - 1; bits != 0; --digit, bits >>= 4)
    code[digit] = "0123456789ABCDEF"[bits & 0xF];
  return message.empty() ? "error " + code : message + " (" + code + ")";
}

std::string describe_last_error() {
  return describe_hresult(last_error_result());
}

HRESULT last_error_result() {
  DWORD error = GetLastError();
  return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

void check_setup(HRESULT result, std::string_view step) {
  if (FAILED(result)) fail_fast(setup_failure(std::string(step) + ": " + describe_hresult(result)));
}

}  // namespace slm::shell
