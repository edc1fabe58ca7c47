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
  uint64_t replaced = 0;             // set by the writer: names with bytes 0x00-0x02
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

  // The tree report: every link as "S : D", then the link, node and
  // remaining-pool counts. With labels (a component tree): first the line
  // "Component K: nodes A to B of the graph file", A being firstNode, and
  // every link as its two names in double quotes, escaped as in the graph
  // file's $name (labels->replaced counts the names written with '?').
  void printTree(output& out, node_labels* labels = nullptr, int64_t component = 0,
                 int32_t firstNode = 0) const;

  // Writes the graph file and flushes it; with labels, every node but the
  // root also carries its name. Returns 0 when every byte was written, -1
  // otherwise (out.error() tells why).
  int outputWalrusFormat(output& out, node_labels* labels = nullptr) const;

 private:
  void walkTree();
  void mergeTrees(std::vector<std::unique_ptr<wtree>>* trees);
};
