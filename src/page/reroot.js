// Re-rooting: the breadth-first tree of one component walked again from
// another of its nodes, as `spantree --root` walks it: a node's links are
// taken in input order, a node's number follows the walk, and with
// `--parent-by degree` (the data's parentsByDegree) each node hangs from its
// neighbour one level up with the most links, the lowest number on a tie.
// The links and their input order are the page's own (read_graph's order);
// the other components keep their trees and numbers.
import {data_reader} from "./data_reader.js";

// Every node's links in input order, read from the data's input order
// (src/write/page.h) with tree, build_tree(g): node v's links lead to
// other[start[v] .. start[v + 1] - 1], a self-loop once. Each node's ranks
// place its own links, which tree lists node by node: the reading goes
// through memory in order. Read in slices: returns read(ms), which reads
// for about ms milliseconds (8,192 nodes at least) and returns null, or
// the order once it is all read; read(Infinity) reads it all. The page
// reads it while nobody acts, so that a re-rooting finds it ready. read
// throws an Error when the order does not fit the links.
export function input_order_reader(g, tree) {
  const n = g.numNodes, parent = g.parent, bytes = g.order, degree = tree.links;
  const {start: childStart, list: children} = tree.children;
  const {start: endStart, list: ends} = tree.nonTreeOf;
  const start = new Int32Array(n + 1);
  for (let v = 0; v < n; ++v) start[v + 1] = start[v] + degree[v];
  const other = new Int32Array(start[n]).fill(-1);
  const damaged = () => new Error("the page's data is damaged (its input order does not fit)");
  const reader = new data_reader(bytes, 0, damaged);
  const number = () => reader.unsigned();
  // Kinds of links at a node: to a node below it (its parent, or a non-tree
  // link gathered there), to a child, a non-tree link the node gathered.
  const EARLIER = 0, CHILD = 1, GATHERED = 2;
  const read_node = (v) => {
    const d = degree[v], base = start[v];
    let left = d, sum = 0, kind = EARLIER, rank = 0;
    // the last rank is the one left: the ranks add up to d (d - 1) / 2
    const put = (to, k) => {
      let r;
      if (--left === 0) {
        r = d * (d - 1) / 2 - sum;
      } else {
        r = number() + (k !== EARLIER && k === kind ? rank + 1 : 0);
        sum += r;
      }
      if (r >= d || other[base + r] !== -1) throw damaged();
      other[base + r] = to;
      kind = k;
      rank = r;
    };
    if (parent[v] !== 0) put(parent[v], EARLIER);
    for (let j = childStart[v]; j < childStart[v + 1]; ++j) put(children[j], CHILD);
    for (let j = endStart[v]; j < endStart[v + 1]; ++j) {
      put(ends[j], ends[j] >= v ? GATHERED : EARLIER);
    }
  };
  let next = 1;
  return (ms) => {
    const until = performance.now() + ms;
    do {
      for (const stop = Math.min(n, next + 8192); next < stop; ++next) read_node(next);
    } while (next < n && performance.now() < until);
    if (next < n) return null;
    if (reader.at !== bytes.length) throw damaged();
    return {start, other};
  };
}

// The graph g (read_graph's, tree = build_tree(g)) with the component of
// each node in roots walked again from that node, over inputOrder (what
// input_order_reader(g, tree) reads); of two roots in one component the
// later counts. Each such component keeps its place in the node numbers, renumbered in
// the order of its new walk. Returns {graph, tree}:
//   graph  read_graph's fields but nonTree and order (null: re-root again
//          from g), and
//            original  Int32Array: each node's number in g (the page's number)
//            renumber  Int32Array: each number of g's node here
//   tree   build_tree's fields for graph, made by the walk itself (a node's
//          non-tree ends in input order rather than in build_tree's)
// Throws a RangeError for a root that is no node of a component. With
// from ({graph, tree, byDegree}: the base of another tree of g, trees.js),
// its components are walked again, by the degree rule when byDegree, and
// the others keep from's trees and numbers.
//
// Breadth-first numbering puts a component's children, parent by parent,
// at numbers first + 1 .. end - 1: they fill the stretch of the list of
// children that the component had, and only where each node's children
// start changes. Its non-tree ends fill the stretch of nonTreeOf's list it
// had (as many links, as many self-loops). The rest of the graph is copied.
export function reroot_graph(g, tree, inputOrder, roots,
                             from = {graph: g, tree, byDegree: g.parentsByDegree}) {
  const n = g.numNodes;
  const firsts = tree.children.list.subarray(0, tree.children.start[1]);
  const chosen = new Map();  // component -> its new root
  for (const r of roots) {
    if (!Number.isInteger(r) || r < 1 || r >= n) {
      throw new RangeError("no node " + r + " to root at");
    }
    chosen.set(tree.component[r], r);
  }
  const was = from.tree;
  const original = from.graph.original ? from.graph.original.slice() : new Int32Array(n);
  const renumber = from.graph.renumber ? from.graph.renumber.slice() : new Int32Array(n);
  if (!from.graph.original) for (let i = 0; i < n; ++i) original[i] = renumber[i] = i;
  const parent = from.graph.parent.slice();
  const names = from.graph.names.slice();
  const links = was.links.slice();
  const children = {start: was.children.start.slice(), list: was.children.list.slice()};
  const ends = {start: was.nonTreeOf.start.slice(), list: was.nonTreeOf.list.slice()};
  for (const c of [...chosen.keys()].sort((a, b) => a - b)) {
    const first = firsts[c], end = c + 1 < firsts.length ? firsts[c + 1] : n;
    const by = from.byDegree ? tree.links : null;
    reroot_component(inputOrder, {first, end, root: chosen.get(c), by}, original, renumber,
                     parent, children, ends);
    for (let k = first; k < end; ++k) {
      names[k] = g.names[original[k]];
      links[k] = tree.links[original[k]];
    }
  }
  const depth = new Int32Array(n);
  let deepest = 0;
  for (let i = 1; i < n; ++i) {
    depth[i] = depth[parent[i]] + 1;
    if (depth[i] > deepest) deepest = depth[i];
  }
  return {
    graph: {...from.graph, parent, names, nonTree: null, order: null, original, renumber},
    tree: {...was, parent, children, depth, deepest, links, nonTreeOf: ends},
  };
}

// How many queued nodes the walk looks up at a time: their links' places
// first, then their links, so that the first reads of many nodes are under
// way at once, which walks a large component faster than one node at a
// time (doc/performance.md, "Figures behind the constants").
const REROOT_BATCH = 256;

// Walks the component of nodes w.first .. w.end - 1 from w.root, numbering
// it in walk order into original, renumber and parent, its children into
// children and its non-tree ends into ends ({start, list} each, over the
// stretches the component had). A node's links are to one not yet seen (a
// child), to one seen and not yet walked or to itself (a non-tree link the
// node gathers), or to one walked before (its parent's link, once, and
// non-tree links gathered there). With w.by (each page node's links), a
// level's nodes first claim the nodes they see first, a node with more
// links taking over the claim of one with fewer, and a node not yet seen is
// a child only of its claimant; of the others it is a non-tree end. The
// ends are written in the page's numbers, then renumbered.
function reroot_component({start, other}, w, original, renumber, parent, children, ends) {
  const first = w.first, end = w.end, size = end - first;
  const damaged = () => new Error("the page's data is damaged (a component's links leave it)");
  const state = new Uint8Array(size);  // 0 not seen, 1 seen, 2 walked
  const by = w.by, claim = by ? new Int32Array(size).fill(-1) : null;
  const from = new Int32Array(REROOT_BATCH), to = new Int32Array(REROOT_BATCH);
  const childStart = children.start, list = ends.list, endsStart = ends.start;
  const base = childStart[first], listEnd = endsStart[end];
  for (let c = first + 1; c < end; ++c) children.list[base + c - first - 1] = c;
  let at = endsStart[first];
  let tail = first;
  renumber[w.root] = tail;
  original[tail] = w.root;
  parent[tail++] = 0;
  state[w.root - first] = 1;
  // The nodes first .. tail - 1 are numbered; level is where the level
  // being walked ends, and the next begins.
  for (let k0 = first, level = first; k0 < tail;) {
    if (k0 === level) {
      level = tail;
      if (by) claim_level(start, other, w, original, state, claim, k0, level);
    }
    const k1 = Math.min(level, k0 + REROOT_BATCH);
    for (let k = k0; k < k1; ++k) {
      const u = original[k];
      from[k - k0] = start[u];
      to[k - k0] = start[u + 1];
    }
    for (let k = k0; k < k1; ++k) {
      const up = original[parent[k]];  // 0, no node's link, for the walk's root
      childStart[k] = base + tail - first - 1;
      endsStart[k] = at;
      let skip = 1;  // the parent's link not yet passed over
      for (let j = from[k - k0], stop = to[k - k0]; j < stop; ++j) {
        const o = other[j];
        if (o < first || o >= end) throw damaged();
        const s = state[o - first];
        if (s === 0 && (claim === null || claim[o - first] === k)) {
          state[o - first] = 1;
          renumber[o] = tail;
          original[tail] = o;
          parent[tail++] = k;
          continue;
        }
        if (s === 2 && skip === 1 && o === up) {
          skip = 0;
          continue;
        }
        if (at === listEnd) throw damaged();
        list[at++] = o;
      }
      state[original[k] - first] = 2;
    }
    k0 = k1;
  }
  if (tail !== end || at !== listEnd) throw damaged();
  for (let j = endsStart[first]; j < listEnd; ++j) list[j] = renumber[list[j]];
}

// The claims of the level k0 .. k1 - 1 of reroot_component's walk on the
// nodes it has not seen: each goes to the node of the most links (w.by) that
// has a link with it, the first of them on a tie.
function claim_level(start, other, w, original, state, claim, k0, k1) {
  const first = w.first, by = w.by;
  for (let k = k0; k < k1; ++k) {
    const u = original[k], mine = by[u];
    for (let j = start[u], stop = start[u + 1]; j < stop; ++j) {
      const o = other[j] - first;
      // a link that leaves the component is refused by the walk itself
      if (o < 0 || o >= state.length || state[o] !== 0) continue;
      const c = claim[o];
      if (c === -1 || mine > by[original[c]]) claim[o] = k;
    }
  }
}

// A node's number in the page's own file, and back: the identity on a graph
// that was not re-rooted.
export function page_number(g, u) {
  return g.original ? g.original[u] : u;
}
export function node_of_page(g, p) {
  return g.renumber ? g.renumber[p] : p;
}
