// Narrowing, widening and pruning: which nodes stay shown, and the tree of
// them that the layout takes.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {load_page, constant} = require("./load.js");
const {layout_tree} = require("./whole.js");
const {encode} = require("./data.js");

const p = load_page("hyperbolic.js", "graph.js", "layout.js", "visibility.js");

// Two components, numbered breadth-first as the program numbers them:
//   1 ── 2 ── 4 ── 8, 9          12 ── 13
//   │    └─── 5 ── 10
//   └─── 3 ── 6
//        └─── 7 ── 11
const parents = [0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 7, 0, 12];
const names = parents.map((_, i) => "n" + (i + 1));
const tree = p.build_tree(p.read_graph(encode({parents, names})));
const N = tree.numNodes;
const SHOW_ALL = constant(p, "SHOW_ALL");

const hide = (h) => ({narrow: [], prune: [], depth: null, ...h});
// A state made in the page's context, as this context's objects.
const plain = (h) => JSON.parse(JSON.stringify(h));

// The shown numbers in the tree given, and the shown tree checked against
// the tree given: parents kept, each node's children in their order,
// numbers breadth-first, the maps both ways, depths and the hidden count.
function shown(view) {
  if (view.all) return Array.from({length: N}, (_, i) => i);
  const t = view.tree, nodes = view.nodes;
  assert.strictEqual(t.numNodes, nodes.length);
  assert.strictEqual(view.hidden, N - nodes.length);
  assert.strictEqual(nodes[0], 0);
  for (let k = 1; k < t.numNodes; ++k) {
    assert.ok(t.parent[k] < k);
    assert.strictEqual(nodes[t.parent[k]], tree.parent[nodes[k]]);
    assert.strictEqual(t.depth[k], tree.depth[nodes[k]]);
  }
  for (let k = 0; k < t.numNodes; ++k) {
    const kids = Array.from(t.children.list.subarray(t.children.start[k], t.children.start[k + 1]));
    const all = Array.from(tree.children.list.subarray(tree.children.start[nodes[k]],
                                                       tree.children.start[nodes[k] + 1]));
    assert.deepStrictEqual(kids.map((c) => nodes[c]), all.filter((c) => view.local[c] >= 0));
    for (const c of kids) assert.strictEqual(t.parent[c], k);
  }
  for (let u = 0; u < N; ++u) {
    if (view.local[u] >= 0) assert.strictEqual(nodes[view.local[u]], u);
  }
  assert.strictEqual(Array.from(view.local).filter((k) => k >= 0).length, nodes.length);
  return Array.from(nodes).sort((a, b) => a - b);
}

test("which nodes stay shown", () => {
  const cases = [
    ["narrowed to 2", hide({narrow: [2]}), 2, [0, 1, 2, 4, 5, 8, 9, 10]],
    ["narrowed to 2, then 4", hide({narrow: [2, 4]}), 4, [0, 1, 2, 4, 8, 9]],
    ["2 pruned", hide({prune: [2]}), 1, [0, 1, 3, 6, 7, 11, 12, 13]],
    ["4 and 7 pruned", hide({prune: [4, 7]}), 0, [0, 1, 2, 3, 5, 6, 10, 12, 13]],
    ["a leaf pruned", hide({prune: [13]}), 12, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]],
    ["to children at 1", hide({depth: 1}), 1, [0, 1, 2, 3, 12, 13]],
    ["to the centre alone at 2", hide({depth: 0}), 2, [0, 1, 2, 3, 6, 7, 11, 12, 13]],
    ["two levels below the root", hide({depth: 2}), 0, [0, 1, 2, 3, 12, 13]],
    ["narrowed below a centre pruned to children", hide({narrow: [2], depth: 1}), 1, [0, 1, 2]],
    ["narrowed inside a prune", hide({narrow: [4], prune: [2]}), 1, [0, 1]],
    ["depth at a leaf hides nothing more", hide({narrow: [4], depth: 0}), 8, [0, 1, 2, 4, 8, 9]],
  ];
  for (const [what, h, centre, expected] of cases) {
    const view = p.shown_view(tree, h, centre);
    assert.strictEqual(view.all, false, what);
    assert.deepStrictEqual(shown(view), expected, what);
    const narrowed = h.narrow[h.narrow.length - 1];
    assert.strictEqual(view.nodes[view.top], view.local[narrowed] >= 0 ? narrowed : 0, what);
    // the layout takes the shown tree as it takes the whole one
    const layout = layout_tree(view.tree);
    assert.ok(layout.place.every(Number.isFinite), what);
  }
  const nothing = [["nothing hidden", SHOW_ALL], ["a depth below every node", hide({depth: 9})]];
  for (const [what, h] of nothing) {
    const view = p.shown_view(tree, h, 0);
    assert.deepStrictEqual([view.all, view.tree === tree, view.hidden], [true, true, 0], what);
  }
  const pruned = p.shown_view(tree, hide({prune: [2]}), 1);
  assert.deepStrictEqual([8, 3, 2, 0].map((u) => p.shown_ancestor(tree, pruned, u)), [1, 3, 1, 0]);
});

test("narrowing and widening", () => {
  const narrowed = p.narrow_to(p.narrow_to(SHOW_ALL, 2), 4);
  assert.deepStrictEqual(plain(narrowed.narrow), [2, 4]);
  assert.strictEqual(p.narrow_to(narrowed, 4), narrowed);
  assert.strictEqual(p.narrow_to(narrowed, 0), narrowed);
  assert.deepStrictEqual(plain(SHOW_ALL), hide());
  const cases = [
    // [what, state, centre, after w]
    ["undoes the last narrowing", hide({narrow: [2, 4]}), 4, hide({narrow: [2]})],
    ["and then the one before", hide({narrow: [2]}), 2, hide()],
    ["shows the depth again first", hide({narrow: [2], depth: 1}), 2, hide({narrow: [2]})],
    ["shows prunes below the centre first", hide({narrow: [2], prune: [8, 7]}), 2,
     hide({narrow: [2], prune: [7]})],
    ["a prune at the centre is not below it", hide({narrow: [2], prune: [2]}), 2,
     hide({prune: [2]})],
    ["nothing to widen", hide(), 3, hide()],
  ];
  for (const [what, h, centre, expected] of cases) {
    assert.deepStrictEqual(plain(p.widen_subtree(tree, h, centre)), expected, what);
  }
});

test("widening toward the root goes to the nearest ancestor that branches", () => {
  const cases = [
    // [state, centre, after W]
    [hide({narrow: [8]}), 8, hide({narrow: [4]})],
    [hide({narrow: [10]}), 10, hide({narrow: [2]})],  // 5 has one child
    [hide({narrow: [11]}), 11, hide({narrow: [3]})],
    [hide({narrow: [2]}), 2, hide({narrow: [1]})],
    [hide({narrow: [1]}), 1, hide()],
    [hide({narrow: [13]}), 13, hide()],  // 12 has one child, then the root
    [hide({depth: 1}), 9, hide({narrow: [4]})],  // not narrowed: from the centre
    [hide({narrow: [2, 8]}), 8, hide({narrow: [2, 4]})],
    [hide({narrow: [4, 8]}), 8, hide({narrow: [4]})],
    [hide({narrow: [8], prune: [9, 3], depth: 2}), 8, hide({narrow: [4], prune: [3]})],
  ];
  for (const [h, centre, expected] of cases) {
    assert.deepStrictEqual(plain(p.widen_toward_root(tree, h, centre)), expected,
                           JSON.stringify(h));
  }
});

test("pruning", () => {
  let h = p.prune_subtree(tree, SHOW_ALL, 4);
  assert.deepStrictEqual(plain(h.prune), [4]);
  h = p.prune_subtree(tree, h, 2);
  assert.deepStrictEqual(plain(h.prune), [2], "a prune above takes in the one below");
  assert.strictEqual(p.prune_subtree(tree, h, 8), h, "inside a prune");
  assert.strictEqual(p.prune_subtree(tree, h, 2), h);
  assert.strictEqual(p.prune_subtree(tree, h, 0), h, "the root stays");
  assert.deepStrictEqual(plain(p.prune_subtree(tree, h, 7).prune), [2, 7]);
  assert.deepStrictEqual(plain(p.prune_to_depth(h, 3)), hide({prune: [2], depth: 3}));
});

test("a node hidden is shown again to be centred: only what hides it goes", () => {
  const cases = [
    // [state, node, after]
    [hide({prune: [2, 7]}), 8, hide({prune: [7]})],
    [hide({prune: [4]}), 4, hide()],
    [hide({narrow: [2, 4]}), 10, hide({narrow: [2]})],
    [hide({narrow: [2, 4]}), 1, hide({narrow: [2, 4]})],  // on the path to the root
    [hide({narrow: [4]}), 13, hide()],
    [hide({narrow: [2], prune: [5], depth: 1}), 10, hide({narrow: [2], depth: 1})],
  ];
  for (const [h, u, expected] of cases) {
    const after = p.reveal(tree, h, u);
    assert.deepStrictEqual(plain(after), expected, JSON.stringify(h) + " for " + u);
    assert.ok(shown(p.shown_view(tree, after, u)).includes(u), "shown at the centre");
  }
  const h = hide({prune: [7]});
  assert.strictEqual(p.reveal(tree, h, 8), h, "nothing hides it");
});

test("prune lists kept as the page writes them: each once, none inside another", () => {
  const cases = [
    // [prunes read, kept]
    [[4, 8, 2], [2]],
    [[8, 4], [4]],
    [[5, 5, 6], [5, 6]],
    [[13, 12, 7, 11], [12, 7]],
    [[10, 3, 2], [3, 2]],
    [[9, 8], [9, 8]],
    [[6], [6]],
    [[], []],
  ];
  for (const [prune, expected] of cases) {
    assert.deepStrictEqual(plain(p.lone_prunes(tree, prune)), expected, JSON.stringify(prune));
  }
  const lone = [3, 4];
  assert.strictEqual(p.lone_prunes(tree, lone), lone, "nothing to drop: the list itself");
});

// A comb: a path of `teeth` nodes from the root, each with a leaf beside
// the next; numbered parents first. Path node i (from 1) is 2i - 1, its
// leaf 2i.
function comb(teeth) {
  const parents = [];
  for (let i = 1; i <= teeth; ++i) parents.push(i === 1 ? 0 : 2 * i - 3, 2 * i - 1);
  return p.build_tree(p.read_graph(encode({parents, names: parents.map((_, i) => "c" + i)})));
}

// The tree with its arrays read through proxies that count the reads.
function counted(t) {
  const reads = {count: 0};
  const watch = (a) => new Proxy(a, {get: (target, key) => {
    ++reads.count;
    return target[key];
  }});
  const copy = {...t, parent: watch(t.parent), depth: watch(t.depth),
                children: {start: watch(t.children.start), list: watch(t.children.list)}};
  return {tree: copy, reads};
}

test("every move reads the tree in time linear in its nodes and the lists", () => {
  const teeth = 3000;
  const t = comb(teeth);
  const path = (i) => 2 * i - 1, leaf = (i) => 2 * i;
  const leaves = Array.from({length: teeth}, (_, i) => leaf(teeth - i));  // deepest first
  const deep = path(teeth), middle = path(teeth / 2);
  const narrowed = Array.from({length: teeth}, (_, i) => path(i + 1));  // each inside the last
  const moves = [
    // [what, move, result]
    ["prunes kept", (c) => p.lone_prunes(c, [...leaves, ...leaves, path(teeth - 1)]).length,
     teeth - 1],
    ["a prune at the deepest node",
     (c) => p.prune_subtree(c, hide({prune: leaves}), deep).prune.length, teeth],
    ["a prune above half the leaves",
     (c) => p.prune_subtree(c, hide({prune: leaves}), middle).prune.length, teeth / 2],
    ["w at the middle", (c) => p.widen_subtree(c, hide({prune: leaves}), middle).prune.length,
     teeth / 2 - 1],
    ["w at the root", (c) => p.widen_subtree(c, hide({prune: leaves}), 0).prune.length, 0],
    ["W from the deepest narrowing",
     (c) => p.widen_toward_root(c, hide({narrow: narrowed, prune: leaves}), deep).narrow.length,
     teeth - 1],
    ["the deepest leaf revealed",
     (c) => p.reveal(c, hide({prune: [...leaves, deep]}), leaf(teeth)).prune.length, teeth - 1],
    ["the first leaf revealed out of every narrowing",
     (c) => p.reveal(c, hide({narrow: narrowed, prune: leaves}), leaf(1)).narrow.length, 1],
  ];
  const nodes = t.numNodes;
  for (const [what, move, expected] of moves) {
    const {tree: c, reads} = counted(t);
    assert.strictEqual(move(c), expected, what);
    // the depth-first order of the tree (a few reads a node) and a few a listed node
    assert.ok(reads.count <= 8 * (nodes + 3 * teeth), `${what}: ${reads.count} reads`);
  }
});
