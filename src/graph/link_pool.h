// link_pool: the input links in input order, which the walk takes one
// connected component at a time.
//
// The loader appends to `links`; buildIndex() then lists, for every input
// identifier, the other ends of its links in input order. Taking a link
// needs no mark: the walk expands the nodes in the order of their numbers,
// starting from its root, so a link of the node being expanded (number k)
// was taken already exactly when its other end was expanded before (number
// below k). The next seed is found by a cursor that only moves forward.
// Building every tree therefore costs time in proportion to the links it
// takes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/huge_pages.h"
#include "graph/wlink.h"

class link_pool {
 public:
  huge_vector<wlink> links;

  // To be called once, after loading and before the first tree is built;
  // numIds is the number of distinct input identifiers. Runs on up to
  // threads threads; the index is the same for every count.
  void buildIndex(int32_t numIds, int threads = 1);

  // The number of input identifiers buildIndex() was given.
  int32_t identifiers() const { return ids_.empty() ? 0 : static_cast<int32_t>(ids_.size() - 1); }

  // The node index: input identifier -> its node number in the merged tree,
  // -1 until the walk numbers it.
  int32_t& nodeIndex(int32_t id) { return ids_[static_cast<size_t>(id)].number; }

  // Links not yet taken by any tree, as took() was told.
  int64_t remaining() const { return remaining_; }
  bool empty() const { return remaining_ == 0; }

  // The first link not yet taken, the seed of the next component in input
  // order: its source is the component's first name, which has the lowest
  // identifier of the component. Taking it is left to the walk.
  // Precondition: !empty(), and every tree walked so far is complete.
  wlink nextSeed();

  // The links that have c at either end: a repeated link counted each
  // time, a self-loop once.
  uint32_t degree(int32_t c) const {
    const id_entry& e = ids_[static_cast<size_t>(c)];
    return restEnd(c) - e.first + (e.near[0] >= 0) + (e.near[1] >= 0);
  }

  // Calls f(other) for every entry of c's list, in input order: the other
  // end of each link that has c at either end. Reads only the lists, so
  // several threads may go over them at once.
  template <class F>
  void eachOther(int32_t c, F&& f) const;

  // The other end of c's first link, -1 if it has none: for prefetching
  // what a walk over c's list will touch.
  int32_t firstOther(int32_t c) const { return ids_[static_cast<size_t>(c)].near[0]; }

  // Takes every link not yet taken that touches identifier c, in input
  // order, calling f with the link's other end (c itself for a self-loop),
  // and returns how many it took, for took(). It reads and writes only
  // the entries of c's component, so threads may take the links of
  // different components at once.
  // Precondition: c has a number, and every node of its component with a
  // lower number has been expanded, and none with a higher one.
  template <class F>
  uint32_t takeLinksOf(int32_t c, F&& f);

  // For walks that go over the lists themselves, several threads at once
  // (level_walk.h): the node index read, set and lowered where other
  // threads may change it at the same time, and the count of the links such
  // a walk took.
  int32_t loadIndex(int32_t id) const {
    return __atomic_load_n(&ids_[static_cast<size_t>(id)].number, __ATOMIC_RELAXED);
  }
  void storeIndex(int32_t id, int32_t number) {
    __atomic_store_n(&ids_[static_cast<size_t>(id)].number, number, __ATOMIC_RELAXED);
  }
  // Sets id's index to value if that is lower, and then tells in *was the
  // index it replaced.
  bool lowerIndex(int32_t id, int32_t value, int32_t* was) {
    int32_t* index = &ids_[static_cast<size_t>(id)].number;
    int32_t now = __atomic_load_n(index, __ATOMIC_RELAXED);
    while (value < now) {
      if (__atomic_compare_exchange_n(index, &now, value, true, __ATOMIC_RELAXED,
                                      __ATOMIC_RELAXED)) {
        *was = now;
        return true;
      }
    }
    return false;
  }
  void took(int64_t count) { remaining_ -= count; }

  // A walk that will expand c soon prefetches, in steps some nodes apart,
  // c's entry and then its list of other ends.
  //
  // Expanding nodes[i], of the known nodes[0 .. known - 1], prefetches the
  // entry of the node 8 places ahead and the list of the one 4 ahead. At 10
  // M powerlaw links (the walk alone, medians of 7 to 9 runs, with the
  // machine shared), entries 8 ahead took 0.42 s against 0.48 s without,
  // 0.49 s at 4, 0.45 s at 16 and 0.47 s at 32; lists 4 ahead 0.40 s
  // against 0.47 s without, 0.42 s at 2 and 0.38 s at 8 and 16, which is
  // within the spread of one setting between runs (0.05 s).
  void prefetchAhead(const huge_unset_vector<int32_t>& nodes, size_t i, size_t known) const {
    if (i + 8 < known) prefetchEntry(nodes[i + 8]);
    if (i + 4 < known) prefetchList(nodes[i + 4]);
  }
  void prefetchEntry(int32_t c) const { __builtin_prefetch(&ids_[static_cast<size_t>(c)]); }
  void prefetchList(int32_t c) const {
    const id_entry& e = ids_[static_cast<size_t>(c)];
    if (e.near[1] >= 0) __builtin_prefetch(&others_[e.first]);
  }

  // Frees the storage once every link is taken.
  void release();

 private:
  // One part alone, or parts parts at once (the same index).
  void buildIndexAlone(size_t n);
  void buildIndexInParts(size_t n, int parts);

  // Per identifier: its node number, the other ends of its first two links
  // in input order (-1 where it has fewer), and where the rest of its list
  // starts in others_ (it ends where the next identifier's rest starts; at
  // most 2^31 - 1 links give fewer than 2^32 entries), in one 16-byte entry.
  // A node of one or two links, as on a path, then costs the walk one cache
  // miss for its number and its whole list: at 4 M links of a shuffled
  // `chain` on one thread, the walk took 0.42 to 0.44 s against 0.72 to
  // 0.90 s with the lists apart from 8-byte entries, and of `tiny` 0.32 to
  // 0.40 s against 0.43 to 0.76 s. It costs 4 bytes for each identifier of
  // one link; the others' lists get as much shorter as their entries
  // longer.
  struct alignas(16) id_entry {
    uint32_t first;
    int32_t number;
    int32_t near[2];
  };
  // Where c's rest of its list ends.
  uint32_t restEnd(int32_t c) const { return ids_[static_cast<size_t>(c) + 1].first; }

  huge_vector<id_entry> ids_;  // one more than there are identifiers
  huge_vector<int32_t> others_;
  int64_t remaining_ = 0;
  size_t cursor_ = 0;
};

template <class F>
void link_pool::eachOther(int32_t c, F&& f) const {
  // Entries this far ahead in the rest of a list have the node entries of
  // their other ends prefetched: at 10 M powerlaw links on 8 threads, the
  // largest level (7.3 M entries) took 0.026 and 0.031 s to claim and to
  // write against 0.035 and 0.045 s without.
  constexpr uint32_t kAhead = 16;
  const id_entry& e = ids_[static_cast<size_t>(c)];
  const int32_t near0 = e.near[0], near1 = e.near[1];
  const uint32_t first = e.first;
  if (near0 < 0) return;
  f(near0);
  if (near1 < 0) return;
  f(near1);
  for (uint32_t p = first, end = restEnd(c); p < end; ++p) {
    if (p + kAhead < end) prefetchEntry(others_[p + kAhead]);
    f(others_[p]);
  }
}

template <class F>
uint32_t link_pool::takeLinksOf(int32_t c, F&& f) {
  const int32_t k = ids_[static_cast<size_t>(c)].number;
  uint32_t taken = 0;
  eachOther(c, [&](int32_t other) {
    const int32_t number = ids_[static_cast<size_t>(other)].number;
    if (number >= 0 && number < k) return;
    ++taken;
    f(other);
  });
  return taken;
}
