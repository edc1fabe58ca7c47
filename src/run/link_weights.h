// link_weights: the numeric link attribute that a max or min tree
// (run/tree_rule.h) weighs the links by: finding it, the order of every
// input link by it, and the total weight of the links a tree takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/huge_pages.h"
#include "run/tree_rule.h"

class attribute_columns;

// What --stats tells of a max or min tree besides its depths: its total
// weight, an int attribute's exactly.
struct tree_weight {
  bool weighted = false, integer = true;
  int64_t intWeight = 0;
  double weight = 0;
};

// The attribute of linkValues (null when no --link-attr was given) that
// rule weighs links by, by its name as given or its identifier, in *k.
// False with *err set when none is, or it is not a number.
bool find_weight(const tree_rule& rule, const attribute_columns* linkValues, size_t* k,
                 std::string* err);

// The order of every input link, by its position, by attribute k of values
// (int_order or real_order of graph/spanning_forest.h, kNoValue for a link
// without a value), on up to threads threads; or, with held, of the input
// links at the positions held gives, in its order.
huge_unset_vector<uint64_t> link_order(const attribute_columns& values, size_t k, bool maximum,
                                       size_t inputLinks, int threads,
                                       const std::vector<uint32_t>* held = nullptr);

// The total weight by attribute k of the input links at the positions
// taken.
tree_weight weigh(const std::vector<uint32_t>& taken, const attribute_columns& values, size_t k);
