// first_tree: a max or min tree (run/tree_rule.h) given first of --tree,
// grown over the walk's links once the walk is done and made the tree the
// nodes are numbered and the links ordered by (graph/forest_numbering.h),
// each component hung from the root the walk grew it from.
#pragma once

#include <string>

#include "run/link_weights.h"
#include "run/tree_rule.h"

class attribute_columns;
class link_pool;
class wtree;
struct link_origins;

// Grows rule's forest over the input links of pool, the walk's (its lists
// still held), by its attribute in linkValues, numbers merged by it and
// sets *origins to the input links of merged's links (link_origins.h).
// *weight is the forest's total weight. False with *err set for an attribute that is missing or not
// a number (merged unchanged then).
bool number_by_weight(const tree_rule& rule, const attribute_columns* linkValues, int threads,
                      link_pool* pool, wtree* merged, link_origins* origins, tree_weight* weight,
                      std::string* err);
