#include "graph/root_choice.h"

#include "graph/link_union.h"

root_choice::root_choice(const link_pool& pool, root_rule rule, int threads) : rule_(rule) {
  if (rule_ != root_rule::degree) return;
  const size_t n = static_cast<size_t>(pool.identifiers());
  best_.resize(n);
  int32_t* lowest = best_.data();
  find_lowest_of_components(pool, threads, lowest);

  // At each component's lowest identifier, its best so far, which starts
  // as itself: a node with more links than the best takes its place; on a
  // tie the best, the lower identifier, stays.
  for (size_t i = 0; i < n; ++i) {
    const int32_t first = lowest[i];
    if (static_cast<size_t>(first) == i) continue;
    if (pool.degree(static_cast<int32_t>(i)) > pool.degree(lowest[first])) {
      lowest[first] = static_cast<int32_t>(i);
    }
  }
}
