#pragma once
// The name of one run's work folder.

#include <cstdint>
#include <span>
#include <string>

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

}  // namespace slm
