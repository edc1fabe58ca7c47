// The spanning trees of --tree after the first, as the data carries them
// (src/write/page_trees.h): each node's parent told by the place of its
// link to it among the node's links. A tree is shown as a base of its own
// (scene.js): its graph numbered breadth-first, component by component in
// the stretches of numbers the page's own tree gives them, each node's
// children in the page's order, with original and renumber as a re-rooted
// graph has them (reroot.js), so that every number in a view is the page's.
import {build_tree, group_by} from "./graph.js";
import {reroot_graph} from "./reroot.js";
import {create_base} from "./scene.js";
import {TREE_BFS_DEGREE, TREE_WEIGHTED, tree_places} from "./tree_data.js";

const damaged = () => new Error("the page's data is damaged (a further tree does not fit)");

// Tree k's parent of every node by the page's numbers (0 for a component's
// root), and its non-tree links as pairs of ends: the page's links (g and
// tree = build_tree(g)) that tree k does not take.
export function tree_links(g, tree, k) {
  const n = g.numNodes, places = g.trees[k].places, m = g.nonTree.length / 2;
  const {start: childStart, list: children} = tree.children;
  const {start: endStart, list: ends} = tree.nonTreeOf;
  // each node's non-tree ends as build_tree lists them, by their links
  const keys = new Int32Array(ends.length), links = new Int32Array(ends.length);
  for (let i = 0, k = 0; i < m; ++i) {
    keys[k] = g.nonTree[2 * i];
    links[k++] = i;
    if (g.nonTree[2 * i + 1] !== g.nonTree[2 * i]) {
      keys[k] = g.nonTree[2 * i + 1];
      links[k++] = i;
    }
  }
  const endLink = group_by(n, keys, links).list;
  const parent = new Int32Array(n);
  const takesOwn = new Uint8Array(n), takes = new Uint8Array(m);  // by child, by link
  tree_places(places, n, (v, place) => {
    if (place === 0) return;
    let i = place - 1;
    if (g.parent[v] !== 0) {
      if (i === 0) {
        if (takesOwn[v]) throw damaged();
        parent[v] = g.parent[v];
        takesOwn[v] = 1;
        return;
      }
      --i;
    }
    const kids = childStart[v + 1] - childStart[v];
    if (i < kids) {
      const c = children[childStart[v] + i];
      if (takesOwn[c]) throw damaged();
      parent[v] = c;
      takesOwn[c] = 1;
      return;
    }
    const j = endStart[v] + i - kids;
    if (j >= endStart[v + 1] || takes[endLink[j]]) throw damaged();
    parent[v] = ends[j];
    takes[endLink[j]] = 1;
  });
  // as many as the first tree's: every tree takes one link a node
  const nonTree = new Int32Array(2 * m);
  let at = 0;
  const put = (a, b) => {
    if (at === nonTree.length) throw damaged();
    nonTree[at++] = a;
    nonTree[at++] = b;
  };
  for (let c = 1; c < n; ++c) if (g.parent[c] !== 0 && !takesOwn[c]) put(g.parent[c], c);
  for (let i = 0; i < m; ++i) if (!takes[i]) put(g.nonTree[2 * i], g.nonTree[2 * i + 1]);
  if (at !== nonTree.length) throw damaged();
  return {parent, nonTree};
}

// The graph and tree (build_tree's) of the forest of parent and nonTree
// (tree_links', by the page's numbers) over g (tree = build_tree(g)),
// numbered as the file's head says, its parents by the degree rule when
// byDegree. Throws an Error when parent is not one tree in each component.
export function tree_graph(g, tree, parent, nonTree, byDegree) {
  const n = g.numNodes;
  const nodes = new Int32Array(n - 1);
  for (let i = 1; i < n; ++i) nodes[i - 1] = i;
  const {start: childStart, list: children} = group_by(n, parent.subarray(1), nodes);
  const original = new Int32Array(n), renumber = new Int32Array(n);
  const firsts = tree.children.list.subarray(0, tree.children.start[1]);
  for (let c = 0; c < firsts.length; ++c) {
    const first = firsts[c], end = c + 1 < firsts.length ? firsts[c + 1] : n;
    let tail = first;
    for (let v = first; v < end; ++v) if (parent[v] === 0) original[tail++] = v;
    if (tail !== first + 1) throw damaged();
    for (let k = first; k < tail; ++k) {
      const u = original[k];
      for (let j = childStart[u]; j < childStart[u + 1]; ++j) {
        if (tail === end) throw damaged();
        original[tail++] = children[j];
      }
    }
    if (tail !== end) throw damaged();
  }
  for (let k = 1; k < n; ++k) renumber[original[k]] = k;
  const own = new Int32Array(n);
  const names = new Array(n);
  names[0] = g.names[0];
  for (let k = 1; k < n; ++k) {
    own[k] = renumber[parent[original[k]]];
    names[k] = g.names[original[k]];
  }
  const graph = {...g, parent: own, nonTree: nonTree.map((v) => renumber[v]), names, order: null,
                 parentsByDegree: byDegree, original, renumber};
  return {graph, tree: build_tree(graph)};
}

// The forest of parent (by the page's numbers) with the component of each
// node in roots hung again from that node, over the same links: only the
// links on the path from it to the old root turn round. Of two roots in
// one component (tree.component) the later counts. Throws an Error when
// the path from a root goes round a circle.
export function rehang(parent, tree, roots) {
  const n = parent.length;
  const chosen = new Map();
  for (const r of roots) {
    if (!Number.isInteger(r) || r < 1 || r >= n) {
      throw new RangeError("no node " + r + " to root at");
    }
    chosen.set(tree.component[r], r);
  }
  const out = parent.slice();
  for (const r of chosen.values()) {
    // a path longer than the nodes goes round a circle the data made
    for (let v = r, up = 0, steps = 0; v !== 0; ++steps) {
      if (steps === n) throw damaged();
      const next = parent[v];
      out[v] = up;
      up = v;
      v = next;
    }
  }
  return out;
}

// The page's own graph g (tree = build_tree(g)) with the components of
// roots re-rooted: walked again breadth-first (reroot_graph), or, when
// the first tree is a max or min forest (g.firstForest), hung again from
// them over the same links, as `spantree --root` hangs that forest.
// inputOrder() gives the links in input order, which only the walk takes.
export function reroot_first(g, tree, inputOrder, roots) {
  if (!g.firstForest) return reroot_graph(g, tree, inputOrder(), roots);
  return tree_graph(g, tree, rehang(g.parent, tree, roots), g.nonTree, false);
}

// The bases of the trees after the first, made when shown. One is kept, of
// a tree as written or re-rooted, the last made: a base laid out holds
// about as much as the page's own (4 GB at 30 M nodes), and the page keeps
// its own and its last re-rooted one besides. inputOrder() gives the links
// in input order (input_order_reader's), which walking a bfs tree again
// takes.
export function create_tree_bases(g, tree, inputOrder) {
  let read = null;  // {k, parent, nonTree}: tree_links' of tree k, the last read
  let kept = null;  // {key, base}: "k" for tree k as written, "k:roots" re-rooted
  const links = (k) => {
    if (read === null || read.k !== k) read = {k, ...tree_links(g, tree, k)};
    return read;
  };
  const written = (k) => {
    const {parent, nonTree} = links(k);
    return tree_graph(g, tree, parent, nonTree, g.trees[k].kind === TREE_BFS_DEGREE);
  };
  const make = (k, roots) => {
    if (roots.length === 0) return written(k);
    const kind = g.trees[k].kind;
    if (kind === TREE_WEIGHTED) {
      const {parent, nonTree} = links(k);
      return tree_graph(g, tree, rehang(parent, tree, roots), nonTree, false);
    }
    const from = kept !== null && kept.key === String(k) ? kept.base : written(k);
    return reroot_graph(g, tree, inputOrder(), roots,
                        {graph: from.graph, tree: from.tree, byDegree: kind === TREE_BFS_DEGREE});
  };
  return {
    // the trees' names, the first's first; one unnamed without further trees
    names: g.trees === null ? [""] : g.trees.map((t) => t.name),
    // The base of tree k (k >= 1) with the components of roots (the
    // page's numbers) laid out from them.
    base(k, roots) {
      const key = roots.length === 0 ? String(k) : k + ":" + roots.join(",");
      if (kept === null || kept.key !== key) {
        const r = make(k, roots);
        kept = {key, base: create_base(r.graph, r.tree)};
      }
      return kept.base;
    },
    // Whether page node p is the root of its component in tree k as the
    // data has it.
    isRoot: (k, p) => (k === 0 ? g.parent[p] : links(k).parent[p]) === 0,
  };
}
