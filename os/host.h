#pragma once
// The running face's implementation of the back end's system interfaces; the
// build links the one of its face (os/posix or os/win32).

#include <memory>

#include "installer/folder_dialog.h"
#include "installer/system.h"

namespace slm {

std::unique_ptr<System> make_host_system();

// The face's own folder dialog. On Linux there is none here (every choice is a
// cancel): the GTK shell passes its dialog to Commands instead.
std::unique_ptr<FolderDialog> make_host_folder_dialog();

}  // namespace slm
