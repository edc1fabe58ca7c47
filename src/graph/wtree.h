// wtree: a spanning tree over a graph together with the graph's other links.
//
// The walk takes the pool's next connected component: its seed is the first
// link not yet taken, and it gathers breadth-first every link of the seed's
// component, numbering the nodes in order of discovery. The merged tree,
// what the graph file shows, hangs every component from a new root node 0;
// the run walks each component straight into it. A component tree holds one
// component alone, numbered from 0: the same walk into a tree of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/huge_pages.h"
#include "graph/link_pool.h"
#include "graph/wlink.h"

class level_walk;
class name_shards;
class output;

// What --labels writes: the name of every node of the merged tree but the
// root, looked up by the identifiers in its `nodes`.
struct node_labels {
  const name_shards* names = nullptr;
};

// What the writer tells about the names it wrote.
struct label_counts {
  uint64_t replaced = 0;  // names with bytes 0x00-0x02, written as '?'
};

// How the graph file is formatted: lists in chunks of chunkLines lines, on
// up to threads threads, written in order. The bytes are the same whatever
// the two numbers. On 8 threads into a fresh file, chunks of 2^14 lines
// (about 0.7 MB) took 0.22 s for 10 M links, 2^12 as long, 2^16 0.27 s.
struct write_settings {
  int threads = 1;
  size_t chunkLines = size_t{1} << 14;
};

// One component in the merged tree, as the walk left it. Its nodes are
// firstNode .. firstNode + nodes - 1; its links are the positions firstLink
// .. firstLink + links - 1 of the merged tree's `links`, the first of which
// is the root link that hangs it from node 0 (a tree link), followed by the
// component's own links in the order the walk gathered them. The spans come
// in component order and tile `links`; the colours, the page and the report
// read them.
struct component_span {
  int32_t firstNode;
  int32_t nodes;
  int32_t firstLink;
  int32_t links;
};

class wtree {
 public:
  // Input identifiers, in discovery order: entry i is local node i of a
  // component tree, node i + 1 of the merged tree.
  huge_vector<int32_t> nodes;
  // Positions in `links` of the spanning tree's links, ascending.
  huge_vector<int32_t> treeLinks;
  // The node count: the length of `nodes` in a component tree, one more (the
  // root) in the merged tree.
  int32_t numNodes = 0;
  // Tree and non-tree links in the order they were added: local node numbers
  // in a component tree, final node numbers in the merged tree. A link
  // always leads from the node being expanded to its other end.
  huge_vector<wlink> links;
  // Merged tree only: every component, in order.
  std::vector<component_span> components;
  // Component tree only: the pool its links were taken from (its remaining()
  // is what the tree report tells).
  link_pool* pool = nullptr;

  // The component tree of the pool's first link not yet taken; takes all of
  // its links. Precondition: the pool is not empty.
  explicit wtree(link_pool* from);

  // The merged tree of no component yet: the root alone.
  wtree() : numNodes(1), merged_(true) {}
  // Merged tree: walks the pool's next component straight into this tree,
  // hung from the root after those before, and records its span; with wide,
  // levels with entries enough are expanded on its threads, into the same
  // lists. Precondition: the pool is not empty; the lists have room
  // reserved for the whole run where their growth should not cost copies.
  void takeComponent(link_pool* from, level_walk* wide = nullptr);

  // The merged tree of component trees, hung from the root in list order.
  // Each component tree's lists are released once copied, since nothing
  // reads them afterwards.
  explicit wtree(std::vector<std::unique_ptr<wtree>>* trees);
  // Merged tree: hangs one more component tree from the root, after those
  // merged before, as takeComponent would have walked it.
  void mergeTree(const wtree& component);

  // The tree report and the graph file writer live in wtree_output.cpp.

  // The tree report: for every component, its links in local numbers as
  // "S : D", then its link and node counts and the links the pool had left
  // when it was taken. With labels (merged tree only), each component is
  // preceded by the line "Component K: nodes A to B of the graph file" and
  // every link is its two names in double quotes, escaped as in the graph
  // file's $name; *written (when given) counts the links with a name
  // written with '?'.
  void printTree(output& out, const node_labels* labels = nullptr,
                 label_counts* written = nullptr) const;

  // Writes the graph file and flushes it; with labels (merged tree only),
  // every node but the root also carries its name, and *written (when given)
  // counts the names that had to be changed; with colors (node_colors.h, one
  // entry per node), every node and link its colour. Returns 0 when every
  // byte was written, -1 otherwise (out.error() tells why).
  int outputWalrusFormat(output& out, const node_labels* labels = nullptr,
                         label_counts* written = nullptr,
                         const std::vector<uint32_t>* colors = nullptr,
                         const write_settings& how = write_settings()) const;

 private:
  // The number of the node nodes[i] is i + nodeBase().
  int32_t nodeBase() const { return merged_ ? 1 : 0; }
  void walkTree(link_pool* from, level_walk* wide);
  void mergeTrees(std::vector<std::unique_ptr<wtree>>* trees);
  // Merged tree: the root link of a component whose first node comes next.
  void hangNext();
  // Merged tree: the span of the component added since hangNext().
  void recordSpan(size_t firstLink);

  bool merged_ = false;
};
