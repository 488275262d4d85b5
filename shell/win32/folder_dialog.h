#pragma once
// The folder dialog of the Windows face.

#include "installer/folder_dialog.h"

namespace slm::win32 {

class Win32FolderDialog final : public FolderDialog {
 public:
  std::optional<std::string> choose_folder(const std::string& start_folder) override;
};

}  // namespace slm::win32
