/*
 * Opens the dialog in the folder above the current install directory, then makes the choice end in
 * the product's folder name.
 */
#include "installer/folder_picker.h"

#include "installer/locations.h"
#include "installer/fixed_names.h"

namespace slm {

std::string picker_start_folder(System& system, std::string_view current) {
  std::optional<std::string_view> parent = parent_path(system.path_style(), current);
  // An empty start folder would leave the dialog's place to the system, so an empty parent falls
  // back just as a missing one does.
  if (parent && !parent->empty() && system.exists(NativePath::from_utf8(*parent)))
    return std::string(*parent);
  return program_files_dir(system);
}

std::string install_dir_for_choice(PathStyle style, std::string_view chosen) {
  std::optional<std::string_view> name = last_name(style, chosen);
  // Picking an existing install folder keeps it as it is instead of nesting a second one inside.
  if (name && equals_ascii_ignoring_case(*name, kProductFolderName)) return std::string(chosen);
  return join_component(style, chosen, kProductFolderName);
}

std::optional<std::string> pick_dir(System& system, FolderDialog& dialog,
                                    std::string_view current) {
  std::optional<std::string> chosen = dialog.choose_folder(picker_start_folder(system, current));
  if (!chosen) return std::nullopt;
  return install_dir_for_choice(system.path_style(), *chosen);
}

}  // namespace slm
