#pragma once
// Where jobs that block for a long time run (the inner installer's run, a
// folder dialog): each job starts at once on a thread of its own, however many
// are running, and its thread ends with it. Calls are never held back behind
// one another.
//
// Nothing waits for a running job: the program may end first, and an inner
// installer it started keeps running (a separate process). A job must
// therefore only reach objects that live until the process ends.

#include <functional>

namespace slm {

class JobThreads {
 public:
  // Throws std::system_error when no thread can be started for the job.
  void start(std::function<void()> job);
};

}  // namespace slm
