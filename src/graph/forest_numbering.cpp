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

// The children of every node of f, by node number: node p's are
// child[start[p] .. start[p + 1] - 1], in the input order of their links
// to p.
struct forest_children {
  std::vector<uint32_t> start;
  std::vector<int32_t> child;
};

forest_children children_of(const forest& f, const link_origins& origins, size_t n) {
  forest_children c;
  c.start.assign(n + 1, 0);
  for (size_t v = 1; v < n; ++v) {
    if (f.parentLink[v] >= 0) ++c.start[static_cast<size_t>(f.parent[v]) + 1];
  }
  for (size_t p = 0; p < n; ++p) c.start[p + 1] += c.start[p];
  c.child.resize(c.start[n]);
  std::vector<uint32_t> at(c.start.begin(), c.start.end() - 1);
  for (size_t v = 1; v < n; ++v) {
    if (f.parentLink[v] >= 0)
      c.child[at[static_cast<size_t>(f.parent[v])]++] = static_cast<int32_t>(v);
  }
  auto input = [&](int32_t v) {
    return origins.position[static_cast<size_t>(f.parentLink[static_cast<size_t>(v)])];
  };
  for (size_t p = 1; p < n; ++p) {
    if (c.start[p + 1] - c.start[p] < 2) continue;
    std::sort(c.child.begin() + c.start[p], c.child.begin() + c.start[p + 1],
              [&](int32_t a, int32_t b) { return input(a) < input(b); });
  }
  return c;
}

}  // namespace

void number_by_forest(const forest& f, int threads, link_pool* pool, wtree* merged,
                      link_origins* origins) {
  wtree& t = *merged;
  const auto n = static_cast<size_t>(t.numNodes);
  // The input links of f's tree links, which stay its tree links however
  // they are gathered again.
  std::vector<bool> treeInput(pool->links.size(), false);
  for (size_t v = 1; v < n; ++v) {
    if (f.parentLink[v] >= 0)
      treeInput[origins->position[static_cast<size_t>(f.parentLink[v])]] = true;
  }

  // The old numbers in the new order, component by component, level by
  // level; each span takes its depths.
  const forest_children children = children_of(f, *origins, n);
  std::vector<int32_t> order;
  order.reserve(n - 1);
  for (component_span& s : t.components) {
    size_t begin = order.size();
    order.push_back(s.firstNode);
    int32_t depth = 0;
    int64_t depthSum = 0;
    for (; begin < order.size(); ++depth) {
      const size_t end = order.size();
      depthSum += int64_t{depth} * static_cast<int64_t>(end - begin);
      for (size_t i = begin; i < end; ++i) {
        const auto p = static_cast<size_t>(order[i]);
        order.insert(order.end(), children.child.begin() + children.start[p],
                     children.child.begin() + children.start[p + 1]);
      }
      begin = end;
    }
    s.depth = depth - 1;
    s.depthSum = depthSum;
  }

  // The identifiers in the new order, each numbered so in the pool.
  huge_unset_vector<int32_t> ids(n - 1);
  run_parallel(threads, [&](int part) {
    size_t lo, hi;
    split_range(n - 1, threads, part, &lo, &hi);
    for (size_t i = lo; i < hi; ++i) {
      ids[i] = t.nodes[static_cast<size_t>(order[i]) - 1];
      pool->storeIndex(ids[i], static_cast<int32_t>(i) + 1);
    }
  });
  t.nodes.swap(ids);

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

  *origins = find_link_origins(*pool, t);
  // Every node's tree link: its root link, or the link of f's that reaches
  // it, gathered at its parent.
  run_parallel(threads, [&](int part) {
    size_t lo, hi;
    split_range(t.links.size(), threads, part, &lo, &hi);
    for (size_t j = lo; j < hi; ++j) {
      const wlink& l = t.links[j];
      if (l.source == 0 || treeInput[origins->position[j]]) {
        t.treeLinks[static_cast<size_t>(l.destination) - 1] = static_cast<int32_t>(j);
      }
    }
  });
}
