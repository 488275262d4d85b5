#include "os/win32/system_calls.h"
#include "win32/errors.h"
#include "win32/grow_buffer.h"

namespace slm::win32 {

namespace {

// A folder that `get` (GetSystemDirectoryW and the like) writes into a buffer.
Result<NativePath> folder_from(UINT(WINAPI* get)(LPWSTR, UINT)) {
  std::wstring folder(MAX_PATH, L'\0');
  if (!grow_until_fits(folder, [get](std::wstring& buffer) {
        return text_length_answer(get(buffer.data(), static_cast<UINT>(buffer.size())),
                                  buffer.size());
      }))
    return unexpected(last_os_error());
  return NativePath(std::move(folder));
}

}  // namespace

// The system's shared Windows folder. On a multi-session host, where the image
// is not marked terminal-server aware, GetWindowsDirectoryW answers a private
// folder in the user's profile instead; the program is so marked (--tsaware),
// and this call gives the shared one either way.
Result<NativePath> windows_folder() {
  return folder_from(GetSystemWindowsDirectoryW);
}

Result<NativePath> system_folder() {
  return folder_from(GetSystemDirectoryW);
}

// The user's own temporary folder (GetTempPathW, and GetTempPath2W too for an
// elevated process that is not SYSTEM) is writable by every unelevated
// program of that user, and TEMP can point anywhere; the Windows folder's Temp
// lets users make entries but not change what others made in it.
Result<NativePath> temp_folder() {
  Result<NativePath> windows = windows_folder();
  if (!windows) return unexpected(windows.error());
  return *windows / NativePath(L"Temp");
}

}  // namespace slm::win32
