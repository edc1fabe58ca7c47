#include "graph/wtree.h"

#include "graph/level_walk.h"

void wtree::walkTree(link_pool* from, level_walk* wide) {
  const size_t firstLink = links.size();
  hangNext();
  // Node numbers continue from those already in the tree; the node index
  // keeps each identifier's number, which only the nodes of the component
  // being walked are compared with.
  const wlink seed = from->takeFirst();
  const size_t start = nodes.size();
  const int32_t first = numNodes;
  nodes.push_back(seed.source);
  from->nodeIndex(seed.source) = first;
  if (seed.destination != seed.source) {
    nodes.push_back(seed.destination);
    from->nodeIndex(seed.destination) = first + 1;
    treeLinks.push_back(static_cast<int32_t>(links.size()));
    links.emplace_back(first, first + 1);
  } else {
    // A self-loop seed is one node; its loop is not a tree link.
    links.emplace_back(first, first);
  }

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
  for (size_t i = start; i < nodes.size();) {
    const size_t end = nodes.size();
    if (wide != nullptr && wide->takes(*from, nodes, i, end)) {
      wide->expand(from, {&nodes, &links, &treeLinks}, i, end);
      i = end;
      continue;
    }
    for (; i < end; ++i) expandNode(i);
  }
  recordSpan(firstLink);
}

void wtree::hangNext() {
  treeLinks.push_back(static_cast<int32_t>(links.size()));
  links.emplace_back(0, numNodes);
}

void wtree::recordSpan(size_t firstLink) {
  component_span s;
  s.firstNode = numNodes;
  s.nodes = static_cast<int32_t>(nodes.size()) + 1 - numNodes;
  s.firstLink = static_cast<int32_t>(firstLink);
  s.links = static_cast<int32_t>(links.size() - firstLink);
  components.push_back(s);
  numNodes = static_cast<int32_t>(nodes.size()) + 1;
}
