// The Windows shell's rules for its web view: where the profile goes, and what
// a failure of the web view's processes or of its creation leads to.
#include <gtest/gtest.h>

#include "shell/webview_rules/profile_location.h"
#include "shell/webview_rules/webview_recovery.h"

namespace slm::shell {
namespace {

// The two SIDs differ only in their last part, 500 against 1001, so a comparison of anything less
// than the whole text would take them for one account.
constexpr char kAdministrator[] = "S-1-5-21-1004336348-1177238915-682003330-500";
constexpr char kPerson[] = "S-1-5-21-1004336348-1177238915-682003330-1001";

struct ProfileCase {
  const char* name;
  std::optional<DesktopAccount> desktop;
  std::optional<std::string> folder;  // nothing: the process's own
};

TEST(ProfileLocation, IsTheDesktopShellsAccountsWhenTheProcessRunsAsAnotherAccount) {
  // A folder comes back only if the desktop account has a SID, the SID differs from the process's
  // in more than letter case, and a folder is known for it. If one of these fails, the answer is
  // nothing rather than an empty path.
  const ProfileCase cases[] = {
      {"the same account", DesktopAccount{kAdministrator, "C:\\Users\\admin\\AppData\\Local"},
       std::nullopt},
      {"the same account, SID in lower case",
       DesktopAccount{"s-1-5-21-1004336348-1177238915-682003330-500", "C:\\Users\\admin"},
       std::nullopt},
      {"another account", DesktopAccount{kPerson, "C:\\Users\\pat\\AppData\\Local"},
       "C:\\Users\\pat\\AppData\\Local"},
      {"another account whose folder was moved", DesktopAccount{kPerson, "D:\\Local data\\pat"},
       "D:\\Local data\\pat"},
      {"another account without a known folder", DesktopAccount{kPerson, ""}, std::nullopt},
      {"no shell, so no account found", std::nullopt, std::nullopt},
      {"an account without a SID", DesktopAccount{"", "C:\\Users\\pat\\AppData\\Local"},
       std::nullopt},
  };
  for (const ProfileCase& c : cases)
    EXPECT_EQ(other_local_app_data(kAdministrator, c.desktop), c.folder) << c.name;
}

TEST(ProfileLocation, LocalSystemIsTheSystemsOwnAccountInAnyLetterCase) {
  EXPECT_TRUE(is_local_system("S-1-5-18"));
  EXPECT_TRUE(is_local_system("s-1-5-18"));
  // "S-1-5-180" goes on past the right SID and "S-1-5-1" stops short of it, so a match on a prefix
  // in either direction would fail here.
  for (const char* other : {kAdministrator, "S-1-5-19", "S-1-5-20", "S-1-5-180", "S-1-5-1", ""})
    EXPECT_FALSE(is_local_system(other)) << other;
}

using Clock = RecoveryRules::Clock;
using std::chrono::seconds;

struct FailureStep {
  ProcessFailure failure;
  // Counted from the start of the case, not from the failure before.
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
  // For the page process the gap decides: from 5 to 64 is 59 seconds and fatal, from 5 to 65 is
  // exactly 60 and reloads again. For the browser process no gap is long enough: the second end is
  // fatal even 4995 seconds after the first. Failures of kind `other` use up nothing, so a page
  // failure after two of them still gets its reload.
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
  // The rules are handed each time instead of reading a clock, so a gap of over an hour costs the
  // test no waiting.
  const Clock::time_point start{};
  for (const FailureCase& c : cases) {
    // Earlier failures change later answers, so each case needs rules that have seen none.
    RecoveryRules rules;
    for (std::size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(rules.after_process_failure(c.steps[i].failure, start + c.steps[i].at),
                c.steps[i].expected)
          << c.name << ", failure " << i + 1;
  }
}

struct CreationCase {
  const char* name;
  std::vector<std::uint32_t> failures;        // the codes of one creation's failed tries, in order
  // Must be as long as `failures`: the loop runs over that list and reads the wait at the same
  // index without a bounds check.
  std::vector<std::optional<seconds>> waits;  // before the next try; nothing: given up
};

TEST(Recovery, WaitsLongerBeforeEachTryOnlyForFailuresThatComeAndGo) {
  constexpr std::uint32_t kNotFound = 0x80070490, kTimeOut = 0x800705B4, kDisconnected = 0x80010108,
                          kInvalidState = 0x8007139F, kFileNotFound = 0x80070002,
                          kFail = 0x80004005;
  const std::optional<seconds> none;
  // Failures that come and go share one count, whatever their codes: the waits double from 1 to 16
  // seconds, and the sixth failure gives up. Others get a single second try or none at all. That
  // second try is lost if a try has already failed: not found waits 1 second, and kFail after it
  // ends the creation.
  const CreationCase cases[] = {
      {"not found until the shell is ready",
       {kNotFound, kNotFound, kNotFound, kNotFound, kNotFound, kNotFound},
       {seconds(1), seconds(2), seconds(4), seconds(8), seconds(16), none}},
      {"timed out, then the browser gone",
       {kTimeOut, kDisconnected, kTimeOut},
       {seconds(1), seconds(2), seconds(4)}},
      {"invalid state: never again", {kInvalidState}, {none}},
      {"no runtime: never again", {kNoRuntimeCode}, {none}},
      {"the runtime's own file-not-found is no missing runtime",
       {kFileNotFound, kFileNotFound},
       {seconds(1), none}},
      {"a missing library is read once more",
       {kNoX64LibraryCode, kNoX64LibraryCode},
       {seconds(1), none}},
      {"any other failure: once more", {kFail, kFail}, {seconds(1), none}},
      {"one that comes and goes, then another: no more", {kNotFound, kFail}, {seconds(1), none}},
  };
  for (const CreationCase& c : cases) {
    RecoveryRules rules;
    for (std::size_t i = 0; i < c.failures.size(); ++i)
      EXPECT_EQ(rules.retry_creation(creation_failure_of(c.failures[i])), c.waits[i])
          << c.name << ", failure " << i + 1;
  }
}

TEST(Recovery, StartsTheWaitsAgainForACreationAfterAViewWasMade) {
  RecoveryRules rules;
  const CreationFailure not_found = creation_failure_of(0x80070490);
  // An empty optional never equals a duration, so this also checks that the rules have not given
  // up.
  EXPECT_EQ(rules.retry_creation(not_found), seconds(1));
  EXPECT_EQ(rules.retry_creation(not_found), seconds(2));
  // Without this call the next failure would be the third in a row and wait 4 seconds.
  rules.created();
  EXPECT_EQ(rules.retry_creation(not_found), seconds(1))
      << "a later creation, after the browser ended";
}

}  // namespace
}  // namespace slm::shell
