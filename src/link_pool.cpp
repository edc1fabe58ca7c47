#include "link_pool.h"

void link_pool::buildIndex(int32_t numIds) {
  size_t n = static_cast<size_t>(numIds);
  ids_.assign(n + 1, id_entry{0, -1});
  for (const wlink& l : links) {
    ++ids_[static_cast<size_t>(l.source) + 1].first;
    if (l.destination != l.source) ++ids_[static_cast<size_t>(l.destination) + 1].first;
  }
  for (size_t i = 1; i <= n; ++i) ids_[i].first += ids_[i - 1].first;

  // Filling in input order leaves every identifier's list in input order.
  // ids_[i].first serves as identifier i's fill point, and ends up where
  // identifier i + 1's list begins; shifting back restores the starts. The
  // writes land at random, so the places of the links a little ahead are
  // prefetched and their cache misses overlap.
  others_.resize(ids_[n].first);
  constexpr size_t kAhead = 16;
  for (size_t p = 0, count = links.size(); p < count; ++p) {
    if (p + kAhead < count) {
      const wlink& next = links[p + kAhead];
      __builtin_prefetch(&others_[ids_[static_cast<size_t>(next.source)].first], 1);
      __builtin_prefetch(&others_[ids_[static_cast<size_t>(next.destination)].first], 1);
    }
    const wlink& l = links[p];
    others_[ids_[static_cast<size_t>(l.source)].first++] = l.destination;
    if (l.destination != l.source)
      others_[ids_[static_cast<size_t>(l.destination)].first++] = l.source;
  }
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
