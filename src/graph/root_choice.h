// root_choice: the node each component's tree grows from, by one rule for
// every component: its first name (the source of its first line), or its
// node with the most links. Roots named on the command line are walked
// ahead of the others (run/convert.cpp) and need no rule.
#pragma once

#include <cstdint>

#include "base/huge_pages.h"
#include "graph/link_pool.h"
#include "graph/wlink.h"

enum class root_rule {
  first,   // the first name of the component's first line
  degree,  // the node with the most links, ties to the lowest identifier (graph/degree.h)
};

class root_choice {
 public:
  // For pool, its index built and every tree walked so far complete, on
  // one thread (on several, the walk plans the components instead,
  // graph/component_plan.h). The degree rule finds every component's root
  // at once, by a union-find over the links; the first rule needs nothing.
  root_choice(const link_pool& pool, root_rule rule);

  // The root of the component whose first link is seed (link_pool::nextSeed).
  int32_t rootOf(const wlink& seed) const {
    return rule_ == root_rule::first ? seed.source : best_[static_cast<size_t>(seed.source)];
  }

 private:
  root_rule rule_;
  // With the degree rule, by input identifier: at each component's lowest
  // identifier (its first line's source) the component's root, at every
  // other identifier its component's lowest.
  huge_vector<int32_t> best_;
};
