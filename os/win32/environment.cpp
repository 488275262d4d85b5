#include "os/win32/system_calls.h"
#include "os/win32/wide_text.h"

namespace slm::win32 {

std::optional<std::string> environment_variable(const char* name) {
  const std::wstring wide_name = wide_from_utf8(name);
  std::wstring value(256, L'\0');
  for (;;) {
    // An empty value also gives 0; only a set error code tells it from a
    // missing variable.
    SetLastError(ERROR_SUCCESS);
    const DWORD length =
        GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (GetLastError() != ERROR_SUCCESS) return std::nullopt;
      value.clear();
      break;
    }
    if (length < value.size()) {
      value.resize(length);
      break;
    }
    value.resize(length);  // the size asked for, terminator included
  }
  return utf8_from_wide(value);
}

}  // namespace slm::win32
