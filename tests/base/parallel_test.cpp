/*
 * Checks how work is split over threads and how failures come back to the caller. run_parallel and
 * thread_team are given functions that mark one slot per part, so the slots show whether each part
 * ran exactly once; a part that throws must neither stop the others nor be reported twice.
 * split_range is checked by walking its ranges end to end, side_task by what it leaves behind
 * after wait or its end, and default_threads against the process's CPU mask.
 */
#include "base/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sched.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(Parallel, RunsEveryPartOnceAndRethrowsAFailure) {
  for (int parts : {1, 2, 9}) {
    // One slot per part, so parts on different threads write to different elements and need no
    // lock.
    std::vector<int> runs(static_cast<size_t>(parts), 0);
    run_parallel(parts, [&runs](int part) { ++runs[static_cast<size_t>(part)]; });
    EXPECT_EQ(runs, std::vector<int>(static_cast<size_t>(parts), 1));

    std::vector<int> done(static_cast<size_t>(parts), 0);
    EXPECT_THROW(run_parallel(parts,
                              [&done, parts](int part) {
                                // With one part, the failing part is the only one, and the loop
                                // below has nothing to check.
                                if (part == parts - 1) throw std::runtime_error("last part");
                                done[static_cast<size_t>(part)] = 1;
                              }),
                 std::runtime_error);
    // The other parts still ran to their end.
    for (int part = 0; part + 1 < parts; ++part) EXPECT_EQ(done[static_cast<size_t>(part)], 1);
  }
}

TEST(Parallel, ATeamRunsEveryPartOncePerRoundAndRethrowsAFailureOnce) {
  for (int parts : {1, 2, 9}) {
    // One team serves all the rounds, so a round must leave it ready for the next.
    thread_team team(parts);
    for (int round = 0; round < 3; ++round) {
      std::vector<int> runs(static_cast<size_t>(parts), 0);
      team.run([&runs](int part) { ++runs[static_cast<size_t>(part)]; });
      EXPECT_EQ(runs, std::vector<int>(static_cast<size_t>(parts), 1));
    }
    std::vector<int> done(static_cast<size_t>(parts), 0);
    EXPECT_THROW(team.run([&done, parts](int part) {
      if (part == parts - 1) throw std::runtime_error("last part");
      done[static_cast<size_t>(part)] = 1;
    }),
                 std::runtime_error);
    for (int part = 0; part + 1 < parts; ++part) EXPECT_EQ(done[static_cast<size_t>(part)], 1);
    // The failure was handed over by the run before; a later round must not throw it again.
    EXPECT_NO_THROW(team.run([](int) {}));
  }
}

TEST(Parallel, RangesTileTheCountNearlyEqually) {
  for (size_t count : {size_t{0}, size_t{1}, size_t{7}, size_t{100}, size_t{1001}}) {
    for (int parts : {1, 3, 8, 64}) {
      size_t next = 0;
      for (int part = 0; part < parts; ++part) {
        size_t begin, end;
        split_range(count, parts, part, &begin, &end);
        EXPECT_EQ(begin, next);
        // Sizes differ by at most one: 100 in 8 parts gives 12 or 13 each, and 7 in 64 parts gives
        // 0 or 1, so empty ranges are valid.
        EXPECT_LE(end - begin, count / static_cast<size_t>(parts) + 1);
        EXPECT_GE(end - begin, count / static_cast<size_t>(parts));
        next = end;
      }
      EXPECT_EQ(next, count);
    }
  }
}

TEST(Parallel, ASideTaskRunsOnAThreadOfItsOwnAndIsDoneOnceWaitedFor) {
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id ranOn;
  std::vector<int> filled;
  {
    side_task task([&] {
      ranOn = std::this_thread::get_id();
      filled.assign(1000, 7);
    });
    // ranOn and filled are written by the other thread without a lock; they may be read only after
    // this wait.
    task.wait();
    EXPECT_NE(ranOn, caller);
    EXPECT_EQ(filled, std::vector<int>(1000, 7));
    task.wait();  // a second wait returns at once
  }
  // Never waited for: the side_task's end waits for it.
  bool done = false;
  {
    side_task task([&done] { done = true; });
  }
  EXPECT_TRUE(done);
}

TEST(Parallel, ASideTaskRethrowsItsFailureOnceFromWait) {
  side_task task([] { throw std::runtime_error("side"); });
  EXPECT_THROW(task.wait(), std::runtime_error);
  EXPECT_NO_THROW(task.wait());
  // One never waited for drops its failure.
  EXPECT_NO_THROW({ side_task dropped([] { throw std::runtime_error("dropped"); }); });
}

TEST(Parallel, DefaultThreadsFollowTheCpusThisProcessMayRunOn) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  // One thread per allowed CPU, but no more than 16.
  EXPECT_EQ(default_threads(), std::min(CPU_COUNT(&all), 16));
  // As under taskset -c: only the first CPU allowed.
  size_t first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  // Pid 0 means the calling thread. The mask is put back before the result is checked, so that
  // later tests do not stay on one CPU.
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  int alone = default_threads();
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(alone, 1);
}

}  // namespace
