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

// The receiver of page calls. `args` is the call's arguments object (null when
// the page passed none).
using CallHandler =
    std::function<void(const std::string& command, const nlohmann::json& args, Responder respond)>;

}  // namespace slm
