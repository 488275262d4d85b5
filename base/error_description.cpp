#include "base/error_description.h"

namespace slm {

std::string_view without_trailing_line_space(std::string_view text) {
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

namespace {

std::string message_part(std::int32_t code, const SystemMessage& message) {
  const std::string fallback =
      "OS Error " + std::to_string(code) + " (" + std::string(message.lookup_name) + " returned ";
  switch (message.status) {
    case SystemMessage::Status::found:
      return std::string(without_trailing_line_space(message.text));
    case SystemMessage::Status::lookup_failed:
      return fallback + "error " + std::to_string(message.lookup_error) + ")";
    case SystemMessage::Status::not_well_formed:
      return fallback + "invalid " + std::string(message.encoding) + ")";
  }
  return fallback;
}

}  // namespace

std::string error_description(std::int32_t code, const SystemMessage& message) {
  return message_part(code, message) + " (os error " + std::to_string(code) + ")";
}

}  // namespace slm
