/*
 * Cuts the text into stretches of whole lines, which threads then take one by one from a shared
 * counter. A thread gathers names and line offsets in a window, looks the window up in one go, and
 * for each row either lowers the node's entry in first or counts the row as unknown. The counts of
 * the stretches are added up at the end. Every name must be identified before the call, as
 * names.size() sets the length of first.
 */
#include "load/node_rows.h"

#include <algorithm>
#include <cstring>

#include "base/parallel.h"
#include "load/block_cells.h"
#include "load/name_shards.h"

namespace {

// The rows of one stretch are looked up this many at a time, with their
// slots prefetched (name_shards::findAll).
constexpr size_t kWindowRows = 4096;

// What one stretch found besides the first rows.
struct stretch_counts {
  uint64_t known = 0, unknown = 0;
  std::vector<std::string_view> unknownNames;
};

// Lowers *slot to offset unless it holds a smaller one.
void keep_least(std::atomic<uint64_t>* slot, uint64_t offset) {
  uint64_t had = slot->load(std::memory_order_relaxed);
  // A failed exchange reloads had, so the loop ends as soon as another thread has stored an offset
  // as small or smaller.
  while (offset < had && !slot->compare_exchange_weak(had, offset, std::memory_order_relaxed)) {
  }
}

}  // namespace

size_t next_line(std::string_view text, size_t at, std::string_view* line) {
  const char* lf = static_cast<const char*>(memchr(text.data() + at, '\n', text.size() - at));
  const size_t stop = lf == nullptr ? text.size() : static_cast<size_t>(lf - text.data());
  *line = text.substr(at, stop - at);
  // A last line without a line feed keeps its CR: "a\r\nb\r" gives "a", then "b\r".
  if (lf != nullptr && !line->empty() && line->back() == '\r') line->remove_suffix(1);
  return lf == nullptr ? text.size() : stop + 1;
}

void find_node_rows(std::string_view text, size_t from, const line_rules& rules,
                    const name_shards& names, size_t shown, size_t stretchBytes, int threads,
                    node_rows* out) {
  const size_t identifiers = static_cast<size_t>(names.size());
  out->first.reset(new std::atomic<uint64_t>[identifiers]);
  // Each stretch starts at a line's start: the first after its nominal
  // start, at least one line after the stretch before it.
  std::vector<size_t> starts{from};
  // With 0, the search below would find the line feed just before the current start and push that
  // same start forever.
  stretchBytes = std::max<size_t>(stretchBytes, 1);
  while (starts.back() < text.size()) {
    const size_t nominal = starts.back() + stretchBytes;
    if (nominal >= text.size()) break;
    // The search begins one byte early so that a line starting exactly at nominal counts: in
    // "aa\nbb\ncc" with stretchBytes 3, the line feed at 2 gives the start 3, not 6.
    const void* lf = memchr(text.data() + nominal - 1, '\n', text.size() - nominal + 1);
    if (lf == nullptr) break;
    starts.push_back(static_cast<size_t>(static_cast<const char*>(lf) - text.data()) + 1);
  }
  if (starts.back() < text.size()) starts.push_back(text.size());
  const size_t stretches = starts.size() - 1;
  const int parts = static_cast<int>(
      std::min<size_t>(static_cast<size_t>(std::max(threads, 1)), std::max<size_t>(stretches, 1)));
  run_parallel(parts, [&](int part) {
    size_t begin, end;
    split_range(identifiers, parts, part, &begin, &end);
    for (size_t id = begin; id < end; ++id) {
      out->first[id].store(node_rows::kNone, std::memory_order_relaxed);
    }
  });
  std::vector<stretch_counts> counts(stretches);
  std::atomic<size_t> next{0};
  run_parallel(parts, [&](int) {
    std::vector<std::string_view> window;
    std::vector<uint64_t> offsets;
    std::vector<int64_t> ids(kWindowRows);
    for (size_t s = next.fetch_add(1); s < stretches; s = next.fetch_add(1)) {
      stretch_counts& c = counts[s];
      auto lookUp = [&]() {
        names.findAll(window.data(), window.size(), ids.data());
        for (size_t r = 0; r < window.size(); ++r) {
          if (ids[r] < 0) {
            // Each stretch keeps up to shown names, as it cannot tell how many the stretches
            // before it will find.
            if (c.unknownNames.size() < shown) c.unknownNames.push_back(window[r]);
            ++c.unknown;
            continue;
          }
          ++c.known;
          keep_least(&out->first[static_cast<size_t>(ids[r])], offsets[r]);
        }
        window.clear();
        offsets.clear();
      };
      for (size_t at = starts[s]; at < starts[s + 1];) {
        const size_t start = at;
        std::string_view row;
        at = next_line(text, at, &row);
        if (is_blank(row) || is_comment(row, rules)) continue;
        window.push_back(first_cell(row, rules));
        offsets.push_back(start);
        if (window.size() == kWindowRows) lookUp();
      }
      // The rest of the window must be looked up before the next stretch, whose counts are others.
      lookUp();
    }
  });
  // Going by stretch, not by thread, keeps the unknown names in input order.
  for (const stretch_counts& c : counts) {
    out->known += c.known;
    out->unknown += c.unknown;
    for (std::string_view n : c.unknownNames) {
      if (out->unknownNames.size() < shown) out->unknownNames.push_back(n);
    }
  }
}
