#include "os/win32/system_calls.h"

namespace slm::win32 {

// No handle is inherited: any handle that some thread has made inheritable at
// that moment would otherwise go with the new process.
UniqueHandle start_process(const wchar_t* program, std::wstring& command_line, DWORD flags,
                           const wchar_t* environment, const wchar_t* current_folder) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  if (!CreateProcessW(program, command_line.data(), nullptr, nullptr, FALSE, flags,
                      const_cast<wchar_t*>(environment), current_folder, &startup, &started))
    return UniqueHandle();
  const UniqueHandle thread(started.hThread);  // of no use here: closed on return
  return UniqueHandle(started.hProcess);
}

}  // namespace slm::win32
