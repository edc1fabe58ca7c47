/*
 * Spreads numbered parts of work over threads, the calling thread taking part 0. Each part stores
 * its exception in its own slot, and the lowest-numbered one is rethrown after the others have
 * ended. A part whose thread fails to start is noted and run by the caller instead. The team
 * repeats this with kept threads: run() publishes the work under the mutex and raises the round
 * number, serve() answers once per round, and a countdown wakes the caller.
 */
#include "base/parallel.h"

#include <algorithm>
#include <exception>
#include <sched.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

int default_threads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The call fails only on machines with more CPUs than a cpu_set_t holds;
  // all of them count then.
  int cpus = sched_getaffinity(0, sizeof set, &set) == 0
                 ? CPU_COUNT(&set)
                 : static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency() may return 0 when the count is unknown; the lower bound turns that into
  // 1.
  return std::clamp(cpus, 1, kDefaultThreads);
}

void run_parallel(int parts, const std::function<void(int part)>& work) {
  if (parts <= 1) {
    work(0);
    return;
  }
  std::vector<std::exception_ptr> failures(static_cast<size_t>(parts));
  auto guarded = [&work, &failures](int part) {
    try {
      work(part);
    } catch (...) {
      failures[static_cast<size_t>(part)] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::vector<int> inline_parts;
  // Reserved ahead so that neither list allocates in the loop: an exception leaving it while a
  // started thread is unjoined would end the process.
  threads.reserve(static_cast<size_t>(parts - 1));
  inline_parts.reserve(static_cast<size_t>(parts - 1));
  for (int part = 1; part < parts; ++part) {
    try {
      threads.emplace_back(guarded, part);
    } catch (const std::system_error&) {
      inline_parts.push_back(part);
    }
  }
  guarded(0);
  for (int part : inline_parts) guarded(part);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

void split_range(size_t count, int parts, int part, size_t* begin, size_t* end) {
  // With count 10 and 3 parts the ranges are [0, 4), [4, 7) and [7, 10): the first count % n parts
  // get one more. Dividing before multiplying keeps the product within count. parts must be at
  // least 1.
  size_t n = static_cast<size_t>(parts), k = static_cast<size_t>(part);
  *begin = count / n * k + std::min(k, count % n);
  *end = *begin + count / n + (k < count % n ? 1 : 0);
}

thread_team::thread_team(int parts) : failures_(static_cast<size_t>(std::max(parts, 1))) {
  for (int part = 1; part < parts; ++part) {
    try {
      threads_.emplace_back(&thread_team::serve, this, part);
    } catch (const std::system_error&) {
      inlineParts_.push_back(part);
    }
  }
}

thread_team::~thread_team() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    closing_ = true;
  }
  started_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void thread_team::serve(int part) {
  uint64_t seen = 0;
  for (;;) {
    const std::function<void(int part)>* work;
    {
      std::unique_lock<std::mutex> hold(mutex_);
      // Comparing rounds ignores spurious wakeups and still catches a round published before this
      // thread began to wait.
      started_.wait(hold, [&] { return closing_ || round_ != seen; });
      if (closing_) return;
      seen = round_;
      work = work_;
    }
    try {
      (*work)(part);
    } catch (...) {
      failures_[static_cast<size_t>(part)] = std::current_exception();
    }
    // Counting down under the mutex also makes this part's failure slot visible to run() before it
    // reads the slots.
    std::lock_guard<std::mutex> hold(mutex_);
    if (--running_ == 0) finished_.notify_one();
  }
}

void thread_team::run(const std::function<void(int part)>& work) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    work_ = &work;
    running_ = static_cast<int>(threads_.size());
    ++round_;
  }
  started_.notify_all();
  auto guarded = [&](int part) {
    try {
      work(part);
    } catch (...) {
      failures_[static_cast<size_t>(part)] = std::current_exception();
    }
  };
  guarded(0);
  for (int part : inlineParts_) guarded(part);
  {
    std::unique_lock<std::mutex> hold(mutex_);
    finished_.wait(hold, [&] { return running_ == 0; });
  }
  std::exception_ptr first;
  // Every slot is emptied, so a failure is not thrown again by the next run().
  for (std::exception_ptr& failure : failures_) {
    if (failure && !first) first = failure;
    failure = nullptr;
  }
  if (first) std::rethrow_exception(first);
}

side_task::side_task(std::function<void()> work) : work_(std::move(work)) {
  try {
    thread_ = std::thread(&side_task::run, this);
  } catch (const std::system_error&) {
    // wait() runs it.
  }
}

side_task::~side_task() {
  if (thread_.joinable()) thread_.join();
}

void side_task::run() {
  try {
    work_();
  } catch (...) {
    failure_ = std::current_exception();
  }
}

void side_task::wait() {
  if (done_) return;
  // Set before the work can throw, so a second wait() returns at once and never runs the task
  // again.
  done_ = true;
  if (thread_.joinable()) {
    thread_.join();
  } else {
    run();
  }
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}
