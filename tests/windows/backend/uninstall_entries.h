#pragma once
// The three uninstall entries of "salt marsh" that `existing_install` reads,
// written and removed by the tests; every test starts and ends without them.

#include <windows.h>

#include <string>
#include <string_view>

namespace slm::test {

enum class Row { machine, machine_32_bit, user };

class UninstallEntries {
 public:
  UninstallEntries() { remove_all(); }
  ~UninstallEntries() { remove_all(); }
  UninstallEntries(const UninstallEntries&) = delete;
  UninstallEntries& operator=(const UninstallEntries&) = delete;

  // Stores `data` as it stands (for strings: UTF-16 with its NULs).
  void set(Row row, const wchar_t* name, DWORD type, std::wstring_view data);
  void set(Row row, const wchar_t* name, DWORD value);
  void set_string(Row row, const wchar_t* name, std::wstring_view text);

  static void remove_all();
};

}  // namespace slm::test
