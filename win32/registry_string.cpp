#include "win32/registry_string.h"

#include <algorithm>

#include "win32/grow_buffer.h"
#include "win32/handles.h"

namespace slm::win32 {

std::optional<std::wstring> read_registry_string(HKEY root, const wchar_t* key_path,
                                                 const wchar_t* name, REGSAM view) {
  UniqueKey key;
  if (RegOpenKeyExW(root, key_path, 0, KEY_QUERY_VALUE | view, key.put()) != ERROR_SUCCESS)
    return std::nullopt;
  std::wstring value(MAX_PATH, L'\0');
  const bool read = grow_until_fits(value, [&](std::wstring& buffer) {
    DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    // RRF_RT_REG_SZ takes a REG_EXPAND_SZ too, expanded, since RRF_NOEXPAND
    // is not given.
    const LSTATUS status =
        RegGetValueW(key.get(), nullptr, name, RRF_RT_REG_SZ, nullptr, buffer.data(), &size);
    const std::size_t units = (size + sizeof(wchar_t) - 1) / sizeof(wchar_t);
    if (status == ERROR_MORE_DATA) return std::optional(std::max(units, buffer.size() + 1));
    if (status != ERROR_SUCCESS) return std::optional<std::size_t>();
    return std::optional(units);
  });
  if (!read) return std::nullopt;
  // RRF_RT_REG_SZ ends the text with a NUL, so find() cannot miss.
  return value.substr(0, value.find(L'\0'));
}

}  // namespace slm::win32
