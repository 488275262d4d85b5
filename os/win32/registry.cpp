/*
 * Opens registry keys for reading and hands each out as an object that owns the key and reads
 * values from it by UTF-8 name. Failures carry no error code: a key that cannot be opened is null,
 * a value that cannot be read is empty.
 */
#include "os/win32/system_calls.h"
#include "win32/handles.h"
#include "win32/registry_value.h"
#include "win32/wide_text.h"

namespace slm::win32 {

namespace {

constexpr std::size_t kFirstValueBufferSize = 2048;

class Win32RegistryKey final : public RegistryKey {
 public:
  explicit Win32RegistryKey(UniqueKey key) : key_(std::move(key)) {}

  std::optional<RegistryValue> read_value(std::string_view name) override {
    std::optional<RegistryData> read =
        read_registry_value(key_.get(), wide_from_utf8_lossy(name).c_str(), kFirstValueBufferSize);
    if (!read) return std::nullopt;
    return RegistryValue{read->type, std::move(read->bytes)};
  }

 private:
  UniqueKey key_;
};

}  // namespace

std::unique_ptr<RegistryKey> open_registry_key(RegistryRoot root, std::string_view subkey) {
  // Every root other than local_machine ends up in the current user's hive.
  const HKEY root_key =
      root == RegistryRoot::local_machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  UniqueKey key;
  // KEY_READ names no registry view, so a 32-bit build on 64-bit Windows sees the redirected
  // 32-bit view.
  if (RegOpenKeyExW(root_key, wide_from_utf8_lossy(subkey).c_str(), 0, KEY_READ, key.put()) !=
      ERROR_SUCCESS)
    return nullptr;
  return std::make_unique<Win32RegistryKey>(std::move(key));
}

}  // namespace slm::win32
