#pragma once
// The work folder on POSIX: each run's own folder, made new inside the user's
// private "slm-setup" folder, held open by descriptor and locked (flock) for
// as long as the run goes on, with its files opened relative to it and never
// through a link.

#include <memory>

#include "installer/system.h"

namespace slm::posix {

Result<std::unique_ptr<WorkFolder>> make_work_folder(const NativePath& temp);

}  // namespace slm::posix
