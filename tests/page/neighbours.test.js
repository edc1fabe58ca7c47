// A node's neighbours and the directions of its links (neighbours.js),
// against the input the program read: pages the program wrote for seeded
// edge lists with repeats, self-loops, links both ways and several
// components, walked in several ways; and the order and filter of a long
// list.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {load_page} = require("./load.js");
const {SPANTREE, encode, program_page} = require("./data.js");

const p = load_page("graph.js", "neighbours.js");

// A seeded edge list: [source, destination] names.
function edge_list(seed, nodes, links) {
  let s = seed;
  const next = (n) => {
    s = (Math.imul(s, 1103515245) + 12345) >>> 0;
    return (s >>> 16) % n;
  };
  const out = [];
  for (let i = 0; i < links; ++i) {
    const a = next(nodes), b = next(8) === 0 ? a : next(nodes);
    out.push(["n" + a, "n" + b]);
    if (next(6) === 0) out.push(next(2) === 0 ? ["n" + a, "n" + b] : ["n" + b, "n" + a]);
  }
  return out;
}

test("every node's neighbours and their directions are the input's", (t) => {
  if (!SPANTREE) return t.skip("SPANTREE_BINARY is not set (ctest sets it to the program's path)");
  const runs = [
    // [seed, nodes, links, the program's options (or made from the edges)]
    [1, 40, 90, []],
    [2, 60, 200, ["--root-by", "degree"]],
    [3, 30, 120, ["--parent-by", "degree"]],
    [4, 200, 150, (e) => ["--root", e[3][1]]],  // a root named
  ];
  for (const [seed, nodes, links, args] of runs) {
    const edges = edge_list(seed, nodes, links);
    const page = program_page(edges.map(([a, b]) => a + "," + b + "\n").join(""),
                              typeof args === "function" ? args(edges) : args);
    assert.strictEqual(page.status, 0, page.stderr);
    const g = p.read_graph(page.data);
    const tree = p.build_tree(g);
    const nb = p.create_neighbours(g, tree);
    const number = new Map(g.names.map((name, u) => [name, u]));
    // the oracle: per node, its neighbours' direction bits and its in and out
    const want = Array.from({length: g.numNodes}, () => ({bits: new Map(), in: 0, out: 0}));
    for (const [a, b] of edges) {
      const u = number.get(a), v = number.get(b);
      ++want[u].out;
      ++want[v].in;
      if (u === v) continue;
      want[u].bits.set(v, (want[u].bits.get(v) || 0) | p.LINKED_FROM);
      want[v].bits.set(u, (want[v].bits.get(u) || 0) | p.LINKS_TO);
    }
    for (let u = 1; u < g.numNodes; ++u) {
      const what = `seed ${seed}, ${g.names[u]}`;
      const l = nb.list(u);
      const got = new Map(Array.from(l.node, (v, i) => [v, l.dir[i]]));
      assert.deepStrictEqual(got, want[u].bits, what);
      assert.deepStrictEqual(nb.counts(u), {in: want[u].in, out: want[u].out}, what);
      // the most linked first, then by number
      for (let i = 1; i < l.node.length; ++i) {
        const a = l.node[i - 1], b = l.node[i];
        assert.ok(tree.links[a] > tree.links[b] || (tree.links[a] === tree.links[b] && a < b), what);
      }
    }
  }
});

test("a hub's 100,000 neighbours: listed once each, filtered by name but for case", () => {
  // node 1 the hub; 2 .. 50,001 its children; 50,002 .. 100,001 under node
  // 2, each linked to the hub by a non-tree link too, half of them twice
  const n = 100002;
  const parents = [0, 1];
  for (let v = 3; v < n; ++v) parents.push(v <= 50001 ? 1 : 2);
  const nonTree = [];
  for (let v = 50002; v < n; ++v) {
    nonTree.push([1, v]);
    if (v % 2 === 0) nonTree.push([1, v]);
  }
  const names = ["hub", ...Array.from({length: n - 2}, (_, i) => (i % 7 === 0 ? "Py-" : "x-") + i)];
  const against = new Array(n - 1 + nonTree.length).fill(0);
  nonTree.forEach((e, i) => {
    if (i % 3 === 0) against[n - 1 + i] = 1;
  });
  // (no input order: nothing here re-roots)
  const g = p.read_graph(encode({parents, nonTree, names, against, order: []}));
  const tree = p.build_tree(g);
  const l = p.create_neighbours(g, tree).list(1);
  assert.strictEqual(l.node.length, n - 2);
  assert.strictEqual(new Set(l.node).size, n - 2);
  assert.strictEqual(l.node[0], 2, "node 2, with 50,001 links, first");
  const lowered = [];
  const shown = p.filter_neighbours(l, g.names, "pY-", lowered);
  assert.strictEqual(shown.length, names.filter((s) => s.startsWith("Py-")).length);
  assert.ok(shown.every((i) => g.names[l.node[i]].startsWith("Py-")));
  assert.ok(shown.every((i, k) => k === 0 || shown[k - 1] < i), "in the list's order");
  assert.strictEqual(p.filter_neighbours(l, g.names, "", lowered).length, n - 2);
});

test("what a neighbour's direction says", () => {
  assert.deepStrictEqual([p.LINKS_TO, p.LINKED_FROM, p.LINKS_TO | p.LINKED_FROM, 0].map(
                             p.direction_text),
                         ["links to", "linked from", "both", "root link"]);
});
