// page: the --html writer. One self-contained HTML file that draws the
// merged tree in the Poincare disk: the page's markup, style and script
// (src/page/, built into the executable) around the graph's data, deflated
// and base64-coded.
//
// The data before deflating, all numbers little-endian:
//   "SPT1"  u32 numNodes  u32 numNonTreeLinks  u32 flags (bit 0: depth colours first,
//           bit 1: parents by the degree rule, graph/parent_choice.h,
//           bit 2: the cut follows the input order,
//           bit 3: the start node follows the cut,
//           bit 4: the attributes follow the directions,
//           bit 5: further trees follow the title,
//           bit 6: the attribute the page opens coloured by follows the
//           attributes,
//           bit 7: the first tree is a max or min forest, hung again from
//           a new root rather than walked again)
//   u32 rootColor  u32 hueCount  u32 hues[hueCount]  u32 rampCount  u32 ramp[rampCount]
//   nodes 1 .. numNodes-1:  varint zigzag(parent[i] - parent[i-1]), parent[0] read as 0
//   every non-tree link:    varint zigzag(source - previous source)
//                           varint zigzag(destination - source)
//   varint the length in bytes of the input order, then the input order:
//   for nodes 1 .. numNodes-1 in turn, the ranks there of the node's links,
//   where a link's rank at a node is the number of the node's input links
//   before it in the input (a self-loop counts once at its node). The
//   node's links come in this order: the link to its parent (unless that is
//   node 0), those to its children in node order, its non-tree links in the
//   order above (a self-loop once). Each rank is a varint, less one more
//   than the rank before it when both are of links the node gathered, of
//   one kind: two to children, or two non-tree links whose other ends are
//   not below the node (the walk gathers a node's links in input order, so
//   this is never negative). The last link's rank is left out: it is the
//   one left.
//   with flags bit 2, the cut (graph/keep.h): varint the count of nodes
//   that lost tree children, then for each in ascending order varint its
//   number less the one before (the first less 0), varint how many it lost
//   (node 0: components)
//   with flags bit 3, varint the node the page opens on (the first --root)
//   the directions, ceil((numNodes - 1 + numNonTreeLinks) / 8) bytes, bit k
//   of the data's bits at bit k % 8 of byte k / 8: for k < numNodes - 1,
//   whether node k + 1's tree link is written against its input direction
//   (the child was the input's source; 0 for a link to node 0), then for
//   each non-tree link in the order above whether it is (its destination
//   was the input's source)
//   with flags bit 4, the attributes of --link-attr and --nodes
//   (write/page_attributes.h)
//   with flags bit 6, varint the place among them of the attribute of
//   --color-by (the link attributes first, from 0)
//   varint the length in bytes of the title, then the title
//   (append_display_name)
//   with flags bit 5, the trees after the first (write/page_trees.h)
//   nodes 1 .. numNodes-1:  the display name (append_display_name), then '\n'
// A varint is 7 bits a byte, low bits first, the high bit set on every byte
// but the last; zigzag(v) is 2v for v >= 0 and -2v-1 for v < 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/tuning.h"

class name_shards;
class output;
class progress;
class wtree;
struct input_attributes;
struct link_ranks;
struct node_cut;
struct page_trees;

// The most nodes a page takes, the most measured to open: a chain of 30 M
// links opens in Chromium, if slowly and in several GB (doc/performance.md,
// "The page's limits"; bench/page --limit).
constexpr int64_t kMaxPageNodes = 30000000;

// How the page is written; of its tuning, the longest names section and
// the largest data deflated (tuning::pageNames, tuning::pageDeflated).
struct page_settings : tuning {
  bool depthColors = false;  // the page starts coloured by depth instead of by component
  // Told how far the data and its compression are, when set.
  progress* meter = nullptr;
  // The page's title, which also names the pictures it saves.
  std::string title = "spantree";
  // Every node hangs from its best-linked neighbour one level up, and
  // re-rooting in the page walks by the same rule.
  bool parentsByDegree = false;
  // A cut part's nodes that lost tree children (graph/keep.h); none when
  // null or empty.
  const std::vector<node_cut>* cuts = nullptr;
  // The node the page opens on, the first root named; 0: the page chooses.
  int32_t startNode = 0;
  // The attributes of --link-attr and --nodes; none when null.
  const input_attributes* attributes = nullptr;
  // The place among the attributes (the link attributes first) of the one
  // the page opens coloured by, --color-by's; -1: none.
  int64_t colorBy = -1;
  // The trees of --tree after the first, which the page switches between;
  // none when null.
  const page_trees* trees = nullptr;
  // The first tree is a max or min forest (a --tree 'max:' or 'min:' rule),
  // which re-rooting in the page hangs again from the new root.
  bool firstForest = false;
};

// Writes the page of the merged tree, whose nodes are named by their
// identifiers in names and whose links have the ranks ranks, and flushes
// it. Returns false with *err set: when the graph is too large for a page
// (nothing written then), or to "cannot write NAME: REASON" when a byte
// was lost.
bool write_page(output& out, const wtree& merged, const link_ranks& ranks, const name_shards& names,
                const page_settings& settings, std::string* err);
