/*
 * Chooses the response to each web view failure from what earlier ones left in the object, so one
 * instance must last the whole run.
 */
#include "shell/webview_recovery.h"

namespace slm::shell {

Recovery RecoveryRules::after_process_failure(ProcessFailure failure, Clock::time_point now) {
  switch (failure) {
    case ProcessFailure::page_process_ended: {
      // A second end 59 seconds after the last is fatal; at exactly 60 the page is reloaded.
      const bool again = last_page_failure_ && now - *last_page_failure_ < kPageFailureWindow;
      last_page_failure_ = now;
      return again ? Recovery::fatal : Recovery::reload_page;
    }
    case ProcessFailure::browser_process_ended:
      if (browser_restarted_) return Recovery::fatal;
      browser_restarted_ = true;
      return Recovery::new_environment;
    case ProcessFailure::other:
      break;
  }
  return Recovery::none;
}

bool RecoveryRules::retry_creation(bool invalid_state) {
  // An invalid state returns before the flag is set, so the one retry stays unspent.
  if (invalid_state || creation_retried_) return false;
  creation_retried_ = true;
  return true;
}

}  // namespace slm::shell
