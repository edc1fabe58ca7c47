// node_colors: the $color value of every node of the merged tree under
// --color, from which the writer also takes the colour of every link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class wtree;

enum class color_mode {
  none,
  component,  // the colour of the node's component (palette.h: component_color)
  depth,      // the colour of the node's number of tree links from the root
};

// Entry n is the colour of final node n of merged, the root's kRootColor;
// empty for color_mode::none. One pass over the tree links in order: each
// leads from a node already coloured to a new one, the root links starting
// the components in file order.
std::vector<uint32_t> node_colors(const wtree& merged, color_mode mode);

// The colour of a link between final nodes: a root link (from node 0) is
// the root's grey, any other the colour of its destination.
inline uint32_t link_color(const std::vector<uint32_t>& colors, int32_t source,
                           int32_t destination) {
  return source == 0 ? colors[0] : colors[static_cast<size_t>(destination)];
}
