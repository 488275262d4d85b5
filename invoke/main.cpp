// slm-invoke: drives the program's back end without a window. Reads one JSON
// request per line on stdin and writes one JSON answer line per request:
//   {"asset": PATH}  ->  {"type": CONTENT_TYPE, "base64": BODY} or {"err": "not found"}
// An "id" in a request is echoed in its answer.
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/asset_bundle.h"
#include "invoke/base64.h"

namespace {

using nlohmann::json;

json answer_asset(const std::string& path) {
  auto served = slm::serve_asset(path);
  if (!served) return {{"err", "not found"}};
  return {{"type", served->content_type}, {"base64", slm::base64_encode(served->body)}};
}

json answer(const json& request) {
  if (!request.is_object()) return {{"err", "request is not a JSON object"}};
  if (auto it = request.find("asset"); it != request.end() && it->is_string())
    return answer_asset(it->get<std::string>());
  return {{"err", "unknown request"}};
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    json request = json::parse(line, nullptr, false);
    json reply = request.is_discarded() ? json{{"err", "request is not valid JSON"}}
                                        : answer(request);
    if (request.is_object() && request.contains("id")) reply["id"] = request["id"];
    std::cout << reply.dump() << '\n' << std::flush;
  }
  return 0;
}
