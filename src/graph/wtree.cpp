#include "graph/wtree.h"

#include "base/output.h"
#include "graph/level_walk.h"

wtree::wtree(link_pool* from) : pool(from) {
  walkTree(from, nullptr);
  numNodes = static_cast<int32_t>(nodes.size());
}

void wtree::takeComponent(link_pool* from, level_walk* wide) {
  size_t firstLink = links.size();
  hangNext();
  walkTree(from, wide);
  recordSpan(firstLink);
}

void wtree::walkTree(link_pool* from, level_walk* wide) {
  // Node numbers continue from those already in the tree; the node index
  // keeps each identifier's number, which only the nodes of the component
  // being walked are compared with.
  const int32_t base = nodeBase();
  const wlink seed = from->takeFirst();
  size_t start = nodes.size();
  int32_t first = static_cast<int32_t>(start) + base;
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
  // entries and lists prefetched. At 10 M powerlaw links (the walk alone,
  // medians of 7 to 9 runs, with the machine shared), entries 8 ahead took
  // 0.42 s against 0.48 s without, 0.49 s at 4, 0.45 s at 16 and 0.47 s at
  // 32; lists 4 ahead 0.40 s against 0.47 s without, 0.42 s at 2 and 0.38 s
  // at 8 and 16, which is within the spread of one setting between runs
  // (0.05 s).
  auto expandNode = [&](size_t i) {
    size_t known = nodes.size();
    if (i + 8 < known) from->prefetchEntry(nodes[i + 8]);
    if (i + 4 < known) from->prefetchList(nodes[i + 4]);
    int32_t k = static_cast<int32_t>(i) + base;
    from->takeLinksOf(nodes[i], [&](int32_t other) {
      int32_t& otherNumber = from->nodeIndex(other);
      if (otherNumber < 0) {
        otherNumber = static_cast<int32_t>(nodes.size()) + base;
        nodes.push_back(other);
        treeLinks.push_back(static_cast<int32_t>(links.size()));
        from->prefetchList(other);
      }
      links.emplace_back(k, otherNumber);
    });
  };
  // Expanding the nodes one by one in order of discovery visits them level by
  // level: [i, end) is one level, and what it discovers the next.
  for (size_t i = start; i < nodes.size();) {
    size_t end = nodes.size();
    if (wide != nullptr && wide->takes(*from, nodes, i, end)) {
      wide->expand(from, this, i, end, base);
      i = end;
      continue;
    }
    for (; i < end; ++i) expandNode(i);
  }
}

wtree::wtree(std::vector<std::unique_ptr<wtree>>* trees) : numNodes(1), merged_(true) {
  mergeTrees(trees);
}

void wtree::mergeTrees(std::vector<std::unique_ptr<wtree>>* trees) {
  for (auto& t : *trees) {
    mergeTree(*t);
    t->links = {};
    t->treeLinks = {};
    t->nodes = {};
  }
}

void wtree::mergeTree(const wtree& t) {
  size_t firstLink = links.size();
  hangNext();
  // Position j of the component is position base + j here, so its tree
  // links move by base as they are: still ascending.
  int32_t offset = numNodes;
  int32_t base = static_cast<int32_t>(links.size());
  for (const wlink& l : t.links) links.emplace_back(offset + l.source, offset + l.destination);
  for (int32_t p : t.treeLinks) treeLinks.push_back(base + p);
  nodes.insert(nodes.end(), t.nodes.begin(), t.nodes.end());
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
