// The work folder and the payload file. The setup program runs elevated, so
// the folder lies where the user's unelevated programs can neither write nor
// rename anything (the Windows folder's Temp) and is made new for each run,
// created and opened in one step with a descriptor that lets only SYSTEM and
// Administrators in. It is held open without delete sharing until the run
// ends, which keeps it and its parents from being renamed and keeps other
// runs' clean-up out of it. The payload file is created new in it, never
// through a link, and, once written, reopened shared for reading only,
// checked, and started while that handle is open.
#include "os/win32/system_calls.h"  // windows.h first

#include <ntsecapi.h>

#include <algorithm>
#include <array>
#include <vector>

#include "base/command_line.h"
#include "base/environment_block.h"
#include "installer/work_folder_name.h"
#include "os/win32/system_calls.h"
#include "win32/errors.h"
#include "win32/handles.h"
#include "win32/wide_text.h"

namespace slm::win32 {

namespace {

// What a refused file reports: the system's own answer for a reparse point
// that it will not go through.
constexpr DWORD kRefusedEntry = ERROR_CANT_ACCESS_FILE;

// One ReadFile or WriteFile takes at most this much.
constexpr std::size_t kMaxIoSize = 1u << 30;

// Names already taken (by anyone) are skipped; this many in a row means
// something else is wrong.
constexpr int kNameTries = 16;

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
    if (!WriteFile(file_.get(), bytes.data(), size, &written, nullptr))
      return unexpected(last_os_error());
    return std::size_t{written};
  }

 private:
  UniqueHandle file_;
};

class Win32FileReader final : public FileReader {
 public:
  Win32FileReader(UniqueHandle file, NativePath path, NativePath folder)
      : file_(std::move(file)), path_(std::move(path)), folder_(std::move(folder)) {}

  Result<std::size_t> read(std::span<std::uint8_t> buffer) override {
    DWORD got = 0;
    const DWORD size = static_cast<DWORD>(std::min(buffer.size(), kMaxIoSize));
    if (!ReadFile(file_.get(), buffer.data(), size, &got, nullptr))
      return unexpected(last_os_error());
    return std::size_t{got};
  }

  // The handle stays open until CreateProcessW has returned: nobody can write,
  // rename or delete the checked file before the system has opened it to run.
  // The installer's own temporary files (an installer unpacks its plug-in
  // libraries there) go into the protected folder too.
  Result<std::unique_ptr<InstallerProcess>> start(std::span<const std::string> args) override {
    std::vector<std::wstring> wide_args;
    for (const std::string& arg : args) wide_args.push_back(wide_from_utf8_lossy(arg));
    std::wstring line =
        verbatim_command_line<wchar_t>(path_.native(), std::span<const std::wstring>(wide_args));
    const std::array<EnvironmentEntry<wchar_t>, 2> temp = {
        {{L"TEMP", folder_.native()}, {L"TMP", folder_.native()}}};
    const UniqueEnvironmentBlock current(GetEnvironmentStringsW());
    std::wstring environment = environment_block_with<wchar_t>(current.get(), std::span(temp));
    return start_installer(path_, std::move(line), environment);
  }

 private:
  UniqueHandle file_;
  NativePath path_;
  NativePath folder_;
};

// A plain file with a single name, never a folder, a link or a hard link.
Result<void> require_plain_file(HANDLE file, const NativePath& path) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return unexpected(last_os_error());
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return unexpected(os_error(ERROR_ACCESS_DENIED));
  if (is_reparse_point(file, path) || info.nNumberOfLinks != 1)
    return unexpected(os_error(kRefusedEntry));
  return {};
}

class Win32WorkFolder final : public WorkFolder {
 public:
  Win32WorkFolder(UniqueHandle folder, NativePath path)
      : folder_(std::move(folder)), path_(std::move(path)) {}

  Result<std::unique_ptr<FileWriter>> create_file(const NativePath& name) override {
    const NativePath path = path_ / name;
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return unexpected(last_os_error());
    if (Result<void> plain = require_plain_file(file.get(), path); !plain)
      return unexpected(plain.error());
    return std::unique_ptr<FileWriter>(std::make_unique<Win32FileWriter>(std::move(file)));
  }

  Result<std::unique_ptr<FileReader>> open_file(const NativePath& name) override {
    const NativePath path = path_ / name;
    UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return unexpected(last_os_error());
    if (Result<void> plain = require_plain_file(file.get(), path); !plain)
      return unexpected(plain.error());
    return std::unique_ptr<FileReader>(
        std::make_unique<Win32FileReader>(std::move(file), path, path_));
  }

  void remove() override {
    remove_contents(folder_.get());
    tolerate(mark_for_deletion(folder_.get()),
             "what is left (a program still running from it) is removed by a later run");
  }

 private:
  UniqueHandle folder_;
  NativePath path_;
};

}  // namespace

std::wstring random_folder_name() {
  std::array<std::uint8_t, kWorkFolderRandomBytes> bytes = {};
  tolerate(RtlGenRandom(bytes.data(), static_cast<ULONG>(bytes.size())),
           "a name that repeats is taken by then and passed over");
  return wide_from_utf8_lossy(work_folder_name(bytes));
}

Result<std::unique_ptr<WorkFolder>> make_work_folder(const NativePath& temp,
                                                     const FolderNames& next_name,
                                                     const FolderCreator& create) {
  const Result<UniqueLocalDescriptor> descriptor = work_folder_descriptor();
  if (!descriptor) return unexpected(descriptor.error());
  OsError error = os_error(ERROR_ALREADY_EXISTS);
  for (int i = 0; i < kNameTries && error.code == static_cast<std::int32_t>(ERROR_ALREADY_EXISTS);
       ++i) {
    const NativePath path = temp / NativePath(next_name());
    Result<UniqueHandle> folder = create(path, descriptor->get());
    if (folder) {
      // This run's folder is held by now, so the clean-up passes it over.
      remove_leftover_runs(temp, folder->get());
      return std::unique_ptr<WorkFolder>(
          std::make_unique<Win32WorkFolder>(std::move(*folder), path));
    }
    error = folder.error();
  }
  return unexpected(error);
}

}  // namespace slm::win32
