#include "edge_list.h"

#include <cstring>
#include <sys/mman.h>

#include "name_table.h"

namespace {

constexpr size_t kBlock = size_t{1} << 20;
// The pool's index keeps its list starts in 32 bits: up to two entries per
// link must stay below 2^32. The merged tree's own limit is checked later.
constexpr int64_t kMaxPoolLinks = 2147483647;
// Names are hashed and their slots prefetched this many lines ahead of the
// lookups, so that the cache misses of a large table overlap.
constexpr int kBatch = 16;

class line_parser {
 public:
  line_parser(const load_settings& settings, link_pool* pool, name_table* names,
              load_counts* counts)
      : settings_(settings), pool_(pool), names_(names), counts_(counts) {}

  // One line, without its line end, by the plain rules or by any. False
  // once a limit was hit.
  template <bool kPlain>
  bool line(const char* begin, const char* end);
  // Interns the lines held back for prefetching. False once a limit was hit.
  bool flush();
  const char* failure() const { return failure_; }

 private:
  struct pending {
    std::string_view source, destination;
    uint64_t sourceHash, destinationHash;
  };

  const load_settings& settings_;
  link_pool* pool_;
  name_table* names_;
  load_counts* counts_;
  pending batch_[kBatch];
  int held_ = 0;
  bool headerDue_ = settings_.header;
  const char* failure_ = nullptr;

  // Counts a line that gave no link, and why.
  void skip(const char* begin, const char* end);
  void skip(line_kind kind);
};

template <bool kPlain>
bool line_parser::line(const char* begin, const char* end) {
  std::string_view source, destination;
  if constexpr (kPlain) {
    std::string_view text(begin, static_cast<size_t>(end - begin));
    if (settings_.comment.match(text)) {
      ++counts_->comments;
      return true;
    }
    if (!split_at_separator(begin, end, settings_.separator, &source, &destination)) {
      skip(begin, end);
      return true;
    }
  } else {
    std::string_view text(begin, static_cast<size_t>(end - begin));
    line_kind kind = split_line(text, settings_, &source, &destination);
    if (headerDue_ && kind != line_kind::comment && !is_blank(text)) {
      headerDue_ = false;
      ++counts_->headers;
      ++counts_->skipped;
      return true;
    }
    if (kind != line_kind::link) {
      skip(kind);
      return true;
    }
  }
  pending& p = batch_[held_++];
  p.source = source;
  p.destination = destination;
  p.sourceHash = names_->hash(p.source);
  p.destinationHash = names_->hash(p.destination);
  names_->prefetch(p.sourceHash);
  names_->prefetch(p.destinationHash);
  return held_ < kBatch || flush();
}

void line_parser::skip(const char* begin, const char* end) {
  std::string_view source, destination;
  skip(split_line(std::string_view(begin, static_cast<size_t>(end - begin)), settings_, &source,
                  &destination));
}

void line_parser::skip(line_kind kind) {
  switch (kind) {
    case line_kind::comment: ++counts_->comments; return;
    case line_kind::blank: ++counts_->blank; break;
    case line_kind::noSeparator: ++counts_->noSeparator; break;
    case line_kind::fewerColumns: ++counts_->fewerColumns; break;
    case line_kind::link: break;
  }
  ++counts_->skipped;
}

bool line_parser::flush() {
  for (int i = 0; i < held_; ++i) {
    names_->prefetchText(batch_[i].sourceHash);
    names_->prefetchText(batch_[i].destinationHash);
  }
  for (int i = 0; i < held_; ++i) {
    const pending& p = batch_[i];
    int64_t s = names_->intern(p.source, p.sourceHash, settings_.maxNames);
    int64_t d = s < 0 ? -1 : names_->intern(p.destination, p.destinationHash, settings_.maxNames);
    if (d < 0) {
      failure_ = "too many names for 32-bit node numbers";
      return false;
    }
    if (static_cast<int64_t>(pool_->links.size()) >= kMaxPoolLinks) {
      failure_ = "too many links for 32-bit link positions";
      return false;
    }
    counts_->selfLoops += s == d;
    wlink& l = pool_->links.emplace_back();
    l.source = static_cast<int32_t>(s);
    l.destination = static_cast<int32_t>(d);
  }
  held_ = 0;
  return true;
}

// The block buffer, in a mapping of its own, so that a line longer than
// the buffer grows it by remapping its pages (in place where the address
// space allows), never by copying them: a line of L bytes takes about 1.5 L
// of address space and L of memory.
class line_buffer {
 public:
  line_buffer() = default;
  ~line_buffer() {
    if (data_ != nullptr) munmap(data_, capacity_);
  }
  line_buffer(const line_buffer&) = delete;
  line_buffer& operator=(const line_buffer&) = delete;

  // The first allocation, then half as much again each time. False when
  // the system has no room.
  bool grow() {
    if (data_ == nullptr) {
      void* p = mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) return false;
      data_ = static_cast<char*>(p);
      capacity_ = kBlock;
      return true;
    }
    size_t larger = (capacity_ + capacity_ / 2 + kBlock - 1) / kBlock * kBlock;
    void* p = mremap(data_, capacity_, larger, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) return false;
    data_ = static_cast<char*>(p);
    capacity_ = larger;
    return true;
  }
  char* data() const { return data_; }
  size_t capacity() const { return capacity_; }

 private:
  char* data_ = nullptr;
  size_t capacity_ = 0;
};

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kByteOrderMarkSize = 3;

template <bool kPlain>
bool load_lines(const input_source& source, line_parser& parser, const load_settings& settings,
                load_counts* counts, std::string* err) {
  line_buffer buffer;
  size_t used = 0;     // bytes in buffer, from its start
  size_t scanned = 0;  // bytes of them known to hold no line feed
  uint64_t total = 0;
  bool started = false;  // the first bytes were checked for a byte-order mark
  for (;;) {
    if (used == buffer.capacity() && !buffer.grow()) {
      *err = "out of memory";
      return false;
    }
    std::string reason;
    ssize_t n = source.read(buffer.data() + used, buffer.capacity() - used, &reason);
    if (n < 0) {
      *err = "cannot read " + source.name + ": " + reason;
      return false;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
    total += static_cast<uint64_t>(n);
    if (!started) {
      if (used < kByteOrderMarkSize && memcmp(buffer.data(), kByteOrderMark, used) == 0) continue;
      started = true;
      if (used >= kByteOrderMarkSize &&
          memcmp(buffer.data(), kByteOrderMark, kByteOrderMarkSize) == 0) {
        used -= kByteOrderMarkSize;
        memmove(buffer.data(), buffer.data() + kByteOrderMarkSize, used);
      }
    }

    const char* start = buffer.data();
    const char* end = buffer.data() + used;
    const char* from = buffer.data() + scanned;
    while (const char* lf =
               static_cast<const char*>(memchr(from, '\n', static_cast<size_t>(end - from)))) {
      ++counts->lines;
      const char* stop = lf > start && lf[-1] == '\r' ? lf - 1 : lf;
      if (!parser.line<kPlain>(start, stop)) {
        *err = parser.failure();
        return false;
      }
      start = from = lf + 1;
    }
    if (!parser.flush()) {
      *err = parser.failure();
      return false;
    }
    // The unfinished last line moves to the front; while one line is still
    // growing, it is there already.
    used = static_cast<size_t>(end - start);
    if (start != buffer.data()) memmove(buffer.data(), start, used);
    scanned = used;
    if (settings.onBlock) settings.onBlock(total);
  }
  if (used > 0) {
    ++counts->lines;
    if (!parser.line<kPlain>(buffer.data(), buffer.data() + used) || !parser.flush()) {
      *err = parser.failure();
      return false;
    }
  }
  return true;
}

}  // namespace

bool load_edge_list(const input_source& source, const load_settings& settings, link_pool* links,
                    name_table* names, load_counts* counts, std::string* err) {
  line_parser parser(settings, links, names, counts);
  size_t before = links->links.size();
  bool loaded = settings.plain() ? load_lines<true>(source, parser, settings, counts, err)
                                 : load_lines<false>(source, parser, settings, counts, err);
  counts->links += links->links.size() - before;
  return loaded;
}

int load_csv_file(const char* path, const load_settings& settings, link_pool* links,
                  name_table* names, load_counts* counts, std::string* err) {
  input_source source;
  if (!open_input(path, &source, err)) return -1;
  return load_edge_list(source, settings, links, names, counts, err) ? 0 : -1;
}
