#include "graph/level_walk.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <vector>

#include "graph/link_pool.h"

namespace {

// Chunks of at most this many nodes are handed to the threads in turn.
constexpr size_t kChunkNodes = 256;

// Node k's claim on an identifier without a number, in its node index: below
// every number, and below -1 (no number, no claim), since numbers stay below
// 2^31 - 1.
int32_t claim_of(int32_t k) { return INT32_MIN + k; }

struct chunk_tally {
  int64_t links = 0;  // links taken; after the count, the first one's place
  // Claims held; adjusted by whichever chunk makes a smaller claim.
  std::atomic<int64_t> found{0};
  int64_t firstNode = 0;  // the place of the first node it discovers
};

}  // namespace

bool level_walk::takes(const link_pool& pool, const huge_unset_vector<int32_t>& nodes, size_t first,
                       size_t last) const {
  size_t entries = 0;
  for (size_t i = first; i < last && entries < minEntries_; ++i) {
    entries += pool.degree(nodes[i]);
  }
  return entries >= minEntries_;
}

void level_walk::expand(link_pool* pool, const walk_lists& tree, size_t first, size_t last) {
  // Entry i of the nodes is node i + 1.
  constexpr int32_t base = 1;
  if (!team_) team_ = std::make_unique<thread_team>(threads_);
  const size_t count = last - first;
  const size_t per =
      std::clamp<size_t>(count / (static_cast<size_t>(threads_) * 8), 1, kChunkNodes);
  const size_t chunks = (count + per - 1) / per;
  std::vector<chunk_tally> tally(chunks);

  // Calls f(chunk, lo, hi) for every chunk, nodes lo .. hi - 1 of the level,
  // on all threads. Handing the chunks out in order makes most claims on a
  // node referred to by many fail without a write: from the last one back,
  // such claims mostly took the node over, and the largest level took far
  // longer to claim (doc/performance.md, "Figures behind the constants").
  auto each_chunk = [&](auto&& f) {
    std::atomic<size_t> next{0};
    team_->run([&](int) {
      for (size_t n; (n = next.fetch_add(1, std::memory_order_relaxed)) < chunks;) {
        size_t c = lastFirst_ ? chunks - 1 - n : n;
        f(c, first + c * per, std::min(last, first + (c + 1) * per));
      }
    });
  };

  // Calls f(k, other) for every entry of the lists of nodes lo .. hi - 1 of
  // the level, in order, k being the number of the entry's node.
  auto each_entry = [&](size_t lo, size_t hi, auto&& f) {
    const huge_unset_vector<int32_t>& nodes = *tree.nodes;
    for (size_t i = lo; i < hi; ++i) {
      pool->prefetchAhead(nodes, i, hi);
      int32_t id = nodes[i];
      int32_t k = static_cast<int32_t>(i) + base;
      pool->eachOther<true>(id, [&](int32_t other) { f(k, other); });
    }
  };

  // Claims every other end without a number and counts the links taken. No
  // number is given meanwhile.
  each_chunk([&](size_t c, size_t lo, size_t hi) {
    int64_t taken = 0, held = 0;
    each_entry(lo, hi, [&](int32_t k, int32_t other) {
      int32_t was = pool->loadIndex(other);
      if (was >= 0 && was < k) return;
      ++taken;
      if (was < 0 && pool->lowerIndex(other, claim_of(k), &was)) {
        ++held;
        if (was != -1) {
          size_t loser = static_cast<size_t>(was - claim_of(base)) - first;
          tally[loser / per].found.fetch_sub(1, std::memory_order_relaxed);
        }
      }
    });
    tally[c].links = taken;
    tally[c].found.fetch_add(held, std::memory_order_relaxed);
  });

  int64_t links = 0, found = 0;
  for (chunk_tally& t : tally) {
    int64_t taken = t.links;
    t.links = links;
    links += taken;
    t.firstNode = found;
    found += t.found.load(std::memory_order_relaxed);
  }
  const size_t firstLink = tree.links->size(), firstTreeLink = tree.treeLinks->size();
  tree.links->resize(firstLink + static_cast<size_t>(links));
  tree.treeLinks->resize(firstTreeLink + static_cast<size_t>(found));
  tree.nodes->resize(last + static_cast<size_t>(found));

  // Numbers the discoveries of each chunk and writes its links. A number
  // read now is either one from before the level or one just given (from
  // last + base on, above every k of the level): either way the same entries
  // are skipped as in the count. k's first entry that refers to an other end
  // it holds the claim on numbers it, and any later one reads that number.
  // An other end still claimed by another k is written as ~identifier, for
  // the pass below.
  each_chunk([&](size_t c, size_t lo, size_t hi) {
    size_t at = firstLink + static_cast<size_t>(tally[c].links);
    size_t node = last + static_cast<size_t>(tally[c].firstNode);
    size_t treeAt = firstTreeLink + static_cast<size_t>(tally[c].firstNode);
    each_entry(lo, hi, [&](int32_t k, int32_t other) {
      int32_t number = pool->loadIndex(other);
      if (number >= 0 && number < k) return;
      if (number < 0) {
        if (number == claim_of(k)) {
          number = static_cast<int32_t>(node) + base;
          pool->storeIndex(other, number);
          (*tree.nodes)[node++] = other;
          (*tree.treeLinks)[treeAt++] = static_cast<int32_t>(at);
        } else {
          number = ~other;
        }
      }
      (*tree.links)[at++] = wlink(k, number);
    });
  });

  team_->run([&](int part) {
    size_t begin, end;
    split_range(static_cast<size_t>(links), threads_, part, &begin, &end);
    for (size_t j = firstLink + begin; j < firstLink + end; ++j) {
      wlink& l = (*tree.links)[j];
      if (l.destination < 0) l.destination = pool->nodeIndex(~l.destination);
    }
  });
  pool->took(links);
}
