// forest_links: further spanning forests (graph/spanning_forest.h) fitted
// into the merged tree's links. Walrus follows a tree link from its source,
// the parent, to its destination, the child, so every tree link of every
// tree must lead away from that tree's root:
// - a link that no tree before uses is turned round where it leads the
//   other way (its $reversed value turned with it);
// - a link that a tree before uses the other way is written once more,
//   after every link, the other way round: the same input link, so with the
//   same attribute values; in each tree that does not use it, it is an
//   ordinary link;
// - a component whose root in this tree is not the first tree's gets a
//   root link of its own from node 0, after every link; it is an ordinary
//   link of every other tree.
// Links written once for one tree serve every later tree that needs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "graph/spanning_forest.h"

class wtree;
struct link_origins;

// Fits forests into the links one after the other, remembering what the
// trees before took: the first tree's links to begin with.
class forest_fitter {
 public:
  // With origins, when not null, fitted too (computed before any change).
  forest_fitter(wtree* merged, link_origins* origins);

  // The positions of f's tree links, ascending, its roots' root links
  // among them; roots is each component's root (component_roots).
  std::vector<int32_t> fit(const forest& f, const std::vector<int32_t>& roots);

  // The links written so far for the trees fitted.
  int64_t added() const { return static_cast<int64_t>(rootLinks_.size() + turned_.size()); }

 private:
  // Writes the link (from, to) after every other, of input link input.
  int32_t add(int32_t from, int32_t to, uint32_t input, bool reversed);

  wtree& merged_;
  link_origins* origins_;
  std::vector<bool> taken_;                         // by a tree, in the direction it has now
  std::unordered_map<int32_t, int32_t> rootLinks_;  // a root's own root link
  std::unordered_map<int32_t, int32_t> turned_;     // a link's copy the other way
};
