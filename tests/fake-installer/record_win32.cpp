/*
 * Records facts about the running process: its command line as UTF-8, and the path behind a handle
 * number as raw UTF-16. Both functions get their output file's name from wide_variable and replace
 * what that file held. Neither needs the other to have run first.
 */
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/result.h"
#include "record.h"

namespace slm::fake {

namespace {

std::wstring wide_variable(const wchar_t* name) {
  std::wstring value(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    // The call returns the length without the NUL when the value fits, otherwise the size needed
    // including it. A 300-character value first gives 301, the buffer grows to that, and the
    // second call gives 300. An unset variable gives 0, so an empty string.
    if (length < value.size()) {
      value.resize(length);
      return value;
    }
    value.resize(length);
  }
}

}  // namespace

// The file is named again from the variable's UTF-16 value: the narrow one that
// main has seen is in the ANSI code page, which cannot hold every path.
bool record_command_line(const char*, int, char**) {
  const wchar_t* line = GetCommandLineW();
  const int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();  // the terminating NUL

  const std::wstring file = wide_variable(L"SLM_FAKE_RECORD");
  HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) &&
                  written == utf8.size();
  // CloseHandle comes first so that a failed write still closes the file.
  return CloseHandle(out) && ok;
}

void record_handle_path(const char* handle) {
  const HANDLE file =
      reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::strtoull(handle, nullptr, 10)));
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(file, path.data(), MAX_PATH, FILE_NAME_NORMALIZED);
  // Failure returns 0 and a path that does not fit returns at least MAX_PATH; both leave the path
  // empty.
  path.resize(length < MAX_PATH ? length : 0);
  HANDLE out = CreateFileW(wide_variable(L"SLM_FAKE_HANDLE_RECORD").c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  tolerate(WriteFile(out, path.data(), static_cast<DWORD>(path.size() * sizeof(wchar_t)), &written,
                     nullptr),
           "a test that finds no path counts it as not inherited");
  CloseHandle(out);
}

}  // namespace slm::fake
