#include <algorithm>

#include "os/win32/system_calls.h"
#include "win32/grow_buffer.h"
#include "win32/handles.h"
#include "win32/wide_text.h"

namespace slm::win32 {

namespace {

constexpr std::size_t kFirstValueBufferSize = 2048;

class Win32RegistryKey final : public RegistryKey {
 public:
  explicit Win32RegistryKey(UniqueKey key) : key_(std::move(key)) {}

  std::optional<RegistryValue> read_value(std::string_view name) override {
    const std::wstring wide_name = wide_from_utf8_lossy(name);
    RegistryValue value;
    value.data.resize(kFirstValueBufferSize);
    const bool read = grow_until_fits(value.data, [&](std::vector<std::uint8_t>& buffer) {
      DWORD type = 0;
      DWORD size = static_cast<DWORD>(buffer.size());
      const LSTATUS status =
          RegQueryValueExW(key_.get(), wide_name.c_str(), nullptr, &type, buffer.data(), &size);
      // The value may grow between two queries: never ask with the same size.
      if (status == ERROR_MORE_DATA)
        return std::optional(std::max<std::size_t>(size, buffer.size() + 1));
      if (status != ERROR_SUCCESS) return std::optional<std::size_t>();
      value.type = type;
      return std::optional<std::size_t>(size);
    });
    if (!read) return std::nullopt;
    return value;
  }

 private:
  UniqueKey key_;
};

}  // namespace

std::unique_ptr<RegistryKey> open_registry_key(RegistryRoot root, std::string_view subkey) {
  const HKEY root_key =
      root == RegistryRoot::local_machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  UniqueKey key;
  if (RegOpenKeyExW(root_key, wide_from_utf8_lossy(subkey).c_str(), 0, KEY_READ, key.put()) !=
      ERROR_SUCCESS)
    return nullptr;
  return std::make_unique<Win32RegistryKey>(std::move(key));
}

}  // namespace slm::win32
