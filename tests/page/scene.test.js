// Scenes: the nodes shown of a base as a tree of their own, with the
// non-tree links between them, their names and colours.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {load_page} = require("./load.js");
const {layout_tree} = require("./whole.js");
const {encode} = require("./data.js");

const p = load_page("hyperbolic.js", "graph.js", "colors.js", "layout.js", "frame_walk.js",
                    "visibility.js", "scene.js");

// 1 ── 2 ── 4, 5     6 ── 7
// └─── 3
// non-tree: 4-3, 5-5, 2-5, 3-1, 7-7
const parents = [0, 1, 1, 2, 2, 0, 6];
const g = p.read_graph(encode({parents, nonTree: [[1, 3], [2, 5], [3, 4], [5, 5], [7, 7]],
                               names: ["a", "b", "c", "d", "e", "f", "g"],
                               hues: [0x111111, 0x222222, 0x333333, 0x444444]}));
const tree = p.build_tree(g);
const hide = (h) => ({narrow: [], prune: [], depth: null, ...h});

// node -> its non-tree ends, by base numbers, sorted
function ends(scene) {
  const {start, list} = scene.tree.nonTreeOf;
  const out = {};
  for (let k = 0; k < scene.tree.numNodes; ++k) {
    const u = scene.nodes === null ? k : scene.nodes[k];
    const mine = Array.from(list.subarray(start[k], start[k + 1]),
                            (v) => (scene.nodes === null ? v : scene.nodes[v]));
    if (mine.length > 0) out[u] = mine.sort();
  }
  return out;
}

test("a scene holds the shown nodes' links among themselves, names and colours", () => {
  const base = p.create_base(g, tree);
  const all = ends(p.create_scene(base, p.shown_view(tree, hide({}), 0)));
  assert.deepStrictEqual(all, {1: [3], 2: [5], 3: [1, 4], 4: [3], 5: [2, 5], 7: [7]});
  const cases = [
    // [what, hiding, centre, drawn nodes (breadth-first), their non-tree ends]
    ["4 pruned", hide({prune: [4]}), 0, [0, 1, 6, 2, 3, 7, 5],
     {1: [3], 2: [5], 3: [1], 5: [2, 5], 7: [7]}],
    ["narrowed to 2", hide({narrow: [2]}), 2, [0, 1, 2, 4, 5], {2: [5], 5: [2, 5]}],
    ["to the centre alone at 1", hide({depth: 0}), 1, [0, 1, 6, 7], {7: [7]}],
  ];
  for (const [what, h, centre, nodes, links] of cases) {
    const scene = p.create_scene(base, p.shown_view(tree, h, centre));
    assert.deepStrictEqual(Array.from(scene.nodes), nodes, what);
    assert.deepStrictEqual(ends(scene), links, what);
    assert.strictEqual(scene.hidden, g.numNodes - nodes.length, what);
    assert.deepStrictEqual(scene.names, nodes.map((u) => g.names[u]), what);
    for (const mode of [0, 1]) {
      assert.deepStrictEqual(Array.from(scene.colors(mode)),
                             nodes.map((u) => p.node_colors(g, tree, mode === 1)[u]), what);
    }
    for (let u = 0; u < g.numNodes; ++u) {
      assert.strictEqual(scene.local[u], nodes.indexOf(u), what);
    }
    // the walk draws the scene's own tree
    scene.walk.run(scene.local[centre], p.mobius_identity(), 500, 400, 384);
    assert.ok(scene.walk.drawn >= 1 && scene.walk.drawn <= nodes.length, what);
  }
  // the whole tree's scene is made once and kept
  const whole = p.create_scene(base, {all: true});
  assert.strictEqual(p.create_scene(base, {all: true}), whole);
  assert.strictEqual(whole.tree, tree);
  assert.strictEqual(whole.colors(1), base.colors(1));
});

test("a subtree narrowed to gets the room the whole graph had", () => {
  // two components: 1 + 3 x 40 nodes, 1 + 200 nodes
  const parents = [0, 1, 1, 1];
  for (let c = 2; c <= 4; ++c) for (let i = 0; i < 39; ++i) parents.push(c);
  parents.push(0);
  for (let i = 0; i < 200; ++i) parents.push(122);
  const big = p.build_tree({numNodes: parents.length + 1, parent: Int32Array.from([0, ...parents]),
                            nonTree: new Int32Array(0)});
  const names = Array.from({length: big.numNodes}, (_, i) => "n" + i);
  const base = p.create_base({numNodes: big.numNodes, names}, big);
  const whole = layout_tree(big);
  // [node, whether its children come nearer: node 1's are at the least step already]
  for (const [u, nearer] of [[1, false], [3, true]]) {
    const scene = p.create_scene(base, p.shown_view(big, hide({narrow: [u]}), u));
    const k = scene.local[u], up = scene.tree.parent[k];
    scene.layout.ready(up);
    scene.layout.ready(k);
    // the only child of its shown parent: the parent's whole wedge
    assert.strictEqual(scene.layout.share[k], scene.layout.wedge[up], "node " + u);
    assert.ok(whole.share[u] < 0.8 * whole.wedge[big.parent[u]], "node " + u + " before");
    assert.ok(scene.layout.wedge[k] > whole.wedge[u], "a wider wedge at node " + u);
    // its children no farther out than before
    const {start, list} = big.children, local = scene.tree.children;
    const before = Array.from(list.subarray(start[u], start[u + 1]), (c) => whole.step[c]);
    const after = Array.from(scene.tree.children.list.subarray(local.start[k], local.start[k + 1]),
                             (c) => scene.layout.step[c]);
    assert.strictEqual(after.length, before.length);
    assert.ok(after.every((d, i) => d <= before[i] + 1e-12), "node " + u);
    if (nearer) assert.ok(after.reduce((a, b) => a + b) < before.reduce((a, b) => a + b));
  }
});
