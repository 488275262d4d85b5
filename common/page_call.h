#pragma once
// A call of the page through the command bridge, as the shell hands it on to
// the application.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace slm {

// The outcome of one call: a JSON value, or a rejection text.
struct CallAnswer {
  bool ok = true;
  nlohmann::json value;   // when ok
  std::string rejection;  // when not ok

  static CallAnswer resolve(nlohmann::json v) { return {true, std::move(v), {}}; }
  static CallAnswer reject(std::string text) { return {false, nullptr, std::move(text)}; }
};

// Answers one call, exactly once. May be invoked from any thread: the shell
// takes the answer to its window thread before it touches the web view.
using Responder = std::function<void(CallAnswer)>;

// The string under `key` in a JSON object; null when `value` is no object or
// holds no string there. Read without the JSON library's throwing accessors,
// whose texts the Windows executable has no room for.
inline const std::string* string_member(const nlohmann::json& value, const char* key) {
  const auto* object = value.get_ptr<const nlohmann::json::object_t*>();
  if (object == nullptr) return nullptr;
  const auto found = object->find(key);
  return found != object->end() ? found->second.get_ptr<const std::string*>() : nullptr;
}

// The receiver of page calls. `args` is the call's arguments object (null when
// the page passed none).
using CallHandler =
    std::function<void(const std::string& command, const nlohmann::json& args, Responder respond)>;

}  // namespace slm
