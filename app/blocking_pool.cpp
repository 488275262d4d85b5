/*
 * Gives each submitted job a new, detached thread, so submit returns without waiting for it.
 */
#include "app/blocking_pool.h"

#include <thread>

namespace slm {

void BlockingPool::submit(std::function<void()> job) {
  std::thread(std::move(job)).detach();
}

}  // namespace slm
