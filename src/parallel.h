// parallel: the threads of one phase. A phase splits its work into parts
// that run at the same time and are all done when run_parallel returns;
// no thread outlives the call that started it.
#pragma once

#include <cstddef>
#include <functional>

// Most threads a run uses.
constexpr int kMaxThreads = 64;

// The default thread count: the CPUs this process may run on (so that
// taskset is honoured), at most 8.
int default_threads();

// Calls work(part) for every part in 0 .. parts - 1, part 0 on the calling
// thread and each other on a thread of its own; returns when all are done.
// Parts whose thread cannot be started run on the calling thread after
// part 0, so work must not wait for a later part. An exception thrown by
// any part is rethrown here once every part has ended.
void run_parallel(int parts, const std::function<void(int part)>& work);

// The part-th of parts nearly equal ranges of 0 .. count - 1: [*begin, *end).
void split_range(size_t count, int parts, int part, size_t* begin, size_t* end);
