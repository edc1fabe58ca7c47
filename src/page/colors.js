// The colours of --color, from the tables the program put into the page and
// by the same integer arithmetic (palette.h), as 0xRRGGBB.

export function component_color(g, k) {
  const bits = Math.round(Math.log2(g.hues.length));
  return g.hues[Math.imul(k, 2654435769) >>> (32 - bits)];
}

export function depth_color(g, depth, deepest) {
  return g.ramp[deepest <= 1 ? 0 : Math.floor((depth - 1) * (g.ramp.length - 1) / (deepest - 1))];
}

// The colour of every node, by component or by depth.
export function node_colors(g, tree, byDepth) {
  const colors = new Uint32Array(tree.numNodes);
  colors[0] = g.rootColor;
  for (let i = 1; i < tree.numNodes; ++i) {
    colors[i] = byDepth ? depth_color(g, tree.depth[i], tree.deepest)
                        : component_color(g, tree.component[i]);
  }
  return colors;
}

export function css_color(rgb) {
  return "#" + rgb.toString(16).padStart(6, "0");
}
