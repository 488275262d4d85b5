#include "win32/system_message.h"

#include "win32/handles.h"

namespace slm::win32 {

std::optional<std::wstring> system_message_text(DWORD code) {
  LPWSTR buffer = nullptr;
  // The system allocates a buffer of the text's size: no text is cut short.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  if (length == 0) return std::nullopt;  // nothing freed or called: the last error stays
  const UniqueLocalMemory owner(buffer);
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
    text.remove_suffix(1);
  return std::wstring(text);
}

}  // namespace slm::win32
