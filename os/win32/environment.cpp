#include "os/win32/system_calls.h"
#include "win32/grow_buffer.h"
#include "win32/wide_text.h"

namespace slm::win32 {

std::optional<std::string> environment_variable(const char* name) {
  const std::wstring wide_name = wide_from_utf8_lossy(name);
  std::wstring value(256, L'\0');
  const bool set = grow_until_fits(value, [&](std::wstring& buffer) {
    // An empty value also gives 0; only a set error code tells it from a
    // missing variable.
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), buffer.data(),
                                                 static_cast<DWORD>(buffer.size()));
    if (length == 0 && GetLastError() == ERROR_SUCCESS) return std::optional<std::size_t>(0);
    return text_length_answer(length, buffer.size());
  });
  if (!set) return std::nullopt;
  return utf8_from_wide(value);
}

}  // namespace slm::win32
