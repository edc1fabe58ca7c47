#include "graph/parent_choice.h"

#include <algorithm>
#include <climits>

#include "graph/link_pool.h"

namespace {

// Chunks of at most this many nodes are handed to the threads in turn.
constexpr size_t kChunkNodes = 256;
// Entry i of the nodes is node i + 1.
constexpr int32_t kBase = 1;

// Node k's claim on an identifier without a number, in its node index:
// below every number and below -1 (no number, no claim), as in
// graph/level_walk.cpp.
int32_t claim_of(int32_t k) { return INT32_MIN + k; }
int32_t claimant(int32_t index) { return index - INT32_MIN; }

// Where a level expanded on the calling thread puts what it finds:
// appended to the tree's lists, or written in place from known positions.
struct appending {
  const walk_lists& tree;
  size_t at;  // where the level's links start

  void link(int32_t from, int32_t to) { tree.links->emplace_back(from, to); }
  wlink& linkAt(size_t j) { return (*tree.links)[at + j]; }
  // Numbers a new node, reached by link j of the level.
  int32_t discover(int32_t id, size_t j) {
    tree.nodes->push_back(id);
    tree.treeLinks->push_back(static_cast<int32_t>(at + j));
    return static_cast<int32_t>(tree.nodes->size()) - 1 + kBase;
  }
};

struct placing {
  const walk_lists& tree;
  size_t at;
  size_t node;  // where the next new node goes
  size_t written = 0;

  void link(int32_t from, int32_t to) { (*tree.links)[at + written++] = wlink(from, to); }
  wlink& linkAt(size_t j) { return (*tree.links)[at + j]; }
  int32_t discover(int32_t id, size_t j) {
    (*tree.nodes)[node] = id;
    (*tree.treeLinks)[node] = static_cast<int32_t>(at + j);
    return static_cast<int32_t>(node++) + kBase;
  }
};

}  // namespace

template <class Lists>
parent_choice::level_counts parent_choice::expandAlone(link_pool* pool, const walk_lists& tree,
                                                       size_t first, size_t last, Lists& lists) {
  const huge_unset_vector<int32_t>& nodes = *tree.nodes;
  if (links_.size() < last - first) links_.resize(last - first);
  // Every link taken is written at once, with the number of its other end
  // when that has one and ~identifier when not, and every other end
  // without a number is claimed for the best parent so far: the nodes
  // before k, whose claims k meets, have their links counted already.
  level_counts counts;
  for (size_t i = first; i < last; ++i) {
    pool->prefetchAhead(nodes, i, last);
    const int32_t id = nodes[i];
    const auto k = static_cast<int32_t>(i) + kBase;
    const uint32_t mine = links_[i - first] = pool->degree(id);
    pool->eachOther<true>(id, [&](int32_t other) {
      const int32_t was = pool->loadIndex(other);
      if (was >= 0 && was < k) return;
      ++counts.links;
      if (was >= 0) {
        lists.link(k, was);
        return;
      }
      if (was == -1 ||
          better_parent(mine, k, links_[static_cast<size_t>(claimant(was) - kBase) - first],
                        claimant(was))) {
        pool->storeIndex(other, claim_of(k));
      }
      lists.link(k, ~other);
    });
  }
  // Then the level's links in order: the first from its claimant numbers
  // an other end, and a link from another node before that one waits for
  // the number.
  pending_.clear();
  constexpr size_t kAhead = 8;
  for (size_t j = 0; j < counts.links; ++j) {
    if (j + kAhead < counts.links) {
      const int32_t ahead = lists.linkAt(j + kAhead).destination;
      if (ahead < 0) pool->prefetchEntry(~ahead);
    }
    wlink& l = lists.linkAt(j);
    if (l.destination >= 0) continue;
    const int32_t other = ~l.destination;
    int32_t number = pool->loadIndex(other);
    if (number == claim_of(l.source)) {
      number = lists.discover(other, j);
      pool->storeIndex(other, number);
      ++counts.found;
    } else if (number < 0) {
      pending_.push_back(static_cast<uint32_t>(j));
      continue;
    }
    l.destination = number;
  }
  for (uint32_t j : pending_) {
    wlink& l = lists.linkAt(j);
    l.destination = pool->nodeIndex(~l.destination);
  }
  return counts;
}

bool parent_choice::takes(const link_pool& pool, const huge_unset_vector<int32_t>& nodes,
                          size_t first, size_t last) const {
  if (threads_ < 2) return false;
  size_t entries = 0;
  for (size_t i = first; i < last && entries < minEntries_; ++i) entries += pool.degree(nodes[i]);
  return entries >= minEntries_;
}

template <class F>
void parent_choice::eachChunk(F&& f) {
  const size_t chunks = tally_.size();
  auto chunk = [&](size_t c) { f(c, first_ + c * per_, std::min(last_, first_ + (c + 1) * per_)); };
  std::atomic<size_t> next{0};
  team_->run([&](int) {
    for (size_t c; (c = next.fetch_add(1, std::memory_order_relaxed)) < chunks;) chunk(c);
  });
}

parent_choice::level_counts parent_choice::claim(link_pool* pool, const walk_lists& tree,
                                                 size_t first, size_t last) {
  const huge_unset_vector<int32_t>& nodes = *tree.nodes;
  const size_t count = last - first;
  first_ = first;
  last_ = last;
  if (links_.size() < count) links_.resize(count);
  if (!team_) team_ = std::make_unique<thread_team>(threads_);
  per_ = std::clamp<size_t>(count / (static_cast<size_t>(threads_) * 8), 1, kChunkNodes);
  // Every claim compares with another node's links, which may be in any
  // chunk: they are all counted first.
  team_->run([&](int part) {
    size_t begin, end;
    split_range(count, threads_, part, &begin, &end);
    for (size_t i = begin; i < end; ++i) links_[i] = pool->degree(nodes[first + i]);
  });
  tally_ = std::vector<chunk_tally>((count + per_ - 1) / per_);

  // Claims every other end without a number for the best parent and
  // counts the links taken; no number is given meanwhile.
  eachChunk([&](size_t c, size_t lo, size_t hi) {
    int64_t taken = 0, held = 0;
    for (size_t i = lo; i < hi; ++i) {
      pool->prefetchAhead(nodes, i, hi);
      const int32_t id = nodes[i];
      const auto k = static_cast<int32_t>(i) + kBase;
      const uint32_t mine = links_[i - first];
      pool->eachOther<true>(id, [&](int32_t other) {
        int32_t was = pool->loadIndex(other);
        if (was >= 0 && was < k) return;
        ++taken;
        while (was < 0) {
          if (was != -1) {
            const int32_t p = claimant(was);
            if (!better_parent(mine, k, links_[static_cast<size_t>(p - kBase) - first], p)) return;
          }
          if (!pool->replaceIndex(other, &was, claim_of(k))) continue;
          ++held;
          if (was != -1) {
            const size_t loser = (static_cast<size_t>(claimant(was) - kBase) - first) / per_;
            if (loser == c) {
              --held;
            } else {
              tally_[loser].found.fetch_sub(1, std::memory_order_relaxed);
            }
          }
          return;
        }
      });
    }
    tally_[c].links = taken;
    tally_[c].found.fetch_add(held, std::memory_order_relaxed);
  });

  level_counts counts;
  for (chunk_tally& t : tally_) {
    const int64_t taken = t.links;
    t.links = static_cast<int64_t>(counts.links);
    counts.links += static_cast<size_t>(taken);
    t.firstNode = static_cast<int64_t>(counts.found);
    counts.found += static_cast<size_t>(t.found.load(std::memory_order_relaxed));
  }
  return counts;
}

void parent_choice::place(link_pool* pool, const walk_lists& tree, size_t at,
                          const level_counts& counts) {
  const huge_unset_vector<int32_t>& nodes = *tree.nodes;
  int32_t* numbered = tree.nodes->data();
  int32_t* treeLinks = tree.treeLinks->data();
  wlink* links = tree.links->data();

  // A number read now is one from before the level or one just given
  // (from last + kBase on, above every k of the level): the same entries
  // are skipped as in the claims. k's first entry that refers to an other
  // end it holds the claim on numbers it, by this link; one still claimed
  // by another node is written as ~identifier.
  eachChunk([&](size_t c, size_t lo, size_t hi) {
    size_t w = at + static_cast<size_t>(tally_[c].links);
    size_t node = last_ + static_cast<size_t>(tally_[c].firstNode);
    for (size_t i = lo; i < hi; ++i) {
      pool->prefetchAhead(nodes, i, hi);
      const auto k = static_cast<int32_t>(i) + kBase;
      pool->eachOther<true>(nodes[i], [&](int32_t other) {
        int32_t number = pool->loadIndex(other);
        if (number >= 0 && number < k) return;
        if (number < 0) {
          if (number == claim_of(k)) {
            number = static_cast<int32_t>(node) + kBase;
            pool->storeIndex(other, number);
            numbered[node] = other;
            treeLinks[node++] = static_cast<int32_t>(w);
          } else {
            number = ~other;
          }
        }
        links[w++] = wlink(k, number);
      });
    }
  });

  auto patch = [&](size_t begin, size_t end) {
    for (size_t j = at + begin; j < at + end; ++j) {
      if (links[j].destination < 0) links[j].destination = pool->nodeIndex(~links[j].destination);
    }
  };
  team_->run([&](int part) {
    size_t begin, end;
    split_range(counts.links, threads_, part, &begin, &end);
    patch(begin, end);
  });
}

void parent_choice::expand(link_pool* pool, const walk_lists& tree, size_t first, size_t last) {
  if (!takes(*pool, *tree.nodes, first, last)) {
    appending lists{tree, tree.links->size()};
    pool->took(static_cast<int64_t>(expandAlone(pool, tree, first, last, lists).links));
    return;
  }
  const level_counts counts = claim(pool, tree, first, last);
  const size_t at = tree.links->size();
  tree.links->resize(at + counts.links);
  tree.nodes->resize(last + counts.found);
  tree.treeLinks->resize(last + counts.found);
  place(pool, tree, at, counts);
  pool->took(static_cast<int64_t>(counts.links));
}

parent_choice::level_counts parent_choice::expandAt(link_pool* pool, const walk_lists& tree,
                                                    size_t first, size_t last, size_t at) {
  if (!takes(*pool, *tree.nodes, first, last)) {
    placing lists{tree, at, last};
    return expandAlone(pool, tree, first, last, lists);
  }
  const level_counts counts = claim(pool, tree, first, last);
  place(pool, tree, at, counts);
  return counts;
}
