#pragma once
// The exit request the shell offers to `quit` and `launch_and_exit`.

namespace slm {

class ExitRequester {
 public:
  virtual ~ExitRequester() = default;
  // Asks the run loop to end the program with status 0 and returns at once.
  // May be called from any thread. When the run loop is already gone, the
  // implementation runs the shell's clean-up and ends the process with status 0
  // itself.
  virtual void request_exit() = 0;
};

}  // namespace slm
