#pragma once
// What the Windows shell does when its web view fails, as rules of their own:
// the page's process or the browser's ending while the program runs, and the
// environment or the view failing to be created.

#include <chrono>
#include <cstddef>
#include <cstdint>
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
  fatal,            // give up on the web view
};

// A page process that ends again within this time of the last is not
// reloaded once more: something keeps ending it.
inline constexpr std::chrono::seconds kPageFailureWindow{60};
// A page that has not loaded this long after its view was made will not.
inline constexpr std::chrono::seconds kPageLoadBound{60};
// How long the ended browser may take to release the profile before the view
// is made anew: on runtimes that tell when it has (BrowserProcessExited), and
// on those that do not.
inline constexpr std::chrono::seconds kBrowserReleaseBound{30};
inline constexpr std::chrono::seconds kBrowserReleaseGuess{3};

// The loader's own answers, with the customer bit set so that no answer of
// the system or of the runtime can share them: no usable runtime is
// registered for the machine; one is, but its folder lacks the x64 library.
inline constexpr std::uint32_t kNoRuntimeCode = 0xA0000001;
inline constexpr std::uint32_t kNoX64LibraryCode = 0xA0000002;

enum class CreationFailure {
  comes_and_goes,   // the shell or the browser was not ready: tried again over half a minute
  library_missing,  // a runtime updating itself may lack its library for a moment
  other,            // tried once more from a new environment, as the runtime's reference asks
  final,            // no runtime, or a state that trying again would meet again
};

// What a failed creation's code (an HRESULT's bits) says. ERROR_NOT_FOUND
// comes while the desktop's shell starts or restarts, through which the
// runtime starts its browser de-elevated; ERROR_TIMEOUT when that start took
// too long; the RPC and process codes when the browser went away meanwhile.
CreationFailure creation_failure_of(std::uint32_t code);

// How often a failure that comes and goes is tried again: after 1 s, then
// each wait twice the one before (2, 4, 8, 16 s), about half a minute in all.
inline constexpr std::size_t kCreationRetries = 5;

class RecoveryRules {
 public:
  using Clock = std::chrono::steady_clock;

  // What to do about a process failure reported at `now`. The browser is
  // started afresh once in a run; its second end is fatal.
  Recovery after_process_failure(ProcessFailure failure, Clock::time_point now);

  // How long to wait before a failed creation of the environment or of the
  // view is tried again, or nothing when it is not: failures that come and go
  // kCreationRetries times, the others once, after 1 s.
  std::optional<std::chrono::seconds> retry_creation(CreationFailure failure);

  // The view was created: a later creation starts the waits again.
  void created() { creation_retries_ = 0; }

 private:
  std::optional<Clock::time_point> last_page_failure_;
  bool browser_restarted_ = false;
  std::size_t creation_retries_ = 0;
};

}  // namespace slm::shell
