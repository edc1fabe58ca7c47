#include "link_pool.h"

void link_pool::buildIndex(int32_t numIds) {
  size_t ids = static_cast<size_t>(numIds);
  first_.assign(ids + 1, 0);
  for (const wlink& l : links) {
    ++first_[static_cast<size_t>(l.source) + 1];
    if (l.destination != l.source) ++first_[static_cast<size_t>(l.destination) + 1];
  }
  for (size_t i = 1; i <= ids; ++i) first_[i] += first_[i - 1];

  // Filling in input order leaves every identifier's list in input order.
  // first_[i] serves as identifier i's fill point, and ends up where
  // first_[i + 1] began; shifting it back restores the starts.
  // The writes land at random; the slots of the links a little ahead are
  // prefetched so that their cache misses overlap.
  others_.resize(first_[ids]);
  constexpr size_t kAhead = 16;
  for (size_t p = 0, n = links.size(); p < n; ++p) {
    if (p + kAhead < n) {
      const wlink& next = links[p + kAhead];
      __builtin_prefetch(&others_[first_[static_cast<size_t>(next.source)]], 1);
      __builtin_prefetch(&others_[first_[static_cast<size_t>(next.destination)]], 1);
    }
    const wlink& l = links[p];
    others_[first_[static_cast<size_t>(l.source)]++] = l.destination;
    if (l.destination != l.source) others_[first_[static_cast<size_t>(l.destination)]++] = l.source;
  }
  for (size_t i = ids; i > 0; --i) first_[i] = first_[i - 1];
  first_[0] = 0;

  nodeIndex.assign(ids, -1);
  remaining_ = static_cast<int64_t>(links.size());
  cursor_ = 0;
}

wlink link_pool::takeFirst() {
  // Links before the cursor whose source has a local number belong to
  // finished trees.
  while (nodeIndex[static_cast<size_t>(links[cursor_].source)] >= 0) ++cursor_;
  const wlink& seed = links[cursor_];
  seedSource_ = seed.source;
  seedDestination_ = seed.destination;
  --remaining_;
  return seed;
}

void link_pool::release() {
  links = {};
  nodeIndex = {};
  first_ = {};
  others_ = {};
}
