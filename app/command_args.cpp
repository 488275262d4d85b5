/*
 * Extracts one string argument from a call's JSON, or builds the complete rejection text.
 * decode_string_argument checks in turn for an object, the key and a string value, and the first
 * check that fails supplies the reason.
 */
#include "app/command_args.h"

namespace slm {

namespace {

// Scalars are shown with their JSON text, while arrays and objects give only their kind, so a
// large argument does not swell the message.
std::string found_text(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      return "null";
    case Type::boolean:
      return "boolean `" + value.dump() + "`";
    case Type::number_integer:
    case Type::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Type::number_float:
      return "floating point `" + value.dump() + "`";
    case Type::array:
      return "sequence";
    case Type::object:
      return "map";
    case Type::binary:
      return "byte array";
    case Type::string:
      return "string " + value.dump();
    case Type::discarded:
      break;
  }
  return "unit value";
}

std::string missing_key_reason(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

}  // namespace

std::string describe_not_a_string(const nlohmann::json& value) {
  return "invalid type: " + found_text(value) + ", expected a string";
}

StringArgument decode_string_argument(std::string_view command, std::string_view key,
                                      const nlohmann::json& args) {
  // Wraps every reason alike: {"dir": 5} sent to `install` gives "invalid args `dir` for command
  // `install`: invalid type: integer `5`, expected a string".
  const auto reject = [&](const std::string& reason) -> StringArgument {
    return unexpected("invalid args `" + std::string(key) + "` for command `" +
                      std::string(command) + "`: " + reason);
  };
  if (!args.is_object()) return reject(missing_key_reason(command, key));
  // A key that is present but null passes this lookup and is rejected below as a wrong type, not
  // as missing.
  const auto found = args.find(key);
  if (found == args.end()) return reject(missing_key_reason(command, key));
  if (!found->is_string()) return reject(describe_not_a_string(*found));
  return found->get<std::string>();
}

std::string command_not_found_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

}  // namespace slm
