// graph_reader: a strict reader of the graph-file format for the tests. It
// takes a file apart by the format's grammar (records of `@key=value;`
// fields, lists of records in brackets, scalar values), independently of the
// writer's templates, and checks what the visualiser relies on: every field
// in its place, counts that match, link ends and value ids in range, values
// of the attribute's type, qualifiers naming attributes that exist.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "write/node_colors.h"

struct graph_attribute {
  std::string name;  // with its '$'
  std::string type;  // bool, int, double or string
  // (id, value as written), ids strictly ascending.
  std::vector<std::pair<int64_t, std::string>> nodeValues, linkValues;
};

// A qualifier: its name and its attributes' (alias, attribute index).
struct graph_qualifier {
  std::string type, name;  // with their '$'
  std::vector<std::pair<std::string, size_t>> attributes;
};

struct parsed_graph {
  int64_t numNodes = 0;
  std::vector<std::pair<int64_t, int64_t>> links;  // (source, destination)
  std::vector<graph_attribute> attributes;
  std::vector<graph_qualifier> qualifiers;
  // The attribute called name, or nullptr.
  const graph_attribute* attribute(const std::string& name) const;
};

// Returns true and fills *g when text is a well-formed graph file; otherwise
// false with *err saying what is wrong and where.
bool read_graph_file(const std::string& text, parsed_graph* g, std::string* err);

// Checks the $color attribute of g against colours derived from g's own
// tree: the tree links ($tree_link) walked from node 0, a component per root
// link in file order, depths counted along the walk. Returns false with *err
// at the first node or link whose colour differs, or when the attribute does
// not give every node and link exactly one value.
bool check_colors(const parsed_graph& g, color_mode mode, std::string* err);

// Whether v is LibSea's DOUBLE token: -?D+.D+([eE][+-]?D+)?
bool is_libsea_double(const std::string& v);
