// The work folder and the payload file. The setup program runs elevated and
// the folder lies in the user's temporary folder, where the user's unelevated
// programs may write too. So the folder is held open without delete sharing
// (it cannot be renamed or swapped meanwhile) and refused when it is a
// junction or link; the payload file is opened without write or delete
// sharing, refused when it is a link or has a second name (a hard link
// planted to have a system file overwritten), and, once written, reopened
// shared for reading only, checked, and started while that handle is open.
#include <algorithm>
#include <vector>

#include "installer/command_line.h"
#include "installer/system.h"
#include "os/win32/errors.h"
#include "os/win32/system_calls.h"
#include "win32/folders.h"
#include "win32/handles.h"
#include "win32/wide_text.h"

namespace slm::win32 {

namespace {

// What a refused folder or file reports: the system's own answer for a
// reparse point that it will not go through.
constexpr DWORD kRefusedEntry = ERROR_CANT_ACCESS_FILE;

// One ReadFile or WriteFile takes at most this much.
constexpr std::size_t kMaxIoSize = 1u << 30;

class Win32FileWriter final : public FileWriter {
 public:
  explicit Win32FileWriter(UniqueHandle file) : file_(std::move(file)) {}

  // The payload lies in the image's section, which WriteFile would fault in a
  // few pages at a time as it copies; asked for in one range first, the pages
  // not yet in memory come in large reads. Reading the executable's file
  // instead would mean opening it by its path, which the user's unelevated
  // programs may rename and replace while it runs.
  Result<std::size_t> write(std::span<const std::uint8_t> bytes) override {
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(std::min(bytes.size(), kMaxIoSize));
    prefetch_memory(bytes.first(size));
    if (!WriteFile(file_.get(), bytes.data(), size, &written, nullptr)) return last_os_error();
    return std::size_t{written};
  }

 private:
  UniqueHandle file_;
};

class Win32FileReader final : public FileReader {
 public:
  Win32FileReader(UniqueHandle file, NativePath path)
      : file_(std::move(file)), path_(std::move(path)) {}

  Result<std::size_t> read(std::span<std::uint8_t> buffer) override {
    DWORD got = 0;
    const DWORD size = static_cast<DWORD>(std::min(buffer.size(), kMaxIoSize));
    if (!ReadFile(file_.get(), buffer.data(), size, &got, nullptr)) return last_os_error();
    return std::size_t{got};
  }

  // The handle stays open until CreateProcessW has returned: nobody can write,
  // rename or delete the checked file before the system has opened it to run.
  Result<std::unique_ptr<InstallerProcess>> start(std::span<const std::string> args) override {
    std::vector<std::wstring> wide_args;
    for (const std::string& arg : args) wide_args.push_back(wide_from_utf8_lossy(arg));
    std::wstring line =
        verbatim_command_line<wchar_t>(path_.native(), std::span<const std::wstring>(wide_args));
    return start_installer(path_, std::move(line));
  }

 private:
  UniqueHandle file_;
  NativePath path_;
};

// A plain file with a single name, never a folder, a link or a hard link.
std::optional<OsError> require_plain_file(HANDLE file, const NativePath& path) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return last_os_error();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return os_error(ERROR_ACCESS_DENIED);
  if (is_reparse_point(file, path) || info.nNumberOfLinks != 1) return os_error(kRefusedEntry);
  return std::nullopt;
}

// A folder, not a junction or a link to one, nor a file put there since the
// folder was made.
std::optional<OsError> require_plain_folder(HANDLE folder, const NativePath& path) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(folder, &info)) return last_os_error();
  if (is_reparse_point(folder, path)) return os_error(kRefusedEntry);
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return os_error(ERROR_ALREADY_EXISTS);
  return std::nullopt;
}

class Win32WorkFolder final : public WorkFolder {
 public:
  Win32WorkFolder(UniqueHandle folder, NativePath path)
      : folder_(std::move(folder)), path_(std::move(path)) {}

  // Opened without truncating first, so that a planted hard link is found
  // before anything is written through it; truncated once it passed.
  Result<std::unique_ptr<FileWriter>> create_file(const NativePath& name) override {
    const NativePath path = path_ / name;
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return last_os_error();
    if (std::optional<OsError> refused = require_plain_file(file.get(), path)) return *refused;
    if (!SetEndOfFile(file.get())) return last_os_error();
    return std::unique_ptr<FileWriter>(std::make_unique<Win32FileWriter>(std::move(file)));
  }

  Result<std::unique_ptr<FileReader>> open_file(const NativePath& name) override {
    const NativePath path = path_ / name;
    UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return last_os_error();
    if (std::optional<OsError> refused = require_plain_file(file.get(), path)) return *refused;
    return std::unique_ptr<FileReader>(std::make_unique<Win32FileReader>(std::move(file), path));
  }

  void remove_file(const NativePath& name) override {
    // Unchecked: the System interface does not report a failed delete.
    DeleteFileW((path_ / name).c_str());
  }

 private:
  UniqueHandle folder_;
  NativePath path_;
};

}  // namespace

Result<std::unique_ptr<WorkFolder>> open_work_folder(const NativePath& path) {
  if (const DWORD error = create_folder_with_parents(path)) return os_error(error);
  UniqueHandle folder(CreateFileW(
      path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder) return last_os_error();
  if (std::optional<OsError> refused = require_plain_folder(folder.get(), path)) return *refused;
  return std::unique_ptr<WorkFolder>(std::make_unique<Win32WorkFolder>(std::move(folder), path));
}

}  // namespace slm::win32
