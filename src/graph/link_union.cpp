#include "graph/link_union.h"

#include <utility>

#include "base/parallel.h"

namespace {

// The union-find's parents, read and written by several threads at once: a
// parent is never above its child, so every set's root is its lowest
// identifier. A relaxed store of a higher ancestor in place of a parent
// (path halving) keeps that, whichever thread's store lands last.
int32_t parent_of(const int32_t* parent, int32_t x) {
  return __atomic_load_n(&parent[x], __ATOMIC_RELAXED);
}

int32_t find_root(int32_t* parent, int32_t x) {
  for (;;) {
    int32_t up = parent_of(parent, x);
    if (up == x) return x;
    int32_t upper = parent_of(parent, up);
    if (upper == up) return up;
    __atomic_store_n(&parent[x], upper, __ATOMIC_RELAXED);
    x = upper;
  }
}

// Joins the sets of a and b: the higher root is hung under the lower, unless
// another thread changed it meanwhile, and then the roots are found again.
void unite(int32_t* parent, int32_t a, int32_t b) {
  for (;;) {
    a = find_root(parent, a);
    b = find_root(parent, b);
    if (a == b) return;
    if (a > b) std::swap(a, b);
    int32_t expected = b;
    if (__atomic_compare_exchange_n(&parent[b], &expected, a, false, __ATOMIC_RELAXED,
                                    __ATOMIC_RELAXED)) {
      return;
    }
  }
}

// The parents of links this far ahead are prefetched: their ends are spread
// at random over the identifiers.
constexpr size_t kAhead = 8;

}  // namespace

void find_lowest_of_components(const link_pool& pool, int threads, int32_t* lowest) {
  const size_t n = static_cast<size_t>(pool.identifiers());
  int32_t* parent = lowest;
  const huge_vector<wlink>& links = pool.links;
  run_parallel(threads, [&](int part) {
    size_t begin, end;
    split_range(n, threads, part, &begin, &end);
    for (size_t i = begin; i < end; ++i) parent[i] = static_cast<int32_t>(i);
  });
  run_parallel(threads, [&](int part) {
    size_t begin, end;
    split_range(links.size(), threads, part, &begin, &end);
    for (size_t i = begin; i < end; ++i) {
      if (i + kAhead < end) {
        __builtin_prefetch(&parent[links[i + kAhead].source]);
        __builtin_prefetch(&parent[links[i + kAhead].destination]);
      }
      const wlink& l = links[i];
      if (parent_of(parent, l.source) != parent_of(parent, l.destination)) {
        unite(parent, l.source, l.destination);
      }
    }
  });
  // In identifier order every parent, being lower, already holds its set's
  // root, which is then the set's lowest identifier.
  for (size_t i = 0; i < n; ++i) parent[i] = parent[parent[i]];
}
