#include "os/win32/running_programs.h"

#include <windows.h>

#include <tlhelp32.h>

#include <string>

#include "win32/handles.h"
#include "win32/wide_text.h"

namespace slm::win32 {

namespace {

// When the process began; 0 when that cannot be read.
ULONGLONG creation_time(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace

std::string other_program_images() {
  std::string images;
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return images;  // nothing can be told, as for a process not asked about
  const DWORD own = GetCurrentProcessId();
  const ULONGLONG own_start = creation_time(GetCurrentProcess());
  // The longest Win32 path, with its NUL: 64 KiB of the blocking job's stack.
  constexpr DWORD kLongestPath = 32768;
  wchar_t image[kLongestPath];
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == own) continue;
    const UniqueHandle process(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    if (!process) continue;
    // The snapshot names the parent by its id, which the system hands out
    // again once a process has ended: only a child that began after this
    // process did is one of ours.
    if (entry.th32ParentProcessID == own && creation_time(process.get()) >= own_start) continue;
    DWORD size = kLongestPath;
    if (!QueryFullProcessImageNameW(process.get(), 0, image, &size)) continue;
    const std::string path = utf8_from_wide_lossy(std::wstring_view(image, size));
    images.append(path.c_str(), path.size() + 1);  // with its NUL
  }
  return images;
}

}  // namespace slm::win32
