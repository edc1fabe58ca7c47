#include "graph/wtree.h"

#include <algorithm>

#include "graph/level_walk.h"

void wtree::walkTree(link_pool* from, int32_t root, level_walk* wide) {
  const size_t firstLink = links.size();
  hangNext();
  // Node numbers continue from those already in the tree; the node index
  // keeps each identifier's number, which only the nodes of the component
  // being walked are compared with. A self-loop's other end is its node,
  // never numbered below it: the loop is taken as a link that is not a tree
  // link, and a component of self-loops alone is one node.
  const size_t start = nodes.size();
  nodes.push_back(root);
  from->nodeIndex(root) = numNodes;

  // Every gathered link leads from the expanded node to its other end,
  // whatever its input direction. A node's list is prefetched when it is
  // discovered, and nodes a few places ahead in the queue have their
  // entries and lists prefetched (link_pool::prefetchAhead).
  auto expandNode = [&](size_t i) {
    from->prefetchAhead(nodes, i, nodes.size());
    const int32_t k = static_cast<int32_t>(i) + 1;
    from->takeLinksOf(nodes[i], [&](int32_t other) {
      int32_t& otherNumber = from->nodeIndex(other);
      wlink l;
      if (otherNumber < 0) {
        otherNumber = static_cast<int32_t>(nodes.size()) + 1;
        nodes.push_back(other);
        treeLinks.push_back(static_cast<int32_t>(links.size()));
        from->prefetchList(other);
      }
      l.setlink(k, otherNumber);
      links.push_back(l);
    });
  };
  // Expanding the nodes one by one in order of discovery visits them level by
  // level: [i, end) is one level, and what it discovers the next.
  int32_t depth = 0;
  int64_t depthSum = 0;
  for (size_t i = start; i < nodes.size(); ++depth) {
    const size_t end = nodes.size();
    depthSum += int64_t{depth} * static_cast<int64_t>(end - i);
    if (wide != nullptr && wide->takes(*from, nodes, i, end)) {
      wide->expand(from, {&nodes, &links, &treeLinks}, i, end);
      i = end;
      continue;
    }
    for (; i < end; ++i) expandNode(i);
  }
  recordSpan(firstLink, depth - 1, depthSum);
}

void wtree::placeWalkedAhead(size_t ahead) {
  if (ahead == 0) return;
  // Components go by their lowest identifiers; those after the first
  // `ahead` are in that order already.
  std::vector<int32_t> lowest(components.size());
  for (size_t c = 0; c < components.size(); ++c) {
    auto first = nodes.begin() + (components[c].firstNode - 1);
    lowest[c] = *std::min_element(first, first + components[c].nodes);
  }
  auto at = [&lowest](size_t c) { return lowest.begin() + static_cast<long>(c); };
  auto rotate = [&](size_t first, size_t middle, size_t last) {
    if (first == middle || middle == last) return;
    rotateComponents(first, middle, last);
    std::rotate(at(first), at(middle), at(last));
  };
  // The ones walked ahead put in order among themselves, each moved in
  // front of those before it with higher identifiers.
  for (size_t c = 1; c < ahead; ++c) {
    rotate(static_cast<size_t>(std::upper_bound(at(0), at(c), lowest[c]) - at(0)), c, c + 1);
  }
  // Then, from the first: the components after them with lower identifiers
  // than the first one move in front of them all, and it is in its place.
  // Every other component moves once, the ones walked ahead once for each
  // before them.
  for (size_t first = 0, end = ahead; first < end; ++first) {
    size_t before =
        static_cast<size_t>(std::lower_bound(at(end), lowest.end(), lowest[first]) - at(0));
    rotate(first, end, before);
    first += before - end;
    end = before;
  }
}

void wtree::rotateComponents(size_t first, size_t middle, size_t last) {
  const component_span& end = components[last - 1];
  // Entry i of nodes is node i + 1, and so is that of treeLinks: each node
  // has the one tree link that reached it, the root links included.
  const auto n0 = static_cast<long>(components[first].firstNode - 1);
  const auto n1 = static_cast<long>(components[middle].firstNode - 1);
  const auto n2 = static_cast<long>(end.firstNode - 1 + end.nodes);
  const auto l0 = static_cast<long>(components[first].firstLink);
  const auto l1 = static_cast<long>(components[middle].firstLink);
  const auto l2 = static_cast<long>(end.firstLink + end.links);
  const auto nodesBefore = static_cast<int32_t>(n1 - n0),
             nodesAfter = static_cast<int32_t>(n2 - n1);
  const auto linksBefore = static_cast<int32_t>(l1 - l0),
             linksAfter = static_cast<int32_t>(l2 - l1);
  std::rotate(nodes.begin() + n0, nodes.begin() + n1, nodes.begin() + n2);
  std::rotate(treeLinks.begin() + n0, treeLinks.begin() + n1, treeLinks.begin() + n2);
  std::rotate(links.begin() + l0, links.begin() + l1, links.begin() + l2);

  // Node 0 stays the root; every other number moves with its component.
  auto shift = [this](long from, long to, int32_t by) {
    for (auto l = links.begin() + from; l != links.begin() + to; ++l) {
      if (l->source != 0) l->source += by;
      l->destination += by;
    }
  };
  shift(l0, l0 + linksAfter, -nodesBefore);
  shift(l0 + linksAfter, l2, nodesAfter);
  for (long t = n0; t < n0 + nodesAfter; ++t) treeLinks[static_cast<size_t>(t)] -= linksBefore;
  for (long t = n0 + nodesAfter; t < n2; ++t) treeLinks[static_cast<size_t>(t)] += linksAfter;
  for (size_t c = first; c < last; ++c) {
    component_span& s = components[c];
    s.firstNode += c < middle ? nodesAfter : -nodesBefore;
    s.firstLink += c < middle ? linksAfter : -linksBefore;
  }
  std::rotate(components.begin() + static_cast<long>(first),
              components.begin() + static_cast<long>(middle),
              components.begin() + static_cast<long>(last));
}

void wtree::hangNext() {
  treeLinks.push_back(static_cast<int32_t>(links.size()));
  links.emplace_back(0, numNodes);
}

void wtree::recordSpan(size_t firstLink, int32_t depth, int64_t depthSum) {
  component_span s;
  s.firstNode = numNodes;
  s.nodes = static_cast<int32_t>(nodes.size()) + 1 - numNodes;
  s.firstLink = static_cast<int32_t>(firstLink);
  s.links = static_cast<int32_t>(links.size() - firstLink);
  s.depth = depth;
  s.depthSum = depthSum;
  components.push_back(s);
  numNodes = static_cast<int32_t>(nodes.size()) + 1;
}
