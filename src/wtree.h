// wtree: a spanning tree over a graph together with the graph's other links.
//
// A component tree is built from the link pool: the first link not yet taken
// is the seed, and the tree gathers breadth-first every link of the seed's
// connected component, numbering its nodes 0, 1, 2, ... in order of
// discovery. The merged tree hangs every component tree from a new root
// node 0; it is what the graph file shows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "link_pool.h"
#include "wlink.h"

class name_table;
class output;

// What --labels writes: the name of every final node but the root.
struct node_labels {
  const name_table* names = nullptr;
  std::vector<int32_t> identifiers;  // input identifiers of final nodes 1, 2, ...
};

// What the writer tells about the names it wrote.
struct label_counts {
  uint64_t replaced = 0;  // names with bytes 0x00-0x02, written as '?'
};

class wtree {
 public:
  // Component tree: entry i is the input identifier of local node i, in
  // discovery order. Merged tree: empty.
  std::vector<int32_t> nodes;
  // Positions in `links` of the spanning tree's links, ascending.
  std::vector<int32_t> treeLinks;
  // Component tree: the length of `nodes`. Merged tree: the node count of
  // the merged graph, root included.
  int32_t numNodes = 0;
  // Tree and non-tree links in the order they were added: local node numbers
  // in a component tree, final node numbers in the merged tree.
  std::vector<wlink> links;
  // Component tree only: the pool its links were taken from, whose
  // nodeIndex() maps input identifiers to this tree's local node numbers.
  link_pool* pool = nullptr;

  // Builds the component tree of the pool's first link not yet taken and
  // takes all of its links. Precondition: the pool is not empty.
  explicit wtree(link_pool* from);
  // Makes this the component tree of the pool's next component, as the
  // constructor does, reusing the storage of the lists: the run builds
  // millions of tiny trees one after the other. Precondition as above.
  void rebuild(link_pool* from);

  // The merged tree of no component tree yet: the root alone.
  wtree() : numNodes(1) {}
  // The merged tree of trees. Each component tree's lists are released once
  // copied, since nothing reads them afterwards.
  explicit wtree(std::vector<std::unique_ptr<wtree>>* trees);
  // Merged tree: hangs one more component tree from the root, after those
  // merged before.
  void mergeTree(const wtree& component);

  // The tree report and the graph file writer live in wtree_output.cpp.

  // The tree report: every link as "S : D", then the link, node and
  // remaining-pool counts.
  void printTree(output& out) const;

  // Writes the graph file and flushes it; with labels, every node but the
  // root also carries its name, and *written (when given) counts the names
  // that had to be changed; with colors (node_colors.h, one entry per node),
  // every node and link its colour. Returns 0 when every byte was written,
  // -1 otherwise (out.error() tells why).
  int outputWalrusFormat(output& out, const node_labels* labels = nullptr,
                         label_counts* written = nullptr,
                         const std::vector<uint32_t>* colors = nullptr) const;

 private:
  void walkTree();
  void mergeTrees(std::vector<std::unique_ptr<wtree>>* trees);
};
