#include <array>

#include "os/win32/system_calls.h"
#include "os/win32/wide_text.h"

namespace slm::win32 {

SystemMessage system_message(std::int32_t code) {
  SystemMessage message;
  message.lookup_name = "FormatMessageW()";
  message.encoding = "UTF-16";
  std::array<wchar_t, 2048> buffer;
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, static_cast<DWORD>(code), 0, buffer.data(),
                                      static_cast<DWORD>(buffer.size()), nullptr);
  if (length == 0) {
    message.status = SystemMessage::Status::lookup_failed;
    message.lookup_error = static_cast<std::int32_t>(GetLastError());
  } else if (std::optional<std::string> text = utf8_from_wide({buffer.data(), length})) {
    message.text = std::move(*text);
  } else {
    message.status = SystemMessage::Status::not_well_formed;
  }
  return message;
}

}  // namespace slm::win32
