#include "shell/shell_start.h"

#include "common/config.h"
#include "shell/fatal.h"

namespace slm::shell {

std::string make_bridge_key(const StartHooks& hooks) {
  KeyBytes bytes;
  if (const Result<void, std::string> filled = hooks.random_bytes(bytes); !filled)
    fail_fast("cannot make the bridge key: " + filled.error());
  return bridge_key_from(bytes);
}

NativePath make_profile_folder(const StartHooks& hooks) {
  Result<NativePath, FolderFailure> made =
      hooks.make_profile_folder(NativePath::from_utf8(config::kIdentifier));
  if (!made)
    fail_fast(setup_failure("cannot create the profile folder " + made.error().path + ": " +
                            made.error().why));
  return std::move(*made);
}

}  // namespace slm::shell
