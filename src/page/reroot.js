// Re-rooting: the breadth-first tree of one component walked again from
// another of its nodes, as `spantree --root` walks it: a node's links are
// taken in input order, a node's number follows the walk. The links and
// their input order are the page's own (read_graph's order); the other
// components keep their trees and numbers.
"use strict";

// Every node's links in input order, read from the data's input order
// (src/write/page.h) with tree, build_tree(g): node v's links lead to
// other[start[v] .. start[v + 1] - 1], a self-loop once. Each node's ranks
// place its own links, which tree lists node by node: the reading goes
// through memory in order. Throws an Error when the order does not fit the
// links.
function input_order(g, tree) {
  const n = g.numNodes, parent = g.parent, bytes = g.order, degree = tree.links;
  const {start: childStart, list: children} = tree.children;
  const {start: endStart, list: ends} = tree.nonTreeOf;
  const start = new Int32Array(n + 1);
  for (let v = 0; v < n; ++v) start[v + 1] = start[v] + degree[v];
  const other = new Int32Array(start[n]).fill(-1);
  const damaged = () => new Error("the page's data is damaged (its input order does not fit)");
  let at = 0;
  const number = () => {
    let b = bytes[at++];
    if (b === undefined) throw damaged();
    let v = b & 0x7f;
    for (let scale = 128; b & 0x80; scale *= 128) {
      b = bytes[at++];
      if (b === undefined) throw damaged();
      v += (b & 0x7f) * scale;
    }
    return v;
  };
  // Kinds of links at a node: to a node below it (its parent, or a non-tree
  // link gathered there), to a child, a non-tree link the node gathered.
  const EARLIER = 0, CHILD = 1, GATHERED = 2;
  for (let v = 1; v < n; ++v) {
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
  }
  if (at !== bytes.length) throw damaged();
  return {start, other};
}

// The graph g (read_graph's) with the component of each node in roots walked
// again from that node, over inputOrder (input_order(g, build_tree(g))); of
// two roots in one component the later counts. Each such component keeps
// its place in the node numbers, renumbered in the order of its new walk.
// Returns an object with read_graph's fields (but no order: re-root again
// from g) and
//   original  Int32Array: each node's number in g (the page's number)
//   renumber  Int32Array: each number of g's node here
// Throws a RangeError for a root that is no node of a component.
function reroot_graph(g, inputOrder, roots) {
  const n = g.numNodes;
  const firsts = [];  // each component's first node, in order
  for (let i = 1; i < n; ++i) if (g.parent[i] === 0) firsts.push(i);
  const component_of = (u) => {
    let lo = 0, hi = firsts.length;
    while (hi - lo > 1) {
      const mid = (lo + hi) >>> 1;
      if (firsts[mid] <= u) lo = mid; else hi = mid;
    }
    return lo;
  };
  const chosen = new Map();  // component -> its new root
  for (const r of roots) {
    if (!Number.isInteger(r) || r < 1 || r >= n) {
      throw new RangeError("no node " + r + " to root at");
    }
    chosen.set(component_of(r), r);
  }
  const original = new Int32Array(n), renumber = new Int32Array(n);
  for (let i = 0; i < n; ++i) original[i] = renumber[i] = i;
  const parent = g.parent.slice();
  const names = g.names.slice();
  const moved = new Uint8Array(n);
  const walks = [];
  for (const c of [...chosen.keys()].sort((a, b) => a - b)) {
    const first = firsts[c], end = c + 1 < firsts.length ? firsts[c + 1] : n;
    moved.fill(1, first, end);
    renumber.fill(-1, first, end);
    walks.push({first, end, root: chosen.get(c)});
  }
  let nonTreeCount = 0;
  for (let j = 0; j < g.nonTree.length; j += 2) if (moved[g.nonTree[j]]) ++nonTreeCount;
  const fresh = new Int32Array(2 * nonTreeCount);
  let made = 0;
  for (const w of walks) {
    w.from = made;
    made = reroot_component(inputOrder, w, original, renumber, parent, fresh, made);
    w.to = made;
    for (let k = w.first; k < w.end; ++k) names[k] = g.names[original[k]];
  }
  if (made !== fresh.length) {
    throw new Error("the page's data is damaged (a component's links leave it)");
  }
  // The non-tree links in the order of their sources, as the walk gathers
  // them: each new component's in place of its old ones.
  const nonTree = new Int32Array(g.nonTree.length);
  let out = 0, next = 0;
  const flush = (upTo) => {
    for (; next < walks.length && walks[next].first <= upTo; ++next) {
      nonTree.set(fresh.subarray(walks[next].from, walks[next].to), out);
      out += walks[next].to - walks[next].from;
    }
  };
  for (let j = 0; j < g.nonTree.length; j += 2) {
    const s = g.nonTree[j];
    flush(s);
    if (moved[s]) continue;
    nonTree[out++] = s;
    nonTree[out++] = g.nonTree[j + 1];
  }
  flush(n);
  return {...g, parent, nonTree, names, order: null, original, renumber};
}

// Walks the component of nodes w.first .. w.end - 1 from w.root, numbering
// it in walk order into original, renumber (-1 on the component before) and
// parent, and writing its non-tree links to fresh from place at on. Returns
// where they end.
function reroot_component({start, other}, w, original, renumber, parent, fresh, at) {
  const first = w.first, end = w.end;
  const damaged = () => new Error("the page's data is damaged (a component's links leave it)");
  let tail = first;
  renumber[w.root] = tail;
  original[tail] = w.root;
  parent[tail++] = 0;
  for (let k = first; k < tail; ++k) {
    const u = original[k];
    for (let j = start[u], stop = start[u + 1]; j < stop; ++j) {
      const o = other[j];
      if (o < first || o >= end) throw damaged();
      const m = renumber[o];
      if (m < 0) {
        renumber[o] = tail;
        original[tail] = o;
        parent[tail++] = k;
      } else if (m >= k) {
        if (at === fresh.length) throw damaged();
        fresh[at++] = k;
        fresh[at++] = m;
      }
    }
  }
  if (tail !== end) throw damaged();
  return at;
}

// A node's number in the page's own file, and back: the identity on a graph
// that was not re-rooted.
function page_number(g, u) {
  return g.original ? g.original[u] : u;
}
function node_of_page(g, p) {
  return g.renumber ? g.renumber[p] : p;
}
