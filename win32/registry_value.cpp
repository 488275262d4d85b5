/*
 * Reads a registry value with one query when the first buffer is big enough, else repeats with a
 * larger one until the data fits.
 */
#include "win32/registry_value.h"

#include <algorithm>

#include "win32/grow_buffer.h"

namespace slm::win32 {

std::optional<RegistryData> read_registry_value(HKEY key, const wchar_t* name,
                                                std::size_t first_size) {
  RegistryData value;
  value.bytes.resize(first_size);
  const bool read = grow_until_fits(value.bytes, [&](std::vector<std::uint8_t>& buffer) {
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(buffer.size());
    const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, buffer.data(), &size);
    // The value may grow between two queries: never ask with the same size.
    if (status == ERROR_MORE_DATA)
      return std::optional(std::max<std::size_t>(size, buffer.size() + 1));
    if (status != ERROR_SUCCESS) return std::optional<std::size_t>();
    value.type = type;
    // An empty buffer may pass a null pointer, and the query then succeeds with just the size;
    // when that is above 0, it exceeds the buffer and another query follows.
    return std::optional<std::size_t>(size);
  });
  if (!read) return std::nullopt;
  return value;
}

}  // namespace slm::win32
