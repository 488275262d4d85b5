#pragma once
// One value of the registry as the system stores it.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace slm::win32 {

struct RegistryData {
  DWORD type = REG_NONE;
  std::vector<std::uint8_t> bytes;  // as stored: a text's NULs, if any, included
};

// The value `name` of the open `key` (RegQueryValueExW), read into a buffer of
// `first_size` bytes that grows, when the value is longer, to at least the
// size the system reports; nothing when it is missing or cannot be read.
std::optional<RegistryData> read_registry_value(HKEY key, const wchar_t* name,
                                                std::size_t first_size);

}  // namespace slm::win32
