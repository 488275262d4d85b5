#include "win32/registry_string.h"

#include <cstring>

#include "win32/grow_buffer.h"
#include "win32/handles.h"
#include "win32/registry_value.h"

namespace slm::win32 {

namespace {

// The text up to its first NUL, or all of it when it has none.
std::wstring text_of(const std::vector<std::uint8_t>& bytes) {
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
  return text.substr(0, text.find(L'\0'));
}

// `text` with its %variables% replaced, as the registry's own reading of a
// REG_EXPAND_SZ does; nothing when that fails.
std::optional<std::wstring> expanded(const std::wstring& text) {
  std::wstring result(MAX_PATH, L'\0');
  if (!grow_until_fits(result, [&](std::wstring& buffer) {
        // The size it answers counts the terminating NUL.
        const DWORD size = ExpandEnvironmentStringsW(text.c_str(), buffer.data(),
                                                     static_cast<DWORD>(buffer.size()));
        if (size == 0) return std::optional<std::size_t>();
        return std::optional<std::size_t>(size <= buffer.size() ? size - 1 : size);
      }))
    return std::nullopt;
  return result;
}

}  // namespace

std::optional<std::wstring> read_registry_string(HKEY root, const wchar_t* key_path,
                                                 const wchar_t* name, REGSAM view) {
  UniqueKey key;
  if (RegOpenKeyExW(root, key_path, 0, KEY_QUERY_VALUE | view, key.put()) != ERROR_SUCCESS)
    return std::nullopt;
  const std::optional<RegistryData> value =
      read_registry_value(key.get(), name, MAX_PATH * sizeof(wchar_t));
  if (!value) return std::nullopt;
  if (value->type == REG_SZ) return text_of(value->bytes);
  if (value->type == REG_EXPAND_SZ) return expanded(text_of(value->bytes));
  return std::nullopt;
}

}  // namespace slm::win32
