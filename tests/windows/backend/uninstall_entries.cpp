/*
 * Writes and deletes registry values under three fixed uninstall keys, one for each Row. Both set
 * overloads end in set_raw, which throws when a write fails, while remove_all ignores failures.
 */
#include "tests/windows/backend/uninstall_entries.h"

#include <stdexcept>

namespace slm::test {

namespace {

struct Place {
  HKEY root;
  const wchar_t* path;
};

Place place_of(Row row) {
  switch (row) {
    case Row::machine:
      return {HKEY_LOCAL_MACHINE,
              L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\salt marsh"};
    case Row::machine_32_bit:
      return {HKEY_LOCAL_MACHINE,
              L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\salt marsh"};
    case Row::user:
      break;
  }
  return {HKEY_CURRENT_USER,
          L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\salt marsh"};
}

// RegSetKeyValueW creates the key if it is missing, so a row exists from its first value on. The
// size is in bytes.
void set_raw(Row row, const wchar_t* name, DWORD type, const void* data, DWORD size) {
  const Place place = place_of(row);
  if (RegSetKeyValueW(place.root, place.path, name, type, data, size) != ERROR_SUCCESS)
    throw std::runtime_error("cannot write the uninstall entry");
}

}  // namespace

void UninstallEntries::set(Row row, const wchar_t* name, DWORD type, std::wstring_view data) {
  set_raw(row, name, type, data.data(), static_cast<DWORD>(data.size() * sizeof(wchar_t)));
}

void UninstallEntries::set(Row row, const wchar_t* name, DWORD value) {
  set_raw(row, name, REG_DWORD, &value, sizeof value);
}

void UninstallEntries::set_string(Row row, const wchar_t* name, std::wstring_view text) {
  std::wstring with_nul(text);
  // The NUL must be counted in the stored size: "abc" becomes 4 characters, 8 bytes.
  with_nul += L'\0';
  set(row, name, REG_SZ, with_nul);
}

void UninstallEntries::remove_all() {
  for (Row row : {Row::machine, Row::machine_32_bit, Row::user}) {
    const Place place = place_of(row);
    // The result is dropped because a row that was never written has no key to delete.
    RegDeleteTreeW(place.root, place.path);
  }
}

}  // namespace slm::test
