#include "shell/win32/start_hooks.h"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <ntsecapi.h>
#include <shlobj.h>

#include <optional>
#include <string>

#include "shell/webview_rules/profile_location.h"
#include "shell/win32/desktop_account.h"
#include "shell/win32/fail_fast.h"
#include "win32/folders.h"
#include "win32/handles.h"
#include "win32/wide_text.h"

namespace slm::shell {

namespace {

using win32::utf8_from_wide_lossy;
using win32::wide_from_utf8_lossy;

// The local application-data folder that the browser's processes can use.
// They run as the person signed in at the desktop, who may not be the account
// the program was elevated to (shell/webview_rules/profile_location.h).
std::wstring local_app_data_folder() {
  // A token of its own that cannot be read is no account's: the desktop's
  // folder is taken, as for any account other than the desktop's.
  if (std::optional<std::string> other =
          other_local_app_data(process_account_sid().value_or(""), desktop_account()))
    return wide_from_utf8_lossy(*other);
  win32::UniqueCoTaskString local;
  check_setup(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, local.put()),
              "cannot find the local application-data folder");
  return local.get();
}

// The web view's profile, named after the application in the local
// application-data folder. That folder, and what is in it, may be changed by
// the unelevated programs of the account it belongs to, which need not be the
// one the program was elevated to: a junction planted there would have this
// process make a folder wherever it may. So only the profile folder itself is
// made, through no link at its name or at its parent's (win32::make_folder_in),
// and nothing above it: the local application-data folder of an account
// signed in at the desktop exists. Leaving the creation to the browser's processes, which run as
// that account, would not do: whether the runtime makes a missing folder there or in this process
// is not said.
Result<NativePath, FolderFailure> make_profile_folder_in_local_app_data(const NativePath& name) {
  const NativePath parent(local_app_data_folder());
  const NativePath folder = parent / name;
  if (const Result<void> made = win32::make_folder_in(parent, name); !made)
    return unexpected(
        FolderFailure{utf8_from_wide_lossy(folder.native()),
                      describe_hresult(HRESULT_FROM_WIN32(static_cast<DWORD>(made.error().code)))});
  return folder;
}

Result<void, std::string> random_bytes(KeyBytes& bytes) {
  if (!RtlGenRandom(bytes.data(), static_cast<ULONG>(bytes.size())))
    return unexpected(std::string("the system's random source failed"));
  return {};
}

}  // namespace

const StartHooks kStartHooks{.random_bytes = random_bytes,
                             .make_profile_folder = make_profile_folder_in_local_app_data};

}  // namespace slm::shell
