// The trees of --tree after the first as the page reads them (trees.js):
// against the graph file's trees that the same run writes, and re-rooted
// by their own rules against `spantree --root` and the links they had.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {spawnSync} = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const {load_page} = require("./load.js");
const {input_order} = require("./whole.js");
const {SPANTREE, program_page, parents_by_name, random_edge_list} = require("./data.js");

const p = load_page("graph.js", "trees.js");

// A seeded random number in [0, n).
function random(seed) {
  let s = seed >>> 0;
  return (n) => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return Math.floor(s / 4294967296 * n);
  };
}

// Random weighted edge lists (random_edge_list's, repeated links with
// weights of their own) with few weights, so that ties are many.
function random_text(rng) {
  return random_edge_list(rng, 30, 70).map(([a, b]) => a + "," + b + "," + rng(4) + "\n").join("");
}

// Every tree of the graph file the program writes for text with args, as
// each node's parent (0 under the root), by node number: $tree_link's
// first, then $tree_link_2's and on. Walrus follows a tree link from the
// parent, so a tree link's source is its destination's parent.
function file_trees(text, args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "spantree-trees-"));
  try {
    const csv = path.join(dir, "in.csv"), out = path.join(dir, "out.graph");
    fs.writeFileSync(csv, text);
    const run = spawnSync(SPANTREE, [...args, "-o", out, csv], {encoding: "utf8"});
    assert.strictEqual(run.status, 0, run.stderr);
    const file = fs.readFileSync(out, "utf8");
    const links = [...file.matchAll(/@source=(\d+); @destination=(\d+);/g)]
                      .map((m) => [Number(m[1]), Number(m[2])]);
    const n = Number(/@numNodes=(\d+);/.exec(file)[1]);
    const trees = [];
    for (const m of file.matchAll(/@name=\$tree_link(?:_\d+)?;([\s\S]*?)@pathValues/g)) {
      const parent = new Array(n).fill(0);
      for (const id of m[1].matchAll(/@id=(\d+); @value=T;/g)) {
        const [s, d] = links[Number(id[1])];
        parent[d] = s;
      }
      trees.push(parent);
    }
    return trees;
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

function page_graph(text, args) {
  const run = program_page(text, args);
  assert.strictEqual(run.status, 0, run.stderr);
  return p.read_graph(run.data);
}

// A base's graph and tree checked to be a tree of g's nodes numbered
// breadth-first in the stretches of g's components; returns each page
// node's parent there (page numbers) and depth.
function check_base(g, tree, base, what) {
  const {graph: b, tree: t} = base;
  const n = g.numNodes, parent = new Array(n).fill(0), depth = new Array(n).fill(0);
  for (let k = 1; k < n; ++k) {
    assert.strictEqual(b.renumber[b.original[k]], k, what);
    assert.ok(b.parent[k] < k, what + ": node " + k + " after its parent");
    assert.strictEqual(t.component[k], tree.component[b.original[k]], what);
    assert.strictEqual(b.names[k], g.names[b.original[k]], what);
    parent[b.original[k]] = b.parent[k] === 0 ? 0 : b.original[b.parent[k]];
    depth[b.original[k]] = t.depth[k];
  }
  assert.deepStrictEqual(t.counts, tree.counts, what);
  assert.deepStrictEqual(Array.from(t.links, (_, k) => t.links[k]),
                         Array.from(t.links, (_, k) => tree.links[b.original[k]]), what);
  return {parent, depth};
}

const depths = (parent) => {
  const d = new Array(parent.length).fill(0);
  const at = (v) => (v === 0 ? 0 : d[v] || (d[v] = at(parent[v]) + 1));
  return parent.map((_, v) => at(v));
};

const ROUNDS = 30;
const skip = (t) => t.skip("SPANTREE_BINARY is not set (ctest sets it to the program's path)");

test("every further tree in the page is the graph file's, parent by parent", (t) => {
  if (!SPANTREE) return skip(t);
  const rng = random(31);
  for (let round = 0; round < ROUNDS; ++round) {
    const text = random_text(rng);
    const name = /^(n\d+),/.exec(text.split("\n")[rng(text.split("\n").length - 1)])[1];
    const rules = ["bfs", "bfs:degree:degree", "max:w", "min:w", "bfs:=" + name,
                   "bfs:first:degree"];
    const args = ["-a", "3=w", ...rules.flatMap((r) => ["--tree", r])];
    const g = page_graph(text, args);
    const tree = p.build_tree(g);
    const want = file_trees(text, args);
    assert.deepStrictEqual(g.trees.map((x) => x.name), rules);
    assert.strictEqual(g.firstForest, false);
    assert.deepStrictEqual(g.trees.slice(1).map((x) => x.kind), [1, 2, 2, 0, 1]);
    for (let k = 1; k < rules.length; ++k) {
      const what = text + rules[k];
      const {parent, nonTree} = p.tree_links(g, tree, k);
      assert.deepStrictEqual(Array.from(parent), want[k], what);
      // the links the tree does not take: as many as the first tree's
      assert.strictEqual(nonTree.length, g.nonTree.length, what);
      const base = p.tree_graph(g, tree, parent, nonTree, false);
      const shown = check_base(g, tree, base, what);
      assert.deepStrictEqual(shown.parent, want[k], what);
      assert.deepStrictEqual(shown.depth, depths(want[k]), what);
    }
  }
});

test("Shift+R on a further tree: a bfs one walked again by its rule, a max one hung again",
     (t) => {
  if (!SPANTREE) return skip(t);
  const rng = random(32);
  for (let round = 0; round < ROUNDS; ++round) {
    const text = random_text(rng);
    const args = ["-a", "3=w", "--tree", "bfs", "--tree", "bfs:degree:degree", "--tree", "max:w"];
    const g = page_graph(text, args);
    const tree = p.build_tree(g);
    const bases = p.create_tree_bases(g, tree, () => input_order(g, tree));
    const hung = p.tree_links(g, tree, 2).parent;
    for (let trial = 0; trial < 3; ++trial) {
      const x = 1 + rng(g.numNodes - 1);
      const what = text + " from " + g.names[x];
      // x's component walked from x by the degree rule, as --root walks it
      // (ties to the node the walk numbers first); the others as they were
      const walked = bases.base(1, [x]);
      const again = check_base(g, tree, walked, what).parent;
      const rooted = parents_by_name(page_graph(text, ["-f", "1,2", "--root", g.names[x],
                                                       "--parent-by", "degree"]));
      const before = p.tree_links(g, tree, 1).parent;
      for (let v = 1; v < g.numNodes; ++v) {
        const mine = tree.component[v] === tree.component[x];
        const named = (q) => (q === 0 ? "" : g.names[q]);
        assert.strictEqual(named(again[v]), mine ? rooted.get(g.names[v]) : named(before[v]),
                           what + ": " + g.names[v]);
      }
      // the same links, x at the top of its component: only the path from
      // x to the old root turned round
      const {parent} = check_base(g, tree, bases.base(2, [x]), what);
      assert.strictEqual(parent[x], 0, what);
      const link = (u, v) => (u < v ? u + "-" + v : v + "-" + u);
      const links = (q) => q.map((u, v) => (u === 0 ? "" : link(u, v))).filter((l) => l).sort();
      assert.deepStrictEqual(links(parent), links(Array.from(hung)), what);
      for (let v = 1; v < g.numNodes; ++v) {
        if (tree.component[v] !== tree.component[x]) assert.strictEqual(parent[v], hung[v], what);
      }
      assert.strictEqual(bases.isRoot(2, x), hung[x] === 0, what);
    }
  }
});

// A link's two ends, the lower first, for comparing trees' links as sets.
const link_set = (parent) =>
  Array.from(parent, (u, v) => (u === 0 ? "" : u < v ? u + "-" + v : v + "-" + u))
      .filter((l) => l).sort();

test("Shift+R on a max or min first tree hangs the forest again, as --root hangs it", (t) => {
  if (!SPANTREE) return skip(t);
  const rng = random(33);
  for (let round = 0; round < ROUNDS; ++round) {
    const text = random_text(rng);
    const rule = round % 2 ? "min:w" : "max:w";
    // the Tree list names the first tree by its rule when there are several
    const further = round % 3 === 0 ? [] : ["--tree", "bfs"];
    const g = page_graph(text, ["-a", "3=w", "--tree", rule, ...further]);
    assert.strictEqual(g.firstForest, true, text);
    assert.deepStrictEqual(g.trees === null ? null : g.trees.map((x) => x.name),
                           further.length ? [rule, "bfs"] : null, text);
    const tree = p.build_tree(g);
    const walked = () => assert.fail("a forest hung again needs no input order");
    for (let trial = 0; trial < 3; ++trial) {
      const x = 1 + rng(g.numNodes - 1);
      const what = text + rule + " from " + g.names[x];
      const {parent} = check_base(g, tree, p.reroot_first(g, tree, walked, [x]), what);
      // the same links, x at the top of its component, the others as they were
      assert.strictEqual(parent[x], 0, what);
      assert.deepStrictEqual(link_set(parent), link_set(g.parent), what);
      // the forest does not hang on its roots (Kruskal by weight, ties by
      // input order): --root x hangs the same one from x
      const rooted = parents_by_name(page_graph(text, ["-a", "3=w", "--tree", rule,
                                                       "--root", g.names[x]]));
      const named = (q) => (q === 0 ? "" : g.names[q]);
      for (let v = 1; v < g.numNodes; ++v) {
        if (tree.component[v] === tree.component[x]) {
          assert.strictEqual(named(parent[v]), rooted.get(g.names[v]), what + ": " + g.names[v]);
        } else {
          assert.strictEqual(parent[v], g.parent[v], what + ": " + g.names[v]);
        }
      }
    }
  }
  // a bfs first tree is walked again by its rule, from the input order
  const text = "a,b,1\nb,c,9\nc,a,5\nd,e,2\n";
  const g = page_graph(text, ["-a", "3=w", "--tree", "bfs", "--tree", "max:w"]);
  const tree = p.build_tree(g);
  let asked = 0;
  const order = () => (++asked, input_order(g, tree));
  const {parent} = check_base(g, tree, p.reroot_first(g, tree, order, [2]), "bfs from b");
  assert.deepStrictEqual(parents_by_name({...g, parent: Int32Array.from(parent)}),
                         parents_by_name(page_graph(text, ["-f", "1,2", "--root", "b"])));
  assert.strictEqual(asked, 1);
});

test("a further tree that does not fit the links is refused", (t) => {
  if (!SPANTREE) return skip(t);
  // a-b, b-c, c-a, d-e: nodes a 1, b 2, c 3, d 4, e 5, b-c the non-tree link
  const g = page_graph("a,b,1\nb,c,9\nc,a,5\nd,e,2\n",
                       ["-a", "3=w", "--tree", "bfs", "--tree", "max:w"]);
  const tree = p.build_tree(g);
  // the places of nodes a .. e, a byte each
  assert.deepStrictEqual(Array.from(g.trees[1].places), [0, 2, 1, 0, 1]);
  const cases = [
    ["a place past the node's links", [0, 3, 1, 0, 1], /does not fit/],
    ["a-b taken twice: a under b, b under a", [1, 1, 1, 0, 1], /does not fit/],
    ["a component with two roots", [0, 2, 0, 0, 1], /does not fit/],
    ["a circle a-b-c, and no root", [1, 2, 1, 0, 1], /does not fit/],
    ["a node without a place", [0, 2, 1, 0], /cut short/],
    ["a place too many", [0, 2, 1, 0, 1, 0], /left over/],
    ["a varint that does not end", [0, 2, 1, 0, 0x81], /cut short/],
  ];
  // hung again from a node of a circle, as a re-rooting from the URL would
  const circle = {...g, trees: [g.trees[0],
                               {...g.trees[1], places: Uint8Array.from([1, 2, 1, 0, 1])}]};
  assert.throws(() => p.rehang(p.tree_links(circle, tree, 1).parent, tree, [2]), /does not fit/);
  for (const [what, places, message] of cases) {
    const bad = {...g, trees: [g.trees[0], {...g.trees[1], places: Uint8Array.from(places)}]};
    const made = () => {
      const {parent, nonTree} = p.tree_links(bad, tree, 1);
      p.tree_graph(bad, tree, parent, nonTree, false);
    };
    assert.throws(made, message, what);
  }
});
