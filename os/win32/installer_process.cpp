#include "os/win32/system_calls.h"
#include "win32/errors.h"
#include "win32/handles.h"

namespace slm::win32 {

namespace {

class Win32InstallerProcess final : public InstallerProcess {
 public:
  explicit Win32InstallerProcess(UniqueHandle process) : process_(std::move(process)) {}

  Result<std::uint32_t> wait() override {
    if (WaitForSingleObject(process_.get(), INFINITE) == WAIT_FAILED)
      return unexpected(last_os_error());
    // Read only after the wait: a process still running would report STILL_ACTIVE (259) as if it
    // were its exit code.
    DWORD exit_code = 0;
    if (!GetExitCodeProcess(process_.get(), &exit_code)) return unexpected(last_os_error());
    return static_cast<std::uint32_t>(exit_code);
  }

 private:
  UniqueHandle process_;
};

}  // namespace

// The installer starts in the system folder, never in the one the setup was
// started from: a program that an installer script runs by a bare name
// (`ExecWait 'taskkill ...'`) is looked for in the current folder before
// System32, and the person's downloads folder is writable by every unelevated
// program of theirs. Not in its work folder: that is held open with delete
// access until the run ends, and a process's current folder is a handle that
// does not share deleting, which the system cannot open beside ours (the
// process would start in the Windows folder instead).
Result<std::unique_ptr<InstallerProcess>> start_installer(const NativePath& program,
                                                          std::wstring command_line,
                                                          const std::wstring& environment) {
  const Result<NativePath> folder = system_folder();
  if (!folder) return unexpected(folder.error());
  UniqueHandle process = start_process(program.c_str(), command_line, CREATE_UNICODE_ENVIRONMENT,
                                       environment.c_str(), folder->c_str());
  if (!process) return unexpected(last_os_error());
  return std::unique_ptr<InstallerProcess>(
      std::make_unique<Win32InstallerProcess>(std::move(process)));
}

}  // namespace slm::win32
