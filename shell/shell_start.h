#pragma once
// The shell's start-up, the same on both faces: the bridge key and the web
// view's profile folder. Each face fills the hooks below with its system's
// calls; failing is fail_fast (shell/fatal.h).

#include <string>
#include <string_view>

#include "base/native_path.h"
#include "base/result.h"
#include "shell/bridge.h"

namespace slm::shell {

// Why a folder could not be made, and which.
struct FolderFailure {
  std::string path;  // as the person reads it
  std::string why;
};

// Filled by each face.
struct StartHooks {
  // Fills `bytes` from the system's random source, or says why it could not.
  Result<void, std::string> (*random_bytes)(KeyBytes& bytes);
  // Makes the folder `name` where the face keeps web view profiles, and
  // answers its path.
  Result<NativePath, FolderFailure> (*make_profile_folder)(const NativePath& name);
};

// A new bridge key from the system's random source; fatal when there is none.
std::string make_bridge_key(const StartHooks& hooks);

// The web view's profile, named after the application; fatal, as a setup
// failure, when it cannot be made.
NativePath make_profile_folder(const StartHooks& hooks);

}  // namespace slm::shell
