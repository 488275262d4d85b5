#pragma once
// Decoding a command's named argument, and the rejection texts of dispatch.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/result.h"

namespace slm {

// A decoded string argument, or the text that rejects the call.
using StringArgument = Result<std::string, std::string>;

// The string stored under `key` in `args`, passed on exactly as sent (an empty
// string included). Missing arguments (null, or anything but an object) count
// as an empty object; keys the command does not know are never looked at. A
// missing key or a value that is not a string gives
// "invalid args `key` for command `command`: reason".
StringArgument decode_string_argument(std::string_view command, std::string_view key,
                                      const nlohmann::json& args);

// What a value that should have been a string was, e.g.
// "invalid type: integer `5`, expected a string".
std::string describe_not_a_string(const nlohmann::json& value);

// The text the shell rejects a call with when dispatch does not know its name.
std::string command_not_found_text(std::string_view name);

}  // namespace slm
