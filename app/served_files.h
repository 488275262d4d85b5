#pragma once
// The asset bundle's files in the form the shell serves them.

#include <optional>
#include <string_view>

#include "shell/shell.h"

namespace slm {

// The bundle's file for a request path of the page's origin (serve_asset), or
// nothing when there is none.
std::optional<shell::ServedFile> serve_bundled_file(std::string_view request_path);

}  // namespace slm
