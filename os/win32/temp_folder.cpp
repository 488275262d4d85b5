#include "os/win32/errors.h"
#include "os/win32/system_calls.h"

namespace slm::win32 {

namespace {

using GetTempPathFunction = DWORD(WINAPI*)(DWORD, LPWSTR);

// GetTempPath2W (newer Windows) gives elevated processes a folder of their
// own; older systems and Wine only have GetTempPathW.
GetTempPathFunction temp_path_function() {
  static const GetTempPathFunction function = [] {
    FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W");
    return found != nullptr ? reinterpret_cast<GetTempPathFunction>(reinterpret_cast<void*>(found))
                            : &GetTempPathW;
  }();
  return function;
}

}  // namespace

Result<NativePath> temp_folder() {
  const GetTempPathFunction get_temp_path = temp_path_function();
  std::wstring path(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD length = get_temp_path(static_cast<DWORD>(path.size()), path.data());
    if (length == 0) return last_os_error();
    if (length < path.size()) {
      path.resize(length);
      return NativePath(std::move(path));
    }
    path.resize(length);  // the size asked for, terminator included
  }
}

}  // namespace slm::win32
