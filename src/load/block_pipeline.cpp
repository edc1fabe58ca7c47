#include "load/block_pipeline.h"

#include <algorithm>
#include <new>

#include "base/parallel.h"
#include "load/attribute_columns.h"

namespace {

// The figures behind the constants below are in doc/performance.md,
// "Figures behind the constants".
//
// The most threads that read one input, the calling one included. The
// calling thread's interning bounds the reading: beyond two threads, more
// read no faster, while every thread more holds blocks of its own and
// raises the peak.
constexpr int kReadingThreads = 4;
// From this many threads on, the names go into kShards shards
// (name_shards.h) interned on the other reading threads, of which there are
// then up to kShardedReadingThreads. Below it, shards made whole runs
// slower: every shard passes over all of a block's names, and the calling
// thread still visits each name once.
constexpr int kShardedThreads = 5;
constexpr int kShards = 4;
// From this many threads on, kManyShards shards. Each shard interns one
// block after another, and on 8 threads 4 shards were each busy for most
// of the reading: 8 read faster, above all long names, while on 5 threads
// 8 were slower than 4 and 16 on 8 threads gave nothing more.
constexpr int kManyShardsThreads = 8;
constexpr int kManyShards = 8;
constexpr int kShardedReadingThreads = 8;

}  // namespace

int block_pipeline::shards(int threads) {
  if (threads < kShardedThreads) return 1;
  return threads < kManyShardsThreads ? kShards : kManyShards;
}

block_pipeline::block_pipeline(const input_source& source, const load_settings& settings,
                               link_pool* pool, name_shards* names, load_counts* counts)
    : settings_(settings),
      pool_(pool),
      names_(names),
      inputSize_(source.size),
      decodes_(source.decodes),
      reader_(source, settings.blockBytes, settings.threads > 1 ? settings.blockLines : 0,
              settings.onBlock),
      shardCount_(names->shards() > 1 ? names->shards() : 0),
      intern_(settings.maxNames, settings.header, names, pool, counts),
      counts_(counts) {}

bool block_pipeline::run(std::string* err) {
  int threads =
      std::clamp(settings_.threads, 1, shardCount_ > 0 ? kShardedReadingThreads : kReadingThreads);
  // Two slots more than threads keep every thread busy while the calling
  // one interns; more slots only hold more blocks.
  slotCount_ = threads == 1 ? 1 : static_cast<size_t>(threads) + 2;
  slots_ = std::make_unique<slot[]>(slotCount_);
  for (size_t i = 0; i < slotCount_; ++i) slots_[i].ids.resize(static_cast<size_t>(shardCount_));
  shards_.resize(static_cast<size_t>(shardCount_));
  // An input of one or two blocks starts no thread. A compressed input's
  // decoding thread, known once the first block is read, counts as one of
  // the threads.
  readAhead(std::min<size_t>(2, slotCount_));
  if (decodes_ && decodes_()) threads = std::max(1, std::min(threads, settings_.threads - 1));
  if (threads == 1 || readerDone_) return lead(err);
  bool loaded = false;
  run_parallel(threads, [&](int part) {
    if (part == 0) {
      loaded = lead(err);
    } else {
      help();
    }
  });
  return loaded;
}

void block_pipeline::readAhead(size_t limit) {
  while (!readerDone_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (tail_ - retired_ >= limit) return;
    }
    slot& s = slots_[tail_ % slotCount_];
    block_reader::result r = reader_.next(&s.block, &readFailure_);
    if (r != block_reader::result::block) {
      readerDone_ = true;
      readFailed_ = r == block_reader::result::failed;
      return;
    }
    s.hash = names_->hasher();
    s.done = false;
    s.shardsDone = 0;
    s.failure = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++tail_;
    }
    work_.notify_one();
  }
}

bool block_pipeline::lead(std::string* err) {
  struct stop_helpers {
    block_pipeline* pipeline;
    ~stop_helpers() {
      {
        std::lock_guard<std::mutex> lock(pipeline->mutex_);
        pipeline->stopping_ = true;
      }
      pipeline->work_.notify_all();
    }
  } stop{this};
  for (;;) {
    readAhead(slotCount_);
    if (head_ == tail_) {
      if (readerDone_) break;
      // Every slot holds an identified block still to be placed.
      std::unique_lock<std::mutex> lock(mutex_);
      waitFor(lock, [this] { return tail_ - retired_ < slotCount_; });
      continue;
    }
    slot& s = slots_[head_ % slotCount_];
    {
      std::unique_lock<std::mutex> lock(mutex_);
      finish(s, lock);
    }
    if (s.failure) {
      placeAll();
      std::rethrow_exception(s.failure);
    }
    if (head_ == 0) reservePool(s);
    bool identified;
    if (shardCount_ == 0) {
      identified = intern_.intern(s.split, err);
    } else {
      // Growing the pool moves its links: none may be written meanwhile.
      if (pool_->links.size() + s.split.linkCount > pool_->links.capacity()) placeAll();
      identified = intern_.identify(s.split, s.ids, &s.where, err);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      s.placed = shardCount_ == 0;
      ++head_;
      // With one table a block's links are in the pool once it is interned.
      if (shardCount_ == 0) retired_ = nextPlace_ = head_;
    }
    if (shardCount_ > 0) work_.notify_one();
    if (identified && settings_.values != nullptr) {
      identified = settings_.values->append(s.split, counts_->lines - s.split.counts.lines, err);
    }
    if (!identified) {
      placeAll();
      return false;
    }
  }
  placeAll();
  if (readFailed_) {
    *err = readFailure_;
    return false;
  }
  return true;
}

template <class Ready>
void block_pipeline::waitFor(std::unique_lock<std::mutex>& lock, Ready ready) {
  while (!ready()) {
    if (!placeOne(lock)) done_.wait(lock);
  }
}

bool block_pipeline::placeOne(std::unique_lock<std::mutex>& lock) {
  if (nextPlace_ == head_) return false;
  task t{nextPlace_++, kPlace};
  lock.unlock();
  std::exception_ptr failure = perform(t);
  lock.lock();
  complete(t, failure);
  return true;
}

void block_pipeline::placeAll() {
  std::unique_lock<std::mutex> lock(mutex_);
  waitFor(lock, [this] { return retired_ == head_; });
  counts_->selfLoops += selfLoops_;
  selfLoops_ = 0;
}

void block_pipeline::finish(slot& s, std::unique_lock<std::mutex>& lock) {
  for (;;) {
    task t{head_, kSplit};
    bool mine = nextClaim_ == head_;
    if (mine) {
      ++nextClaim_;
    } else if (s.done) {
      if (s.shardsDone == shardCount_) return;
      for (int j = 0; j < shardCount_ && !mine; ++j) {
        shard_state& st = shards_[static_cast<size_t>(j)];
        mine = !st.busy && st.next == head_;
        if (mine) {
          st.busy = true;
          t.shard = j;
          t.pass = s.failure != nullptr;
        }
      }
    }
    if (!mine) {
      if (!placeOne(lock)) done_.wait(lock);
      continue;
    }
    lock.unlock();
    std::exception_ptr failure = perform(t);
    lock.lock();
    complete(t, failure);
  }
}

void block_pipeline::help() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    task t{};
    while (!stopping_ && !claim(&t)) work_.wait(lock);
    if (stopping_) return;
    lock.unlock();
    std::exception_ptr failure = perform(t);
    lock.lock();
    complete(t, failure);
  }
}

bool block_pipeline::claim(task* t) {
  // The calling thread waits for the oldest block: the shard furthest
  // behind goes first, splits ahead last.
  shard_state* best = nullptr;
  for (int j = 0; j < shardCount_; ++j) {
    shard_state& st = shards_[static_cast<size_t>(j)];
    if (st.busy || st.next == tail_ || !slots_[st.next % slotCount_].done) continue;
    if (best == nullptr || st.next < best->next) {
      best = &st;
      *t = {st.next, j, false};
    }
  }
  if (best != nullptr) {
    best->busy = true;
    t->pass = slots_[t->block % slotCount_].failure != nullptr;
    return true;
  }
  // Then the links of identified blocks, which free their slots.
  if (nextPlace_ < head_) {
    *t = {nextPlace_++, kPlace, false};
    return true;
  }
  if (nextClaim_ == tail_) return false;
  *t = {nextClaim_++, kSplit, false};
  return true;
}

std::exception_ptr block_pipeline::perform(const task& t) {
  slot& s = slots_[t.block % slotCount_];
  if (t.pass) return nullptr;
  try {
    if (t.shard == kSplit) {
      split_lines(std::string_view(s.block.data(), s.block.size()), settings_, s.hash, shardCount_,
                  &s.split);
    } else if (t.shard == kPlace) {
      s.selfLoops = intern_.place(s.split, s.ids, s.where);
    } else {
      intern_.internShard(s.split, t.shard, &s.ids[static_cast<size_t>(t.shard)]);
    }
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

void block_pipeline::complete(const task& t, std::exception_ptr failure) {
  slot& s = slots_[t.block % slotCount_];
  if (failure && !s.failure) s.failure = failure;
  if (t.shard == kPlace) {
    s.placed = true;
    selfLoops_ += s.selfLoops;
    while (retired_ < head_ && slots_[retired_ % slotCount_].placed) ++retired_;
  } else if (t.shard == kSplit) {
    s.done = true;
    if (shardCount_ > 0) work_.notify_all();
  } else {
    ++s.shardsDone;
    shard_state& st = shards_[static_cast<size_t>(t.shard)];
    st.busy = false;
    ++st.next;
    work_.notify_one();
  }
  done_.notify_one();
}

void block_pipeline::reservePool(const slot& first) {
  if (inputSize_ == 0 || first.block.size() == 0) return;
  // Links per byte vary little from block to block (names per byte do:
  // the first block of the 10 M-link powerlaw file has 9.5 times the
  // names per byte of the whole). The reserve spares the copies of a
  // doubling vector; pages not written cost no memory.
  double perByte =
      static_cast<double>(first.split.linkCount) / static_cast<double>(first.block.size());
  size_t expected = static_cast<size_t>(perByte * static_cast<double>(inputSize_) * 1.05);
  size_t want = pool_->links.size() + std::min<size_t>(expected, kMaxPoolLinks);
  size_t capacity = pool_->links.capacity();
  if (want <= capacity) return;
  try {
    // At least doubled, as the vector itself grows: a reserve of exactly
    // what each of many small inputs needs moved the whole pool every time.
    pool_->links.reserve(std::max(want, 2 * capacity));
  } catch (const std::bad_alloc&) {
    // Without the room, the vector grows as it needs.
  }
}
