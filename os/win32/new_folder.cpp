#include "os/win32/system_calls.h"  // windows.h first

#include "win32/errors.h"
#include "win32/nt_object_name.h"

namespace slm::win32 {

// NtCreateFile creates the folder and opens it in one step, so that nobody
// can put another folder or a link under its name in between, as they could
// between CreateDirectoryW and CreateFileW.
Result<UniqueHandle> create_new_folder(const NativePath& path, PSECURITY_DESCRIPTOR descriptor) {
  if (descriptor == nullptr) return unexpected(os_error(ERROR_INVALID_SECURITY_DESCR));
  const std::wstring nt_path = L"\\??\\" + path.native();
  NtObjectName name(nt_path, nullptr, descriptor);
  if (!name.fits()) return unexpected(os_error(ERROR_FILENAME_EXCED_RANGE));
  IO_STATUS_BLOCK io = {};
  HANDLE folder = nullptr;
  const NTSTATUS status = NtCreateFile(
      &folder, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | DELETE | READ_CONTROL | SYNCHRONIZE,
      name.get(), &io, nullptr, FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE,
      FILE_CREATE, FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT,
      nullptr, 0);
  if (!NT_SUCCESS(status)) return unexpected(os_error(RtlNtStatusToDosError(status)));
  return UniqueHandle(folder);
}

}  // namespace slm::win32
