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

#include <string>

#include "graph/link_pool.h"
#include "input/input_source.h"
#include "load/load_settings.h"

class name_shards;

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
