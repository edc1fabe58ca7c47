// block_split: the lines of one block of whole lines into its links, each
// two names (views into the block) with their hashes, by the line rules
// (line_rules.h); and what the lines that gave no link were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "load/block_cells.h"
#include "load/line_rules.h"
#include "load/name_table.h"

// A line that gave a link: its names, views into their block, and their
// hashes.
struct named_link {
  std::string_view source, destination;
  uint64_t sourceHash, destinationHash;
};

// One name of a shard's part of a block: its text, hash and end (2 * link,
// plus 1 for a destination).
struct shard_name {
  const char* text;
  size_t length;
  size_t end;
  uint64_t hash;
  std::string_view name() const { return {text, length}; }
};

// What the lines of one block gave.
struct split_block {
  size_t linkCount = 0;
  // With one name table: the links.
  std::vector<named_link> links;
  // With several name shards, instead: the shards of each link's source
  // and destination, and by shard its names in input order, so that the
  // thread interning a shard reads its own names one after the other.
  std::vector<uint8_t> shards;
  std::vector<std::vector<shard_name>> byShard;
  block_cells cells;   // with rules.valueColumns: the links' cells
  load_counts counts;  // links aside: the pool counts them
  // The first line that is neither blank nor a comment, which is the header
  // when no block of the input before had one (only looked for with a
  // header): it is not in counts, and when it gave a link, that link is
  // links[firstLink] (blank lines before it can give links too).
  bool firstContent = false;
  line_kind firstKind = line_kind::link;
  size_t firstLink = 0;
};

// Splits the lines of block, which end with line feeds except perhaps the
// last, by rules into *out (whatever it held before), hashing the names by
// hash. With shards (2 or more; 0 for one name table), also gives each name
// its shard (name_shards::shard_of).
void split_lines(std::string_view block, const line_rules& rules, const name_hash& hash, int shards,
                 split_block* out);

// Counts a line that gave no link, and why.
void count_skip(line_kind kind, load_counts* counts);
