#pragma once
// The system calls behind the page's commands, as one narrow interface. The
// Linux face implements it in os/posix, the Windows face in os/win32; the
// command bodies in this folder are written once over it.
//
// Paths are NativePath, the system's own form (UTF-16 on Windows, bytes on
// POSIX); text from the page becomes one through NativePath::from_utf8. Text
// the system hands back is UTF-8 and well-formed: each implementation checks
// its own encoding (UTF-16 on Windows, UTF-8 on POSIX) and treats ill-formed
// text as missing. Calls that can fail answer a Result whose error is the
// system's own error code, which message_for turns into text.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error_description.h"
#include "base/native_path.h"
#include "base/paths.h"
#include "base/result.h"

namespace slm {

// A file open for writing; closed when destroyed.
class FileWriter {
 public:
  virtual ~FileWriter() = default;
  // Writes what the system takes of `bytes` in one call and says how much.
  virtual Result<std::size_t> write(std::span<const std::uint8_t> bytes) = 0;
};

// The bytes a written file must hold, compared with it piece by piece in order.
class ExpectedBytes {
 public:
  virtual ~ExpectedBytes() = default;
  // Whether the next `piece.size()` bytes equal `piece` (false when fewer are
  // left), using them up. After a false answer the rest is of no use.
  virtual Result<bool> match_next(std::span<const std::uint8_t> piece) = 0;
  // Whether every byte has been matched.
  virtual bool used_up() const = 0;
};

// A started inner installer.
class InstallerProcess {
 public:
  virtual ~InstallerProcess() = default;
  // Waits without a time limit for the process to end and gives its exit code.
  // POSIX: the exit status, or the signal number negated when a signal ended it.
  virtual Result<std::uint32_t> wait() = 0;
};

// A file open for reading only, whose contents nobody can change while it is
// open (Windows: shared for reading only; POSIX: in the private work folder,
// and started from this very descriptor). Closed when destroyed.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // Reads into `buffer`; 0 at the end of the file.
  virtual Result<std::size_t> read(std::span<std::uint8_t> buffer) = 0;
  // The whole file mapped read-only, where the system maps it (nothing: it is
  // read piece by piece), so that it is compared where it lies, never copied
  // into a buffer first. Valid while the reader is open.
  virtual std::optional<std::span<const std::uint8_t>> mapped_contents() { return std::nullopt; }
  // Starts this file as a program, without waiting for it. The command line is
  // the file's full path, then each of `args` exactly as given (Windows: the
  // quoted path and the arguments after one space each, never quoted; POSIX:
  // one argv element each). No argument holds a NUL. Standard handles and
  // environment are the caller's (Windows: but TEMP and TMP, the work folder).
  // The current folder is never the caller's, since what the installer names
  // without a folder is looked for there (on Windows, a program it runs by a
  // bare name, before System32) and the folder the setup was started from may
  // be one that any program can write: Windows the system folder (the work
  // folder, held open with delete access, cannot be a process's current
  // folder), POSIX the work folder.
  virtual Result<std::unique_ptr<InstallerProcess>> start(std::span<const std::string> args) = 0;
};

// This run's own work folder, made new for it and held open (so that it
// cannot be swapped for a link, nor removed by another run's clean-up, while
// files are made in it) until it is destroyed.
class WorkFolder {
 public:
  virtual ~WorkFolder() = default;
  // Creates `name` for writing only; fails when anything has that name
  // already. Never through a link; nobody else may write or delete it while
  // it is open.
  virtual Result<std::unique_ptr<FileWriter>> create_file(const NativePath& name) = 0;
  // Opens `name` for reading only, never through a link.
  virtual Result<std::unique_ptr<FileReader>> open_file(const NativePath& name) = 0;
  // Deletes the folder with everything in it, never through a link; whether
  // that works is not reported (what stays is removed by a later run).
  virtual void remove() = 0;
};

enum class RegistryRoot { local_machine, current_user };

struct RegistryValue {
  std::uint32_t type = 0;  // kRegSz, kRegDword, ... (registry_text.h)
  std::vector<std::uint8_t> data;
};

// An open registry key; closed when destroyed.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  // The value's type and data, or nothing when it cannot be read.
  virtual std::optional<RegistryValue> read_value(std::string_view name) = 0;
};

class System {
 public:
  virtual ~System() = default;

  // How this system writes paths.
  virtual PathStyle path_style() const = 0;
  // The Program Files folder when no variable names one ("C:\Program Files").
  virtual std::string program_files_fallback() = 0;

  // The value of an environment variable, when it is set and well-formed.
  virtual std::optional<std::string> environment_variable(const char* name) = 0;

  // Whether an entry of any kind exists at `path`, links followed; a failed
  // query counts as no.
  virtual bool exists(const NativePath& path) = 0;
  // Whether `path` is a directory, links followed; a failed query counts as no.
  virtual bool is_directory(const NativePath& path) = 0;

  // `subkey` under `root` opened for reading (KEY_READ, no view flag); null
  // when it cannot be opened.
  virtual std::unique_ptr<RegistryKey> open_registry_key(RegistryRoot root,
                                                         std::string_view subkey) = 0;

  // The system's message text for an error code.
  virtual SystemMessage message_for(std::int32_t code) = 0;

  // The folder that work folders are made in, or why it cannot be
  // determined. Windows: the Windows folder's "Temp"; POSIX: $TMPDIR or /tmp.
  virtual Result<NativePath> temp_dir() = 0;

  // Makes this run's own work folder in `temp`, a new one whichever runs go
  // on at the same time, and removes the folders earlier runs left there
  // (named exactly like a run folder, work_folder_name.h) that no run holds
  // any more; nothing else is touched. Windows: "slm-setup-" and a random
  // name, made with access for SYSTEM and Administrators only. POSIX: a new
  // folder inside "slm-setup", which is made with its parents and refused
  // when it is a link, another user owns it or others may write it.
  virtual Result<std::unique_ptr<WorkFolder>> make_work_folder(const NativePath& temp) = 0;

  // `image`, bytes of the program's own read-only image, as the bytes a file
  // must hold: read from the program's file where the system finds them in it,
  // so that a new process need not fault its mapping in page by page; else
  // compared in memory.
  virtual std::unique_ptr<ExpectedBytes> expect_image(std::span<const std::uint8_t> image) = 0;

  // The full paths of the executables that other processes run, in UTF-8
  // (what is ill-formed as U+FFFD), each followed by a NUL (no path holds
  // one): every process but this one, those it started, and those the system
  // does not let it ask about. Windows: the Win32 form that
  // QueryFullProcessImageNameW gives; POSIX: /proc/PID/exe.
  virtual std::string other_program_images() = 0;

  // Hands `path` to the desktop as if the user had opened it (Windows:
  // explorer.exe with the path as its one argument). Does not wait; a failure
  // is dropped.
  virtual void open_with_desktop(const NativePath& path) = 0;
};

}  // namespace slm
