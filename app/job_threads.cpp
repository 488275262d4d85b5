/*
 * Starts each job on its own detached thread, so start never waits for it.
 */
#include "app/job_threads.h"

#include <thread>

namespace slm {

void JobThreads::start(std::function<void()> job) {
  std::thread(std::move(job)).detach();
}

}  // namespace slm
