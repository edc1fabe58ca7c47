#include "link_pool.h"

void link_pool::buildIndex(int32_t numIds) {
  size_t ids = static_cast<size_t>(numIds);
  first_.assign(ids + 1, 0);
  for (const wlink& l : links) {
    ++first_[static_cast<size_t>(l.source) + 1];
    if (l.destination != l.source) ++first_[static_cast<size_t>(l.destination) + 1];
  }
  for (size_t i = 1; i <= ids; ++i) first_[i] += first_[i - 1];

  // Filling in input order leaves every identifier's list ascending.
  entries_.resize(first_[ids]);
  std::vector<uint64_t> next(first_.begin(), first_.end() - 1);
  for (size_t p = 0; p < links.size(); ++p) {
    const wlink& l = links[p];
    int32_t position = static_cast<int32_t>(p);
    entries_[next[static_cast<size_t>(l.source)]++] = {position, l.destination};
    if (l.destination != l.source) {
      entries_[next[static_cast<size_t>(l.destination)]++] = {position, l.source};
    }
  }

  taken_.assign(links.size(), 0);
  nodeIndex.assign(ids, -1);
  remaining_ = static_cast<int64_t>(links.size());
  cursor_ = 0;
}

wlink link_pool::takeFirst() {
  while (taken_[cursor_]) ++cursor_;
  take(static_cast<int32_t>(cursor_));
  return links[cursor_];
}

void link_pool::release() {
  links = {};
  nodeIndex = {};
  first_ = {};
  entries_ = {};
  taken_ = {};
}
