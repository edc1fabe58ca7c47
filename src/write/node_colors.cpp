/*
 * Colours the nodes by following the tree links in order, which works because a link's source has
 * its entry before the link is read.
 */
#include "write/node_colors.h"

#include <algorithm>

#include "graph/wtree.h"
#include "write/palette.h"

std::vector<uint32_t> node_colors(const wtree& merged, color_mode mode) {
  if (mode == color_mode::none) return {};
  std::vector<uint32_t> colors(static_cast<size_t>(merged.numNodes));
  colors[0] = kRootColor;
  if (mode == color_mode::component) {
    uint32_t component = 0;
    for (int32_t p : merged.treeLinks) {
      const wlink& l = merged.links[static_cast<size_t>(p)];
      // Tree links 0-1, 1-2, 0-3 put nodes 1 and 2 in component 0 and node 3 in component 1.
      colors[static_cast<size_t>(l.destination)] =
          l.source == 0 ? component_color(component++) : colors[static_cast<size_t>(l.source)];
    }
    return colors;
  }
  // Depths first, in place, then each turned into its colour once the
  // deepest level is known.
  colors[0] = 0;
  uint32_t deepest = 0;
  for (int32_t p : merged.treeLinks) {
    const wlink& l = merged.links[static_cast<size_t>(p)];
    uint32_t depth = colors[static_cast<size_t>(l.source)] + 1;
    colors[static_cast<size_t>(l.destination)] = depth;
    deepest = std::max(deepest, depth);
  }
  // The root's 0 only served as the base of the depths; the loop below starts at node 1 and leaves
  // this colour alone.
  colors[0] = kRootColor;
  for (size_t n = 1; n < colors.size(); ++n) colors[n] = depth_color(colors[n], deepest);
  return colors;
}
