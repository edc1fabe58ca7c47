#include "graph/keep.h"

#include <algorithm>

#include "graph/wtree.h"

namespace {

// The parent of node v (0 for a component's root): the source of the tree
// link that reached it.
int32_t parent_of(const wtree& t, int32_t v) {
  return t.links[static_cast<size_t>(t.treeLinks[static_cast<size_t>(v - 1)])].source;
}

// The levels of component c among its first `limit` nodes (at least 1),
// up to depth deepest: returns how many nodes they hold, and sets *depth to the last
// one's depth and *depthSum to their nodes' depths summed. A walk numbers
// a component level by level, each level the children of the one before
// in the order of their parents, so a level ends at the first node whose
// parent is not above it; no list of depths is needed.
int32_t levels_within(const wtree& t, const component_span& c, int32_t limit, int64_t deepest,
                      int32_t* depth, int64_t* depthSum) {
  const int32_t stop = c.firstNode + limit;
  int32_t begin = c.firstNode, end = c.firstNode + 1;
  *depth = 0;
  *depthSum = 0;
  while (true) {
    *depthSum += int64_t{*depth} * (end - begin);
    if (end >= stop || *depth >= deepest) break;
    int32_t next = end;
    while (next < stop && parent_of(t, next) < end) ++next;
    begin = end;
    end = next;
    ++*depth;
  }
  return end - c.firstNode;
}

// How many of the first `limit` nodes of component c can be taken, in
// order, before the input links among them would pass *links, which is
// lowered by the links of those taken. Each link is counted at its later
// end, its destination: the walk gathers a link at its end with the lower
// number.
int32_t prefix_within_links(const wtree& t, const component_span& c, int32_t limit, int64_t* links,
                            std::vector<int32_t>* scratch) {
  std::vector<int32_t>& at = *scratch;
  at.assign(static_cast<size_t>(limit), 0);
  const int32_t end = c.firstNode + limit;
  // A component's links come by source, in the order of its nodes.
  for (int32_t j = c.firstLink + 1; j < c.firstLink + c.links; ++j) {
    const wlink& l = t.links[static_cast<size_t>(j)];
    if (l.source >= end) break;
    if (l.destination < end) ++at[static_cast<size_t>(l.destination - c.firstNode)];
  }
  int32_t taken = 0;
  for (; taken < limit && at[static_cast<size_t>(taken)] <= *links; ++taken) {
    *links -= at[static_cast<size_t>(taken)];
  }
  return taken;
}

// The components in the order the rules take them: those of the named
// roots in the order given, then the others by their nodes, most first,
// ties to the first. 4 bytes a component, and as many again while sorting:
// at 64 M powerlaw links, 1.26 M components.
std::vector<int32_t> rank_components(const wtree& t, const std::vector<int32_t>& roots) {
  const auto count = static_cast<int32_t>(t.components.size());
  std::vector<int32_t> order(roots.size(), -1);
  order.reserve(static_cast<size_t>(count));
  for (int32_t c = 0; c < count; ++c) {
    const int32_t root =
        t.nodes[static_cast<size_t>(t.components[static_cast<size_t>(c)].firstNode - 1)];
    auto at = std::find(roots.begin(), roots.end(), root);
    if (at != roots.end()) {
      order[static_cast<size_t>(at - roots.begin())] = c;
    } else {
      order.push_back(c);
    }
  }
  std::stable_sort(order.begin() + static_cast<long>(roots.size()), order.end(),
                   [&t](int32_t a, int32_t b) {
                     return t.components[static_cast<size_t>(a)].nodes >
                            t.components[static_cast<size_t>(b)].nodes;
                   });
  return order;
}

// How many of each component's first nodes the rules keep.
std::vector<int32_t> kept_prefixes(const wtree& t, const keep_rules& rules,
                                   const std::vector<int32_t>& roots) {
  const size_t count = t.components.size();
  std::vector<int32_t> keep(count);
  for (size_t c = 0; c < count; ++c) keep[c] = t.components[c].nodes;
  const bool bounded = rules.nodes != keep_rules::kAll || rules.links != keep_rules::kAll;
  std::vector<int32_t> order;
  if (rules.components != keep_rules::kAll || bounded) order = rank_components(t, roots);
  for (size_t i = 0; i < order.size(); ++i) {
    if (static_cast<int64_t>(i) >= rules.components) keep[static_cast<size_t>(order[i])] = 0;
  }
  if (rules.depth != keep_rules::kAll) {
    int32_t depth;
    int64_t depthSum;
    for (size_t c = 0; c < count; ++c) {
      if (keep[c] == 0) continue;
      keep[c] = levels_within(t, t.components[c], keep[c], rules.depth, &depth, &depthSum);
    }
  }
  if (!bounded) return keep;
  std::vector<int32_t> scratch;
  int64_t nodes = rules.nodes, links = rules.links;
  bool stopped = false;
  for (int32_t k : order) {
    const auto c = static_cast<size_t>(k);
    if (stopped || keep[c] == 0) {
      keep[c] = 0;
      continue;
    }
    int32_t taken = static_cast<int32_t>(std::min<int64_t>(keep[c], nodes));
    if (links != keep_rules::kAll) {
      // Every node after the root adds its tree link at least, so no more
      // than links + 1 can be taken: the counts need no more room.
      const auto most = static_cast<int32_t>(std::min<int64_t>(taken, links + 1));
      taken = prefix_within_links(t, t.components[c], most, &links, &scratch);
    }
    stopped = taken < keep[c];
    keep[c] = taken;
    nodes -= taken;
  }
  return keep;
}

}  // namespace

keep_result keep_part(wtree* tree, const keep_rules& rules, const std::vector<int32_t>& roots) {
  wtree& t = *tree;
  keep_result result;
  const std::vector<int32_t> keep = kept_prefixes(t, rules, roots);
  const size_t count = t.components.size();
  const int64_t inputLinks = static_cast<int64_t>(t.links.size() - count);
  const int64_t wholeNodes = t.numNodes;
  for (int32_t k : keep) result.droppedComponents += k == 0;
  if (result.droppedComponents > 0) {
    result.cuts.push_back({0, static_cast<int32_t>(result.droppedComponents)});
  }

  // Everything moves towards the front, never past where it is read: each
  // list is written at or before the place being read, and a component is
  // read (its parents and depths) before it is written.
  size_t nodeAt = 0, linkAt = 0, spanAt = 0;
  for (size_t c = 0; c < count; ++c) {
    const component_span whole = t.components[c];
    const int32_t kept = keep[c];
    if (kept == 0) continue;
    component_span s = whole;
    s.firstNode = static_cast<int32_t>(nodeAt) + 1;
    s.firstLink = static_cast<int32_t>(linkAt);
    s.nodes = kept;
    const int32_t end = whole.firstNode + kept;  // the first node not kept
    if (kept < whole.nodes) {
      levels_within(t, whole, kept, keep_rules::kAll, &s.depth, &s.depthSum);
      // The nodes cut below kept parents come first among those cut, as
      // their parents come first.
      for (int32_t v = end; v < whole.firstNode + whole.nodes;) {
        const int32_t parent = parent_of(t, v);
        if (parent >= end) break;
        int32_t children = 0;
        for (; v < whole.firstNode + whole.nodes && parent_of(t, v) == parent; ++v) ++children;
        result.cuts.push_back({parent - whole.firstNode + s.firstNode, children});
      }
    }
    const int32_t shift = whole.firstNode - s.firstNode;
    std::copy(t.nodes.begin() + (whole.firstNode - 1), t.nodes.begin() + (end - 1),
              t.nodes.begin() + static_cast<long>(nodeAt));
    // The tree links come in the order of the nodes they reach: node v's is
    // the next one.
    int32_t v = whole.firstNode;
    for (int32_t j = whole.firstLink; j < whole.firstLink + whole.links; ++j) {
      const wlink l = t.links[static_cast<size_t>(j)];
      if (l.source >= end) break;
      if (l.destination >= end) continue;
      if (v < end && t.treeLinks[static_cast<size_t>(v - 1)] == j) {
        t.treeLinks[static_cast<size_t>(v - 1 - shift)] = static_cast<int32_t>(linkAt);
        ++v;
      }
      t.links[linkAt++].setlink(l.source == 0 ? 0 : l.source - shift, l.destination - shift);
    }
    s.links = static_cast<int32_t>(linkAt) - s.firstLink;
    t.components[spanAt++] = s;
    nodeAt += static_cast<size_t>(kept);
  }
  t.nodes.resize(nodeAt);
  t.treeLinks.resize(nodeAt);
  t.links.resize(linkAt);
  t.components.resize(spanAt);
  t.numNodes = static_cast<int32_t>(nodeAt) + 1;

  result.droppedNodes = wholeNodes - t.numNodes;
  result.droppedLinks = inputLinks - static_cast<int64_t>(t.links.size() - spanAt);
  return result;
}
