#pragma once
// The shape of a system error's text: the message the system's lookup gave,
// trimmed, and its code, the same on both faces for the back end's failures
// and the shell's fatal messages.

#include <cstdint>
#include <string>
#include <string_view>

namespace slm {

// What the system's message lookup answered for an error code.
struct SystemMessage {
  enum class Status { found, lookup_failed, not_well_formed };
  Status status = Status::found;
  std::string text;               // found: the message in UTF-8, as the system gave it
  std::int32_t lookup_error = 0;  // lookup_failed: the lookup's own error code
  std::string_view lookup_name;   // the lookup in fallback texts, e.g. "FormatMessageW()"
  std::string_view encoding;      // the system's text encoding, e.g. "UTF-16"
};

// A system's message without the spaces, tabs, CRs and LFs it ends with.
std::string_view without_trailing_line_space(std::string_view text);

// The message with trailing spaces, tabs, CRs and LFs removed, then
// " (os error N)". A failed lookup gives "OS Error N (<lookup> returned error M)"
// and an ill-formed text "OS Error N (<lookup> returned invalid <encoding>)" in
// place of the message.
std::string error_description(std::int32_t code, const SystemMessage& message);

}  // namespace slm
