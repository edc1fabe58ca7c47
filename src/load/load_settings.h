// load_settings: how one input is loaded (load_csv_file, loader.h): its
// line rules, its threads, the sizes and limits of the run's tuning, and
// the progress callback; and what a load and a run say when the links
// outgrow 32-bit positions.
#pragma once

#include <cstdint>
#include <functional>

#include "base/tuning.h"
#include "load/line_rules.h"

class attribute_columns;

// The loader reads blockBytes, blockLines and maxNames of its tuning.
struct load_settings : line_rules, tuning {
  // Called after every read, with the bytes of this input read so far.
  std::function<void(uint64_t)> onBlock;
  // Threads, the calling one included (1 to kMaxThreads; a few are used at
  // most); one does everything on the calling thread.
  int threads = 1;
  // With valueColumns: where the links' cells go, begun for this input.
  attribute_columns* values = nullptr;
};

// What a load says when the pool's index would outgrow 32-bit positions
// (block_intern.h), and a run when the merged tree would (tuning::maxLinks).
constexpr const char kTooManyLinks[] = "too many links for 32-bit link positions";
