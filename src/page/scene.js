// What the view draws: a base (the page's own tree, or one re-rooted), and
// of it a scene, the nodes shown (visibility.js) as a tree of their own,
// laid out and ready for the frame walk. Numbers: a base's are those of its
// graph (the page's own until re-rooted, reroot.js); a scene's drawn
// numbers are its tree's, nodes[k] the base's node drawn as k.
import {node_colors} from "./colors.js";
import {attribute_node_colors, attribute_sizes} from "./attributes.js";
import {create_layout} from "./layout.js";
import {create_frame_walk} from "./frame_walk.js";
import {label_width} from "./labels.js";

// A base of graph (read_graph's, or reroot_graph's) and its tree
// (build_tree's). Its layout, its walk and the colours of its nodes are
// made when first asked for and kept: widening back to the whole tree
// lays nothing out again. A colour mode is 0 (by component), 1 (by depth)
// or 2 + k (by the graph's attribute k, attributes.js).
export function create_base(graph, tree) {
  let whole = null;
  const colors = new Map();
  // the numeric attribute that sizes the discs (null: their links), and
  // every node's size by it
  let sizeBy = null, sizes = null;
  const base = {
    graph,
    tree,
    // The scene of the whole tree.
    whole() {
      if (whole === null) {
        const sized = sizes === null ? tree : {...tree, links: sizes};
        const layout = create_layout(sized);
        whole = {tree: sized, layout, walk: create_frame_walk(sized, layout), nodes: null,
                 local: null, names: graph.names, hidden: 0, colors: base.colors};
      }
      return whole;
    },
    // Every node's colour (0xRRGGBB) in colour mode mode.
    colors(mode) {
      if (!colors.has(mode)) {
        colors.set(mode, mode < 2 ? node_colors(graph, tree, mode === 1)
            : attribute_node_colors(graph, graph, tree, graph.attributes[mode - 2]));
      }
      return colors.get(mode);
    },
    // Sizes the discs by numeric attribute a, or by their links (null);
    // returns whether that changed anything.
    sizeBy(a) {
      if (a === sizeBy) return false;
      sizeBy = a;
      sizes = a === null ? null : attribute_sizes(a, graph, tree);
      whole = null;
      return true;
    },
    // what sizes each node's disc: its links, or its size by an attribute
    sizes: () => sizes ?? tree.links,
  };
  return base;
}

// The scene of base with shown (shown_view(base.tree, ...)) shown:
//   tree    {numNodes, parent, children, depth, nonTreeOf, links} of the
//           drawn nodes (nonTreeOf: the non-tree links between them; links:
//           their links in the whole graph, which size their discs)
//   layout  create_layout's, and walk, create_frame_walk's
//   nodes   Int32Array: each drawn node's number in the base; local, the
//           other way round, -1 where hidden (both null for the whole tree)
//   names   each drawn node's name
//   hidden  how many nodes are hidden
//   colors(mode)  each drawn node's colour in colour mode mode
export function create_scene(base, shown) {
  if (shown.all && (shown.prunedAt ?? -1) < 0) return base.whole();
  if (shown.all) {
    // cut below a node with nothing hidden: the whole tree, laid out anew
    const tree = {...base.tree, links: base.sizes(), prunedAt: shown.prunedAt};
    const layout = create_layout(tree, (u) => label_width(base.graph.names, u));
    return {tree, layout, walk: create_frame_walk(tree, layout), nodes: null, local: null,
            names: base.graph.names, hidden: 0, colors: base.colors};
  }
  const {nodes, local} = shown;
  const tree = {...shown.tree, nonTreeOf: shown_links(base.tree.nonTreeOf, nodes, local),
                links: Float64Array.from(nodes, (u) => base.sizes()[u]), prunedAt: shown.prunedAt};
  const names = Array.from(nodes, (u) => base.graph.names[u]);
  const layout = create_layout(tree, (u) => label_width(names, u));
  const colors = new Map();
  return {
    tree,
    layout,
    walk: create_frame_walk(tree, layout),
    nodes,
    local,
    names,
    hidden: shown.hidden,
    colors(mode) {
      if (!colors.has(mode)) {
        const all = base.colors(mode);
        colors.set(mode, Uint32Array.from(nodes, (u) => all[u]));
      }
      return colors.get(mode);
    },
  };
}

// The lists of links {start, list} (by base number) restricted to the
// drawn nodes, in drawn numbers: the time is in proportion to the drawn
// nodes' links.
function shown_links({start, list}, nodes, local) {
  let total = 0;
  for (const u of nodes) total += start[u + 1] - start[u];
  const out = new Int32Array(total);
  const from = new Int32Array(nodes.length + 1);
  let at = 0;
  for (let k = 0; k < nodes.length; ++k) {
    from[k] = at;
    const u = nodes[k];
    for (let j = start[u], end = start[u + 1]; j < end; ++j) {
      const v = local[list[j]];
      if (v >= 0) out[at++] = v;
    }
  }
  from[nodes.length] = at;
  return {start: from, list: out.slice(0, at)};
}
