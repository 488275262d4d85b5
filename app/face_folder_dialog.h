#pragma once
// The folder dialog of the face being built: the Win32 back end's common file
// dialog, or GTK's folder chooser on Linux.

#include <memory>

#include "installer/folder_dialog.h"

namespace slm {

std::unique_ptr<FolderDialog> make_face_folder_dialog();

}  // namespace slm
