#pragma once
// The running face's implementation of the back end's system interface; the
// build links the one of its face (os/posix or os/win32). The folder dialog
// comes from the face's shell (shell/make_folder_dialog.h).

#include <memory>

#include "installer/system.h"

namespace slm {

std::unique_ptr<System> make_face_system();

}  // namespace slm
