// The colours of --color, from the tables the program put into the page and
// by the same integer arithmetic (palette.h), as 0xRRGGBB.

export function component_color(g, k) {
  const bits = Math.round(Math.log2(g.hues.length));
  return g.hues[Math.imul(k, 2654435769) >>> (32 - bits)];
}

// The page's colour of a node at level (0 for a component's root, as
// graph.js level counts) of levels 0 .. deepest: along the ramp by the
// logarithm of the level, so that the first levels, where most of a
// graph's structure is, are told apart however deep the tree (the graph
// file's --color=depth spreads depths evenly: palette.h).
export function level_color(g, level, deepest) {
  const last = g.ramp.length - 1;
  return g.ramp[deepest <= 0 ? 0 : Math.round(last * Math.log1p(level) / Math.log1p(deepest))];
}

// The colour of every node, by component or by level.
export function node_colors(g, tree, byDepth) {
  const colors = new Uint32Array(tree.numNodes);
  colors[0] = g.rootColor;
  for (let i = 1; i < tree.numNodes; ++i) {
    colors[i] = byDepth ? level_color(g, tree.depth[i] - 1, tree.deepest - 1)
                        : component_color(g, tree.component[i]);
  }
  return colors;
}

export function css_color(rgb) {
  return "#" + rgb.toString(16).padStart(6, "0");
}
