// graph_file: the writer of the graph file, the visualiser's text format: a
// fixed template with the node and link counts, the link list and the
// tree-link positions filled in, and the optional attributes $name, $color
// and $cut after them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/tuning.h"

class name_shards;
class output;
class wtree;
struct grown_tree;
struct node_cut;
struct input_attributes;

// What a writer tells about the names it wrote.
struct label_counts {
  uint64_t replaced = 0;  // names with bytes 0x00-0x02, written as '?'
};

// What goes into the graph file besides the tree, and how it is formatted:
// lists in chunks of tuning::chunkLines lines, on up to threads threads,
// written in order. The bytes are the same whatever the two numbers.
struct graph_file_options : tuning {
  // --labels: every node but the root carries its name, looked up by the
  // identifiers in the tree's `nodes`.
  const name_shards* names = nullptr;
  // --color: one colour per node (write/node_colors.h), from which every
  // link takes its own.
  const std::vector<uint32_t>* colors = nullptr;
  // A cut part (graph/keep.h): the int attribute $cut, on each node whose
  // tree children were not all kept, how many were not (on node 0, the
  // components). Not written when empty.
  const std::vector<node_cut>* cuts = nullptr;
  // With colors, --color-by a link attribute: every link's own colour.
  const std::vector<uint32_t>* linkColors = nullptr;
  // --link-attr: the attributes taken from the input (write/attributes.h),
  // after all of the above.
  const input_attributes* attributes = nullptr;
  // --title: the graph's @name, a string; empty: @name is left empty.
  std::string_view title;
  // --tree: the spanning trees after the first (write/spanning_trees.h),
  // their link attributes after all of the above.
  const std::vector<grown_tree>* trees = nullptr;
  int threads = 1;
  // When given, counts the names that had to be changed.
  label_counts* written = nullptr;
};

// Writes the graph file of tree and flushes it. Returns false with *err set
// to "cannot write NAME: REASON" when a byte was lost.
bool write_graph_file(output& out, const wtree& tree, const graph_file_options& how,
                      std::string* err);
