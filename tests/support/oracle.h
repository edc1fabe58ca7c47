// A plain, slow transcription of the converter's rules, used only as the
// reference the real implementation is compared against: lines split with
// std::string, names in a std::unordered_map, every expansion scanning and
// erasing from the whole remaining pool, and a writer built on
// std::ostringstream.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "run/convert.h"

#include "load/line_rules.h"

using oracle_link = std::pair<int32_t, int32_t>;

struct oracle_tree {
  std::vector<int32_t> nodes;
  std::vector<int32_t> treeLinks;
  std::vector<oracle_link> links;
  int32_t numNodes = 0;
};

// The line rules the loader takes (the separator must outlive the
// settings), and of the rest of a run only what the transcription covers.
struct oracle_settings : line_rules {
  bool labels = false;
  bool report = false;
  root_rule rootBy = root_rule::first;
  std::vector<std::string> roots;  // names, each rooting its own component
  parent_rule parentBy = parent_rule::first;
  // The texts of --nodes tables, read by the edge list's rules.
  std::vector<std::string> nodeTables;
};

// The inputs are read in turn, each split into lines on its own, with names
// shared; names, when given, receives the name of every identifier, and
// cells, when given, the cells of settings.valueColumns of every link.
std::vector<oracle_link> oracle_load(const std::vector<std::string>& inputs,
                                     const oracle_settings& settings,
                                     std::vector<std::string>* names = nullptr,
                                     std::vector<std::vector<std::string>>* cells = nullptr);
// The name of every component's root, by the component's place in the
// order of first lines: each name of settings.roots roots its own, every
// other one goes by settings.rootBy; names holds the name of every
// identifier. False, with *err worded as the real run words it, when a name
// is on no line or two names share a component.
bool oracle_roots(const std::vector<oracle_link>& pool, const std::vector<std::string>& names,
                  const oracle_settings& settings, std::map<size_t, std::string>* roots,
                  std::string* err);
// Every component's tree, breadth-first from its root in roots, each node
// hung from its parent by parentBy.
std::vector<oracle_tree> oracle_components(std::vector<oracle_link> pool,
                                           const std::vector<std::string>& names,
                                           const std::map<size_t, std::string>& roots,
                                           parent_rule parentBy = parent_rule::first);
oracle_tree oracle_merge(const std::vector<oracle_tree>& trees);
// With names, the $name attribute of final nodes 1, 2, ..., which are the
// trees' nodes in order.
std::string oracle_graph_file(const oracle_tree& tree,
                              const std::vector<std::string>* names = nullptr,
                              const std::string& attributes = "");
// The type of link attribute k (from 0) of settings.valueColumns by the
// cells of oracle_load(): "int", "double", "bool" or "string".
std::string oracle_link_type(const std::vector<std::vector<std::string>>& cells, size_t k);
// The count link attributes of settings.valueColumns, named v1, v2, ...
// in order, and $reversed, for merged, whose final node n is identifier
// ids[n - 1], from the pool and cells of oracle_load(): the k-th written
// link between two names is the k-th input link between them.
std::string oracle_link_attributes(const oracle_tree& merged, const std::vector<int32_t>& ids,
                                   const std::vector<oracle_link>& pool,
                                   const std::vector<std::vector<std::string>>& cells,
                                   size_t count);
// The attributes of the node tables, one per column after the first, in
// the order of the tables and their columns, each named by its header, for
// merged, whose final node n is identifier ids[n - 1]: each node has the
// values of its name's first row, rows of names on no link left out.
std::string oracle_node_attributes(const oracle_tree& merged, const std::vector<int32_t>& ids,
                                   const std::vector<std::string>& names,
                                   const std::vector<std::string>& tables,
                                   const oracle_settings& settings);
// The tree report of every component, each printed right after it was
// built; with names (of every identifier), each component is placed in the
// graph file's numbering and its links are given by their quoted names.
std::string oracle_report(const std::vector<oracle_tree>& trees, size_t poolLinks,
                          const std::vector<std::string>* names = nullptr);
// The settings that ask convert() for what settings ask of the
// transcription (valueColumns as --link-attr C=vK; not nodeTables, which
// the caller opens); settings.separator
// must outlive them too.
convert_settings real_settings(const oracle_settings& settings);

// All of the above in a row: the graph file, or the reports. When the roots
// cannot be, "" with *refusal set to the message (without refusal, a
// std::runtime_error).
std::string oracle_convert(const std::vector<std::string>& inputs,
                           const oracle_settings& settings = {}, std::string* refusal = nullptr);
std::string oracle_convert(const std::string& text, const oracle_settings& settings = {},
                           std::string* refusal = nullptr);
