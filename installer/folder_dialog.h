#pragma once
// The system's folder-selection dialog, as `pick_dir` needs it. Each face's
// shell supplies its own (shell/make_folder_dialog.h): the common file dialog on
// Windows, GTK's folder chooser on Linux.

#include <optional>
#include <string>

namespace slm {

class FolderDialog {
 public:
  virtual ~FolderDialog() = default;
  // Called on a thread for blocking work, never on the window thread; blocks
  // until the dialog closes. Opens in `start_folder` (empty: wherever the
  // system likes) and gives the chosen folder's path as well-formed UTF-8, or
  // nothing on cancel or any failure.
  virtual std::optional<std::string> choose_folder(const std::string& start_folder) = 0;
};

// No dialog: every choice is a cancel.
class NoFolderDialog final : public FolderDialog {
 public:
  std::optional<std::string> choose_folder(const std::string&) override { return std::nullopt; }
};

}  // namespace slm
