#pragma once
// The work folder on POSIX: a private folder held open by descriptor, with its
// files opened relative to it and never through a link.

#include <filesystem>
#include <memory>

#include "installer/system.h"

namespace slm::posix {

OsResult<std::unique_ptr<WorkFolder>> open_work_folder(const std::filesystem::path& path);

}  // namespace slm::posix
