// parent_choice: the rule that picks, of a node's neighbours one level
// nearer its tree's root, the one it hangs from. By the first rule (the
// walk's own, graph/wtree.h) that is the first one to reach it; by the
// degree rule, the one with the most links, ties to the lowest node number.
// Either way every node keeps its breadth-first depth.
//
// By the degree rule a level's new nodes are numbered in the order of their
// parents' numbers, each parent's in the order of its list (input order),
// and the links are gathered as by the first rule: each node in number
// order, its list in input order, every link whose other end was not
// expanded before. Every node of the level claims, in the node index, each
// other end without a number, a better parent's claim replacing a worse
// one's; the claimant's first link to an end then numbers it. On the
// calling thread a level takes two passes: the first writes its links
// (~identifier for an other end without a number) and makes the claims,
// the second numbers the ends as their claimants' links come and gives the
// links before those the numbers. A level with entries enough goes to the
// threads in three steps over chunks of its nodes, as graph/level_walk.h
// goes: the claims, with each chunk's count of the links it takes and the
// claims it holds; the numbering of each chunk's ends and the writing of
// its links, an end that another chunk numbers written as ~identifier; and
// last those links' numbers. The result is the same either way.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/parallel.h"
#include "graph/degree.h"
#include "graph/level_walk.h"

class link_pool;

enum class parent_rule {
  first,   // the neighbour one level up that reaches it first
  degree,  // the neighbour one level up with the most links
};

// Whether a node of `links` links (link_pool::degree) and number `number`
// makes a better parent than one of otherLinks and otherNumber: by the
// degree rule (graph/degree.h), the most links, then the lower number.
inline bool better_parent(uint32_t links, int32_t number, uint32_t otherLinks,
                          int32_t otherNumber) {
  return standing_of(links, static_cast<uint32_t>(number)) >
         standing_of(otherLinks, static_cast<uint32_t>(otherNumber));
}

class parent_choice {
 public:
  // On up to threads threads, for levels of at least minEntries list
  // entries (tuning::wideLevelEntries in a run); threads 1 keeps every
  // level on the calling thread.
  parent_choice(int threads, size_t minEntries) : threads_(threads), minEntries_(minEntries) {}

  // How many links a level's expansion wrote and how many nodes it found.
  struct level_counts {
    size_t links = 0;
    size_t found = 0;
  };

  // Expands the level nodes[first .. last - 1] of tree by the degree rule,
  // appending its links, its new nodes and their tree links, and counts
  // the links taken in pool. Precondition: the level is the last one of
  // the nodes, and every node before it is expanded.
  void expand(link_pool* pool, const walk_lists& tree, size_t first, size_t last);

  // The same into lists sized already: the new nodes go to nodes[last ..]
  // and their tree links beside them, the links to links[at ..]; the links
  // taken are left to the caller to count in pool.
  level_counts expandAt(link_pool* pool, const walk_lists& tree, size_t first, size_t last,
                        size_t at);

 private:
  struct chunk_tally {
    int64_t links = 0;  // links taken; after the count, the first one's place
    // Claims held; lowered by whichever chunk takes one over.
    std::atomic<int64_t> found{0};
    int64_t firstNode = 0;  // the place of the first node it numbers
  };

  // Whether the level nodes[first .. last - 1] goes to the threads.
  bool takes(const link_pool& pool, const huge_unset_vector<int32_t>& nodes, size_t first,
             size_t last) const;
  // A level on the calling thread, in two passes: the links written and
  // the claims made, then the claimed numbered as the links come.
  template <class Lists>
  level_counts expandAlone(link_pool* pool, const walk_lists& tree, size_t first, size_t last,
                           Lists& lists);
  // A level on the threads, in the three steps above.
  level_counts claim(link_pool* pool, const walk_lists& tree, size_t first, size_t last);
  void place(link_pool* pool, const walk_lists& tree, size_t at, const level_counts& counts);
  // Calls f(chunk, lo, hi) for every chunk of the level being expanded, on
  // the threads.
  template <class F>
  void eachChunk(F&& f);

  int threads_;
  size_t minEntries_;
  // Of the level being expanded: each node's links, by its place in the
  // level; on the threads, its chunks; alone, the links whose other end's
  // number comes later in the level.
  std::vector<uint32_t> links_;
  std::vector<chunk_tally> tally_;
  size_t first_ = 0, last_ = 0, per_ = 0;
  std::vector<uint32_t> pending_;
  std::unique_ptr<thread_team> team_;
};
