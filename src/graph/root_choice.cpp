#include "graph/root_choice.h"

#include "graph/degree.h"
#include "graph/link_union.h"

root_choice::root_choice(const link_pool& pool, root_rule rule) : rule_(rule) {
  if (rule_ != root_rule::degree) return;
  const size_t n = static_cast<size_t>(pool.identifiers());
  best_.resize(n);
  int32_t* lowest = best_.data();
  find_lowest_of_components(pool, 1, lowest);

  // At each component's lowest identifier, its best so far by the degree
  // rule, ties to the lowest identifier; it starts as itself.
  auto standing = [&pool](int32_t id) { return standing_of(pool, id, static_cast<uint32_t>(id)); };
  for (size_t i = 0; i < n; ++i) {
    const int32_t first = lowest[i];
    if (static_cast<size_t>(first) == i) continue;
    const auto id = static_cast<int32_t>(i);
    if (standing(id) > standing(lowest[first])) lowest[first] = id;
  }
}
