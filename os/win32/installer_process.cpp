/*
 * Starts the installer and wraps its process handle in an object whose wait() blocks until the
 * process ends and then gives its exit code. Destroying that object without waiting closes the
 * handle but does not stop the installer.
 */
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

Result<std::unique_ptr<InstallerProcess>> start_installer(const NativePath& program,
                                                          std::wstring command_line,
                                                          const std::wstring& environment) {
  UniqueHandle process =
      start_process(program.c_str(), command_line, CREATE_UNICODE_ENVIRONMENT, environment.c_str());
  // When the start fails, start_process has no handle to close, so the last error is still the one
  // CreateProcessW set.
  if (!process) return unexpected(last_os_error());
  return std::unique_ptr<InstallerProcess>(
      std::make_unique<Win32InstallerProcess>(std::move(process)));
}

}  // namespace slm::win32
