#include "os/win32/system_calls.h"  // windows.h first

#include <sddl.h>

#include "win32/errors.h"

namespace slm::win32 {

// Owner Administrators; a protected list (nothing inherited from the folder
// above) granting full access to SYSTEM and Administrators only, inherited
// by every file and folder made inside.
constexpr wchar_t kWorkFolderSddl[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

Result<UniqueLocalDescriptor> work_folder_descriptor() {
  UniqueLocalDescriptor descriptor;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kWorkFolderSddl, SDDL_REVISION_1,
                                                            descriptor.put(), nullptr))
    return unexpected(last_os_error());
  return descriptor;
}

}  // namespace slm::win32
