// name_shards: the names of a run and their input identifiers 0, 1, 2, ...
// in order of first appearance, in one name_table or spread over several
// by hash, so that several threads can intern at once.
//
// With one shard, the table's identifiers are the input identifiers. With
// several, a name lives in the shard that bits 32 to 39 of its hash choose
// (bits that neither a slot index nor a long name's tag uses), under a key
// that never changes, and takes a local identifier there in order of first
// appearance among that shard's names. Each shard is interned by one thread
// at a time; one thread calls identifyNext() for every new name in input
// order, which gives each local identifier its input identifier, and other
// threads may read those given so far with known() and global().
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "load/name_table.h"

class name_shards {
 public:
  // The most shards: block_intern keeps a block's place in every shard in
  // arrays of this size. The loader uses at most 8 (block_pipeline.cpp).
  static constexpr int kMaxShards = 16;

  // keepNames: also remember every name by input identifier, for name().
  // shards: 1 to kMaxShards.
  explicit name_shards(bool keepNames = false, int shards = 1);
  // Every shard starts with a copy of key (another table's hasher()).
  name_shards(bool keepNames, int shards, const name_hash& key);

  int shards() const { return static_cast<int>(tables_.size()); }
  name_table& shard(int i) { return *tables_[static_cast<size_t>(i)]; }

  // The key to hash names with, for shard_of() and for the lookups: with
  // one shard the table's current key, with several the key every shard
  // started with (a shard that draws a new key still finds names by hashes
  // under it; see name_table::intern).
  const name_hash& hasher() const { return shards() == 1 ? tables_[0]->hasher() : routing_; }
  // The shard, of shards, of the name with hash.
  static int shard_of(uint64_t hash, int shards) {
    return static_cast<int>((((hash >> 32) & 0xff) * static_cast<uint64_t>(shards)) >> 8);
  }

  // With several shards: gives the next local identifier of shard (the
  // name the shard gave it being new to the run, every name before it in
  // input order identified already) the next input identifier, and returns
  // that. Returns -1, and adds nothing, when that would make more than
  // limit names.
  int64_t identifyNext(int shard, int64_t limit) {
    local_ids& g = global_[static_cast<size_t>(shard)];
    if (count_ >= limit) return -1;
    const uint32_t local = g.size;
    std::unique_ptr<int32_t[]>& chunk = g.chunks[local >> kChunkBits];
    if (!chunk) chunk.reset(new int32_t[size_t{1} << kChunkBits]);
    chunk[local & kChunkMask] = static_cast<int32_t>(count_);
    g.published.store(++g.size, std::memory_order_release);
    if (keepNames_) where_.push_back(uint64_t{static_cast<uint32_t>(shard)} << 32 | local);
    return count_++;
  }
  // On any thread: how many of shard's local identifiers identifyNext() has
  // given input identifiers; global() may read those.
  uint32_t known(int shard) const {
    return global_[static_cast<size_t>(shard)].published.load(std::memory_order_acquire);
  }
  int32_t global(int shard, uint32_t local) const {
    return global_[static_cast<size_t>(shard)].chunks[local >> kChunkBits][local & kChunkMask];
  }

  void prefetchGlobal(int shard, uint32_t local) const {
    __builtin_prefetch(
        &global_[static_cast<size_t>(shard)].chunks[local >> kChunkBits][local & kChunkMask]);
  }

  // The input identifier of name, or -1 when no line held it; once every
  // name is identified.
  int64_t find(std::string_view name) const;
  // find() of names[0 .. count - 1] into ids, with the table slots of the
  // names some places ahead prefetched: lookups at random in a large table
  // are each a cache miss.
  void findAll(const std::string_view* names, size_t count, int64_t* ids) const;

  int64_t size() const { return shards() == 1 ? tables_[0]->size() : count_; }
  // Only when constructed with keepNames.
  std::string_view name(int32_t id) const;

 private:
  // Input identifiers by local identifier, in chunks that never move, so
  // that other threads can read them while more are added. A chunk (1 MiB)
  // is allocated when its first identifier is given, so a shard of few
  // names takes little.
  static constexpr int kChunkBits = 18;
  static constexpr uint32_t kChunkMask = (uint32_t{1} << kChunkBits) - 1;
  // The counts, which the identifying thread writes, sit in a cache line of
  // their own, apart from what the threads of the shards read for every
  // name: sharing one, the line bounced between the cores and identifying
  // took far longer (doc/performance.md, "Figures behind the constants").
  struct local_ids {
    std::unique_ptr<std::unique_ptr<int32_t[]>[]> chunks;
    alignas(64) uint32_t size = 0;
    std::atomic<uint32_t> published{0};
  };

  name_shards(bool keepNames, int shards, std::unique_ptr<name_table> first);

  std::vector<std::unique_ptr<name_table>> tables_;
  name_hash routing_;
  bool keepNames_;
  std::unique_ptr<local_ids[]> global_;  // with several shards
  // With several shards and keepNames: by input identifier, shard << 32 |
  // local identifier.
  std::vector<uint64_t> where_;
  alignas(64) int64_t count_ = 0;  // apart from the members read for every name
};
