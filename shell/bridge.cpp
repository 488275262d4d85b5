#include "shell/bridge.h"

#include <cstdint>

#include "shell/message_limits.h"

namespace slm::shell {

namespace {

// Defines the bridge; `send(message)` is the transport and returns a promise
// of the answer's JSON text. Each document draws a token of its own that its
// calls carry and their answers echo, so that an answer can never settle a
// call of a later document with the same number. The drag region is the
// shell's: a single primary press right on an element with `data-drag-region`
// starts a window move. `installRunning` is the folder of an install that an
// earlier document started and that still runs, else null.
constexpr std::string_view kScriptCore = R"JS((() => {
  const key = "@KEY@";
  const doc = Array.from(crypto.getRandomValues(new Uint32Array(4)),
    (n) => n.toString(16).padStart(8, "0")).join("");
  @SEND@
  const invoke = (cmd, args) => send({ key, doc, cmd, args }).then((text) => {
    const answer = JSON.parse(text);
    if ("err" in answer) throw answer.err;
    return answer.ok;
  });
  Object.defineProperty(window, "__BRIDGE__", {
    value: Object.freeze({ core: Object.freeze({ invoke }), installRunning: @RUNNING@ }),
  });
  window.addEventListener("mousedown", (event) => {
    if (event.button === 0 && event.detail === 1 && event.target instanceof Element &&
        event.target.hasAttribute("data-drag-region")) {
      post({ key, drag: true });
    }
  }, true);
})();
)JS";

constexpr std::string_view kWebKitSend = R"JS(const handler = window.webkit.messageHandlers.slm;
  const post = (message) => handler.postMessage(JSON.stringify(message));
  const send = post;)JS";

constexpr std::string_view kWebView2Send = R"JS(const webview = window.chrome.webview;
  const pending = new Map();
  let lastId = 0;
  const post = (message) => webview.postMessage(JSON.stringify(message));
  webview.addEventListener("message", (event) => {
    const answer = JSON.parse(event.data);
    if (answer.doc !== doc) return;  // an answer to an earlier document's call
    const settle = pending.get(answer.id);
    if (settle) { pending.delete(answer.id); settle(event.data); }
  });
  const send = (message) => new Promise((settle) => {
    const id = ++lastId;
    pending.set(id, settle);
    post({ ...message, id });
  });)JS";

// The page's tokens are 32 hex digits; anything much longer is not the bridge's.
constexpr std::size_t kMaxPageToken = 64;

void replace(std::string& text, std::string_view marker, std::string_view with) {
  text.replace(text.find(marker), marker.size(), with);
}

}  // namespace

std::string bridge_key_from(const KeyBytes& random) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (std::uint8_t byte : random) {
    key += kHex[byte >> 4];
    key += kHex[byte & 15];
  }
  return key;
}

std::string bridge_script(std::string_view key, Transport transport,
                          const std::optional<std::string>& install_running) {
  std::string script(kScriptCore);
  replace(script, "@SEND@", transport == Transport::webkit_reply ? kWebKitSend : kWebView2Send);
  replace(script, "@KEY@", key);
  // A JSON text is a JavaScript expression of the same value.
  const nlohmann::json running = install_running ? nlohmann::json(*install_running) : nullptr;
  replace(script, "@RUNNING@",
          running.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return script;
}

nlohmann::json parse_message(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return nlohmann::json::value_t::discarded;
  return nlohmann::json::parse(text, nullptr, false);
}

std::optional<BridgeMessage> read_bridge_message(std::string_view text, std::string_view key) {
  if (!within_message_limits(text)) return std::nullopt;
  nlohmann::json message = parse_message(text);
  if (!message.is_object()) return std::nullopt;
  auto sent_key = message.find("key");
  if (sent_key == message.end() || !sent_key->is_string() || *sent_key != key) return std::nullopt;

  BridgeMessage result;
  if (auto drag = message.find("drag"); drag != message.end()) {
    if (*drag != true) return std::nullopt;
    result.kind = BridgeMessage::Kind::drag;
    return result;
  }
  auto command = message.find("cmd");
  if (command == message.end() || !command->is_string()) return std::nullopt;
  result.command = command->get<std::string>();
  if (auto args = message.find("args"); args != message.end()) result.args = std::move(*args);
  if (auto doc = message.find("doc"); doc != message.end()) {
    if (!doc->is_string() || doc->get_ref<const std::string&>().size() > kMaxPageToken)
      return std::nullopt;
    result.page_token = doc->get<std::string>();
  }
  if (auto id = message.find("id"); id != message.end()) {
    // An id the answer could not carry back unchanged is not the protocol's.
    if (!id->is_number_integer() ||
        (id->is_number_unsigned() && id->get<std::uint64_t>() > INT64_MAX))
      return std::nullopt;
    result.id = id->get<std::int64_t>();
  }
  return result;
}

bool is_own_origin(std::string_view page_uri, std::string_view origin) {
  if (!page_uri.starts_with(origin)) return false;
  std::string_view rest = page_uri.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::string not_allowed_text(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

// Written member by member, in the order of their keys, as the JSON object
// they make would be: every call's answer is one, and building the object
// first was the larger part of its cost.
std::string answer_text(std::int64_t id, std::string_view page_token, const CallAnswer& answer) {
  const auto json_text = [](const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  std::string text = "{";
  if (!page_token.empty()) text += "\"doc\":" + json_text(page_token) + ",";
  const std::string id_member = "\"id\":" + std::to_string(id);
  if (answer.ok)
    text += id_member + ",\"ok\":" + json_text(answer.value);
  else
    text += "\"err\":" + json_text(answer.rejection) + "," + id_member;
  return text + "}";
}

}  // namespace slm::shell
