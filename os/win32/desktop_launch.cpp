#include "base/command_line.h"
#include "os/win32/system_calls.h"

namespace slm::win32 {

void open_with_explorer(const NativePath& path) {
  Result<NativePath> windows = windows_folder();
  if (!windows) return;
  const NativePath program = *windows / NativePath(L"explorer.exe");
  std::wstring line = single_argument_command_line<wchar_t>(program.native(), path.native());
  tolerate(start_process(program.c_str(), line, 0, nullptr),
           "the launch is not waited for, and a failure is dropped");
}

}  // namespace slm::win32
