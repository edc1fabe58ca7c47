// spanning_forest: further spanning forests of the graph that the merged
// tree (graph/wtree.h) holds, found over its written links in node numbers
// after the walk: breadth-first ones by a root and a parent rule, and the
// maximum or minimum ones by a numeric link attribute (Kruskal over the
// links sorted once). Each is given as every node's parent and the written
// link that joins them; graph/forest_links.h fits it into the links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/huge_pages.h"
#include "graph/parent_choice.h"
#include "graph/root_choice.h"
#include "graph/wlink.h"

class wtree;
struct link_origins;

// Lists of written links by node number: node n's are entries[start[n] ..
// start[n + 1] - 1], in the order of the links in the merged tree; a
// self-loop is listed once, the root links not at all. Each entry holds
// the link's position and its other end (n itself for a self-loop): the
// walks over the lists read the end there, in order, rather than from the
// link, which cost a cache miss an entry (a further breadth-first tree's
// walk took 0.30 s of a 10 M-link run that way, 0.14 s this way).
struct link_entry {
  uint32_t link;
  int32_t other;
};
struct link_lists {
  huge_vector<uint32_t> start;
  // Unset until placed, so that the threads placing them take the pages'
  // first faults: cleared first on one thread they took from 0.01 to 0.38 s
  // of a 10 M-link run, by how hard the kernel had to look for huge pages.
  huge_unset_vector<link_entry> entries;
  uint32_t degree(int32_t n) const {
    return start[static_cast<size_t>(n) + 1] - start[static_cast<size_t>(n)];
  }
};

// The lists of every link of merged but the root links, made on up to
// threads threads (the same lists for every count): a node's degree is
// then its count of input links, as link_pool::degree counts them.
link_lists list_links(const wtree& merged, int threads = 1);

// A node named as a root: its name, for messages, and its node number.
struct named_node {
  const std::string* name;
  int32_t number;
};

// The root of each component of merged, in component order: a named node
// for its own component, else by rule over lists (its first name, the
// lowest input identifier, or its node with the most links, ties to the
// lowest identifier; lists may be empty by the first rule). False with
// *err set when two named nodes share a component.
bool component_roots(const wtree& merged, const link_lists& lists, root_rule rule,
                     const std::vector<named_node>& named, std::vector<int32_t>* roots,
                     std::string* err);

struct forest {
  // By node number: the parent (0 for a component's root) and the written
  // link from it (-1 for a component's root, whose root link is not
  // written yet); entry 0, the root node, unused.
  std::vector<int32_t> parent, parentLink;
  int32_t deepest = 0;   // below the components' roots
  int64_t depthSum = 0;  // over every node but 0
};

// The breadth-first forest from roots (component_roots): each node's
// links taken in their order in lists; by the first rule a node hangs from
// the node one level up whose links reach it first, by the degree rule
// from the one with the most links, ties to the lowest node number (over
// its first link to it).
forest bfs_forest(const wtree& merged, const link_lists& lists, const std::vector<int32_t>& roots,
                  parent_rule parents);

// The order of an input link's value in weighted_forest: values mapped to
// unsigned numbers in the order the links are to be taken, kNoValue for a
// link without one.
constexpr uint64_t kNoValue = UINT64_MAX;
// An int's (below 2^32) and a double's place in the order of the maximum
// or minimum forest.
uint64_t int_order(int32_t value, bool maximum);
uint64_t real_order(double value, bool maximum);

// The positions of the input links of merged's links but the root links,
// ascending: for a part cut from the graph (graph/keep.h), whose origins
// followed the cut, the input links it holds.
std::vector<uint32_t> held_links(const wtree& merged, const link_origins& origins);

// The spanning forest that takes the links of merged in the order of
// their input links' order[i] (int_order or real_order, by the input link's
// position i, for every input link), ties in input order: Kruskal, each
// link taken when it joins two parts not yet joined. For a part cut from
// the graph, held is its held_links() and order[i] is then that of the
// input link at held[i]. Hung from roots; *taken is given its written links
// in the order taken. Runs on up to threads threads where it pays (the
// keys and the sort; the joining is one pass on one thread); the forest is
// the same for every count.
forest weighted_forest(const wtree& merged, const link_origins& origins,
                       const huge_unset_vector<uint64_t>& order, const std::vector<uint32_t>* held,
                       const std::vector<int32_t>& roots, int threads,
                       std::vector<uint32_t>* taken);

// The input links that the same Kruskal takes over links, the pool's
// (graph/link_pool.h: ends input identifiers below ids, order[i] the order
// of link i), by their positions, in the order taken. Keys and sort on up
// to threads threads, the joining on one; the same for every count.
std::vector<uint32_t> weighted_links(const huge_vector<wlink>& links, int32_t ids,
                                     huge_unset_vector<uint64_t> order, int threads);

// One further tree as the graph file writes it and --stats tells of it.
struct grown_tree {
  std::string name;                // its qualifier's, a LibSea identifier without '$'
  std::vector<int32_t> treeLinks;  // positions in the links, ascending
  int32_t deepest = 0;
  int64_t depthSum = 0;
};
