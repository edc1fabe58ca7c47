#include "graph/forest_numbering.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "base/parallel.h"
#include "graph/link_origins.h"
#include "graph/link_pool.h"
#include "graph/wtree.h"

namespace {

// Calls work(v) for every node v in [1, end) on up to threads threads,
// handing out runs of nodes as threads are free: a hub's long list would
// hold up a part of fixed size.
template <class F>
void each_node(int32_t end, int threads, F&& work) {
  constexpr int32_t kRun = 4096;
  std::atomic<int32_t> next{1};
  run_parallel(threads, [&](int) {
    for (int32_t lo; (lo = next.fetch_add(kRun, std::memory_order_relaxed)) < end;) {
      for (int32_t v = lo; v < std::min(end, lo + kRun); ++v) work(v);
    }
  });
}

// A set of input link positions, one bit each.
struct position_set {
  std::vector<uint64_t> words;
  explicit position_set(size_t count) : words((count + 63) / 64, 0) {}
  void insert(uint32_t i) { words[i / 64] |= uint64_t{1} << (i % 64); }
  bool has(uint32_t i) const { return (words[i / 64] >> (i % 64) & 1) != 0; }
  // Calls f(i) for every position in the set, ascending.
  template <class F>
  void each(F&& f) const {
    for (size_t w = 0; w < words.size(); ++w) {
      for (uint64_t bits = words[w]; bits != 0; bits &= bits - 1) {
        f(static_cast<uint32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits))));
      }
    }
  }
};

// The forest's links by input identifier: identifier c's are the other
// ends next[start[c] .. start[c + 1] - 1], in input order.
struct forest_lists {
  std::vector<uint32_t> start;
  std::vector<int32_t> next;
};

forest_lists list_forest(const huge_vector<wlink>& links, size_t ids, const position_set& taken) {
  forest_lists f;
  f.start.assign(ids + 1, 0);
  taken.each([&](uint32_t i) {
    ++f.start[static_cast<size_t>(links[i].source) + 1];
    ++f.start[static_cast<size_t>(links[i].destination) + 1];
  });
  for (size_t c = 0; c < ids; ++c) f.start[c + 1] += f.start[c];
  f.next.resize(f.start[ids]);
  std::vector<uint32_t> at(f.start.begin(), f.start.end() - 1);
  taken.each([&](uint32_t i) {
    const wlink& l = links[i];
    f.next[at[static_cast<size_t>(l.source)]++] = l.destination;
    f.next[at[static_cast<size_t>(l.destination)]++] = l.source;
  });
  return f;
}

}  // namespace

void number_by_forest(const std::vector<uint32_t>& taken, int threads, link_pool* pool,
                      wtree* merged, link_origins* origins) {
  wtree& t = *merged;
  const auto n = static_cast<size_t>(t.numNodes);
  const auto ids = static_cast<size_t>(pool->identifiers());
  position_set treeInput(pool->links.size());
  for (uint32_t i : taken) treeInput.insert(i);

  // The identifiers in the new order, component by component from its
  // root, level by level: each node's children are its forest neighbours
  // not reached yet, in input order. Each span takes its depths.
  const forest_lists forest = list_forest(pool->links, ids, treeInput);
  huge_unset_vector<int32_t> order;
  order.reserve(n - 1);
  std::vector<bool> reached(ids, false);
  for (component_span& s : t.components) {
    size_t begin = order.size();
    const int32_t root = t.nodes[static_cast<size_t>(s.firstNode) - 1];
    order.push_back(root);
    reached[static_cast<size_t>(root)] = true;
    int32_t depth = 0;
    int64_t depthSum = 0;
    for (; begin < order.size(); ++depth) {
      const size_t end = order.size();
      depthSum += int64_t{depth} * static_cast<int64_t>(end - begin);
      for (size_t i = begin; i < end; ++i) {
        const auto u = static_cast<size_t>(order[i]);
        for (uint32_t e = forest.start[u]; e < forest.start[u + 1]; ++e) {
          const int32_t v = forest.next[e];
          if (reached[static_cast<size_t>(v)]) continue;
          reached[static_cast<size_t>(v)] = true;
          order.push_back(v);
        }
      }
      begin = end;
    }
    s.depth = depth - 1;
    s.depthSum = depthSum;
  }
  t.nodes.swap(order);
  run_parallel(threads, [&](int part) {
    size_t lo, hi;
    split_range(n - 1, threads, part, &lo, &hi);
    for (size_t i = lo; i < hi; ++i) pool->storeIndex(t.nodes[i], static_cast<int32_t>(i) + 1);
  });

  // Each node gathers its links whose other end is not numbered below it:
  // counted first, then written where the counts before it place them,
  // after its component's root link, which stays.
  std::vector<uint64_t> at(n, 0);
  const auto end = static_cast<int32_t>(n);
  each_node(end, threads, [&](int32_t v) {
    uint64_t count = 0;
    pool->eachOther(t.nodes[static_cast<size_t>(v) - 1],
                    [&](int32_t other) { count += pool->loadIndex(other) >= v; });
    at[static_cast<size_t>(v)] = count;
  });
  for (const component_span& s : t.components) {
    auto place = static_cast<uint64_t>(s.firstLink) + 1;
    for (int32_t v = s.firstNode; v < s.firstNode + s.nodes; ++v) {
      place += std::exchange(at[static_cast<size_t>(v)], place);
    }
  }
  each_node(end, threads, [&](int32_t v) {
    size_t j = at[static_cast<size_t>(v)];
    pool->eachOther(t.nodes[static_cast<size_t>(v) - 1], [&](int32_t other) {
      const int32_t number = pool->loadIndex(other);
      if (number >= v) t.links[j++].setlink(v, number);
    });
  });

  *origins = find_link_origins(*pool, t, pool->takeLists());
  // Every node's tree link: its root link, or the link of f's that reaches
  // it, gathered at its parent.
  run_parallel(threads, [&](int part) {
    size_t lo, hi;
    split_range(t.links.size(), threads, part, &lo, &hi);
    for (size_t j = lo; j < hi; ++j) {
      const wlink& l = t.links[j];
      if (l.source == 0 || treeInput.has(origins->position[j])) {
        t.treeLinks[static_cast<size_t>(l.destination) - 1] = static_cast<int32_t>(j);
      }
    }
  });
}
