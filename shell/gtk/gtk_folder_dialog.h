#pragma once
// The folder dialog of the Linux face: GTK's folder chooser.

#include "installer/folder_dialog.h"

namespace slm::shell {

// Shows the chooser without an owner window. choose_folder blocks the calling
// thread (never the window thread) until it closes; the run loop opens it.
class GtkFolderDialog final : public FolderDialog {
 public:
  std::optional<std::string> choose_folder(const std::string& start_folder) override;
};

}  // namespace slm::shell
