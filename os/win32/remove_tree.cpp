// Removing work folders, this run's and those earlier runs left behind. The
// program runs elevated, so nothing here ever goes through a link: each entry
// is opened as itself (a link is removed as a link) and held without delete
// sharing while what lies in it is removed, so that it cannot be renamed or
// swapped for a link meanwhile. A held folder is listed through its handle: a
// listing by path would have to share it for deleting.
#include <vector>

#include "os/win32/system_calls.h"

namespace slm::win32 {

namespace {

bool is_dot_entry(std::wstring_view name) {
  return name == L"." || name == L"..";
}

}  // namespace

bool mark_for_deletion(HANDLE entry) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  return SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition);
}

void remove_contents(HANDLE folder, const NativePath& path) {
  std::vector<std::uint64_t> buffer(8 * 1024);  // 64 KiB, aligned for the records
  FILE_INFO_BY_HANDLE_CLASS listing = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(folder, listing, buffer.data(),
                                      static_cast<DWORD>(buffer.size() * sizeof buffer[0]))) {
    listing = FileIdBothDirectoryInfo;
    auto* record = reinterpret_cast<const std::byte*>(buffer.data());
    for (;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(record);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (!is_dot_entry(name)) remove_entry(path / NativePath(std::wstring(name)));
      if (entry->NextEntryOffset == 0) break;
      record += entry->NextEntryOffset;
    }
  }
}

void remove_entries(const NativePath& folder, const wchar_t* pattern) {
  WIN32_FIND_DATAW found;
  const UniqueFind find(FindFirstFileW((folder / NativePath(pattern)).c_str(), &found));
  if (!find) return;
  do {
    if (!is_dot_entry(found.cFileName)) remove_entry(folder / NativePath(found.cFileName));
  } while (FindNextFileW(find.get(), &found));
}

void remove_entry(const NativePath& path) {
  // A folder another run holds (without delete sharing) is not opened: that
  // run is still going.
  const UniqueHandle entry(
      CreateFileW(path.c_str(), DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!entry) return;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(entry.get(), &info)) return;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
      !is_reparse_point(entry.get(), path))
    remove_contents(entry.get(), path);
  tolerate(mark_for_deletion(entry.get()),
           "what cannot go now (a program still running from it) is removed by a later run");
}

}  // namespace slm::win32
