#include "app/blocking_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace slm {

struct BlockingPool::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable thread_ended;
  std::deque<std::function<void()>> jobs;
  std::size_t threads = 0;
  std::size_t idle = 0;
  std::size_t busy = 0;  // threads running a job
  std::size_t max_threads = 0;
  bool stopping = false;
};

BlockingPool::BlockingPool(std::size_t max_threads) : state_(std::make_shared<State>()) {
  state_->max_threads = max_threads == 0 ? 1 : max_threads;
}

BlockingPool::~BlockingPool() {
  std::deque<std::function<void()>> dropped;
  std::unique_lock lock(state_->mutex);
  state_->stopping = true;
  dropped.swap(state_->jobs);
  state_->wake.notify_all();
  // Idle threads end at once; letting them go first keeps them from still
  // running while the process ends. A thread busy with a job is not waited for.
  state_->thread_ended.wait(lock, [&] { return state_->threads == state_->busy; });
}

void BlockingPool::submit(std::function<void()> job) {
  std::unique_lock lock(state_->mutex);
  state_->jobs.push_back(std::move(job));
  // Idle threads that have not woken yet are already promised to earlier jobs.
  if (state_->jobs.size() > state_->idle && state_->threads < state_->max_threads) {
    try {
      std::thread(&BlockingPool::work, state_).detach();
    } catch (...) {
      state_->jobs.pop_back();
      throw;
    }
    ++state_->threads;
    return;
  }
  lock.unlock();
  state_->wake.notify_one();
}

void BlockingPool::work(std::shared_ptr<State> state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    ++state->idle;
    state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
    --state->idle;
    if (state->jobs.empty()) break;
    std::function<void()> job = std::move(state->jobs.front());
    state->jobs.pop_front();
    ++state->busy;
    lock.unlock();
    job();
    job = nullptr;
    lock.lock();
    --state->busy;
  }
  --state->threads;
  state->thread_ended.notify_all();
}

}  // namespace slm
