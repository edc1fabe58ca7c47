// link_pool: the input links in input order, which the component trees take
// from one connected component at a time.
//
// The loader appends to `links`; buildIndex() then lists, for every input
// identifier, the other ends of its links in input order. Taking a link
// needs no mark: the trees expand their nodes in order of local number, so
// a link of the node being expanded (local number k) was taken already
// exactly when its other end was expanded before (local number below k), or
// when it is the seed, which is the first link on both of its ends' lists.
// The next seed is found by a cursor that only moves forward. Building every
// tree therefore costs time in proportion to the links it takes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "huge_pages.h"
#include "wlink.h"

class link_pool {
 public:
  huge_vector<wlink> links;
  // Input identifier -> local node number in the component tree that took
  // it; -1 until then. Identifiers of different components never meet, so one
  // array serves every tree. Sized by buildIndex().
  huge_vector<int32_t> nodeIndex;

  // To be called once, after loading and before the first tree is built;
  // numIds is the number of distinct input identifiers.
  void buildIndex(int32_t numIds);

  // Links not yet taken by any tree.
  int64_t size() const { return remaining_; }
  bool empty() const { return remaining_ == 0; }

  // Takes the first link not yet taken, the seed of a new tree.
  // Precondition: !empty(), and the previous tree is complete.
  wlink takeFirst();

  // Takes every link not yet taken that touches identifier c, in input
  // order, calling f with the link's other end (c itself for a self-loop).
  // Precondition: c has a local number, and every node of the tree with a
  // lower local number has been expanded, and none with a higher one.
  template <class F>
  void takeLinksOf(int32_t c, F&& f);

  // A walk that will expand c soon prefetches, in three steps some nodes
  // apart, where c's list is, the list, and the local numbers of the first
  // other ends on it.
  void prefetchBounds(int32_t c) const { __builtin_prefetch(&first_[static_cast<size_t>(c)]); }
  void prefetchList(int32_t c) const {
    __builtin_prefetch(&others_[first_[static_cast<size_t>(c)]]);
  }
  void prefetchLocals(int32_t c) const {
    size_t id = static_cast<size_t>(c);
    for (uint32_t i = first_[id], end = std::min(first_[id + 1], first_[id] + 4); i < end; ++i) {
      __builtin_prefetch(&nodeIndex[static_cast<size_t>(others_[i])]);
    }
  }

  // Frees the storage once every link is taken.
  void release();

 private:
  // Identifier i's other ends are others_[first_[i]] to others_[first_[i + 1] - 1].
  // At most 2^31 - 1 links give fewer than 2^32 entries.
  huge_vector<uint32_t> first_;
  huge_vector<int32_t> others_;
  int64_t remaining_ = 0;
  size_t cursor_ = 0;
  int32_t seedSource_ = -1;
  int32_t seedDestination_ = -1;
};

template <class F>
void link_pool::takeLinksOf(int32_t c, F&& f) {
  size_t id = static_cast<size_t>(c);
  int32_t k = nodeIndex[id];
  uint32_t from = first_[id] + (c == seedSource_ || c == seedDestination_);
  for (uint32_t i = from, end = first_[id + 1]; i < end; ++i) {
    int32_t other = others_[i];
    int32_t local = nodeIndex[static_cast<size_t>(other)];
    if (local >= 0 && local < k) continue;
    --remaining_;
    f(other);
  }
}
