// keep: the part of a graph too big to look at that a viewer can show, cut
// from the merged tree once the walk is done: the largest components, the
// nodes near their roots, the first nodes and links of the breadth-first
// walks. What is kept is a merged tree of its own; the roots, parents and
// node order are those of the whole walk.
#pragma once

#include <cstdint>
#include <vector>

class wtree;

// Which part is kept; each rule at kAll keeps everything. They apply in
// this order: components, depth, then nodes and links.
struct keep_rules {
  static constexpr int64_t kAll = INT64_MAX;
  // --keep: the named roots' components, then the largest others by their
  // nodes (ties to the first), this many in all.
  int64_t components = kAll;
  // --depth: the nodes within this many tree links of their root.
  int64_t depth = kAll;
  // --max-nodes and --max-links: the first nodes of the breadth-first walks,
  // the named roots' components first and then the others largest first
  // (their nodes in the whole input, ties to the first), each level by
  // level; stopping before this many nodes would be passed, or before the
  // input links between the nodes taken would pass this many.
  int64_t nodes = kAll;
  int64_t links = kAll;

  bool keepsAll() const {
    return components == kAll && depth == kAll && nodes == kAll && links == kAll;
  }
};

// A kept node whose tree children were not all kept, with how many were
// not; node 0's children are the components.
struct node_cut {
  int32_t node;
  int32_t children;
};

// What the cut left out.
struct keep_result {
  int64_t droppedNodes = 0;
  int64_t droppedLinks = 0;  // input links: the root links aside
  int64_t droppedComponents = 0;
  std::vector<node_cut> cuts;  // ascending by node; empty when nothing was cut
};

// Cuts tree down, in place, to the part rules keep: the kept nodes keep
// their order and are numbered on without gaps, each kept component's
// nodes a prefix of its own (the walk's breadth-first order), and every
// link between two kept nodes is kept, a tree link or not as it was.
// roots are the input identifiers of the named roots, in the order given,
// each the root of its component. Precondition: rules.components is at
// least roots.size(); tree is a finished walk, its components in place.
// Time: a sort of the components for --keep, --max-nodes and --max-links,
// and otherwise in proportion to the components, the kept nodes and the
// links of the kept nodes.
keep_result keep_part(wtree* tree, const keep_rules& rules, const std::vector<int32_t>& roots);
