#pragma once
// The `pick_dir` command's body: where the folder dialog opens and how the
// chosen folder becomes an install directory.

#include <optional>
#include <string>
#include <string_view>

#include "installer/folder_dialog.h"
#include "installer/system.h"

namespace slm {

// The parent of `current` when the file system has an entry there, else the
// Program Files folder.
std::string picker_start_folder(System& system, std::string_view current);

// `chosen` unchanged when its last component is "salt marsh" in any ASCII
// case, else `chosen` with "salt marsh" added as one more component.
std::string install_dir_for_choice(PathStyle style, std::string_view chosen);

// Shows the dialog and answers the install directory, or nothing on cancel.
std::optional<std::string> pick_dir(System& system, FolderDialog& dialog, std::string_view current);

}  // namespace slm
