#pragma once
// The work folder on POSIX: a private folder held open by descriptor, with its
// files opened relative to it and never through a link.

#include <memory>

#include "installer/system.h"

namespace slm::posix {

Result<std::unique_ptr<WorkFolder>> open_work_folder(const NativePath& path);

}  // namespace slm::posix
