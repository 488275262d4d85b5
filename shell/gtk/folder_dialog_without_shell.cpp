// A program that does not run the GTK shell has no folder dialog: GTK's folder
// chooser opens only from the shell's run loop (gtk_folder_dialog.cpp).
#include "shell/make_folder_dialog.h"

namespace slm::shell {

std::unique_ptr<FolderDialog> make_folder_dialog_without_shell() {
  return std::make_unique<NoFolderDialog>();
}

}  // namespace slm::shell
