// page_trees: the spanning trees of --tree after the first as the page
// carries them (write/page.h, flags bit 4), each node's parent in each
// tree told by the place of its link to it among the node's links.
//
// The section, after the title and before the names:
//   varint the count of trees, the first one included, then for each its
//   name (the rule as given, as append_display_name of write/display_name.h
//   shows it): varint its length in bytes, then the name
//   for each tree after the first: varint its kind (0 a bfs tree by the
//   first parent rule, 1 a bfs tree by the degree rule, 2 a max or min
//   one), varint the length in bytes of its places, then the places: for
//   nodes 1 .. numNodes-1 a varint, 0 for the root of its component in
//   that tree, else 1 + the place of the link to its parent among the
//   node's links in the page's order: the link to its parent in the first
//   tree (unless that is node 0), those to its children there in node
//   order, then its non-tree links in the page's order (a self-loop once).
//   A tree costs a byte a node where no node has 127 links or more before
//   its parent's, and the page reads it only when it is first shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class wtree;

struct page_tree {
  enum class kind : uint8_t { bfsFirst = 0, bfsDegree = 1, weighted = 2 };
  std::string name;  // the rule as given, as the page shows it: its control lists it
  kind how = kind::bfsFirst;
  // By node number: the place in the merged tree's links of the link to
  // the node's parent, -1 for a component's root (graph/spanning_forest.h).
  std::vector<int32_t> parentLink;
};

// The trees a page draws besides the first, which firstName names (as the
// page shows it).
struct page_trees {
  std::string firstName;
  std::vector<page_tree> further;
};

// Appends the section of trees to to, for the merged tree whose first tree
// gives each node its parent and whose links of that tree inTree marks.
void append_page_trees(const wtree& merged, const std::vector<int32_t>& parent,
                       const std::vector<bool>& inTree, const page_trees& trees, std::string* to);
