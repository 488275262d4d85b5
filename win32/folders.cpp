#include "win32/folders.h"

#include "win32/errors.h"
#include "win32/handles.h"
#include "win32/nt_object_name.h"

namespace slm::win32 {

namespace {

// What a refused entry reports: the system's own answer for a reparse point
// that it will not go through.
constexpr DWORD kRefusedEntry = ERROR_CANT_ACCESS_FILE;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

std::optional<DWORD> followed_attributes(const NativePath& path) {
  // Backup semantics let folders be opened.
  UniqueHandle entry(CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!entry) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(entry.get(), &info)) return std::nullopt;
  return info.dwFileAttributes;
}

bool is_folder(const NativePath& path) {
  const std::optional<DWORD> attributes = followed_attributes(path);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_reparse_point(HANDLE handle, const NativePath& path) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(handle, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return true;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

Result<void> make_folder_in(const NativePath& parent, const NativePath& name) {
  constexpr DWORD kAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  const UniqueHandle folder(CreateFileW(parent.c_str(), kAccess, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                        nullptr));
  if (!folder) return unexpected(last_os_error());
  if (is_reparse_point(folder.get(), parent)) return unexpected(os_error(kRefusedEntry));

  NtObjectName relative(name.native(), folder.get());
  if (!relative.fits()) return unexpected(os_error(ERROR_FILENAME_EXCED_RANGE));
  IO_STATUS_BLOCK io = {};
  HANDLE made = nullptr;
  const NTSTATUS status = NtCreateFile(
      &made, kAccess, relative.get(), &io, nullptr, FILE_ATTRIBUTE_NORMAL, kShareAll, FILE_OPEN_IF,
      FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
  if (!NT_SUCCESS(status)) return unexpected(os_error(RtlNtStatusToDosError(status)));
  const UniqueHandle entry(made);
  if (is_reparse_point(entry.get(), parent / name)) return unexpected(os_error(kRefusedEntry));
  return {};
}

}  // namespace slm::win32
