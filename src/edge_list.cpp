#include "edge_list.h"

#include <cstring>
#include <memory>

#include "name_table.h"

namespace {

constexpr size_t kBlock = size_t{1} << 20;
// The pool's index keeps its list starts in 32 bits: up to two entries per
// link must stay below 2^32. The merged tree's own limit is checked later.
constexpr int64_t kMaxPoolLinks = 2147483647;
// Names are hashed and their slots prefetched this many lines ahead of the
// lookups, so that the cache misses of a large table overlap.
constexpr int kBatch = 16;

const char* find(const char* begin, const char* end, std::string_view needle) {
  if (needle.size() == 1) {
    return static_cast<const char*>(memchr(begin, needle[0], static_cast<size_t>(end - begin)));
  }
  std::string_view hay(begin, static_cast<size_t>(end - begin));
  size_t at = hay.find(needle);
  return at == std::string_view::npos ? nullptr : begin + at;
}

class line_parser {
 public:
  line_parser(const load_settings& settings, link_pool* pool, name_table* names,
              load_counts* counts)
      : settings_(settings), pool_(pool), names_(names), counts_(counts) {}

  // One line, without its line end. False once a limit was hit.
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
  const char* failure_ = nullptr;
};

bool line_parser::line(const char* begin, const char* end) {
  size_t length = static_cast<size_t>(end - begin);
  std::string_view comment = settings_.comment;
  if (!comment.empty() && length >= comment.size() &&
      memcmp(begin, comment.data(), comment.size()) == 0) {
    ++counts_->comments;
    return true;
  }
  const char* sep = find(begin, end, settings_.separator);
  if (sep == nullptr || sep == begin) {
    ++counts_->skipped;
    return true;
  }
  pending& p = batch_[held_++];
  p.source = std::string_view(begin, static_cast<size_t>(sep - begin));
  const char* rest = sep + settings_.separator.size();
  p.destination = std::string_view(rest, static_cast<size_t>(end - rest));
  p.sourceHash = names_->hash(p.source);
  p.destinationHash = names_->hash(p.destination);
  names_->prefetch(p.sourceHash);
  names_->prefetch(p.destinationHash);
  return held_ < kBatch || flush();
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

}  // namespace

bool load_edge_list(const input_source& source, const load_settings& settings, link_pool* links,
                    name_table* names, load_counts* counts, std::string* err) {
  line_parser parser(settings, links, names, counts);

  size_t capacity = kBlock;
  std::unique_ptr<char[]> buffer(new char[capacity]);
  size_t used = 0;     // bytes in buffer, from its start
  size_t scanned = 0;  // bytes of them known to hold no line feed
  uint64_t total = 0;
  for (;;) {
    if (used == capacity) {
      // One line fills the whole buffer: make room for more of it.
      std::unique_ptr<char[]> larger(new char[capacity * 2]);
      memcpy(larger.get(), buffer.get(), used);
      buffer.swap(larger);
      capacity *= 2;
    }
    std::string reason;
    ssize_t n = source.read(buffer.get() + used, capacity - used, &reason);
    if (n < 0) {
      *err = "cannot read " + source.name + ": " + reason;
      return false;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
    total += static_cast<uint64_t>(n);

    const char* start = buffer.get();
    const char* end = buffer.get() + used;
    const char* from = buffer.get() + scanned;
    while (const char* lf =
               static_cast<const char*>(memchr(from, '\n', static_cast<size_t>(end - from)))) {
      ++counts->lines;
      const char* stop = lf > start && lf[-1] == '\r' ? lf - 1 : lf;
      if (!parser.line(start, stop)) {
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
    if (start != buffer.get()) memmove(buffer.get(), start, used);
    scanned = used;
    if (settings.onBlock) settings.onBlock(total);
  }
  if (used > 0) {
    ++counts->lines;
    if (!parser.line(buffer.get(), buffer.get() + used) || !parser.flush()) {
      *err = parser.failure();
      return false;
    }
  }
  return true;
}

int load_csv_file(const char* path, const load_settings& settings, link_pool* links,
                  name_table* names, load_counts* counts, std::string* err) {
  input_source source;
  if (!open_input(path, &source, err)) return -1;
  return load_edge_list(source, settings, links, names, counts, err) ? 0 : -1;
}
