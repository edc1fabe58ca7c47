// block_intern: the names of split blocks (block_split.h) into the run's
// name table or its shards, with the table's slots prefetched a window of
// names ahead, and the blocks' links into the pool, numbered in input order.
//
// With one table, intern() does both on one thread. With several shards,
// internShard() interns one shard's names of a block, on any thread but on
// one at a time for each shard, the blocks in input order; identify() then
// gives the block's new names their input identifiers, on one thread, the
// blocks in input order; and place() writes the block's links where
// identify() made room for them, on any thread, once every block before it
// is identified.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graph/link_pool.h"
#include "load/block_split.h"
#include "load/load_settings.h"
#include "load/name_shards.h"

// The pool's index keeps its list starts in 32 bits: up to two entries per
// link must stay below 2^32. The merged tree's own limit (tuning::maxLinks,
// which tests lower) is checked later, once the components are counted.
constexpr int64_t kMaxPoolLinks = 2147483647;

class block_intern {
 public:
  // Names are refused beyond maxNames; with header, the first line of the
  // input that is neither blank nor a comment gives no link.
  block_intern(int64_t maxNames, bool header, name_shards* names, link_pool* pool,
               load_counts* counts);

  // With one table: interns the block's names and appends its links.
  // Returns false with *err set to "too many names for 32-bit node numbers"
  // or "too many links for 32-bit link positions".
  bool intern(const split_block& b, std::string* err);

  // What internShard() gives of a block for one shard.
  struct shard_ids {
    // The block's names of the shard in input order, each an input
    // identifier or, when the name had none before the block, kLocal | its
    // local identifier.
    std::vector<uint32_t> ids;
    // The ends of the names new to the shard, in input order.
    std::vector<size_t> fresh;
    size_t refused = SIZE_MAX;  // the end of the first name the shard refused
  };
  // Where identify() put a block's links, for place().
  struct placement {
    size_t header = SIZE_MAX;  // the header's link, which gives none
    size_t links = 0;          // the block's links from its first, before any failure
    wlink* first = nullptr;    // where in the pool the first goes
  };

  // With several shards: interns the block's names of shard into its table.
  void internShard(const split_block& b, int shard, shard_ids* out);
  // With several shards, once every shard has interned the block into
  // ids[shard]: gives its new names input identifiers in input order and
  // makes room in the pool for its links, whether the links of the blocks
  // before it are placed yet or not. No place() may run meanwhile when the
  // pool holds less than b.linkCount links more than it has. Returns
  // false as intern() does, with room made for the links before the one
  // that failed.
  bool identify(const split_block& b, const std::vector<shard_ids>& ids, placement* where,
                std::string* err);
  // Writes the links that identify() made room for; returns the self-loops
  // among them. On any thread, once identify() has been called for every
  // block up to this one.
  uint64_t place(const split_block& b, const std::vector<shard_ids>& ids,
                 const placement& where) const;

 private:
  // Marks a local identifier among input identifiers, which stay below 2^31.
  static constexpr uint32_t kLocal = uint32_t{1} << 31;

  // A shard's part of the input so far.
  struct shard_state {
    bool headerDue = false;
  };

  // Counts the block's lines that gave no link (the header among them) and
  // returns the header's link, or SIZE_MAX.
  size_t countLines(const split_block& b);

  int64_t maxNames_;
  name_shards* names_;
  link_pool* pool_;
  load_counts* counts_;
  bool headerDue_;
  std::vector<shard_state> shards_;  // with several shards
};
