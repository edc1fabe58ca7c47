// attribute_colors: the colours of --color-by, which colours every node and
// link of the graph file by one attribute taken from the input. A
// categorical attribute (string, bool, or int of at most 12 distinct
// values) gives its values the palette's first colours, the component
// colours 0 to 11, in order of frequency (ties to the value met first),
// and every value beyond them one light grey; a numeric one (double, or
// int of more values) gives each value the depth ramp's colour of its rank
// among the distinct values. Whatever has no value is mid grey, as the
// root and the root links are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/huge_pages.h"

class attribute_columns;
class wtree;
struct link_origins;

// Categorical attributes: this many colours, then kOtherColor.
constexpr size_t kCategoryColors = 12;
// The values beyond them: light grey, 0xB4B4B4.
constexpr uint32_t kOtherColor = 11842740;

// The colour of every entry of attribute k of values (kRootColor where
// there is no value), its entries met in their order.
std::vector<uint32_t> value_colors(const attribute_columns& values, size_t k);

// The $color values of merged by a node attribute (nodeIds: wtree::nodes):
// every node its value's colour, every link its destination's.
std::vector<uint32_t> colors_by_node_attribute(const wtree& merged,
                                               const std::vector<uint32_t>& valueColors);
// By a link attribute: every link its value's colour (origins give each
// its input link), in *links, and every node, returned, the colour of its
// tree link to its parent.
std::vector<uint32_t> colors_by_link_attribute(const wtree& merged, const link_origins& origins,
                                               const std::vector<uint32_t>& valueColors,
                                               std::vector<uint32_t>* links);
