/*
 * Turns a system error code into UTF-8 text, or into a status that tells a failed lookup from text
 * that could not be converted.
 */
#include "win32/system_message.h"
#include "os/win32/system_calls.h"
#include "win32/wide_text.h"

namespace slm::win32 {

SystemMessage system_message(std::int32_t code) {
  SystemMessage message;
  message.lookup_name = "FormatMessageW()";
  message.encoding = "UTF-16";
  // The cast keeps the bits: -2147024891 is looked up as 0x80070005.
  const std::optional<std::wstring> wide = system_message_text(static_cast<DWORD>(code));
  if (!wide) {
    message.status = SystemMessage::Status::lookup_failed;
    // Taken before any further API call, which could overwrite the thread's last error.
    message.lookup_error = static_cast<std::int32_t>(GetLastError());
  } else if (std::optional<std::string> text = utf8_from_wide(*wide)) {
    message.text = std::move(*text);
  } else {
    message.status = SystemMessage::Status::not_well_formed;
  }
  return message;
}

}  // namespace slm::win32
