// loader: reads an edge list into the link pool; load_csv_file() is its
// entry.
//
// Every line becomes a link by the line rules (line_rules.h); both names
// are interned (identifiers in order of first appearance, source before
// destination) and the link joins them. A line ends at a line feed, and a
// carriage return directly before it belongs to the line end; no other byte
// is special. A UTF-8 byte-order mark at the very start of an input is
// dropped.
//
// The input is read in blocks of whole lines (input/block_reader.h), which
// are split into links (block_split.h) and interned (block_intern.h) on up
// to a few threads (block_pipeline.h); the identifiers are the same for
// every thread count.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/tuning.h"
#include "graph/link_pool.h"
#include "input/input_source.h"
#include "load/line_rules.h"

class name_shards;

// How one input is loaded; the sizes and limits come from base/tuning.h.
struct load_settings : line_rules {
  int64_t maxNames = tuning().maxNames;
  // Called after every read, with the bytes of this input read so far.
  std::function<void(uint64_t)> onBlock;
  // Threads, the calling one included (1 to kMaxThreads; a few are used at
  // most); one does everything on the calling thread.
  int threads = 1;
  size_t blockBytes = tuning().blockBytes;  // at least 1
  size_t blockLines = tuning().blockLines;
};

// Loads source into links, interning its names into names, which may
// already hold the names of earlier inputs, and adds to *counts. Returns
// false with *err set to "cannot read NAME: REASON", "too many names for
// 32-bit node numbers" or "too many links for 32-bit link positions" or
// "out of memory" (a line longer than the memory left).
bool load_csv_file(const input_source& source, const load_settings& settings, link_pool* links,
                   name_shards* names, load_counts* counts, std::string* err);

// The shards of the name table (name_shards.h) that loads on threads
// threads (load_settings::threads) go fastest with: 1 below 5 threads.
int load_shards(int threads);
