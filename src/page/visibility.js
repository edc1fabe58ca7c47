// What the view shows of the tree: the visualiser's narrowing, widening and
// pruning as a state (what is hidden), its moves from state to state, and
// the tree of the nodes shown, which the layout takes as it takes the
// whole one. Node numbers are those of the tree given (build_tree's).
//
// A state is {narrow, prune, depth} (a view of history.js is one; the moves
// keep its other fields):
//   narrow  the nodes narrowed to, in the order they were: the last one
//           counts (its subtree and the path back to the root are shown),
//           the others are what widening goes back to
//   prune   nodes whose subtrees are hidden, each with its link to its parent
//   depth   null, or how many levels below the centred node stay shown
//           (the prune to neighbourhood; it follows the centre)
"use strict";

const SHOW_ALL = Object.freeze({narrow: Object.freeze([]), prune: Object.freeze([]), depth: null});

// Whether a is u or one of u's ancestors.
function ancestor_or_self(tree, a, u) {
  const depth = tree.depth;
  if (depth[a] > depth[u]) return false;
  while (depth[u] > depth[a]) u = tree.parent[u];
  return u === a;
}

// Narrow To Subtree at u (not the root).
function narrow_to(hide, u) {
  if (u === 0 || hide.narrow[hide.narrow.length - 1] === u) return hide;
  return {...hide, narrow: [...hide.narrow, u]};
}

// Widen Subtree: what is hidden below the centre is shown again (the
// depth, and the prunes strictly inside its subtree); when nothing is,
// the last narrowing is undone.
function widen_subtree(tree, hide, centre) {
  const inside = hide.prune.filter((p) => p !== centre && ancestor_or_self(tree, centre, p));
  if (hide.depth !== null || inside.length > 0) {
    return {...hide, prune: hide.prune.filter((p) => !inside.includes(p)), depth: null};
  }
  if (hide.narrow.length === 0) return hide;
  return {...hide, narrow: hide.narrow.slice(0, -1)};
}

// Widen Toward Root: the subtree at the nearest ancestor with more than one
// child, of the node narrowed to (or of the centre when there is none), is
// shown whole: narrowed to, with the prunes inside it and the depth gone;
// at the root, nothing is narrowed any more.
function widen_toward_root(tree, hide, centre) {
  const last = hide.narrow[hide.narrow.length - 1];
  let a = last === undefined ? centre : last;
  const {start} = tree.children;
  if (a !== 0) a = tree.parent[a];
  while (a !== 0 && start[a + 1] - start[a] < 2) a = tree.parent[a];
  const wider = hide.narrow.filter((u) => u !== a && ancestor_or_self(tree, u, a));
  return {
    ...hide,
    narrow: a === 0 ? [] : [...wider, a],
    prune: hide.prune.filter((p) => !ancestor_or_self(tree, a, p)),
    depth: null,
  };
}

// Prune Subtree at u (not the root); prunes inside u's subtree are then
// part of it.
function prune_subtree(tree, hide, u) {
  if (u === 0 || hide.prune.some((p) => ancestor_or_self(tree, p, u))) return hide;
  return {...hide, prune: [...hide.prune.filter((p) => !ancestor_or_self(tree, u, p)), u]};
}

// What hides u (not the root) no more, so that u shows when centred: the
// prunes above it or at it go, and the narrowings it is outside of.
function reveal(tree, hide, u) {
  const prune = hide.prune.filter((p) => !ancestor_or_self(tree, p, u));
  let narrow = hide.narrow;
  while (narrow.length > 0) {
    const x = narrow[narrow.length - 1];
    if (ancestor_or_self(tree, x, u) || ancestor_or_self(tree, u, x)) break;
    narrow = narrow.slice(0, -1);
  }
  if (prune.length === hide.prune.length && narrow === hide.narrow) return hide;
  return {...hide, narrow, prune};
}

// Prune To Neighbourhood: k levels below the centre stay (1: its children).
function prune_to_depth(hide, k) {
  return {...hide, depth: k};
}

// The nodes shown under hide with centre centred, as a tree of their own:
//   all     nothing is hidden; tree is then the tree given, nodes and local null
//   tree    {numNodes, parent, children, depth} of the nodes shown, numbered
//           breadth-first (parents before children, each node's children
//           in their order), ready for layout_tree
//   nodes   Int32Array: each shown node's number in the tree given
//   local   Int32Array: each node's number in tree, -1 when hidden
//   top     the shown number of the node narrowed to (0 when none): the path
//           above it leads to the root
//   hidden  how many nodes are hidden
// The root is always shown. The time is in proportion to the nodes shown
// and their children, besides clearing two arrays of the tree's size.
function shown_view(tree, hide, centre) {
  const n = tree.numNodes;
  if (hide.narrow.length === 0 && hide.prune.length === 0 && hide.depth === null) {
    return {all: true, tree, nodes: null, local: null, top: 0, hidden: 0};
  }
  const cut = new Uint8Array(n);
  for (const p of hide.prune) cut[p] = 1;
  // the path from the root to the node narrowed to: below[u] is the path's
  // next node after u
  const narrowed = hide.narrow.length > 0 ? hide.narrow[hide.narrow.length - 1] : 0;
  const below = new Map();
  for (let u = narrowed; u !== 0; u = tree.parent[u]) below.set(tree.parent[u], u);
  const depth = hide.depth === null ? -1 : hide.depth;

  const nodes = new Int32Array(n), parent = new Int32Array(n), room = new Int32Array(n);
  const start = new Int32Array(n + 1);
  const {start: childStart, list} = tree.children;
  // room: how many levels below a node may still be shown, -1 for any
  room[0] = centre === 0 ? depth : -1;
  let tail = 1, top = 0;
  const add = (c, from) => {
    if (cut[c]) return;
    if (c === narrowed) top = tail;
    nodes[tail] = c;
    parent[tail] = from;
    room[tail] = c === centre ? depth : room[from] > 0 ? room[from] - 1 : -1;
    ++tail;
  };
  for (let k = 0; k < tail; ++k) {
    start[k] = tail - 1;
    if (room[k] === 0) continue;
    const u = nodes[k];
    const next = below.get(u);
    if (next !== undefined) {
      add(next, k);
      continue;
    }
    for (let j = childStart[u], end = childStart[u + 1]; j < end; ++j) add(list[j], k);
  }
  start[tail] = tail - 1;
  if (tail === n) return {all: true, tree, nodes: null, local: null, top: 0, hidden: 0};

  const local = new Int32Array(n).fill(-1);
  for (let k = 0; k < tail; ++k) local[nodes[k]] = k;
  const shownDepth = new Int32Array(tail);
  for (let k = 1; k < tail; ++k) shownDepth[k] = shownDepth[parent[k]] + 1;
  // each node's children were added one after the other
  const childList = new Int32Array(tail - 1);
  for (let j = 0; j < tail - 1; ++j) childList[j] = j + 1;
  const children = {start: start.slice(0, tail + 1), list: childList};
  return {
    all: false,
    tree: {numNodes: tail, parent: parent.slice(0, tail), children, depth: shownDepth},
    nodes: nodes.slice(0, tail),
    local,
    top,
    hidden: n - tail,
  };
}

// u if shown, else its nearest shown ancestor (the root at worst).
function shown_ancestor(tree, view, u) {
  if (view.all) return u;
  while (view.local[u] < 0) u = tree.parent[u];
  return u;
}
