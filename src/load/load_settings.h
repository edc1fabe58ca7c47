// load_settings: how one input is loaded (load_csv_file, loader.h): its
// line rules, its threads, the sizes and limits of the run's tuning, and
// the progress callback; and what a load says when a limit is met.
#pragma once

#include <cstdint>
#include <functional>

#include "base/tuning.h"
#include "load/line_rules.h"

// The loader reads blockBytes, blockLines and maxNames of its tuning.
struct load_settings : line_rules, tuning {
  // Called after every read, with the bytes of this input read so far.
  std::function<void(uint64_t)> onBlock;
  // Threads, the calling one included (1 to kMaxThreads; a few are used at
  // most); one does everything on the calling thread.
  int threads = 1;
};

// What a run says when tuning::maxNames or a limit on links is met.
constexpr const char kTooManyNames[] = "too many names for 32-bit node numbers";
constexpr const char kTooManyLinks[] = "too many links for 32-bit link positions";
