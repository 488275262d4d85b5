#pragma once
// The command bridge's protocol, shared by both shells: the start-up script
// that defines `__BRIDGE__` in the page, the messages the page posts, and the
// answers the shell sends back.
//
// Page to shell: a JSON text {"key": K, "doc": D, "cmd": NAME, "args": ANY,
// "id": N} for a call, {"key": K, "drag": true} for a press on the drag region.
// Shell to page: {"id": N, "doc": D, "ok": VALUE} or {"id": N, "doc": D, "err":
// TEXT}. D is the calling document's own token: a document drops answers that
// do not carry its token, so the numbers N of two documents never meet.

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/page_call.h"

namespace slm::shell {

// How the page reaches the shell: WebKitGTK's message handler answers each
// post with a promise; WebView2's web messages are answered by a separate
// message that carries the call's id.
enum class Transport { webkit_reply, webview2_messages };

using KeyBytes = std::array<std::uint8_t, 16>;

// The bridge key of one run: the random bytes in lower-case hex.
std::string bridge_key_from(const KeyBytes& random);

// The start-up script of a document. `install_running` is the directory of an
// install an earlier document started and that still runs: the page shows it
// busy, and its own install call joins it.
std::string bridge_script(std::string_view key, Transport transport,
                          const std::optional<std::string>& install_running = std::nullopt);

struct BridgeMessage {
  enum class Kind { call, drag };
  Kind kind = Kind::call;
  std::string command;
  nlohmann::json args;  // null when the page passed none
  std::int64_t id = 0;
  std::string page_token;  // the calling document's own token ("doc"); "" when it sent none
};

// `text` parsed as JSON, or a discarded value when it is not valid JSON. A NUL
// never is (control characters are not allowed even in strings), but the
// parser takes one as the end of the text and would accept whatever came
// before it, so a text holding one is refused here.
nlohmann::json parse_message(std::string_view text);

// Reads a posted message. Nothing comes back for a message beyond the limits of
// shell/message_limits.h (checked before it is parsed), one that is not a JSON
// object, one that does not carry exactly this run's key, or one whose keys
// that are read are not of the protocol's shape ("drag" exactly true; else
// "cmd" a string and "id", when present, an integer of 64 bits); such a
// message is dropped without an answer. Other keys are not read, and a drag
// message's other keys neither. Throws nothing but std::bad_alloc.
std::optional<BridgeMessage> read_bridge_message(std::string_view text, std::string_view key);

// Whether `page_uri` belongs to the shell's own origin, e.g. "slm://host".
bool is_own_origin(std::string_view page_uri, std::string_view origin);

std::string not_allowed_text(std::string_view command);

// The JSON text that answers call `id` of the document whose token is
// `page_token` ("" for none).
std::string answer_text(std::int64_t id, std::string_view page_token, const CallAnswer& answer);

}  // namespace slm::shell
