// block_pipeline: one input through blocks of whole lines on up to a few
// threads, and the room it takes. The calling thread reads the blocks
// (input/block_reader.h) and hands them in input order to block_intern;
// the other threads, when there are any, split the blocks ahead
// (block_split.h) and, with several name shards, intern each block's names
// shard by shard, every shard one block after another, and write the links
// of the blocks that the calling thread has identified. Blocks in flight
// are bounded by the slots.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "graph/link_pool.h"
#include "input/block_reader.h"
#include "input/input_source.h"
#include "load/block_intern.h"
#include "load/block_split.h"
#include "load/load_settings.h"
#include "load/name_shards.h"

class block_pipeline {
 public:
  block_pipeline(const input_source& source, const load_settings& settings, link_pool* pool,
                 name_shards* names, load_counts* counts);

  // Loads the input as load_csv_file() says (loader.h), the pool's count of
  // links aside.
  bool run(std::string* err);

  // The shards of the name table that loads on threads threads go fastest
  // with.
  static int shards(int threads);

 private:
  struct slot {
    line_block block;
    name_hash hash;  // the names' key when the block was read
    split_block split;
    bool done = false;                         // split, by a thread that claimed it
    int shardsDone = 0;                        // shards that have interned the block's names
    std::vector<block_intern::shard_ids> ids;  // by shard
    block_intern::placement where;             // once identified
    bool placed = false;                       // its links written, once identified
    uint64_t selfLoops = 0;                    // among them
    std::exception_ptr failure;
  };
  // A shard's place in the blocks.
  struct shard_state {
    size_t next = 0;    // the next block to intern
    bool busy = false;  // a thread interns block next
  };
  // Work that a thread has claimed: the block's split (kSplit), its names of
  // one shard (0 and up), or its links (kPlace). A shard passes over a block
  // that has failed, whose split may be part done: the calling thread
  // reports the failure.
  static constexpr int kSplit = -1;
  static constexpr int kPlace = -2;
  struct task {
    size_t block;
    int shard;
    bool pass = false;
  };

  // Reads blocks into free slots while fewer than limit are in flight.
  void readAhead(size_t limit);
  // Under the lock: waits until ready() holds, writing the links of
  // identified blocks meanwhile.
  template <class Ready>
  void waitFor(std::unique_lock<std::mutex>& lock, Ready ready);
  // Under the lock: writes the links of the next identified block that no
  // thread has claimed; false when there is none.
  bool placeOne(std::unique_lock<std::mutex>& lock);
  // Waits until every identified block is placed and counts their
  // self-loops.
  void placeAll();
  // The calling thread's part: read, finish each block in turn, identify
  // its names and append its links. Other threads stop when it returns.
  bool lead(std::string* err);
  // Another thread's part: claim and perform work until told to stop.
  void help();
  // Under the lock: claims the oldest shard work that can start, else the
  // next split.
  bool claim(task* t);
  // Performs what the block's slot still needs that no other thread has
  // claimed, and waits for the rest; on the calling thread, under the lock.
  void finish(slot& s, std::unique_lock<std::mutex>& lock);
  std::exception_ptr perform(const task& t);
  // Under the lock.
  void complete(const task& t, std::exception_ptr failure);
  // Room in the pool for the links that an input of known size will give,
  // judged by its first block.
  void reservePool(const slot& first);

  const load_settings& settings_;
  link_pool* pool_;
  name_shards* names_;
  uint64_t inputSize_;  // 0 when unknown
  std::function<bool()> decodes_;
  block_reader reader_;
  int shardCount_;  // 0: one name table, interned by the calling thread
  block_intern intern_;

  std::unique_ptr<slot[]> slots_;
  size_t slotCount_ = 1;
  load_counts* counts_;
  // Written by the calling thread only, under the lock.
  size_t head_ = 0;  // the next block to finish
  size_t tail_ = 0;  // the next block to read
  // Written under the lock.
  size_t retired_ = 0;      // the blocks before it are placed
  size_t nextPlace_ = 0;    // the next block to place
  uint64_t selfLoops_ = 0;  // of the blocks placed
  bool readerDone_ = false;
  bool readFailed_ = false;
  std::string readFailure_;

  std::mutex mutex_;
  std::condition_variable work_;  // a block was read or split, or stopping_
  std::condition_variable done_;  // claimed work was done
  size_t nextClaim_ = 0;          // the next block to split
  std::vector<shard_state> shards_;
  bool stopping_ = false;
};
