// Removing work folders, this run's and those earlier runs left behind. The
// program runs elevated, so nothing here ever goes through a link or a path:
// each entry is opened relative to the handle of the folder it lies in, as
// itself (a link or mount point is removed as itself, never descended into),
// and held without delete sharing while what lies in it is removed. A path
// would be looked up again at each open, and a folder that somebody empties
// meanwhile can be made a mount point in place, though it is held.
#include "os/win32/system_calls.h"  // windows.h first

#include <aclapi.h>

#include <vector>

#include "installer/work_folder_name.h"
#include "win32/nt_object_name.h"

namespace slm::win32 {

namespace {

// STATUS_OPLOCK_BREAK_IN_PROGRESS, a success code (ntstatus.h clashes with
// windows.h): the open was not held up by another program's oplock.
constexpr NTSTATUS kOplockBreakInProgress = 0x00000108;

bool is_dot_entry(std::wstring_view name) {
  return name == L"." || name == L"..";
}

// Opens `name`, an entry of the folder `parent` holds, relative to that handle
// and never through a reparse point, to list it and delete it. An entry that
// another program holds an opportunistic lock on is not waited for: the open
// answers at once and the entry is passed over.
UniqueHandle open_entry(HANDLE parent, std::wstring_view name, ACCESS_MASK extra_access) {
  NtObjectName object(name, parent);
  IO_STATUS_BLOCK io = {};
  HANDLE entry = nullptr;
  const NTSTATUS status = NtOpenFile(
      &entry, DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE | extra_access,
      object.get(), &io, FILE_SHARE_READ | FILE_SHARE_WRITE,
      FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT | FILE_COMPLETE_IF_OPLOCKED);
  UniqueHandle opened(NT_SUCCESS(status) ? entry : nullptr);
  if (status == kOplockBreakInProgress) opened.reset();
  return opened;
}

// What the listing said of an entry.
struct Listed {
  DWORD attributes = 0;
  LARGE_INTEGER id = {};
};

// What an opened entry is, checked against its listing. Not the entry listed
// counts as nothing to remove: its name has been given to another since, or
// the open went through a reparse point listed as one (Wine opens a link's
// target even with FILE_OPEN_REPARSE_POINT).
enum class EntryKind { other, plain_folder, neither };

EntryKind kind_of(HANDLE entry, const Listed& listed) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(entry, &info)) return EntryKind::other;
  if (info.nFileIndexHigh != static_cast<DWORD>(listed.id.HighPart) ||
      info.nFileIndexLow != listed.id.LowPart)
    return EntryKind::other;
  const bool reparse_point = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if ((listed.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && !reparse_point)
    return EntryKind::other;
  return (listed.attributes & info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                 !reparse_point
             ? EntryKind::plain_folder
             : EntryKind::neither;
}

// Calls `visit` with the name and listing of each entry of the folder
// `folder` holds, but "." and "..", listed through the handle.
template <class Visit>
void for_each_entry(HANDLE folder, Visit visit) {
  std::vector<std::uint64_t> buffer(8 * 1024);  // 64 KiB, aligned for the records
  FILE_INFO_BY_HANDLE_CLASS listing = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(folder, listing, buffer.data(),
                                      static_cast<DWORD>(buffer.size() * sizeof buffer[0]))) {
    listing = FileIdBothDirectoryInfo;
    auto* record = reinterpret_cast<const std::byte*>(buffer.data());
    for (;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(record);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (!is_dot_entry(name)) visit(name, Listed{entry->FileAttributes, entry->FileId});
      if (entry->NextEntryOffset == 0) break;
      record += entry->NextEntryOffset;
    }
  }
}

// The owner the system reports for what `entry` holds open (with READ_CONTROL).
UniqueLocalDescriptor owner_of(HANDLE entry, PSID& owner) {
  UniqueLocalDescriptor descriptor;
  owner = nullptr;
  if (GetSecurityInfo(entry, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, descriptor.put()) != ERROR_SUCCESS)
    owner = nullptr;
  return descriptor;
}

void delete_when_closed(HANDLE entry) {
  tolerate(mark_for_deletion(entry),
           "what cannot go now (a program still running from it) is removed by a later run");
}

}  // namespace

bool mark_for_deletion(HANDLE entry) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  return SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition);
}

bool is_leftover_owner(PSID owner, PSID own_folder_owner) {
  if (owner == nullptr || !IsValidSid(owner)) return false;
  return IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
         IsWellKnownSid(owner, WinLocalSystemSid) ||
         (own_folder_owner != nullptr && IsValidSid(own_folder_owner) &&
          EqualSid(owner, own_folder_owner));
}

// A folder that another run holds (without delete sharing) is not opened: that
// run is still going.
void remove_contents(HANDLE folder, const std::function<void()>& after_each) {
  for_each_entry(folder, [&](std::wstring_view name, const Listed& listed) {
    const UniqueHandle entry = open_entry(folder, name, 0);
    if (!entry) return;
    const EntryKind kind = kind_of(entry.get(), listed);
    if (kind == EntryKind::other) return;
    if (kind == EntryKind::plain_folder) remove_contents(entry.get(), after_each);
    delete_when_closed(entry.get());
    if (after_each) after_each();
  });
}

void remove_leftover_runs(const NativePath& temp, HANDLE own_folder,
                          const std::function<void()>& after_each) {
  PSID own_owner = nullptr;
  const UniqueLocalDescriptor own_descriptor = owner_of(own_folder, own_owner);
  const UniqueHandle folder(CreateFileW(temp.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                        nullptr));
  if (!folder) return;
  for_each_entry(folder.get(), [&](std::wstring_view name, const Listed& listed) {
    // No elevated run makes a link or a mount point here: one is somebody
    // else's, and left alone.
    if (!is_work_folder_name(name) || (listed.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
      return;
    const UniqueHandle run = open_entry(folder.get(), name, READ_CONTROL);
    if (!run || kind_of(run.get(), listed) != EntryKind::plain_folder) return;
    PSID owner = nullptr;
    const UniqueLocalDescriptor descriptor = owner_of(run.get(), owner);
    if (!is_leftover_owner(owner, own_owner)) return;
    remove_contents(run.get(), after_each);
    delete_when_closed(run.get());
    if (after_each) after_each();
  });
}

}  // namespace slm::win32
