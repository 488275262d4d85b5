#include "shell/webview_rules/webview_runtime.h"

#include <charconv>

namespace slm::shell {

std::optional<RuntimeVersion> parse_runtime_version(std::string_view text) {
  RuntimeVersion version{};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t part = 0; part < version.size(); ++part) {
    if (part > 0) {
      if (at == end || *at != '.') return std::nullopt;
      ++at;
    }
    // from_chars takes no sign and no space; an empty part is an error.
    auto [next, error] = std::from_chars(at, end, version[part]);
    if (error != std::errc() || next == at) return std::nullopt;
    at = next;
  }
  if (at != end) return std::nullopt;
  return version;
}

bool is_usable_runtime_version(std::string_view text) {
  std::optional<RuntimeVersion> version = parse_runtime_version(text);
  return version && is_usable_runtime_version(*version);
}

bool is_usable_runtime_version(const RuntimeVersion& version) {
  return version != RuntimeVersion{} && version >= kMinimumRuntimeVersion;
}

}  // namespace slm::shell
