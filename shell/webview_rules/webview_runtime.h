#pragma once
// What the Windows shell accepts of the installed WebView2 Runtime, as rules of
// text: the version it registered and the variables that would steer it.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace slm::shell {

// Four numbers, "120.0.2210.91".
using RuntimeVersion = std::array<std::uint32_t, 4>;

// The oldest runtime that offers what the shell uses.
inline constexpr RuntimeVersion kMinimumRuntimeVersion{86, 0, 616, 0};

// Four dot-separated decimal numbers, each below 2^32; anything else is none.
std::optional<RuntimeVersion> parse_runtime_version(std::string_view text);

// A registered version names a runtime the shell may use: well formed, not
// "0.0.0.0" (the updater's mark of a runtime that was removed) and not older
// than the minimum.
bool is_usable_runtime_version(std::string_view text);
// ... and a version read as numbers (a library's version resource).
bool is_usable_runtime_version(const RuntimeVersion& version);

// Names of the variables the runtime obeys ("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"
// and the like) begin with "WEBVIEW2_", in any letter case, since Windows
// matches variable names regardless of case.
template <class Char>
bool is_runtime_variable(std::basic_string_view<Char> name) {
  constexpr std::string_view prefix = "WEBVIEW2_";
  if (name.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    Char c = name[i];
    if (c >= Char('a') && c <= Char('z')) c = Char(c - Char('a') + Char('A'));
    if (c != Char(prefix[i])) return false;
  }
  return true;
}

}  // namespace slm::shell
