/*
 * Reads the environment for the folder to propose and the registry for an earlier installation.
 * The registry search goes row by row: open the key, decode and clean its location, then check the
 * folder on disk. A row that fails at any of these steps gives way to the next one.
 */
#include "installer/locations.h"

#include <array>

#include "installer/fixed_names.h"
#include "installer/registry_text.h"

namespace slm {

namespace {

struct UninstallRow {
  RegistryRoot root;
  std::string_view key_prefix;
};

constexpr std::array<UninstallRow, 3> kUninstallRows = {{
    {RegistryRoot::local_machine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"},
    {RegistryRoot::local_machine,
     "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"},
    {RegistryRoot::current_user, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"},
}};

std::optional<std::string> read_string(RegistryKey& key, std::string_view name) {
  std::optional<RegistryValue> value = key.read_value(name);
  if (!value) return std::nullopt;
  return decode_registry_string(value->type, value->data);
}

std::optional<Existing> existing_in(System& system, RegistryKey& key) {
  std::optional<std::string> location = read_string(key, "InstallLocation");
  if (!location) return std::nullopt;
  // Copied because the cleaned view points into `location`, which ends with this function.
  std::string dir(clean_install_location(*location));
  // The NUL test comes before the disk query, which would otherwise see only the part before the
  // NUL.
  if (dir.empty() || contains_nul(dir) || !system.is_directory(NativePath::from_utf8(dir)))
    return std::nullopt;
  // A missing or non-text version still counts as an installation, with an empty version.
  return Existing{std::move(dir), read_string(key, "DisplayVersion").value_or("")};
}

}  // namespace

std::string program_files_dir(System& system) {
  // On 64-bit Windows a 32-bit process sees the x86 folder in "ProgramFiles", so "ProgramW6432" is
  // asked first.
  for (const char* name : {"ProgramW6432", "ProgramFiles"})
    if (std::optional<std::string> value = system.environment_variable(name)) return *value;
  return system.program_files_fallback();
}

std::string default_dir(System& system) {
  return join_plain(system.path_style(), program_files_dir(system), kProductFolderName);
}

std::optional<Existing> existing_install(System& system) {
  for (const UninstallRow& row : kUninstallRows) {
    std::string subkey(row.key_prefix);
    subkey += kProductFolderName;
    std::unique_ptr<RegistryKey> key = system.open_registry_key(row.root, subkey);
    if (!key) continue;
    if (std::optional<Existing> found = existing_in(system, *key)) return found;
  }
  return std::nullopt;
}

}  // namespace slm
