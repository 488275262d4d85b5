#include "os/win32/errors.h"
#include "os/win32/system_calls.h"
#include "win32/grow_buffer.h"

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
  if (!grow_until_fits(path, [&](std::wstring& buffer) {
        return text_length_answer(get_temp_path(static_cast<DWORD>(buffer.size()), buffer.data()),
                                  buffer.size());
      }))
    return last_os_error();
  return NativePath(std::move(path));
}

}  // namespace slm::win32
