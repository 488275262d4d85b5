/*
 * Forwards to the host layer's factory; the caller owns the returned dialog.
 */
#include "app/face_folder_dialog.h"
#include "os/host.h"

namespace slm {

std::unique_ptr<FolderDialog> make_face_folder_dialog() { return make_host_folder_dialog(); }

}  // namespace slm
