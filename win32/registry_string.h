#pragma once
// One text value of the registry.

#include <windows.h>

#include <optional>
#include <string>

namespace slm::win32 {

// The REG_SZ or REG_EXPAND_SZ value `name` of `root\key_path` (a REG_EXPAND_SZ
// expanded), read through the registry view `view` (0, KEY_WOW64_32KEY or
// KEY_WOW64_64KEY); nothing when the key or the value is missing or of
// another type.
std::optional<std::wstring> read_registry_string(HKEY root, const wchar_t* key_path,
                                                 const wchar_t* name, REGSAM view = 0);

}  // namespace slm::win32
