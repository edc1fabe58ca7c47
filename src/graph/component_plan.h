// component_plan: every connected component of a link pool still to be
// walked, in the order of its first link, with the node its tree grows from
// and its size, found before they are walked. Knowing where each
// component's nodes and links go in the merged tree lets many small ones be
// walked at once.
#pragma once

#include <cstdint>

#include "base/huge_pages.h"
#include "graph/link_pool.h"
#include "graph/root_choice.h"

struct planned_component {
  int32_t root;   // by the rule the plan was made with
  int32_t nodes;  // its distinct identifiers
  int64_t links;  // its input links, repeated links and self-loops each once
};

// The components of pool that no tree has taken yet (its index built, and
// every tree walked so far complete), each with its root by rule, by a
// union-find (graph/link_union.h) and passes over the identifiers and the
// links on up to threads threads. Identifiers must be numbered in order of
// first appearance, as the loader numbers them, so that the components'
// lowest identifiers come in the order of their first links.
huge_unset_vector<planned_component> plan_components(const link_pool& pool, root_rule rule,
                                                     int threads);
