// level_walk: one breadth-first level of a tree's walk expanded on several
// threads, into the very links, node numbers and tree links that expanding
// its nodes one after the other gives.
//
// Node k of the level takes every entry of its list whose other end is not
// numbered below k. An other end without a number is discovered by the
// first entry that refers to it, in the order of k and then of the place in
// k's list: every node k that refers to it claims it, in its node index,
// and the smallest k holds the claim. Counts per chunk of nodes of the
// links taken and of the claims held then tell each chunk where its links
// and its new nodes go; each numbers what it discovered, in its lists'
// order, and writes its links, and an entry whose other end another chunk
// numbered gets that number once every chunk is done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/huge_pages.h"
#include "base/parallel.h"
#include "graph/wlink.h"

class link_pool;

// The lists of the tree being walked (graph/wtree.h): entry i of nodes is
// node i + 1.
struct walk_lists {
  huge_unset_vector<int32_t>* nodes;
  huge_vector<wlink>* links;
  huge_unset_vector<int32_t>* treeLinks;
};

class level_walk {
 public:
  // On threads threads (at least 2); levels with fewer than minEntries list
  // entries are left to the walk one node after the other (the threshold
  // is tuning::wideLevelEntries in a run). lastFirst, for
  // tests only, hands a level's chunks to the threads from the last one
  // back: even when one thread takes them all, as it does on small levels,
  // claims are then taken over from later chunks, and entries meet other
  // ends that a chunk still to come numbers, as when threads run side by
  // side.
  level_walk(int threads, size_t minEntries, bool lastFirst = false)
      : threads_(threads), minEntries_(minEntries), lastFirst_(lastFirst) {}

  // Whether the level nodes[first .. last - 1] has entries enough.
  bool takes(const link_pool& pool, const huge_unset_vector<int32_t>& nodes, size_t first,
             size_t last) const;

  // Expands the level nodes[first .. last - 1] of tree, appending to its
  // lists what expanding them one by one appends and counting the links
  // taken in pool. Precondition: the level is the last one of the nodes,
  // and every node before it is expanded.
  void expand(link_pool* pool, const walk_lists& tree, size_t first, size_t last);

 private:
  int threads_;
  size_t minEntries_;
  bool lastFirst_;
  // Started for the first level expanded here: a walk has few large levels,
  // and three steps on all threads for each.
  std::unique_ptr<thread_team> team_;
};
