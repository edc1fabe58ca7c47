// further_trees: the spanning trees of --tree (run/tree_rule.h) after the
// first, grown over the merged tree's links once the walk is done, or
// over the part a cut kept (graph/keep.h) (graph/spanning_forest.h), and
// fitted into them (graph/forest_links.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graph/spanning_forest.h"
#include "run/link_weights.h"
#include "run/tree_rule.h"

class attribute_columns;
class wtree;
struct link_origins;

// The forests of rules[1 ..] grown over the merged tree, before any is
// fitted into its links: forests[t - 1] hung from roots[t - 1], and
// weights[t - 1] what --stats tells of it.
struct further_forests {
  std::vector<forest> forests;
  std::vector<std::vector<int32_t>> roots;
  std::vector<tree_weight> weights;
};

// Grows the forests of rules[1 ..] over merged, named[t] the named roots
// of rules[t] with their node numbers; origins (the links' input links)
// is needed by max and min, which look their attribute up in linkValues
// by its name as given or its identifier. False with *err set for an
// attribute that is missing or not a number, or two named roots in one
// component.
bool grow_forests(const std::vector<tree_rule>& rules,
                  const std::vector<std::vector<named_node>>& named,
                  const attribute_columns* linkValues, int threads, const wtree& merged,
                  const link_origins* origins, further_forests* grown, std::string* err);

// Grows the trees rules[1 ..] over merged, named[t] the named roots of
// rules[t] with their node numbers, and fits them into merged's links and,
// when origins is not null, into origins (computed before any change).
// max and min look their attribute up in linkValues by its name as given
// or its identifier, and need origins. False with *err set for an
// attribute that is missing or not a number, or two named roots in one
// component. *added is the count of links written for the trees.
bool grow_trees(const std::vector<tree_rule>& rules,
                const std::vector<std::vector<named_node>>& named,
                const attribute_columns* linkValues, int threads, wtree* merged,
                link_origins* origins, std::vector<grown_tree>* trees,
                std::vector<tree_weight>* weights, int64_t* added, std::string* err);
