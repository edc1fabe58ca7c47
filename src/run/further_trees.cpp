#include "run/further_trees.h"

#include <algorithm>

#include "graph/forest_links.h"
#include "graph/link_origins.h"
#include "graph/wtree.h"
#include "load/attribute_columns.h"

bool grow_forests(const std::vector<tree_rule>& rules,
                  const std::vector<std::vector<named_node>>& named,
                  const attribute_columns* linkValues, int threads, const wtree& merged,
                  const link_origins* origins, further_forests* grown, std::string* err) {
  std::vector<size_t> attribute(rules.size());
  for (size_t t = 1; t < rules.size(); ++t) {
    if (rules[t].kind != tree_kind::bfs && !find_weight(rules[t], linkValues, &attribute[t], err)) {
      return false;
    }
  }
  // The lists serve the bfs trees and the degree rule for roots.
  const bool listed = std::any_of(rules.begin() + 1, rules.end(), [](const tree_rule& r) {
    return r.kind == tree_kind::bfs || r.rootBy == root_rule::degree;
  });
  const link_lists lists = listed ? list_links(merged, threads) : link_lists();
  // A part cut from the graph holds fewer input links than the input
  // (every written link but the root links is one): the max and min trees
  // order only those. Every attribute has a value place for every input link.
  const bool weighted = std::any_of(rules.begin() + 1, rules.end(),
                                    [](const tree_rule& r) { return r.kind != tree_kind::bfs; });
  const bool part =
      weighted && merged.links.size() - merged.components.size() < (*linkValues)[0].entries;
  const std::vector<uint32_t> held = part ? held_links(merged, *origins) : std::vector<uint32_t>();
  grown->forests.assign(rules.size() - 1, forest());
  grown->roots.assign(rules.size() - 1, {});
  grown->weights.assign(rules.size() - 1, tree_weight());
  for (size_t t = 1; t < rules.size(); ++t) {
    const tree_rule& r = rules[t];
    std::vector<int32_t>& roots = grown->roots[t - 1];
    if (!component_roots(merged, lists, r.rootBy, named[t], &roots, err)) return false;
    if (r.kind == tree_kind::bfs) {
      grown->forests[t - 1] = bfs_forest(merged, lists, roots, r.parentBy);
      continue;
    }
    const bool maximum = r.kind == tree_kind::max;
    const huge_unset_vector<uint64_t> order =
        link_order(*linkValues, attribute[t], maximum, (*linkValues)[attribute[t]].entries, threads,
                   part ? &held : nullptr);
    std::vector<uint32_t> taken;
    grown->forests[t - 1] =
        weighted_forest(merged, *origins, order, part ? &held : nullptr, roots, threads, &taken);
    for (uint32_t& j : taken) j = origins->position[j];
    grown->weights[t - 1] = weigh(taken, *linkValues, attribute[t]);
  }
  return true;
}

bool grow_trees(const std::vector<tree_rule>& rules,
                const std::vector<std::vector<named_node>>& named,
                const attribute_columns* linkValues, int threads, wtree* merged,
                link_origins* origins, std::vector<grown_tree>* trees,
                std::vector<tree_weight>* weights, int64_t* added, std::string* err) {
  const std::vector<std::string> names = tree_names(rules);
  // Every tree is grown before any is fitted: fitting adds links that the
  // lists do not hold.
  further_forests grown;
  if (!grow_forests(rules, named, linkValues, threads, *merged, origins, &grown, err)) {
    return false;
  }
  forest_fitter fitter(merged, origins);
  for (size_t t = 1; t < rules.size(); ++t) {
    grown_tree& g = trees->emplace_back();
    g.name = names[t];
    g.treeLinks = fitter.fit(grown.forests[t - 1], grown.roots[t - 1]);
    g.deepest = grown.forests[t - 1].deepest;
    g.depthSum = grown.forests[t - 1].depthSum;
  }
  *weights = std::move(grown.weights);
  *added = fitter.added();
  return true;
}
