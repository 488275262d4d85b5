#include "app/face_folder_dialog.h"
#include "installer/unicode.h"
#include "shell/gtk/folder_dialog.h"

namespace slm {

namespace {

class GtkFolderDialog final : public FolderDialog {
 public:
  std::optional<std::string> choose_folder(const std::string& start_folder) override {
    std::optional<std::string> chosen = shell::choose_folder(start_folder);
    // GTK hands back names in the file system's encoding: only UTF-8 ones pass.
    if (chosen && !is_well_formed_utf8(*chosen)) return std::nullopt;
    return chosen;
  }
};

}  // namespace

std::unique_ptr<FolderDialog> make_face_folder_dialog() {
  return std::make_unique<GtkFolderDialog>();
}

}  // namespace slm
