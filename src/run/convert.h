// convert: one whole run, from the edge lists to the bytes of the graph file
// (or of the tree reports) handed to an output. The threads of a run live
// inside the phases that use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/tuning.h"
#include "graph/keep.h"
#include "graph/parent_choice.h"
#include "graph/root_choice.h"
#include "input/input_list.h"
#include "load/attribute_columns.h"
#include "load/loader.h"
#include "run/input_values.h"
#include "run/link_weights.h"
#include "run/tree_rule.h"
#include "write/graph_file.h"
#include "write/node_colors.h"

class output;
class progress;

struct convert_settings {
  line_rules load;      // how a line becomes a link
  bool labels = false;  // carry the names into the graph file
  bool report = false;  // the tree report of every component instead of the graph file
  color_mode color = color_mode::none;  // the $color attribute of the graph file
  // --link-attr: link attributes from the input's columns, written into
  // the graph file (not into the tree report).
  std::vector<link_attribute_option> linkAttributes;
  // --nodes: node attributes from tables (load/node_table.h), written
  // into the graph file (not into the tree report).
  input_list nodeTables;
  // --color-by: the attribute taken from the input (its name as given or
  // as its identifier) that colours the graph file instead of color.
  std::string colorBy;
  // Count each attribute's distinct values into convert_counts (--stats).
  bool attributeStats = false;
  // The page (write/page.h) instead of the graph file; it has the names,
  // and starts coloured by depth when color says so.
  bool page = false;
  // --title: the graph file's @name; empty when not given, and @name
  // stays empty.
  std::string title;
  // The page's title, which also names its pictures: --title, else the
  // first input's file name ("spantree" for standard input).
  std::string pageTitle = "spantree";
  // The root of every component's tree: a name of roots for its own
  // component (compared byte for byte; each component may have one),
  // rootBy for the others.
  root_rule rootBy = root_rule::first;
  std::vector<std::string> roots;
  // The parent of every node among its neighbours one level up.
  parent_rule parentBy = parent_rule::first;
  // --keep, --depth, --max-nodes and --max-links: only this part of the
  // walked graph is written (graph/keep.h); every writer sees it alone.
  keep_rules keep;
  // --tree: every spanning tree written, resolved (run/tree_rule.h); the
  // first is the walk's, whose roots and parents the three above are then,
  // and the others are grown after it (graph/forest_links.h). A max or min
  // first tree is grown over the walk's links and numbers the nodes instead
  // (run/first_tree.h), the walk's parents being then of no account. Empty:
  // the walk's alone.
  std::vector<tree_rule> trees;
  progress* meter = nullptr;
  // Threads for the phases that use them (1 to kMaxThreads); the bytes
  // written are the same for every count.
  int threads = 1;
  // Every size, threshold and limit; a run hands each to its layer, and
  // tests lower them.
  tuning tune;
};

struct convert_counts {
  load_counts load;                 // summed over the inputs
  std::vector<load_counts> inputs;  // each input's own, in order
  int64_t links = 0;
  int64_t names = 0;
  // What the keep rules left out; the counts below describe what is kept.
  int64_t droppedNodes = 0;
  int64_t droppedLinks = 0;
  int64_t droppedComponents = 0;
  int64_t components = 0;
  int64_t largestNodes = 0;  // the component with the most nodes
  int64_t largestLinks = 0;
  int64_t treeLinks = 0;  // inside the components, root links not counted
  // Depths below each component's root, summed over every node and the
  // greatest.
  int64_t depthSum = 0;
  int32_t deepest = 0;
  // --tree: the trees after the first, in order (graph/forest_links.h),
  // and the links written for them besides the input's and the first
  // tree's root links.
  struct tree_count {
    std::string rule;  // as given
    int32_t deepest;
    int64_t depthSum;
    bool weighted, integer;
    int64_t intWeight;
    double weight;
  };
  std::vector<tree_count> trees;
  int64_t treeLinksAdded = 0;
  // A max or min first tree: its rule as given and its total weight (its
  // depths are those above).
  std::string firstRule;
  tree_weight firstWeight;
  uint64_t namesReplaced = 0;  // labels with bytes 0x00-0x02 written as '?'
  // Each attribute taken from the input, the links' first.
  std::vector<attribute_count> attributes;
  // Warnings of the node tables, without "spantree: warning: ".
  std::vector<std::string> warnings;
};

// Reads the inputs in turn as one edge list (names shared; every input split
// into lines on its own) and writes to out. Each input is opened at its turn
// and released, its decoder and buffers with it, when it ends. Returns false
// with *err set to the whole message: an input that cannot be opened or
// read, a limit, or a root that cannot be (nothing was written then), or
// "cannot write NAME: REASON" (out.name).
bool convert(const input_list& inputs, const convert_settings& settings, output& out,
             convert_counts* counts, std::string* err);
