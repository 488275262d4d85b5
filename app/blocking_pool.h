#pragma once
// A small pool of threads for jobs that block for a long time (the inner
// installer's run, a folder dialog). A job starts at once on an idle thread or
// a new one, up to `max_threads`; beyond that jobs wait their turn.

#include <cstddef>
#include <functional>
#include <memory>

namespace slm {

class BlockingPool {
 public:
  explicit BlockingPool(std::size_t max_threads = 4);
  // Waits only for idle threads to end. A running job finishes on its thread,
  // which then ends; jobs not yet started are dropped. (The program may end first, and an inner
  // installer it started keeps running: that is a separate process.)
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Throws std::system_error when no thread can be started for the job.
  void submit(std::function<void()> job);

 private:
  struct State;
  static void work(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace slm
