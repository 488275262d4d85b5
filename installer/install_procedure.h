#pragma once
// The `install` command's body: unless the product runs from `dir`, write
// the payload into this run's own work folder, check what was written, run it
// silently into `dir`, wait, delete the folder, judge the exit code. After a
// failed write, start or wait the folder stays, and a later run removes it.

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"
#include "installer/system.h"

namespace slm {

// Success, or the failure text for the page ("in use: ...", "temp dir: ...",
// "write payload: ...", "run installer: ...", "installer exit code N", or
// "join: ..." when the system temporary folder cannot be determined). Blocks for as long
// as the inner installer runs.
Result<void, std::string> run_install(System& system, std::span<const std::uint8_t> payload,
                                      const std::string& dir);

}  // namespace slm
