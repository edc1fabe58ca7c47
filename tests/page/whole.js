// What the tests take whole, or at once, that the page makes as it goes:
// the layout with every node placed, the input order read in one go, and a
// rotation of the disk.
"use strict";

const {load_page} = require("./load.js");

const p = load_page("layout.js", "reroot.js");

function layout_tree(tree) {
  const layout = p.create_layout(tree);
  for (let v = 0; v < tree.numNodes; ++v) layout.ready(v);
  return layout;
}

const input_order = (g, tree) => p.input_order_reader(g, tree)(Infinity);

const mobius_rotation = (angle) => [Math.cos(angle / 2), Math.sin(angle / 2), 0, 0];

module.exports = {layout_tree, input_order, mobius_rotation};
