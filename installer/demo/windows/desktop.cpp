// The demo product that the Windows demo installer installs as desktop.exe:
// each start appends one line to desktop.log beside it and ends. It has no
// window, so a start through explorer.exe shows nothing.
#include <windows.h>

#include <string>

namespace {

std::wstring own_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::string ran_line() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char line[96];
  wsprintfA(line, "salt marsh %s ran at %04u-%02u-%02u %02u:%02u:%02u\r\n", SLM_PRODUCT_VERSION,
            now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  return line;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::wstring log = own_folder() + L"desktop.log";
  HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  const std::string line = ran_line();
  DWORD written = 0;
  const bool ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
  return ok ? 0 : 1;
}
