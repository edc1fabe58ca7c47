// wtree: the merged spanning tree of the whole graph, with the graph's other
// links. The walk (walkTree, walkPlanned) lays out one component after the
// other, numbering each one's nodes in breadth-first order of discovery
// from its root, after those of the components before it; mergeTrees() then
// hangs every component from a new root node 0, in the order of its seed
// (the first input link it holds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/huge_pages.h"
#include "graph/link_pool.h"
#include "graph/parent_choice.h"
#include "graph/wlink.h"

class level_walk;
class output;
class thread_team;
struct planned_component;
struct graph_file_options;
struct tree_report_options;

// One component in the merged tree. The walk sets its sizes and depths,
// mergeTrees() its first node and link. Its nodes are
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
  // The depth of its deepest node and the sum of its nodes' depths, its
  // root being at depth 0.
  int32_t depth;
  int64_t depthSum;
};

class wtree {
 public:
  // Input identifiers, in discovery order: entry i is node i + 1.
  huge_unset_vector<int32_t> nodes;
  // Positions in `links` of the spanning tree's links, ascending.
  huge_unset_vector<int32_t> treeLinks;
  // The node count: the length of `nodes` and the root.
  int32_t numNodes = 1;
  // Tree and non-tree links in the order they were added, in node numbers.
  // A link always leads from the node being expanded to its other end.
  huge_vector<wlink> links;
  // Every component, in order.
  huge_unset_vector<component_span> components;

  // Walks the component of input identifier root into this tree,
  // breadth-first from root, each node's links taken in input order, after
  // the components walked before: numbers its nodes on from the last, root
  // first, leaves the place of its root link first among its links, and
  // adds its span's sizes and depths (mergeTrees() places it). With wide,
  // levels with entries enough are expanded on its threads, into the same
  // lists.
  // Precondition: root's component is not walked yet; the lists have room
  // reserved for the whole run where their growth should not cost copies.
  // With parents, every level is expanded by the degree rule
  // (graph/parent_choice.h) on its threads instead, wide unused.
  void walkTree(link_pool* from, int32_t root, level_walk* wide = nullptr,
                parent_choice* parents = nullptr);

  // Walks the components plan[0 .. count - 1], which come next and none of
  // which is walked yet, each from its planned root as walkTree walks it,
  // side by side on the parts threads of team: their sizes tell where each
  // one's nodes and links go, and each part takes a run of consecutive ones
  // with about its share of their links. Meant for components too small
  // for a level to go to the threads. Each node's parent is chosen by
  // rule (graph/parent_choice.h).
  void walkPlanned(link_pool* from, const planned_component* plan, size_t count, thread_team* team,
                   int parts, parent_rule rule = parent_rule::first);

  // Hangs every component walked from the root node 0, in its place: the
  // components walked ahead of their turn, the first `ahead`, go among those
  // after them, which came in the order of their seeds, so that every
  // component stands where its seed is, which is where its lowest input
  // identifier is in identifier order; then each component's span gets its
  // first node and link, and its root link is written. Nodes, links and
  // tree links of the components that move are renumbered to match, in one
  // pass over them whatever their order, with room taken only to set aside
  // the components walked ahead that move. On up to threads threads.
  // Precondition: every component is walked (walkTree, walkPlanned), none
  // merged yet.
  void mergeTrees(size_t ahead, int threads = 1);

  // Thin entries into the writers, which know the formats: the graph file
  // (write/graph_file.h) and the tree report (write/tree_report.h). Each
  // returns false with *err set when a write failed.
  bool outputWalrusFormat(output& out, const graph_file_options& how, std::string* err) const;
  bool printTree(output& out, const tree_report_options& how, std::string* err) const;

 private:
  // The place of the root link of the component walked next, which
  // mergeTrees() fills.
  void openComponent();
  // The sizes and depths of the component walked since openComponent(),
  // whose links start at firstLink.
  void closeComponent(size_t firstLink, int32_t depth, int64_t depthSum);
  // The walk order of the component that ends in each place, when the
  // first `ahead` were walked ahead.
  std::vector<size_t> placesOf(size_t ahead) const;
  // Puts the components in the places order gives from place moved on, the
  // first whose component moves, the first `ahead` having been walked ahead.
  void placeFrom(const std::vector<size_t>& order, size_t ahead, size_t moved);
};
