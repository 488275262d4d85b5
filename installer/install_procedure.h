#pragma once
// The `install` command's body: write the payload into the work folder, check
// what was written, run it silently into `dir`, wait, delete it, judge the
// exit code.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "installer/system.h"

namespace slm {

// Nothing on success, else the failure text for the page ("temp dir: ...",
// "write payload: ...", "run installer: ..." or "installer exit code N").
// Blocks for as long as the inner installer runs. Throws when the system
// temporary folder cannot be determined.
std::optional<std::string> run_install(System& system, std::span<const std::uint8_t> payload,
                                       const std::string& dir);

}  // namespace slm
