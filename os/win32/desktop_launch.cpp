#include "installer/command_line.h"
#include "os/win32/system_calls.h"
#include "win32/grow_buffer.h"

namespace slm::win32 {

namespace {

std::optional<std::wstring> windows_folder() {
  std::wstring folder(MAX_PATH, L'\0');
  if (!grow_until_fits(folder, [](std::wstring& buffer) {
        return text_length_answer(
            GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size())), buffer.size());
      }))
    return std::nullopt;
  return folder;
}

}  // namespace

void open_with_explorer(const NativePath& path) {
  std::optional<std::wstring> program = windows_folder();
  if (!program) return;
  if (!program->ends_with(L'\\')) *program += L'\\';
  *program += L"explorer.exe";
  std::wstring line = single_argument_command_line<wchar_t>(*program, path.native());
  // Unchecked: the launch is not waited for, and a failure is dropped.
  start_process(program->c_str(), line, 0);
}

}  // namespace slm::win32
