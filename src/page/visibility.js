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
// and, with a filter (attribute_filter.js), filter its text and keep a
// byte a node, 1 for those it shows (their ancestors with them)
// Every move takes time in proportion to the lists, and the first on a tree
// also to its nodes (ancestry).

export const SHOW_ALL = Object.freeze({narrow: Object.freeze([]), prune: Object.freeze([]), depth: null});

// Each tree's nodes in depth-first order, made when first asked for and
// kept: node u's subtree is the nodes from enter[u] to enter[u] + size[u] - 1
// of that order. Trees number parents before children (build_tree), so two
// passes over the nodes make it.
const ancestries = new WeakMap();

function ancestry(tree) {
  let a = ancestries.get(tree);
  if (a === undefined) {
    const n = tree.numNodes, parent = tree.parent;
    const {start, list} = tree.children;
    const size = new Int32Array(n).fill(1), enter = new Int32Array(n);
    for (let u = n - 1; u > 0; --u) size[parent[u]] += size[u];
    for (let u = 0; u < n; ++u) {
      let at = enter[u] + 1;
      for (let j = start[u], end = start[u + 1]; j < end; ++j) {
        enter[list[j]] = at;
        at += size[list[j]];
      }
    }
    a = {enter, size};
    ancestries.set(tree, a);
  }
  return a;
}

// Whether a is u or one of u's ancestors.
export function ancestor_or_self(tree, a, u) {
  const {enter, size} = ancestry(tree);
  return enter[a] <= enter[u] && enter[u] < enter[a] + size[a];
}

// The prunes of a list as the page writes them: each once, none inside
// another's subtree, in the order given. The time is in proportion to the
// nodes and the list.
export function lone_prunes(tree, prune) {
  if (prune.length < 2) return prune;
  const n = tree.numNodes;
  const {enter, size} = ancestry(tree);
  // by depth-first place, the prune there (1 + its number; 0: none)
  const placed = new Int32Array(n);
  for (const p of prune) placed[enter[p]] = p + 1;
  // 1: a prune kept; 2: one inside another, or seen already
  const keep = new Uint8Array(n);
  for (let i = 0, until = 0; i < n; ++i) {
    const p = placed[i] - 1;
    if (p < 0) continue;
    if (i < until) {
      keep[p] = 2;
    } else {
      keep[p] = 1;
      until = i + size[p];
    }
  }
  const out = [];
  for (const p of prune) {
    if (keep[p] === 1) out.push(p);
    keep[p] = 2;
  }
  return out.length === prune.length ? prune : out;
}

// Narrow To Subtree at u (not the root).
export function narrow_to(hide, u) {
  if (u === 0 || hide.narrow[hide.narrow.length - 1] === u) return hide;
  return {...hide, narrow: [...hide.narrow, u]};
}

// Widen Subtree: what is hidden below the centre is shown again (the
// depth, and the prunes strictly inside its subtree); when nothing is,
// the last narrowing is undone.
export function widen_subtree(tree, hide, centre) {
  const kept = hide.prune.filter((p) => p === centre || !ancestor_or_self(tree, centre, p));
  if (hide.depth !== null || kept.length < hide.prune.length) {
    return {...hide, prune: kept, depth: null};
  }
  if (hide.narrow.length === 0) return hide;
  return {...hide, narrow: hide.narrow.slice(0, -1)};
}

// Widen Toward Root: the subtree at the nearest ancestor with more than one
// child, of the node narrowed to (or of the centre when there is none), is
// shown whole: narrowed to, with the prunes inside it and the depth gone;
// at the root, nothing is narrowed any more.
export function widen_toward_root(tree, hide, centre) {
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
export function prune_subtree(tree, hide, u) {
  if (u === 0 || hide.prune.some((p) => ancestor_or_self(tree, p, u))) return hide;
  return {...hide, prune: [...hide.prune.filter((p) => !ancestor_or_self(tree, u, p)), u]};
}

// What hides u (not the root) no more, so that u shows when centred: the
// prunes above it or at it go, and the narrowings it is outside of.
export function reveal(tree, hide, u) {
  const prune = hide.prune.filter((p) => !ancestor_or_self(tree, p, u));
  let kept = hide.narrow.length;
  while (kept > 0) {
    const x = hide.narrow[kept - 1];
    if (ancestor_or_self(tree, x, u) || ancestor_or_self(tree, u, x)) break;
    --kept;
  }
  const narrow = kept === hide.narrow.length ? hide.narrow : hide.narrow.slice(0, kept);
  const filtered = hide.keep && hide.keep[u] === 0;  // a filter hiding u goes
  if (prune.length === hide.prune.length && narrow === hide.narrow && !filtered) return hide;
  return filtered ? {...hide, narrow, prune, filter: null, keep: null} : {...hide, narrow, prune};
}

// Prune To Neighbourhood: k levels below the centre stay (1: its children).
export function prune_to_depth(hide, k) {
  return {...hide, depth: k};
}

// The nodes shown under hide with centre centred, as a tree of their own:
//   all     nothing is hidden; tree is then the tree given, nodes and local null
//   tree    {numNodes, parent, children, depth} of the nodes shown, numbered
//           breadth-first (parents before children, each node's children
//           in their order), ready for create_layout
//   nodes   Int32Array: each shown node's number in the tree given
//   local   Int32Array: each node's number in tree, -1 when hidden
//   top     the shown number of the node narrowed to (0 when none): the path
//           above it leads to the root
//   hidden  how many nodes are hidden
//   prunedAt  with a depth, the shown number of the centre, below which
//           the tree is cut (even where that hides nothing); else -1
// The root is always shown. The time is in proportion to the nodes shown
// and their children, besides clearing two arrays of the tree's size.
export function shown_view(tree, hide, centre) {
  const n = tree.numNodes;
  const keep = hide.keep || null;
  if (hide.narrow.length === 0 && hide.prune.length === 0 && hide.depth === null && keep === null) {
    return {all: true, tree, nodes: null, local: null, top: 0, hidden: 0, prunedAt: -1};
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
    if (cut[c] || (keep !== null && keep[c] === 0)) return;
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
  if (tail === n) {
    return {all: true, tree, nodes: null, local: null, top: 0, hidden: 0,
            prunedAt: hide.depth === null ? -1 : centre};
  }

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
    prunedAt: hide.depth === null ? -1 : local[centre],
  };
}

// u if shown, else its nearest shown ancestor (the root at worst).
export function shown_ancestor(tree, view, u) {
  if (view.all) return u;
  while (view.local[u] < 0) u = tree.parent[u];
  return u;
}
