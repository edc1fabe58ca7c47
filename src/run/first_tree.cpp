#include "run/first_tree.h"

#include <vector>

#include "graph/forest_numbering.h"
#include "graph/spanning_forest.h"
#include "graph/wtree.h"

bool number_by_weight(const tree_rule& rule, const attribute_columns* linkValues, int threads,
                      link_pool* pool, wtree* merged, link_origins* origins, tree_weight* weight,
                      std::string* err) {
  size_t k;
  if (!find_weight(rule, linkValues, &k, err)) return false;
  // The walk grew every component from its root first.
  std::vector<int32_t> roots;
  roots.reserve(merged->components.size());
  for (const component_span& s : merged->components) roots.push_back(s.firstNode);
  const size_t inputLinks = merged->links.size() - merged->components.size();
  const huge_unset_vector<uint64_t> order =
      link_order(*linkValues, k, rule.kind == tree_kind::max, inputLinks, threads);
  std::vector<uint32_t> taken;
  const forest f = weighted_forest(*merged, *origins, order, roots, threads, &taken);
  *weight = weigh(taken, *origins, *linkValues, k);
  number_by_forest(f, threads, pool, merged, origins);
  return true;
}
