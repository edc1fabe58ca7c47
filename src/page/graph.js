// The graph as the page holds it: the data that the program wrote
// (src/write/page.h) read into typed arrays, and what follows from it: the
// children of every node, depths, components, link counts and the counts
// the corner shows.
import {read_attributes} from "./attributes.js";
import {read_trees} from "./tree_data.js";
import {data_reader} from "./data_reader.js";

// Reads the inflated data. Throws an Error when it is not the page's data.
export function read_graph(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.length < 16 || String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]) !== "SPT1") {
    throw new Error("the page's data is damaged (no SPT1 header)");
  }
  const r = new data_reader(bytes, 4, () => new Error("the page's data is cut short"));
  const u32 = () => {
    const v = view.getUint32(r.at, true);
    r.at += 4;
    return v;
  };
  const table = () => {
    const count = u32();
    const t = new Uint32Array(count);
    for (let i = 0; i < count; ++i) t[i] = u32();
    return t;
  };
  const numNodes = u32();
  const numNonTree = u32();
  const flags = u32();
  const rootColor = u32();
  const hues = table();
  const ramp = table();
  const unsigned = () => r.unsigned();
  const signed = () => r.signed();
  const parent = new Int32Array(numNodes);
  for (let i = 1, p = 0; i < numNodes; ++i) {
    p += signed();
    parent[i] = p;
  }
  const nonTree = new Int32Array(2 * numNonTree);
  for (let i = 0, s = 0; i < numNonTree; ++i) {
    s += signed();
    nonTree[2 * i] = s;
    nonTree[2 * i + 1] = s + signed();
  }
  // The input order is kept as it came, for reroot.js to read when asked.
  const order = r.take(unsigned()).slice();
  // The cut (flags bit 2): how many tree children each node lost when the
  // program kept a part of the graph; node 0's are components.
  const cut = new Map();
  if (flags & 4) {
    for (let count = unsigned(), v = 0; count > 0; --count) {
      v += unsigned();
      cut.set(v, unsigned());
    }
  }
  // The node the page opens on (flags bit 3): the first root named; 0 when
  // the page chooses (start_node).
  const start = flags & 8 ? unsigned() : 0;
  if (start >= numNodes) throw new Error("the page's data names no such start node");
  // The directions: a bit per link, tree links by their nodes, then the
  // non-tree links, set where the link is written against its input.
  const directionBytes = Math.ceil((numNodes - 1 + numNonTree) / 8);
  const against = r.take(directionBytes).slice();
  // The attributes of --link-attr and --nodes (flags bit 4).
  let attributes = [];
  if (flags & 16) {
    attributes = read_attributes(r, numNodes, parent, nonTree);
  }
  // The attribute the page opens coloured by (flags bit 6), -1 for none.
  const colorBy = flags & 64 ? unsigned() : -1;
  if (colorBy >= attributes.length) throw new Error("the page's data names no such attribute");
  const title = new TextDecoder("utf-8").decode(r.take(unsigned()));
  // The trees after the first (flags bit 5, tree_data.js)
  let trees = null;
  if (flags & 32) trees = read_trees(r);
  // firstForest (flags bit 7): the first tree is a max or min forest,
  // which re-rooting hangs again rather than walks again (trees.js).
  // ignoreBOM: a U+FEFF that begins the first name is part of it
  const names = new TextDecoder("utf-8", {ignoreBOM: true}).decode(bytes.subarray(r.at)).split("\n");
  if (names.length !== numNodes) throw new Error("the page's data has the wrong number of names");
  names[names.length - 1] = "";
  names.unshift(names.pop());  // names[i] is node i's; the root has none
  return {numNodes, parent, nonTree, order, names, depthFirst: (flags & 1) !== 0,
          parentsByDegree: (flags & 2) !== 0, rootColor, hues, ramp, cut, start, against, title,
          attributes, colorBy, trees, firstForest: (flags & 128) !== 0};
}

// Whether a link is written against its input direction: node v's tree
// link (v >= 1), or non-tree link i (its source was the input's destination).
export function tree_link_against(g, v) {
  const k = v - 1;
  return (g.against[k >> 3] >> (k & 7) & 1) === 1;
}
export function non_tree_against(g, i) {
  const k = g.numNodes - 1 + i;
  return (g.against[k >> 3] >> (k & 7) & 1) === 1;
}

// Compressed lists: the items of i are list[start[i] .. start[i + 1] - 1].
export function group_by(count, keys, values) {
  const start = new Int32Array(count + 1);
  for (let i = 0; i < keys.length; ++i) ++start[keys[i] + 1];
  for (let i = 0; i < count; ++i) start[i + 1] += start[i];
  const fill = start.slice(0, count);
  const list = new Int32Array(keys.length);
  for (let i = 0; i < keys.length; ++i) list[fill[keys[i]]++] = values[i];
  return {start, list};
}

// Everything the view needs besides the layout. Parents come before their
// children in node order, as breadth-first numbering gives.
export function build_tree(g) {
  const n = g.numNodes;
  const parent = g.parent;
  const childKeys = parent.subarray(1);
  const childValues = new Int32Array(n - 1);
  for (let i = 1; i < n; ++i) childValues[i - 1] = i;
  const children = group_by(n, childKeys, childValues);

  const depth = new Int32Array(n);
  const component = new Int32Array(n).fill(-1);
  const links = new Int32Array(n);  // input links at each node, root links not counted
  const componentNodes = [];
  let deepest = 0;
  for (let i = 1; i < n; ++i) {
    const p = parent[i];
    depth[i] = depth[p] + 1;
    if (depth[i] > deepest) deepest = depth[i];
    if (p === 0) {
      component[i] = componentNodes.length;
      componentNodes.push(0);
    } else {
      component[i] = component[p];
      ++links[i];
      ++links[p];
    }
    ++componentNodes[component[i]];
  }
  const componentLinks = componentNodes.map((c) => c - 1);
  const m = g.nonTree.length / 2;
  const ends = new Int32Array(2 * m), others = new Int32Array(2 * m);
  let k = 0;
  for (let i = 0; i < m; ++i) {
    const s = g.nonTree[2 * i], d = g.nonTree[2 * i + 1];
    ++componentLinks[component[s]];
    ++links[s];
    ends[k] = s;
    others[k++] = d;
    if (d !== s) {
      ++links[d];
      ends[k] = d;
      others[k++] = s;
    }
  }
  const nonTreeOf = group_by(n, ends.subarray(0, k), others.subarray(0, k));

  let largest = -1;
  for (let c = 0; c < componentNodes.length; ++c) {
    if (largest < 0 || componentNodes[c] > componentNodes[largest]) largest = c;
  }
  const counts = {
    nodes: n - 1,
    links: n - 1 - componentNodes.length + m,
    components: componentNodes.length,
    largestNodes: largest < 0 ? 0 : componentNodes[largest],
    largestLinks: largest < 0 ? 0 : componentLinks[largest],
  };
  return {numNodes: n, parent, children, depth, deepest, component, componentNodes, links,
          nonTreeOf, counts};
}

// The node the page opens on: the root named first (g.start), else the
// root of the largest component where it holds more than half of the
// nodes, else node 0.
export function start_node(g, tree) {
  if (g.start > 0) return g.start;
  const {counts, componentNodes, component, children} = tree;
  if (2 * counts.largestNodes <= counts.nodes) return 0;
  const roots = children.list.subarray(children.start[0], children.start[1]);
  return roots.find((r) => componentNodes[component[r]] === counts.largestNodes);
}

// Node u's depth as the page tells it, and as --stats counts it: a
// component's root at 0 (u > 0; node 0 stands apart). tree.depth counts
// from node 0.
export function level(tree, u) {
  return tree.depth[u] - 1;
}

// A count as the page writes every count: 1,234,567.
export function format_number(v) {
  return v.toLocaleString("en-US");
}

// The first node on the tree path from u toward v (u !== v): u's child
// whose subtree holds v, else u's parent (node 0 for a component's first
// node; u = 0 has no parent, so v is then in a child's subtree). Climbs
// from v, so it costs v's depth below u's.
export function first_step(tree, u, v) {
  const {parent, depth} = tree;
  if (u !== 0 && depth[v] <= depth[u]) return parent[u];
  let w = v;
  while (depth[w] > depth[u] + 1) w = parent[w];
  return parent[w] === u ? w : parent[u];
}
