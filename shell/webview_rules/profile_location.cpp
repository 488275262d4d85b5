#include "shell/webview_rules/profile_location.h"

#include <algorithm>

namespace slm::shell {

namespace {

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The system writes SIDs in upper case, but "s-1-5-…" names the same one.
bool same_sid(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace

std::optional<std::string> other_local_app_data(std::string_view process_sid,
                                                const std::optional<DesktopAccount>& desktop) {
  if (!desktop || desktop->sid.empty() || desktop->local_app_data.empty() ||
      same_sid(desktop->sid, process_sid))
    return std::nullopt;
  return desktop->local_app_data;
}

bool is_local_system(std::string_view process_sid) {
  return same_sid(process_sid, "S-1-5-18");
}

}  // namespace slm::shell
