// parallel: the threads of one phase. A phase splits its work into parts
// that run at the same time and are all done when run_parallel returns;
// no thread outlives the call that started it, or the thread_team that
// keeps it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Most threads a run uses: the largest -j takes (app/options.cpp).
constexpr int kMaxThreads = 64;

// The default thread count: the CPUs this process may run on (so that
// taskset is honoured), at most kDefaultThreads. More than 8 threads made
// large inputs faster and small ones no slower (doc/performance.md,
// "Figures behind the constants").
constexpr int kDefaultThreads = 16;
int default_threads();

// Calls work(part) for every part in 0 .. parts - 1, part 0 on the calling
// thread and each other on a thread of its own; returns when all are done.
// Parts whose thread cannot be started run on the calling thread after
// part 0, so work must not wait for a later part. An exception thrown by
// any part is rethrown here once every part has ended.
void run_parallel(int parts, const std::function<void(int part)>& work);

// The part-th of parts nearly equal ranges of 0 .. count - 1: [*begin, *end).
void split_range(size_t count, int parts, int part, size_t* begin, size_t* end);

// Threads kept for a phase of many short steps on all of them, where
// starting threads for every step would cost more than the step: waking
// kept threads costs a fifth of starting and joining new ones
// (doc/performance.md, "Figures behind the constants"). The threads end
// with the team.
class thread_team {
 public:
  explicit thread_team(int parts);
  ~thread_team();
  thread_team(const thread_team&) = delete;
  thread_team& operator=(const thread_team&) = delete;

  // As run_parallel(parts, work): work(part) for every part, part 0 on the
  // calling thread, the parts whose thread could not be started after it;
  // a part's exception is rethrown once every part has ended.
  void run(const std::function<void(int part)>& work);

 private:
  void serve(int part);

  std::mutex mutex_;
  std::condition_variable started_, finished_;
  const std::function<void(int part)>* work_ = nullptr;
  uint64_t round_ = 0;
  int running_ = 0;
  bool closing_ = false;
  std::vector<std::exception_ptr> failures_;
  std::vector<std::thread> threads_;
  std::vector<int> inlineParts_;
};

// A task run on a thread of its own while the caller goes on with other
// work; wait() returns once it is done, having run it on the calling
// thread when no thread could be started, and rethrows its exception. The
// thread ends by wait(), or at the latest with the side_task, which then
// waits without running a task never started, and drops its exception.
class side_task {
 public:
  explicit side_task(std::function<void()> work);
  ~side_task();
  side_task(const side_task&) = delete;
  side_task& operator=(const side_task&) = delete;

  void wait();

 private:
  void run();

  std::function<void()> work_;
  std::exception_ptr failure_;
  std::thread thread_;
  bool done_ = false;
};
