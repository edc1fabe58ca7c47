// input_values: what a run takes from its input besides the links, the
// attributes of --link-attr and --nodes, from the edge list's loading to
// the colours of --color-by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/tuning.h"
#include "input/input_list.h"
#include "load/attribute_columns.h"
#include "load/line_rules.h"

class name_shards;
class wtree;
struct link_origins;

// Each attribute taken from the input, as --stats tells it: whether it is
// a node attribute, its identifier, type, nodes or links with a value and,
// when counted, its distinct values.
struct attribute_count {
  bool node;
  std::string identifier;
  attribute_type type;
  uint64_t values, distinct;
};

// What the run asks of them, of its settings (run/convert.h); the tuning
// sizes the stretches of a node table's rows (its blockBytes).
struct input_value_settings : tuning {
  const line_rules* load = nullptr;        // the node tables are split as the edge list
  const input_list* nodeTables = nullptr;  // --nodes
  const std::string* colorBy = nullptr;    // --color-by, or empty
  bool distinct = false;                   // count each attribute's distinct values
  int threads = 1;
};

struct input_values {
  std::unique_ptr<attribute_columns> links, nodes;
  // --color-by: the attribute, as attribute k of links or of nodes.
  const attribute_columns* colorBy = nullptr;
  size_t colorByIndex = 0;
};

// Once every input is loaded into links links (the link attributes' cells
// with them) and names: types the link attributes, reads the node tables,
// counts both into *counted, the tables' warnings into *warnings, and finds
// the attribute of --color-by. Returns false with *err set to a node
// table's message (node_table.h) or to "--color-by 'NAME': ..." when no
// attribute has that name.
bool finish_input_values(const input_value_settings& settings, size_t links,
                         const name_shards& names, input_values* values,
                         std::vector<attribute_count>* counted, std::vector<std::string>* warnings,
                         std::string* err);

// The $color values of --color-by: *nodes for every node of merged, and
// *links for every link when a link attribute colours them (else empty:
// each link takes its destination's).
void color_by_attribute(const input_values& values, const wtree& merged,
                        const link_origins& origins, std::vector<uint32_t>* nodes,
                        std::vector<uint32_t>* links);
