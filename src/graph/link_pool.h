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
#include <utility>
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
  int32_t identifiers() const {
    return entries_.empty() ? 0 : static_cast<int32_t>((entries_.size() >> shift_) - 1);
  }

  // The node index: input identifier -> its node number in the merged tree,
  // -1 until the walk numbers it.
  int32_t& nodeIndex(int32_t id) { return *number(id); }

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
    const uint32_t* e = entry(c);
    uint32_t kept = 0;
    for (size_t k = 0; k < kept_; ++k) kept += e[kNear + k] != kNone;
    return restEnd(c) - e[kFirst] + kept;
  }

  // Calls f(other) for every entry of c's list, in input order: the other
  // end of each link that has c at either end. Reads only the lists, so
  // several threads may go over them at once. With ahead, the entries of
  // other ends some places ahead in a long list are prefetched.
  template <bool ahead = false, class F>
  void eachOther(int32_t c, F&& f) const;

  // The other end of c's first link, -1 if it has none: for prefetching
  // what a walk over c's list will touch.
  int32_t firstOther(int32_t c) const {
    const uint32_t* e = entry(c);
    if (kept_ > 0) return static_cast<int32_t>(e[kNear]);
    return e[kFirst] < restEnd(c) ? static_cast<int32_t>(others_[e[kFirst]]) : -1;
  }

  // Takes every link not yet taken that touches identifier c, in input
  // order, calling f with the link's other end (c itself for a self-loop)
  // and that end's node index, and returns how many it took, for took().
  // It reads and writes only the entries of c's component, so threads may
  // take the links of different components at once.
  // Precondition: c has a number, and every node of its component with a
  // lower number has been expanded, and none with a higher one.
  template <class F>
  uint32_t takeLinksOf(int32_t c, F&& f);

  // For walks that go over the lists themselves, several threads at once
  // (level_walk.h): the node index read, set and lowered where other
  // threads may change it at the same time, and the count of the links such
  // a walk took.
  int32_t loadIndex(int32_t id) const { return __atomic_load_n(number(id), __ATOMIC_RELAXED); }
  void storeIndex(int32_t id, int32_t number) {
    __atomic_store_n(this->number(id), number, __ATOMIC_RELAXED);
  }
  // Sets id's index to value if that is lower, and then tells in *was the
  // index it replaced.
  bool lowerIndex(int32_t id, int32_t value, int32_t* was) {
    int32_t* index = number(id);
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
  // Sets id's index to value if it is still *expected; otherwise tells in
  // *expected what it is.
  bool replaceIndex(int32_t id, int32_t* expected, int32_t value) {
    return __atomic_compare_exchange_n(number(id), expected, value, true, __ATOMIC_RELAXED,
                                       __ATOMIC_RELAXED);
  }
  void took(int64_t count) { remaining_ -= count; }

  // A walk that will expand c soon prefetches, in steps some nodes apart,
  // c's entry and then its list of other ends.
  //
  // Expanding nodes[i], of the known nodes[0 .. known - 1], prefetches the
  // entry of the node 8 places ahead and the list of the one 4 ahead: each
  // walked faster than no prefetch, and the other distances tried were
  // within the spread between runs (doc/performance.md, "Figures behind the
  // constants").
  void prefetchAhead(const huge_unset_vector<int32_t>& nodes, size_t i, size_t known) const {
    if (i + 8 < known) prefetchEntry(nodes[i + 8]);
    if (i + 4 < known) prefetchList(nodes[i + 4]);
  }
  void prefetchEntry(int32_t c) const { __builtin_prefetch(entry(c)); }
  // Where every list fits in the entries, others_ is empty.
  void prefetchList(int32_t c) const {
    if (!others_.empty()) __builtin_prefetch(others_.data() + entry(c)[kFirst]);
  }

  // Frees the storage once every link is taken.
  void release();

  // Hands over the storage of the lists, which no walk reads once every
  // tree is built, for a caller to fill with words of its own: its pages
  // are mapped already, where fresh ones cost the kernel's clearing of
  // each (doc/performance.md, Link attributes). The links, the node index
  // and identifiers() stay; eachOther(), takeLinksOf(), degree() and
  // firstOther() are then not to be called.
  huge_vector<uint32_t> takeLists() { return std::move(others_); }

 private:
  // One part alone, or parts parts at once (the same index).
  void buildIndexAlone(size_t n);
  template <uint32_t kept>
  void fillAlone(size_t n);
  void buildIndexInParts(size_t n, int parts);

  // The node index: an entry of 1 << shift_ words per identifier, and one
  // more. Word kFirst is where the rest of the identifier's list starts in
  // others_ (it ends where the next identifier's rest starts; at most 2^31 -
  // 1 links give fewer than 2^32 entries), and word kNumber its node number,
  // side by side so that one cache miss fetches both. The rest is its whole
  // list, unless the lists are short: when the links are at most twice the
  // identifiers (the lists hold four entries on average or fewer), entries
  // are 16 bytes, and the first kept_ = 2 other ends of each list in input
  // order are in words kNear and kNear + 1 (kNone where it has fewer). A
  // node of one or two links, as on a path, then costs the walk one cache
  // miss for its number and its whole list instead of two one after the
  // other, which walks such inputs far faster. With longer lists the
  // entries stay 8 bytes: their numbers, which the walk checks for every
  // other end, are then as dense as they can be, and 16-byte entries for
  // all made those inputs slower (doc/performance.md, "Figures behind the
  // constants").
  static constexpr size_t kFirst = 0, kNumber = 1, kNear = 2;
  static constexpr uint32_t kNone = UINT32_MAX;
  uint32_t* entry(int32_t c) { return &entries_[static_cast<size_t>(c) << shift_]; }
  const uint32_t* entry(int32_t c) const { return &entries_[static_cast<size_t>(c) << shift_]; }
  // Signed and unsigned words of one size may stand for each other.
  int32_t* number(int32_t c) { return reinterpret_cast<int32_t*>(entry(c) + kNumber); }
  const int32_t* number(int32_t c) const {
    return reinterpret_cast<const int32_t*>(entry(c) + kNumber);
  }
  uint32_t restEnd(int32_t c) const { return entry(c + 1)[kFirst]; }
  // The same, for code made for one layout: kept is kept_, and an entry
  // 1 << shiftOf(kept) words.
  static constexpr unsigned shiftOf(size_t kept) { return kept == 0 ? 1 : 2; }
  template <uint32_t kept>
  uint32_t* entryAs(int32_t c) {
    return &entries_[static_cast<size_t>(c) << shiftOf(kept)];
  }
  template <uint32_t kept>
  const uint32_t* entryAs(int32_t c) const {
    return &entries_[static_cast<size_t>(c) << shiftOf(kept)];
  }
  template <uint32_t kept, bool ahead, class F>
  void eachOtherAs(int32_t c, F&& f) const;
  template <uint32_t kept, class F>
  uint32_t takeLinksAs(int32_t c, F&& f);
  // Lays out the entries of n identifiers for the lists' mean length, each
  // without a number and with none of its first other ends.
  void layEntries(size_t n);

  huge_vector<uint32_t> entries_;
  // Of a type that the node numbers' stores cannot alias, so that the walk
  // keeps them in registers.
  size_t shift_ = 1;
  size_t kept_ = 0;
  // Identifiers, as words: takeLists() hands them over as such.
  huge_vector<uint32_t> others_;
  int64_t remaining_ = 0;
  size_t cursor_ = 0;
};

template <bool ahead, class F>
void link_pool::eachOther(int32_t c, F&& f) const {
  if (kept_ == 0) {
    eachOtherAs<0, ahead>(c, f);
  } else {
    eachOtherAs<2, ahead>(c, f);
  }
}

template <uint32_t kept, bool ahead, class F>
void link_pool::eachOtherAs(int32_t c, F&& f) const {
  // Entries this far ahead in a list have the node entries of their other
  // ends prefetched, which makes both claiming a large level and writing
  // it faster (doc/performance.md, "Figures behind the constants").
  constexpr uint32_t kAhead = 16;
  const uint32_t* e = entryAs<kept>(c);
  const uint32_t first = e[kFirst];
  for (uint32_t k = 0; k < kept; ++k) {
    const uint32_t other = e[kNear + k];
    if (other == kNone) return;
    f(static_cast<int32_t>(other));
  }
  for (uint32_t p = first, end = entryAs<kept>(c + 1)[kFirst]; p < end; ++p) {
    if (ahead && p + kAhead < end) {
      __builtin_prefetch(entryAs<kept>(static_cast<int32_t>(others_[p + kAhead])));
    }
    f(static_cast<int32_t>(others_[p]));
  }
}

template <class F>
uint32_t link_pool::takeLinksOf(int32_t c, F&& f) {
  return kept_ == 0 ? takeLinksAs<0>(c, f) : takeLinksAs<2>(c, f);
}

template <uint32_t kept, class F>
uint32_t link_pool::takeLinksAs(int32_t c, F&& f) {
  // The entries' address read once: f may add to the tree, which the
  // compiler cannot tell from the pool.
  uint32_t* const entries = entries_.data();
  auto number = [entries](int32_t id) -> int32_t& {
    return *reinterpret_cast<int32_t*>(entries + (static_cast<size_t>(id) << shiftOf(kept)) +
                                       kNumber);
  };
  const int32_t k = number(c);
  uint32_t taken = 0;
  eachOtherAs<kept, false>(c, [&](int32_t other) {
    int32_t& otherNumber = number(other);
    if (otherNumber >= 0 && otherNumber < k) return;
    ++taken;
    f(other, otherNumber);
  });
  return taken;
}
