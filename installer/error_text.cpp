#include "installer/error_text.h"

#include "installer/fixed_names.h"

namespace slm {

std::string exit_code_text(std::uint32_t exit_code) {
  // The cast turns high codes negative: 0xFFFFFFFF reads as -1, 0xC0000005 as -1073741819.
  return "installer exit code " + std::to_string(static_cast<std::int32_t>(exit_code));
}

std::string in_use_text(std::string_view program) {
  return std::string(kInUsePrefix)
      .append(kProductFolderName)
      .append(" is running (")
      .append(program)
      .append("); close it, then try again");
}

}  // namespace slm
