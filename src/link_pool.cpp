#include "link_pool.h"

#include <algorithm>
#include <vector>

#include "parallel.h"

void link_pool::buildIndex(int32_t numIds, int threads) {
  // Each part owns a range of identifiers and scans all links in input
  // order, counting and then filling only its own identifiers' lists: the
  // lists stay in input order whatever the number of parts, and no two parts
  // write the same place.
  size_t n = static_cast<size_t>(numIds);
  int parts = std::max(1, std::min(threads, numIds));
  ids_.assign(n + 1, id_entry{0, -1});
  std::vector<uint32_t> partEntries(static_cast<size_t>(parts), 0);
  run_parallel(parts, [&](int part) {
    size_t lo, hi;
    split_range(n, parts, part, &lo, &hi);
    uint32_t low = static_cast<uint32_t>(lo), span = static_cast<uint32_t>(hi - lo);
    for (const wlink& l : links) {
      uint32_t s = static_cast<uint32_t>(l.source), d = static_cast<uint32_t>(l.destination);
      if (s - low < span) ++ids_[s + 1].first;
      if (d != s && d - low < span) ++ids_[d + 1].first;
    }
    // Entry i + 1 becomes the end of identifier i's list, counted from the
    // start of the range's first list; entry hi thus holds the part's total.
    for (size_t i = lo + 1; i < hi; ++i) ids_[i + 1].first += ids_[i].first;
    if (hi > lo) partEntries[static_cast<size_t>(part)] = ids_[hi].first;
  });
  std::vector<uint32_t> partStart(static_cast<size_t>(parts), 0);
  for (size_t p = 1; p < partStart.size(); ++p)
    partStart[p] = partStart[p - 1] + partEntries[p - 1];
  size_t entries = partStart.back() + partEntries.back();
  others_.resize(entries);

  // Filling in input order leaves every identifier's list in input order.
  // ids_[i].first serves as identifier i's fill point, and ends up where
  // identifier i + 1's list begins; shifting back restores the starts. The
  // writes land at random, so the places of the links a little ahead are
  // prefetched and their cache misses overlap.
  run_parallel(parts, [&](int part) {
    size_t lo, hi;
    split_range(n, parts, part, &lo, &hi);
    uint32_t low = static_cast<uint32_t>(lo), span = static_cast<uint32_t>(hi - lo);
    uint32_t base = partStart[static_cast<size_t>(part)];
    // The part's fill points are entries lo .. hi - 1; entry hi is the next
    // part's.
    if (hi > lo) ids_[lo].first = base;
    for (size_t i = lo + 1; i < hi; ++i) ids_[i].first += base;
    constexpr size_t kAhead = 16;
    for (size_t p = 0, count = links.size(); p < count; ++p) {
      if (p + kAhead < count) {
        const wlink& next = links[p + kAhead];
        uint32_t s = static_cast<uint32_t>(next.source),
                 d = static_cast<uint32_t>(next.destination);
        if (s - low < span) __builtin_prefetch(&others_[ids_[s].first], 1);
        if (d - low < span) __builtin_prefetch(&others_[ids_[d].first], 1);
      }
      const wlink& l = links[p];
      uint32_t s = static_cast<uint32_t>(l.source), d = static_cast<uint32_t>(l.destination);
      if (s - low < span) others_[ids_[s].first++] = l.destination;
      if (d != s && d - low < span) others_[ids_[d].first++] = l.source;
    }
  });
  for (size_t i = n; i > 0; --i) ids_[i].first = ids_[i - 1].first;
  ids_[0].first = 0;

  remaining_ = static_cast<int64_t>(links.size());
  cursor_ = 0;
}

wlink link_pool::takeFirst() {
  // Links before the cursor whose source has a local number belong to
  // finished trees. The entries of the seeds a little ahead are prefetched,
  // for inputs made of many small components.
  constexpr size_t kAhead = 8;
  while (ids_[static_cast<size_t>(links[cursor_].source)].local >= 0) ++cursor_;
  if (cursor_ + kAhead < links.size()) {
    const wlink& ahead = links[cursor_ + kAhead];
    prefetchEntry(ahead.source);
    prefetchEntry(ahead.destination);
  }
  const wlink& seed = links[cursor_];
  seedSource_ = seed.source;
  seedDestination_ = seed.destination;
  --remaining_;
  return seed;
}

void link_pool::release() {
  links = {};
  ids_ = {};
  others_ = {};
}
