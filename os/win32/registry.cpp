#include <algorithm>

#include "os/win32/system_calls.h"
#include "os/win32/unique_handle.h"
#include "os/win32/wide_text.h"

namespace slm::win32 {

namespace {

constexpr std::size_t kFirstValueBufferSize = 2048;

class Win32RegistryKey final : public RegistryKey {
 public:
  explicit Win32RegistryKey(HKEY key) : key_(key) {}

  std::optional<RegistryValue> read_value(std::string_view name) override {
    const std::wstring wide_name = wide_from_utf8(name);
    RegistryValue value;
    value.data.resize(kFirstValueBufferSize);
    for (;;) {
      DWORD type = 0;
      DWORD size = static_cast<DWORD>(value.data.size());
      const LSTATUS status =
          RegQueryValueExW(key_.get(), wide_name.c_str(), nullptr, &type, value.data.data(), &size);
      if (status == ERROR_MORE_DATA) {
        // The value may grow between two queries: never ask with the same size.
        value.data.resize(std::max<std::size_t>(size, value.data.size() + 1));
        continue;
      }
      if (status != ERROR_SUCCESS) return std::nullopt;
      value.type = type;
      value.data.resize(size);
      return value;
    }
  }

 private:
  UniqueKey key_;
};

}  // namespace

std::unique_ptr<RegistryKey> open_registry_key(RegistryRoot root, std::string_view subkey) {
  const HKEY root_key =
      root == RegistryRoot::local_machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  HKEY key = nullptr;
  if (RegOpenKeyExW(root_key, wide_from_utf8(subkey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return nullptr;
  return std::make_unique<Win32RegistryKey>(key);
}

}  // namespace slm::win32
