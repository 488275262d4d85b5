#pragma once
// The name of one run's work folder.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "installer/fixed_names.h"

namespace slm {

// "slm-setup-" and the bytes, each as two lower-case hexadecimal digits.
inline std::string work_folder_name(std::span<const std::uint8_t> random) {
  std::string name = std::string(kWorkFolderName) + "-";
  for (std::uint8_t byte : random) {
    name += "0123456789abcdef"[byte >> 4];
    name += "0123456789abcdef"[byte & 15];
  }
  return name;
}

// How many random bytes a name carries: enough that two runs never meet.
inline constexpr std::size_t kWorkFolderRandomBytes = 8;

// Whether `name` is exactly what work_folder_name makes: only such entries
// are ever taken for a run's leftovers, whatever else lies beside them.
template <class Char>
bool is_work_folder_name(std::basic_string_view<Char> name) {
  const std::size_t prefix = kWorkFolderName.size() + 1;
  if (name.size() != prefix + 2 * kWorkFolderRandomBytes) return false;
  for (std::size_t i = 0; i < kWorkFolderName.size(); ++i)
    if (name[i] != static_cast<Char>(kWorkFolderName[i])) return false;
  if (name[kWorkFolderName.size()] != Char('-')) return false;
  for (Char c : name.substr(prefix))
    if (!((c >= Char('0') && c <= Char('9')) || (c >= Char('a') && c <= Char('f')))) return false;
  return true;
}

}  // namespace slm
