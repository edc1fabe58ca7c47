#include "edge_list.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "line_blocks.h"
#include "name_table.h"
#include "parallel.h"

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

// A line that gave a link: its names, views into their block, and their
// hashes.
struct named_link {
  std::string_view source, destination;
  uint64_t sourceHash, destinationHash;
};

// What the lines of one block gave.
struct split_block {
  std::vector<named_link> links;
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
                 const name_hash& hash, split_block* out) {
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
}

// One input through blocks: the calling thread reads them and interns their
// names in input order; other threads, when there are any, split the blocks
// ahead. Blocks in flight are bounded by the slots.
class block_loader {
 public:
  block_loader(const input_source& source, const load_settings& settings, link_pool* pool,
               name_table* names, load_counts* counts)
      : settings_(settings),
        pool_(pool),
        names_(names),
        counts_(counts),
        inputSize_(source.size),
        decodes_(source.decodes),
        reader_(source, settings.blockBytes, settings.onBlock) {}

  bool run(std::string* err);

 private:
  struct slot {
    line_block block;
    name_hash hash;  // the table's key when the block was read
    split_block split;
    bool done = false;  // split, by a thread that claimed it
    std::exception_ptr failure;
  };

  // Reads blocks into free slots while fewer than limit are in flight.
  void readAhead(size_t limit);
  void split(slot& s);
  // The calling thread's part: read, split what no thread has claimed yet,
  // intern. Other threads stop when it returns.
  bool lead(std::string* err);
  // Another thread's part: split the blocks ahead until told to stop.
  void help();
  bool intern(const split_block& b, std::string* err);
  // Room in the pool for the links that an input of known size will give,
  // judged by its first block.
  void reservePool(const slot& first);

  const load_settings& settings_;
  link_pool* pool_;
  name_table* names_;
  load_counts* counts_;
  uint64_t inputSize_;  // 0 when unknown
  std::function<bool()> decodes_;
  block_reader reader_;
  bool headerDue_ = settings_.header;

  std::unique_ptr<slot[]> slots_;
  size_t slotCount_ = 1;
  size_t head_ = 0;  // the next block to intern
  size_t tail_ = 0;  // the next block to read; written by the calling thread only
  bool readerDone_ = false;
  bool readFailed_ = false;
  std::string readFailure_;

  std::mutex mutex_;
  std::condition_variable work_;  // a block was read, or stopping_
  std::condition_variable done_;  // a claimed block was split
  size_t nextClaim_ = 0;          // the next block to split
  bool stopping_ = false;
};

bool block_loader::run(std::string* err) {
  int threads = std::clamp(settings_.threads, 1, kReadingThreads);
  // Two slots more than threads keep every thread busy while the calling
  // one interns: at 10 M powerlaw links on 8 threads, reading took 0.54 s
  // with 9 or 10 slots and 0.56 s with 12 or 16 (medians of 7).
  slotCount_ = threads == 1 ? 1 : static_cast<size_t>(threads) + 2;
  slots_ = std::make_unique<slot[]>(slotCount_);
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
    s.failure = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++tail_;
    }
    work_.notify_one();
  }
}

void block_loader::split(slot& s) {
  const char* begin = s.block.data();
  const char* end = begin + s.block.size();
  if (settings_.plain()) {
    split_lines<true>(begin, end, settings_, s.hash, &s.split);
  } else {
    split_lines<false>(begin, end, settings_, s.hash, &s.split);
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
    bool mine;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      mine = nextClaim_ == head_;
      if (mine) {
        ++nextClaim_;
      } else {
        done_.wait(lock, [&s] { return s.done; });
      }
    }
    if (mine) split(s);
    if (s.failure) std::rethrow_exception(s.failure);
    if (head_ == 0) reservePool(s);
    if (!intern(s.split, err)) return false;
    ++head_;
  }
  if (readFailed_) {
    *err = readFailure_;
    return false;
  }
  return true;
}

void block_loader::help() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopping_ || nextClaim_ < tail_; });
    if (stopping_) return;
    slot& s = slots_[nextClaim_++ % slotCount_];
    lock.unlock();
    try {
      split(s);
    } catch (...) {
      s.failure = std::current_exception();
    }
    lock.lock();
    s.done = true;
    done_.notify_one();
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
  if (want <= pool_->links.capacity()) return;
  try {
    pool_->links.reserve(want);
  } catch (const std::bad_alloc&) {
    // Without the room, the vector grows as it needs.
  }
}

bool block_loader::intern(const split_block& b, std::string* err) {
  *counts_ += b.counts;
  size_t header = SIZE_MAX;  // the link of the header line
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
  const named_link* links = b.links.data();
  size_t n = b.links.size();
  for (size_t i = 0; i < std::min(kWindow, n); ++i) {
    names_->prefetch(links[i].sourceHash);
    names_->prefetch(links[i].destinationHash);
  }
  for (size_t i = 0; i < n; ++i) {
    if (i + kWindow < n) {
      names_->prefetch(links[i + kWindow].sourceHash);
      names_->prefetch(links[i + kWindow].destinationHash);
    }
    if (i + kWindow / 2 < n) {
      names_->prefetchText(links[i + kWindow / 2].sourceHash);
      names_->prefetchText(links[i + kWindow / 2].destinationHash);
    }
    if (i == header) continue;
    const named_link& l = links[i];
    int64_t s = names_->intern(l.source, l.sourceHash, settings_.maxNames);
    int64_t d = s < 0 ? -1 : names_->intern(l.destination, l.destinationHash, settings_.maxNames);
    if (d < 0) {
      *err = "too many names for 32-bit node numbers";
      return false;
    }
    if (static_cast<int64_t>(pool_->links.size()) >= kMaxPoolLinks) {
      *err = "too many links for 32-bit link positions";
      return false;
    }
    counts_->selfLoops += s == d;
    wlink& w = pool_->links.emplace_back();
    w.source = static_cast<int32_t>(s);
    w.destination = static_cast<int32_t>(d);
  }
  return true;
}

}  // namespace

bool load_edge_list(const input_source& source, const load_settings& settings, link_pool* links,
                    name_table* names, load_counts* counts, std::string* err) {
  size_t before = links->links.size();
  bool loaded = block_loader(source, settings, links, names, counts).run(err);
  counts->links += links->links.size() - before;
  return loaded;
}

int load_csv_file(const char* path, const load_settings& settings, link_pool* links,
                  name_table* names, load_counts* counts, std::string* err) {
  input_source source;
  if (!open_input(path, &source, err)) return -1;
  return load_edge_list(source, settings, links, names, counts, err) ? 0 : -1;
}
