// The Windows shell's rules for its web view: where the profile goes, and what
// a failure of the web view's processes or of its creation leads to.
#include <gtest/gtest.h>

#include "shell/profile_location.h"
#include "shell/webview_recovery.h"

namespace slm::shell {
namespace {

constexpr char kAdministrator[] = "S-1-5-21-1004336348-1177238915-682003330-500";
constexpr char kPerson[] = "S-1-5-21-1004336348-1177238915-682003330-1001";

struct ProfileCase {
  const char* name;
  std::optional<DesktopAccount> desktop;
  std::optional<std::string> folder;  // nothing: the process's own
};

TEST(ProfileLocation, IsTheSignedInPersonsWhenTheProcessRunsAsAnotherAccount) {
  const ProfileCase cases[] = {
      {"the same account", DesktopAccount{kAdministrator, "C:\\Users\\admin"}, std::nullopt},
      {"the same account, SID in lower case",
       DesktopAccount{"s-1-5-21-1004336348-1177238915-682003330-500", "C:\\Users\\admin"},
       std::nullopt},
      {"another account", DesktopAccount{kPerson, "C:\\Users\\pat"},
       "C:\\Users\\pat\\AppData\\Local"},
      {"another account, profile with a trailing separator",
       DesktopAccount{kPerson, "D:\\Profiles\\pat\\"}, "D:\\Profiles\\pat\\AppData\\Local"},
      {"another account without a known profile", DesktopAccount{kPerson, ""}, std::nullopt},
      {"no signed-in account found", std::nullopt, std::nullopt},
      {"an account without a SID", DesktopAccount{"", "C:\\Users\\pat"}, std::nullopt},
  };
  for (const ProfileCase& c : cases)
    EXPECT_EQ(other_local_app_data(kAdministrator, c.desktop), c.folder) << c.name;
}

TEST(ProfileLocation, LocalSystemIsTheSystemsOwnAccountInAnyLetterCase) {
  EXPECT_TRUE(is_local_system("S-1-5-18"));
  EXPECT_TRUE(is_local_system("s-1-5-18"));
  for (const char* other : {kAdministrator, "S-1-5-19", "S-1-5-20", "S-1-5-180", "S-1-5-1", ""})
    EXPECT_FALSE(is_local_system(other)) << other;
}

using Clock = RecoveryRules::Clock;
using std::chrono::seconds;

struct FailureStep {
  ProcessFailure failure;
  seconds at;
  Recovery expected;
};

struct FailureCase {
  const char* name;
  std::vector<FailureStep> steps;
};

TEST(Recovery, ReloadsThePageAndRestartsTheBrowserUntilFailuresRepeat) {
  using enum ProcessFailure;
  using enum Recovery;
  const FailureCase cases[] = {
      {"page process ends once", {{page_process_ended, seconds(5), reload_page}}},
      {"page process ends again soon",
       {{page_process_ended, seconds(5), reload_page}, {page_process_ended, seconds(64), fatal}}},
      {"page process ends again much later",
       {{page_process_ended, seconds(5), reload_page},
        {page_process_ended, seconds(65), reload_page},
        {page_process_ended, seconds(200), reload_page}}},
      {"browser process ends once", {{browser_process_ended, seconds(5), new_environment}}},
      {"browser process ends twice, however far apart",
       {{browser_process_ended, seconds(5), new_environment},
        {browser_process_ended, seconds(5000), fatal}}},
      {"each kind counted on its own",
       {{browser_process_ended, seconds(5), new_environment},
        {page_process_ended, seconds(6), reload_page}}},
      {"other processes left to the runtime",
       {{other, seconds(1), none},
        {other, seconds(2), none},
        {page_process_ended, seconds(3), reload_page}}},
  };
  const Clock::time_point start{};
  for (const FailureCase& c : cases) {
    RecoveryRules rules;
    for (std::size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(rules.after_process_failure(c.steps[i].failure, start + c.steps[i].at),
                c.steps[i].expected)
          << c.name << ", failure " << i + 1;
  }
}

TEST(Recovery, RetriesACreationOnceUnlessTheStateForbidsIt) {
  RecoveryRules rules;
  EXPECT_FALSE(rules.retry_creation(true)) << "invalid state";
  EXPECT_TRUE(rules.retry_creation(false));
  EXPECT_FALSE(rules.retry_creation(false)) << "a second failure of the same creation";
  rules.created();
  EXPECT_TRUE(rules.retry_creation(false)) << "a later creation, after the browser ended";
  EXPECT_FALSE(rules.retry_creation(false));
}

}  // namespace
}  // namespace slm::shell
