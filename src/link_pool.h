// link_pool: the input links in input order, which the component trees take
// from one connected component at a time.
//
// The loader appends to `links`; buildIndex() then lists, for every input
// identifier, the positions of its links in input order. A taken link is
// marked rather than removed, so that "the links not yet taken that touch
// node c, in pool order" is a walk along c's list, and the next seed is found
// by a cursor that only moves forward: building every tree costs time in
// proportion to the links it takes.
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

  // Takes the first link not yet taken. Precondition: !empty().
  wlink takeFirst();

  // Takes every link not yet taken that touches identifier c, in input
  // order, calling f with the link's other end (c itself for a self-loop).
  template <class F>
  void takeLinksOf(int32_t c, F&& f);

  // Frees the storage once every link is taken.
  void release();

 private:
  struct entry {
    int32_t position;
    int32_t other;
  };
  void take(int32_t position) {
    taken_[static_cast<size_t>(position)] = 1;
    --remaining_;
  }

  std::vector<uint64_t> first_;  // identifier i's entries: [first_[i], first_[i + 1])
  std::vector<entry> entries_;
  std::vector<uint8_t> taken_;
  int64_t remaining_ = 0;
  size_t cursor_ = 0;
};

template <class F>
void link_pool::takeLinksOf(int32_t c, F&& f) {
  size_t id = static_cast<size_t>(c);
  for (uint64_t k = first_[id], end = first_[id + 1]; k < end; ++k) {
    entry e = entries_[k];
    if (taken_[static_cast<size_t>(e.position)]) continue;
    take(e.position);
    f(e.other);
  }
}
