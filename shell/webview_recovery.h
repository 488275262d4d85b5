#pragma once
// What the Windows shell does when its web view fails, as rules of their own:
// the page's process or the browser's ending while the program runs, and the
// environment or the view failing to be created.

#include <chrono>
#include <optional>

namespace slm::shell {

enum class ProcessFailure {
  page_process_ended,     // the page shows the runtime's error page instead
  browser_process_ended,  // the view is closed for good
  other,                  // the runtime recovers by itself (a frame's, the GPU's, a utility's)
};

enum class Recovery {
  none,             // carry on
  reload_page,      // open the page again in the same view
  new_environment,  // close the view and start afresh from a new environment
  fatal,            // the fatal path: message box, then fail-fast
};

// A page process that ends again within this time of the last is not
// reloaded once more: something keeps ending it.
inline constexpr std::chrono::seconds kPageFailureWindow{60};

class RecoveryRules {
 public:
  using Clock = std::chrono::steady_clock;

  // What to do about a process failure reported at `now`. The browser is
  // started afresh once in a run; its second end is fatal.
  Recovery after_process_failure(ProcessFailure failure, Clock::time_point now);

  // Whether a failed creation of the environment or of the view is tried
  // again: once for each creation, and never when the runtime reports that the
  // state it is in does not allow it (`invalid_state`), since trying again
  // would meet the same state.
  bool retry_creation(bool invalid_state);

  // The view was created: a later creation may be tried again once more.
  void created() { creation_retried_ = false; }

 private:
  std::optional<Clock::time_point> last_page_failure_;
  bool browser_restarted_ = false;
  bool creation_retried_ = false;
};

}  // namespace slm::shell
