#include "run/further_trees.h"

#include <algorithm>
#include <charconv>

#include "base/parallel.h"
#include "graph/forest_links.h"
#include "graph/link_origins.h"
#include "graph/wtree.h"
#include "load/attribute_columns.h"
#include "load/attribute_names.h"

namespace {

// The attribute of linkValues that rule weighs links by.
bool find_weight(const tree_rule& rule, const attribute_columns* linkValues, size_t* k,
                 std::string* err) {
  const std::string id = libsea_identifier(rule.attribute);
  for (size_t i = 0; linkValues != nullptr && i < linkValues->size(); ++i) {
    const attribute_columns::attribute& a = (*linkValues)[i];
    if (a.identifier != id) continue;
    if (a.type != attribute_type::integer && a.type != attribute_type::real) {
      *err = "--tree '" + rule.given + "': the attribute $" + id + " is " +
             std::string(type_keyword(a.type)) + ", not a number";
      return false;
    }
    *k = i;
    return true;
  }
  *err = "--tree '" + rule.given + "': no --link-attr column gives the attribute '" +
         rule.attribute + "'";
  return false;
}

double real_value(std::string_view text) {
  double d = 0;
  std::from_chars(text.data(), text.data() + text.size(), d);
  return d;
}

// The order of every input link by attribute k of values
// (graph/spanning_forest.h), on up to threads threads.
huge_unset_vector<uint64_t> link_order(const attribute_columns& values, size_t k, bool maximum,
                                       size_t inputLinks, int threads) {
  const bool integer = values[k].type == attribute_type::integer;
  huge_unset_vector<uint64_t> order(inputLinks);
  run_parallel(threads, [&](int part) {
    size_t lo, hi;
    split_range(order.size(), threads, part, &lo, &hi);
    for (size_t i = lo; i < hi; ++i) {
      if (!values.has(k, i)) {
        order[i] = kNoValue;
      } else if (integer) {
        order[i] = int_order(values[k].number(i), maximum);
      } else {
        order[i] = real_order(real_value(values.text(k, i)), maximum);
      }
    }
  });
  return order;
}

// The total weight of the links taken, by the input links (origins) of
// the written links.
tree_weight weigh(const std::vector<uint32_t>& taken, const link_origins& origins,
                  const attribute_columns& values, size_t k) {
  tree_weight w;
  w.weighted = true;
  w.integer = values[k].type == attribute_type::integer;
  for (uint32_t j : taken) {
    const uint32_t input = origins.position[j];
    if (!values.has(k, input)) continue;
    if (w.integer) {
      w.intWeight += values[k].number(input);
    } else {
      w.weight += real_value(values.text(k, input));
    }
  }
  if (w.integer) w.weight = static_cast<double>(w.intWeight);
  return w;
}

}  // namespace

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
    // Every written link but the root links is an input link.
    const size_t inputLinks = merged.links.size() - merged.components.size();
    const huge_unset_vector<uint64_t> order =
        link_order(*linkValues, attribute[t], maximum, inputLinks, threads);
    std::vector<uint32_t> taken;
    grown->forests[t - 1] = weighted_forest(merged, *origins, order, roots, threads, &taken);
    grown->weights[t - 1] = weigh(taken, *origins, *linkValues, attribute[t]);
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
