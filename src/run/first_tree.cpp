/*
 * Looks the attribute up before anything is changed, picks the forest's links in weight order,
 * totals them, then renumbers pool and merged by that same set.
 */
#include "run/first_tree.h"

#include <vector>

#include "graph/forest_numbering.h"
#include "graph/link_pool.h"
#include "graph/spanning_forest.h"

bool number_by_weight(const tree_rule& rule, const attribute_columns* linkValues, int threads,
                      link_pool* pool, wtree* merged, link_origins* origins, tree_weight* weight,
                      std::string* err) {
  size_t k;
  // A null linkValues fails here, which is what lets the lines below dereference it.
  if (!find_weight(rule, linkValues, &k, err)) return false;
  const std::vector<uint32_t> taken = weighted_links(
      pool->links, pool->identifiers(),
      link_order(*linkValues, k, rule.kind == tree_kind::max, pool->links.size(), threads),
      threads);
  *weight = weigh(taken, *linkValues, k);
  number_by_forest(taken, threads, pool, merged, origins);
  return true;
}
