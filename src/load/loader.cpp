#include "load/loader.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "base/parallel.h"
#include "input/block_reader.h"
#include "input/open_input.h"
#include "load/name_shards.h"

namespace {

// The pool's index keeps its list starts in 32 bits: up to two entries per
// link must stay below 2^32. The merged tree's own limit is checked later.
constexpr int64_t kMaxPoolLinks = 2147483647;
// The name table's slots are prefetched this many links (twice as many
// names) ahead of the lookups, and long names' records half as far ahead,
// so that the cache misses of a large table overlap. Interning the 20 M
// names of 10 M powerlaw links from stored hashes (best of 5) took 1.10 s
// without prefetching and 0.62 s with 4 links ahead, then 0.52 s at 8 and
// 0.50 to 0.51 s from 16 to 64; the 8 M names of 4 M powerlaw-long links
// (45 bytes) 0.82 s, 0.45 s at 4, 0.40 s from 8 to 32 and 0.42 s at 64.
constexpr size_t kWindow = 16;
// The most threads that read one input, the calling one included. The
// calling thread's interning bounds the reading: at 10 M powerlaw links,
// reading took 0.53 s on 2 threads and 0.51 to 0.55 s on 3, 4 or 8 (medians
// of 5 to 7), while every thread more holds blocks of its own: with 1 MiB
// blocks on 8 threads, 1 M powerlaw links peaked at 83 MB, on 4 at 56 MB,
// and with 256 KiB blocks on 4 at 49 MB (46 MB before blocks were split on
// threads).
constexpr int kReadingThreads = 4;
// From this many threads on, the names go into kShards shards
// (name_shards.h) interned on the other reading threads, of which there are
// then up to kShardedReadingThreads. Reading 10 M powerlaw links took, on
// one table and on 4 shards (medians of 7), 0.60 s and 0.64 s on 4 threads,
// 0.64 s and 0.51 s on 5, 0.62 s and 0.44 s on 6, 0.60 s and 0.40 s on 8
// (0.38 s on 8 shards); whole runs on 2 and 3 threads took longer with
// shards (1.98 s against 2.43 s on 2 threads, 1.78 s against 1.91 s on 3):
// every shard passes over all of a block's names, and the calling thread
// still visits each name once.
constexpr int kShardedThreads = 5;
constexpr int kShards = 4;
constexpr int kShardedReadingThreads = 8;
// Marks a local identifier among input identifiers, which stay below 2^31.
constexpr uint32_t kLocal = uint32_t{1} << 31;

// A line that gave a link: its names, views into their block, and their
// hashes.
struct named_link {
  std::string_view source, destination;
  uint64_t sourceHash, destinationHash;
};

// What the lines of one block gave.
struct split_block {
  std::vector<named_link> links;
  // With several name shards: the shards of each link's source and
  // destination.
  std::vector<uint8_t> shards;
  load_counts counts;  // links aside: the pool counts them
  // The first line that is neither blank nor a comment, which is the header
  // when no block of the input before had one (only looked for with a
  // header): it is not in counts, and when it gave a link, that link is
  // links[firstLink] (blank lines before it can give links too).
  bool firstContent = false;
  line_kind firstKind = line_kind::link;
  size_t firstLink = 0;
};

// Counts a line that gave no link, and why.
void count_skip(line_kind kind, load_counts* counts) {
  switch (kind) {
    case line_kind::comment: ++counts->comments; return;
    case line_kind::blank: ++counts->blank; break;
    case line_kind::noSeparator: ++counts->noSeparator; break;
    case line_kind::fewerColumns: ++counts->fewerColumns; break;
    case line_kind::link: break;
  }
  ++counts->skipped;
}

// The lines of [begin, end), which end with line feeds except perhaps the
// last, by the plain rules or by any, hashed by hash.
template <bool kPlain>
void split_lines(const char* begin, const char* end, const load_settings& settings,
                 const name_hash& hash, int shards, split_block* out) {
  out->links.clear();
  out->counts = load_counts();
  out->firstContent = false;
  bool findFirst = settings.header;
  for (const char* start = begin; start < end;) {
    const char* lf =
        static_cast<const char*>(memchr(start, '\n', static_cast<size_t>(end - start)));
    const char* stop = lf == nullptr ? end : lf > start && lf[-1] == '\r' ? lf - 1 : lf;
    std::string_view text(start, static_cast<size_t>(stop - start));
    start = lf == nullptr ? end : lf + 1;
    ++out->counts.lines;
    std::string_view source, destination;
    if constexpr (kPlain) {
      if (settings.comment.match(text)) {
        ++out->counts.comments;
        continue;
      }
      if (!split_at_separator(text.data(), stop, settings.separator, &source, &destination)) {
        count_skip(split_line(text, settings, &source, &destination), &out->counts);
        continue;
      }
    } else {
      line_kind kind = split_line(text, settings, &source, &destination);
      if (findFirst && kind != line_kind::comment && !is_blank(text)) {
        findFirst = false;
        out->firstContent = true;
        out->firstKind = kind;
        out->firstLink = out->links.size();
        if (kind != line_kind::link) continue;
      } else if (kind != line_kind::link) {
        count_skip(kind, &out->counts);
        continue;
      }
    }
    out->links.push_back({source, destination, hash(source), hash(destination)});
  }
  if (shards == 0) return;
  out->shards.resize(2 * out->links.size());
  for (size_t i = 0; i < out->links.size(); ++i) {
    const named_link& l = out->links[i];
    out->shards[2 * i] = static_cast<uint8_t>(name_shards::shard_of(l.sourceHash, shards));
    out->shards[2 * i + 1] = static_cast<uint8_t>(name_shards::shard_of(l.destinationHash, shards));
  }
}

// One input through blocks: the calling thread reads them and, in input
// order, turns their names into identifiers and appends their links; other
// threads, when there are any, split the blocks ahead and, with several
// shards, intern each block's names shard by shard, every shard one block
// after another. Blocks in flight are bounded by the slots.
class block_loader {
 public:
  block_loader(const input_source& source, const load_settings& settings, link_pool* pool,
               name_shards* names, load_counts* counts)
      : settings_(settings),
        pool_(pool),
        names_(names),
        counts_(counts),
        inputSize_(source.size),
        decodes_(source.decodes),
        reader_(source, settings.blockBytes, settings.onBlock),
        shardCount_(names->shards() > 1 ? names->shards() : 0) {}

  bool run(std::string* err);

 private:
  struct slot {
    line_block block;
    name_hash hash;  // the names' key when the block was read
    split_block split;
    bool done = false;   // split, by a thread that claimed it
    int shardsDone = 0;  // shards that have interned the block's names
    // By shard: its names of the block in input order, each an input
    // identifier, or kLocal | its local identifier when it was not
    // identified before the block.
    std::vector<std::vector<uint32_t>> ids;
    std::exception_ptr failure;
  };
  // A shard's place in the blocks; ends is the scratch of the thread that
  // interns it.
  struct shard_state {
    size_t next = 0;    // the next block to intern
    bool busy = false;  // a thread interns block next
    bool headerDue = false;
    std::vector<size_t> ends;  // 2 * link, plus 1 for a destination
  };
  // Work that a thread has claimed: the block's split (shard -1) or its
  // names of one shard.
  struct task {
    size_t block;
    int shard;
  };

  // Reads blocks into free slots while fewer than limit are in flight.
  void readAhead(size_t limit);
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
  void split(slot& s);
  // Interns the block's names of shard into its table, and fills the
  // slot's ids of that shard.
  void internShard(slot& s, int shard);
  // Counts the block's lines that gave no link (the header among them) and
  // returns the header's link, or SIZE_MAX.
  size_t countLines(const split_block& b);
  bool intern(const split_block& b, std::string* err);
  // With several shards: the block's links from the shards' ids, in input
  // order.
  bool identify(const slot& s, std::string* err);
  // Room in the pool for the links that an input of known size will give,
  // judged by its first block.
  void reservePool(const slot& first);

  const load_settings& settings_;
  link_pool* pool_;
  name_shards* names_;
  load_counts* counts_;
  uint64_t inputSize_;  // 0 when unknown
  std::function<bool()> decodes_;
  block_reader reader_;
  bool headerDue_ = settings_.header;
  int shardCount_;  // 0: one name table, interned by the calling thread

  std::unique_ptr<slot[]> slots_;
  size_t slotCount_ = 1;
  size_t head_ = 0;  // the next block to finish
  size_t tail_ = 0;  // the next block to read; written by the calling thread only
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

bool block_loader::run(std::string* err) {
  int threads =
      std::clamp(settings_.threads, 1, shardCount_ > 0 ? kShardedReadingThreads : kReadingThreads);
  // Two slots more than threads keep every thread busy while the calling
  // one interns: at 10 M powerlaw links on 8 threads, reading took 0.54 s
  // with 9 or 10 slots and 0.56 s with 12 or 16 (medians of 7).
  slotCount_ = threads == 1 ? 1 : static_cast<size_t>(threads) + 2;
  slots_ = std::make_unique<slot[]>(slotCount_);
  for (size_t i = 0; i < slotCount_; ++i) slots_[i].ids.resize(static_cast<size_t>(shardCount_));
  shards_.resize(static_cast<size_t>(shardCount_));
  for (shard_state& st : shards_) st.headerDue = settings_.header;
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

void block_loader::readAhead(size_t limit) {
  while (!readerDone_ && tail_ - head_ < limit) {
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

bool block_loader::lead(std::string* err) {
  struct stop_helpers {
    block_loader* loader;
    ~stop_helpers() {
      {
        std::lock_guard<std::mutex> lock(loader->mutex_);
        loader->stopping_ = true;
      }
      loader->work_.notify_all();
    }
  } stop{this};
  for (;;) {
    readAhead(slotCount_);
    if (head_ == tail_) break;
    slot& s = slots_[head_ % slotCount_];
    {
      std::unique_lock<std::mutex> lock(mutex_);
      finish(s, lock);
    }
    if (s.failure) std::rethrow_exception(s.failure);
    if (head_ == 0) reservePool(s);
    if (!(shardCount_ == 0 ? intern(s.split, err) : identify(s, err))) return false;
    ++head_;
  }
  if (readFailed_) {
    *err = readFailure_;
    return false;
  }
  return true;
}

void block_loader::finish(slot& s, std::unique_lock<std::mutex>& lock) {
  for (;;) {
    task t{head_, -1};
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
        }
      }
    }
    if (!mine) {
      done_.wait(lock);
      continue;
    }
    lock.unlock();
    std::exception_ptr failure = perform(t);
    lock.lock();
    complete(t, failure);
  }
}

void block_loader::help() {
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

bool block_loader::claim(task* t) {
  // The calling thread waits for the oldest block: the shard furthest
  // behind goes first, splits ahead last.
  shard_state* best = nullptr;
  for (int j = 0; j < shardCount_; ++j) {
    shard_state& st = shards_[static_cast<size_t>(j)];
    if (st.busy || st.next == tail_ || !slots_[st.next % slotCount_].done) continue;
    if (best == nullptr || st.next < best->next) {
      best = &st;
      *t = {st.next, j};
    }
  }
  if (best != nullptr) {
    best->busy = true;
    return true;
  }
  if (nextClaim_ == tail_) return false;
  *t = {nextClaim_++, -1};
  return true;
}

std::exception_ptr block_loader::perform(const task& t) {
  slot& s = slots_[t.block % slotCount_];
  try {
    if (t.shard < 0) {
      split(s);
    } else {
      internShard(s, t.shard);
    }
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

void block_loader::complete(const task& t, std::exception_ptr failure) {
  slot& s = slots_[t.block % slotCount_];
  if (failure && !s.failure) s.failure = failure;
  if (t.shard < 0) {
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

void block_loader::split(slot& s) {
  const char* begin = s.block.data();
  const char* end = begin + s.block.size();
  if (settings_.plain()) {
    split_lines<true>(begin, end, settings_, s.hash, shardCount_, &s.split);
  } else {
    split_lines<false>(begin, end, settings_, s.hash, shardCount_, &s.split);
  }
}

void block_loader::internShard(slot& s, int shard) {
  shard_state& st = shards_[static_cast<size_t>(shard)];
  const split_block& b = s.split;
  size_t header = SIZE_MAX;
  if (b.firstContent && st.headerDue) {
    st.headerDue = false;
    if (b.firstKind == line_kind::link) header = b.firstLink;
  }
  const uint8_t* shardOf = b.shards.data();
  st.ends.clear();
  for (size_t e = 0, n = b.shards.size(); e < n; ++e) {
    if (shardOf[e] == shard && e / 2 != header) st.ends.push_back(e);
  }
  const named_link* links = b.links.data();
  auto hash = [links](size_t end) {
    const named_link& l = links[end / 2];
    return end % 2 == 0 ? l.sourceHash : l.destinationHash;
  };
  name_table& table = names_->shard(shard);
  // Names identified before this block are looked up here, on the shard's
  // thread; the others are left to identify().
  uint32_t known = names_->known(shard);
  const size_t* ends = st.ends.data();
  size_t n = st.ends.size();
  std::vector<uint32_t>& ids = s.ids[static_cast<size_t>(shard)];
  ids.resize(n);
  // The window of intern(), counted in names.
  for (size_t m = 0; m < std::min(2 * kWindow, n); ++m) table.prefetch(hash(ends[m]));
  for (size_t m = 0; m < n; ++m) {
    if (m + 2 * kWindow < n) table.prefetch(hash(ends[m + 2 * kWindow]));
    if (m + kWindow < n) table.prefetchText(hash(ends[m + kWindow]));
    const named_link& l = links[ends[m] / 2];
    int64_t local = ends[m] % 2 == 0
                        ? table.intern(l.source, l.sourceHash, settings_.maxNames)
                        : table.intern(l.destination, l.destinationHash, settings_.maxNames);
    // A refused name stops the run before its place: identify() fails at
    // this name or earlier.
    ids[m] = local < 0 ? ~kLocal : static_cast<uint32_t>(local);
  }
  // Then the input identifiers of the local ones, prefetched as far ahead.
  auto prefetch = [&](size_t m) {
    if (ids[m] < known) names_->prefetchGlobal(shard, ids[m]);
  };
  for (size_t m = 0; m < std::min(2 * kWindow, n); ++m) prefetch(m);
  for (size_t m = 0; m < n; ++m) {
    if (m + 2 * kWindow < n) prefetch(m + 2 * kWindow);
    ids[m] =
        ids[m] < known ? static_cast<uint32_t>(names_->global(shard, ids[m])) : kLocal | ids[m];
  }
}

void block_loader::reservePool(const slot& first) {
  if (inputSize_ == 0 || first.block.size() == 0) return;
  // Links per byte vary little from block to block (names per byte do:
  // the first block of the 10 M-link powerlaw file has 9.5 times the
  // names per byte of the whole). The reserve spares the copies of a
  // doubling vector; pages not written cost no memory.
  double perByte =
      static_cast<double>(first.split.links.size()) / static_cast<double>(first.block.size());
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

size_t block_loader::countLines(const split_block& b) {
  *counts_ += b.counts;
  size_t header = SIZE_MAX;
  if (b.firstContent) {
    if (headerDue_) {
      headerDue_ = false;
      ++counts_->headers;
      ++counts_->skipped;
      if (b.firstKind == line_kind::link) header = b.firstLink;
    } else if (b.firstKind != line_kind::link) {
      count_skip(b.firstKind, counts_);
    }
  }
  return header;
}

// Appends the link from s to d, identifiers or -1 where a name was refused.
bool append_link(int64_t s, int64_t d, link_pool* pool, load_counts* counts, std::string* err) {
  if (d < 0) {
    *err = "too many names for 32-bit node numbers";
    return false;
  }
  if (static_cast<int64_t>(pool->links.size()) >= kMaxPoolLinks) {
    *err = "too many links for 32-bit link positions";
    return false;
  }
  counts->selfLoops += s == d;
  wlink& w = pool->links.emplace_back();
  w.source = static_cast<int32_t>(s);
  w.destination = static_cast<int32_t>(d);
  return true;
}

bool block_loader::intern(const split_block& b, std::string* err) {
  size_t header = countLines(b);
  name_table& names = names_->shard(0);
  const named_link* links = b.links.data();
  size_t n = b.links.size();
  for (size_t i = 0; i < std::min(kWindow, n); ++i) {
    names.prefetch(links[i].sourceHash);
    names.prefetch(links[i].destinationHash);
  }
  for (size_t i = 0; i < n; ++i) {
    if (i + kWindow < n) {
      names.prefetch(links[i + kWindow].sourceHash);
      names.prefetch(links[i + kWindow].destinationHash);
    }
    if (i + kWindow / 2 < n) {
      names.prefetchText(links[i + kWindow / 2].sourceHash);
      names.prefetchText(links[i + kWindow / 2].destinationHash);
    }
    if (i == header) continue;
    const named_link& l = links[i];
    int64_t s = names.intern(l.source, l.sourceHash, settings_.maxNames);
    int64_t d = s < 0 ? -1 : names.intern(l.destination, l.destinationHash, settings_.maxNames);
    if (!append_link(s, d, pool_, counts_, err)) return false;
  }
  return true;
}

bool block_loader::identify(const slot& s, std::string* err) {
  size_t header = countLines(s.split);
  size_t at[name_shards::kMaxShards] = {};
  const uint8_t* shardOf = s.split.shards.data();
  auto id = [&](size_t end) -> int64_t {
    size_t shard = shardOf[end];
    uint32_t v = s.ids[shard][at[shard]++];
    if ((v & kLocal) == 0) return v;
    return names_->identify(static_cast<int>(shard), v & ~kLocal, settings_.maxNames);
  };
  for (size_t i = 0, n = s.split.links.size(); i < n; ++i) {
    if (i == header) continue;
    int64_t source = id(2 * i);
    int64_t destination = source < 0 ? -1 : id(2 * i + 1);
    if (!append_link(source, destination, pool_, counts_, err)) return false;
  }
  return true;
}

}  // namespace

int load_shards(int threads) { return threads < kShardedThreads ? 1 : kShards; }

bool load_edge_list(const input_source& source, const load_settings& settings, link_pool* links,
                    name_shards* names, load_counts* counts, std::string* err) {
  size_t before = links->links.size();
  bool loaded = block_loader(source, settings, links, names, counts).run(err);
  counts->links += links->links.size() - before;
  return loaded;
}

int load_csv_file(const char* path, const load_settings& settings, link_pool* links,
                  name_shards* names, load_counts* counts, std::string* err) {
  input_source source;
  if (!open_input(path, &source, err)) return -1;
  return load_edge_list(source, settings, links, names, counts, err) ? 0 : -1;
}
