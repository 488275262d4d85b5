/*
 * Checks how a runtime's version text is read and compared with the minimum, and which environment
 * variable names count as the runtime's. The tests go through tables of literal input, so no
 * runtime need be installed and the real environment is not read.
 */
#include "shell/webview_rules/webview_runtime.h"

#include <gtest/gtest.h>

#include <string_view>

namespace slm::shell {
namespace {

struct VersionCase {
  std::string_view text;
  bool usable;
};

TEST(RuntimeVersion, OnlyAnInstalledRuntimeAtOrAboveTheMinimumIsUsable) {
  const VersionCase cases[] = {
      {"86.0.616.0", true},          // the minimum itself
      {"120.0.2210.91", true},
      {"86.0.616.1", true},
      {"86.1.0.0", true},
      {"100.0.0.0", true},           // compared as numbers, not as text
      {"86.0.615.999", false},
      {"85.9999.9999.9999", false},
      {"9.0.616.0", false},
      {"0.0.0.0", false},            // the updater's mark of a removed runtime
      {"", false},
      {"86.0.616", false},           // three parts
      {"86.0.616.0.1", false},
      {"86.0.616.0 ", false},
      {" 86.0.616.0", false},
      {"86..616.0", false},
      {"86.0.616.", false},
      {"+86.0.616.0", false},
      {"-1.0.0.0", false},
      {"86.0.616.x", false},
      {"4294967296.0.0.0", false},   // a part beyond 32 bits
  };
  for (const VersionCase& c : cases)
    EXPECT_EQ(is_usable_runtime_version(c.text), c.usable) << '"' << c.text << '"';
}

TEST(RuntimeVersion, ReadsEachPartInOrder) {
  // The first part is the largest that 32 bits hold; "09" is read as decimal 9, its leading zero
  // allowed.
  EXPECT_EQ(parse_runtime_version("4294967295.0.7.09"), (RuntimeVersion{4294967295u, 0, 7, 9}));
}

TEST(RuntimeVariable, IsAnyNameBeginningWithTheRuntimesPrefixInAnyCase) {
  // The underscore belongs to the prefix.
  const std::pair<std::wstring_view, bool> cases[] = {
      {L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", true},
      {L"webview2_browser_executable_folder", true},
      {L"WebView2_User_Data_Folder", true},
      {L"WEBVIEW2_", true},
      {L"WEBVIEW2", false},
      {L"WEBVIEW2-ARGS", false},
      {L"XWEBVIEW2_ARGS", false},
      {L"=C:", false},
      {L"", false},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(is_runtime_variable(name), expected);
    // Narrowing character by character loses nothing here, as the names are all ASCII.
    std::string narrow(name.begin(), name.end());
    EXPECT_EQ(is_runtime_variable(std::string_view(narrow)), expected) << narrow;
  }
}

}  // namespace
}  // namespace slm::shell
