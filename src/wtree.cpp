#include "wtree.h"

#include "output.h"

wtree::wtree(link_pool* from) { rebuild(from); }

void wtree::rebuild(link_pool* from) {
  pool = from;
  nodes.clear();
  treeLinks.clear();
  links.clear();
  numNodes = 0;
  const wlink seed = pool->takeFirst();
  nodes.push_back(seed.source);
  pool->nodeIndex(seed.source) = 0;
  if (seed.destination != seed.source) {
    nodes.push_back(seed.destination);
    pool->nodeIndex(seed.destination) = 1;
    links.emplace_back(0, 1);
    treeLinks.push_back(0);
  } else {
    // A self-loop seed is one node; its loop is not a tree link.
    links.emplace_back(0, 0);
  }
  walkTree();
}

void wtree::walkTree() {
  // Expanding the nodes one by one in order of discovery visits them level by
  // level, exactly as passes over the levels would. Every gathered link leads
  // from the expanded node to its other end, whatever its input direction.
  // A node's list is prefetched when it is discovered, and nodes a few
  // places ahead in the queue have their entries and lists prefetched.
  for (size_t i = 0; i < nodes.size(); ++i) {
    size_t known = nodes.size();
    if (i + 8 < known) pool->prefetchEntry(nodes[i + 8]);
    if (i + 4 < known) pool->prefetchList(nodes[i + 4]);
    int32_t k = static_cast<int32_t>(i);
    pool->takeLinksOf(nodes[i], [&](int32_t other) {
      int32_t& otherLocal = pool->nodeIndex(other);
      if (otherLocal < 0) {
        otherLocal = static_cast<int32_t>(nodes.size());
        nodes.push_back(other);
        treeLinks.push_back(static_cast<int32_t>(links.size()));
        pool->prefetchList(other);
      }
      wlink l;
      l.setlink(k, otherLocal);
      links.push_back(l);
    });
  }
  numNodes = static_cast<int32_t>(nodes.size());
}

wtree::wtree(std::vector<std::unique_ptr<wtree>>* trees) : numNodes(1) { mergeTrees(trees); }

void wtree::mergeTrees(std::vector<std::unique_ptr<wtree>>* trees) {
  for (auto& t : *trees) {
    mergeTree(*t);
    t->links = {};
    t->treeLinks = {};
    t->nodes = {};
  }
}

void wtree::mergeTree(const wtree& t) {
  int32_t offset = numNodes;
  wlink root;
  root.setlink(0, offset + t.links.front().source);
  treeLinks.push_back(static_cast<int32_t>(links.size()));
  links.push_back(root);

  // Position j of the component is position base + j here, so its tree
  // links move by base as they are: still ascending.
  int32_t base = static_cast<int32_t>(links.size());
  for (const wlink& l : t.links) {
    wlink moved;
    moved.setlink(offset + l.source, offset + l.destination);
    links.push_back(moved);
  }
  for (int32_t p : t.treeLinks) treeLinks.push_back(base + p);
  numNodes = offset + static_cast<int32_t>(t.nodes.size());
}
