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

#include <cstddef>
#include <cstdint>
#include <vector>

#include "wlink.h"

class link_pool {
 public:
  std::vector<wlink> links;
  // Input identifier -> local node number in the component tree that took
  // it; -1 until then. Identifiers of different components never meet, so one
  // array serves every tree. Sized by buildIndex().
  std::vector<int32_t> nodeIndex;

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

  // Frees the storage once every link is taken.
  void release();

 private:
  std::vector<uint64_t> first_;  // identifier i's other ends: [first_[i], first_[i + 1])
  std::vector<int32_t> others_;
  int64_t remaining_ = 0;
  size_t cursor_ = 0;
  int32_t seedSource_ = -1;
  int32_t seedDestination_ = -1;
};

template <class F>
void link_pool::takeLinksOf(int32_t c, F&& f) {
  size_t id = static_cast<size_t>(c);
  int32_t k = nodeIndex[id];
  uint64_t from = first_[id] + (c == seedSource_ || c == seedDestination_);
  for (uint64_t i = from, end = first_[id + 1]; i < end; ++i) {
    int32_t other = others_[i];
    int32_t local = nodeIndex[static_cast<size_t>(other)];
    if (local >= 0 && local < k) continue;
    --remaining_;
    f(other);
  }
}
