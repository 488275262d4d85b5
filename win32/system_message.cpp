#include "win32/system_message.h"

#include "win32/handles.h"
#include "win32/wide_text.h"

namespace slm::win32 {

std::optional<std::wstring> system_message_text(DWORD code) {
  LPWSTR buffer = nullptr;
  // The system allocates a buffer of the text's size: no text is cut short.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  if (length == 0) return std::nullopt;  // nothing freed or called: the last error stays
  const UniqueLocalMemory owner(buffer);
  return std::wstring(buffer, length);
}

SystemMessage system_message(std::int32_t code) {
  SystemMessage message;
  message.lookup_name = "FormatMessageW()";
  message.encoding = "UTF-16";
  const std::optional<std::wstring> wide = system_message_text(static_cast<DWORD>(code));
  if (!wide) {
    message.status = SystemMessage::Status::lookup_failed;
    message.lookup_error = static_cast<std::int32_t>(GetLastError());
  } else if (std::optional<std::string> text = utf8_from_wide(*wide)) {
    message.text = std::move(*text);
  } else {
    message.status = SystemMessage::Status::not_well_formed;
  }
  return message;
}

}  // namespace slm::win32
