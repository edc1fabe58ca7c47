// Re-rooting a component: the input order the program writes, read back,
// and the tree walked from another node against a transcription of the
// walk's rule and against `spantree --root`.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {load_page} = require("./load.js");
const {input_order} = require("./whole.js");
const {encode, SPANTREE, program_page, parents_by_name, random_edge_list} = require("./data.js");

const p = load_page("graph.js", "reroot.js");

// "a,b\nb,c\nd,e\nc,a\nf,f\nf,g\n" as the program numbers it: a b c | d e | f g.
const example = {
  parents: [0, 1, 1, 0, 4, 0, 6],
  nonTree: [[2, 3], [6, 6]],
  names: ["a", "b", "c", "d", "e", "f", "g"],
  // node by node, each node's last rank left out: a's child b 0, b's parent
  // a 0, c's parent a 1, f's child g 1 (f-f is 0 at f)
  order: [0, 0, 1, 1],
};

// Every node's links in input order, as lists.
function lists({start, other}) {
  const out = [];
  for (let v = 0; v + 1 < start.length; ++v) {
    out.push(Array.from(other.subarray(start[v], start[v + 1])));
  }
  return out;
}

// A tree's arrays as plain lists, each node's children and non-tree ends
// as a list of its own (sorted, with sorted set: build_tree lists a node's
// non-tree ends in the order of the data's links, re-rooting in input order).
function plain_tree(t, sorted = false) {
  const per = ({start, list}) => Array.from({length: t.numNodes}, (_, v) => {
    const l = Array.from(list.subarray(start[v], start[v + 1]));
    return sorted ? l.sort((x, y) => x - y) : l;
  });
  return {numNodes: t.numNodes, parent: Array.from(t.parent), children: per(t.children),
          depth: Array.from(t.depth), deepest: t.deepest, component: Array.from(t.component),
          componentNodes: Array.from(t.componentNodes), links: Array.from(t.links),
          nonTreeOf: per(t.nonTreeOf), counts: {...t.counts}};
}

test("each node's links in input order, and walks from other nodes", () => {
  const g = p.read_graph(encode(example));
  const tree = p.build_tree(g);
  const links = input_order(g, tree);
  assert.deepStrictEqual(lists(links), [[], [2, 3], [1, 3], [2, 1], [5], [4], [6, 7], [6]]);
  // from c: c, then b and a as c's links give them; b-a is gathered at b
  // from g: g, then f, whose self-loop is gathered at f
  const {graph: r, tree: t} = p.reroot_graph(g, tree, links, [3, 7]);
  assert.deepStrictEqual(Array.from(r.parent), [0, 0, 1, 1, 0, 4, 0, 6]);
  assert.deepStrictEqual(Array.from(r.names), ["", "c", "b", "a", "d", "e", "g", "f"]);
  assert.deepStrictEqual(Array.from(r.original), [0, 3, 2, 1, 4, 5, 7, 6]);
  assert.deepStrictEqual(Array.from(r.renumber), [0, 3, 2, 1, 4, 5, 7, 6]);
  assert.strictEqual(r.order, null);
  assert.strictEqual(r.nonTree, null);
  const expected = plain_tree(p.build_tree({...r, nonTree: Int32Array.from([2, 3, 7, 7])}));
  assert.deepStrictEqual(plain_tree(t), expected);
  assert.deepStrictEqual(expected.nonTreeOf, [[], [], [3], [2], [], [], [], [7]]);
  assert.deepStrictEqual(expected.links, [0, 2, 2, 2, 1, 1, 1, 2]);
  assert.strictEqual(p.page_number(r, 6), 7);
  assert.strictEqual(p.node_of_page(r, 7), 6);
  assert.strictEqual(p.page_number(g, 6), 6);
  // of two roots in a component the later counts; the data itself is kept
  assert.deepStrictEqual(Array.from(p.reroot_graph(g, tree, links, [3, 2]).graph.names)
                             .slice(1, 4), ["b", "a", "c"]);
  assert.deepStrictEqual(Array.from(g.names), ["", "a", "b", "c", "d", "e", "f", "g"]);
  assert.deepStrictEqual(plain_tree(p.build_tree(g)), plain_tree(tree));
  for (const bad of [0, 8, -1, 1.5]) {
    assert.throws(() => p.reroot_graph(g, tree, links, [bad]), /no node/);
  }
  // read in slices, the order comes once it is all read
  const read = p.input_order_reader(g, tree);
  let order = null;
  for (let i = 0; i < 100 && order === null; ++i) order = read(0);
  assert.deepStrictEqual(lists(order), lists(links));
});

test("an input order that does not fit the links is refused", () => {
  // a b c, a-c and b-c the non-tree links: c has three links from below
  const triangle = {parents: [0, 1, 1], nonTree: [[1, 3], [2, 3]], names: ["a", "b", "c"]};
  const cases = [
    ["a rank past the node's links", example, [2, 0, 1, 1]],
    ["a step past the node's links", triangle, [0, 2, 0, 0, 1]],
    ["two links at one place", triangle, [0, 0, 0, 0, 0]],
    ["numbers left over", example, [0, 0, 1, 1, 0]],
    ["numbers missing", example, [0, 0, 1]],
  ];
  for (const [what, graph, order] of cases) {
    const g = p.read_graph(encode({...graph, order}));
    assert.throws(() => input_order(g, p.build_tree(g)), /input order/, what);
  }
  assert.doesNotThrow(() => {
    const g = p.read_graph(encode(triangle));
    input_order(g, p.build_tree(g));
  });
  // a link that leaves its component: b-c said to join b and d
  const g = p.read_graph(encode({...example, nonTree: [[2, 4], [6, 6]]}));
  const tree = p.build_tree(g);
  assert.throws(() => p.reroot_graph(g, tree, input_order(g, tree), [1]), /leave/);
});

// A seeded random number in [0, n).
function random(seed) {
  let s = seed >>> 0;
  return (n) => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = Math.imul(s ^ (s >>> 15), 1 | s);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) % n;
  };
}

const random_links = (rng) => random_edge_list(rng, 40, 90);

// The walk's rule, written out: the breadth-first walk from x, a node's
// links taken in input order (a self-loop once). Returns the names in walk
// order, each one's parent ("" for x), the non-tree links as gathered, and
// each node's non-tree ends in input order: its links but those that found
// a child and, once, its parent's.
function walk_from(links, x) {
  const adjacent = new Map();
  const add = (a, b) => (adjacent.get(a) || adjacent.set(a, []).get(a)).push(b);
  for (const [a, b] of links) {
    add(a, b);
    if (a !== b) add(b, a);
  }
  const number = new Map([[x, 0]]), order = [x], parent = new Map([[x, ""]]), nonTree = [];
  const ends = new Map();
  for (let k = 0; k < order.length; ++k) {
    const u = order[k], mine = [];
    let up = parent.get(u);
    for (const o of adjacent.get(u)) {
      if (!number.has(o)) {
        number.set(o, order.length);
        order.push(o);
        parent.set(o, u);
        continue;
      }
      if (number.get(o) >= k) nonTree.push([u, o]);
      if (o === up) {
        up = null;
      } else {
        mine.push(o);
      }
    }
    ends.set(u, mine);
  }
  return {order, parent, nonTree, ends};
}

// The program's page of links, read; undefined (the test skipped, saying
// why) without the program.
function page_of(t, links) {
  if (!SPANTREE) {
    t.skip("SPANTREE_BINARY is not set (ctest sets it to the program's path)");
    return undefined;
  }
  const run = program_page(links.map(([a, b]) => a + "," + b + "\n").join(""));
  assert.strictEqual(run.status, 0, run.stderr);
  return p.read_graph(run.data);
}

const ROUNDS = 40;

test("the program's input order gives every node's links as the edge list has them", (t) => {
  const rng = random(18);
  for (let round = 0; round < ROUNDS; ++round) {
    const links = random_links(rng);
    const g = page_of(t, links);
    if (!g) return;
    const byName = new Map();
    for (let i = 1; i < g.numNodes; ++i) byName.set(g.names[i], i);
    const expected = Array.from({length: g.numNodes}, () => []);
    for (const [a, b] of links) {
      expected[byName.get(a)].push(byName.get(b));
      if (a !== b) expected[byName.get(b)].push(byName.get(a));
    }
    assert.deepStrictEqual(lists(input_order(g, p.build_tree(g))), expected,
                           JSON.stringify(links));
  }
});

test("re-rooting walks the component from the node over links in input order", (t) => {
  const rng = random(20);
  for (let round = 0; round < ROUNDS; ++round) {
    const links = random_links(rng);
    const g = page_of(t, links);
    if (!g) return;
    const tree = p.build_tree(g);
    const input = input_order(g, tree);
    // from a component's first node: the page's own tree, number for number
    for (let f = 1; f < g.numNodes; ++f) {
      if (g.parent[f] !== 0) continue;
      const same = p.reroot_graph(g, tree, input, [f]);
      assert.deepStrictEqual([same.graph.parent, same.graph.names], [g.parent, g.names]);
      assert.deepStrictEqual(plain_tree(same.tree, true), plain_tree(tree, true));
    }
    for (let trial = 0; trial < 4; ++trial) {
      const x = 1 + rng(g.numNodes - 1);
      const {graph: r, tree: rt} = p.reroot_graph(g, tree, input, [x]);
      const w = walk_from(links, g.names[x]);
      const what = JSON.stringify(links) + " from " + g.names[x];
      const first = r.renumber[x];
      const range = [first, first + w.order.length];
      assert.deepStrictEqual(Array.from(r.names.slice(...range)), w.order, what);
      const number = new Map(w.order.map((name, k) => [name, first + k]));
      const expected = parents_by_name(g);
      for (const [name, parent] of w.parent) expected.set(name, parent);
      assert.deepStrictEqual(parents_by_name(r), expected, what);
      // the other components keep their numbers
      for (let i = 1; i < g.numNodes; ++i) {
        if (!number.has(g.names[i])) assert.strictEqual(r.renumber[i], i, what);
        assert.strictEqual(r.original[r.renumber[i]], i, what);
      }
      // the tree is build_tree's of the walk's links: the component's
      // non-tree links as the walk gathers them, the others' as they were
      const nonTree = [];
      for (let j = 0; j < g.nonTree.length; j += 2) {
        if (g.nonTree[j] < range[0] || g.nonTree[j] >= range[1]) {
          nonTree.push(g.nonTree[j], g.nonTree[j + 1]);
        }
      }
      for (const [a, b] of w.nonTree) nonTree.push(number.get(a), number.get(b));
      const built = p.build_tree({...r, nonTree: Int32Array.from(nonTree)});
      assert.deepStrictEqual(plain_tree(rt, true), plain_tree(built, true), what);
      // each node's non-tree ends in input order, the others' as they were
      const ends = plain_tree(rt).nonTreeOf;
      for (let k = 1; k < g.numNodes; ++k) {
        const wanted = k >= range[0] && k < range[1]
            ? w.ends.get(r.names[k]).map((name) => number.get(name))
            : Array.from(tree.nonTreeOf.list.subarray(tree.nonTreeOf.start[k],
                                                      tree.nonTreeOf.start[k + 1]));
        assert.deepStrictEqual(ends[k], wanted, what + ": the ends of " + r.names[k]);
      }
    }
  }
});

test("re-rooting agrees with spantree --root, parent by parent", (t) => {
  if (!SPANTREE) return t.skip("SPANTREE_BINARY is not set (ctest sets it to the program's path)");
  const probe = program_page("a,b\n", ["--root", "b"]);
  if (probe.status === 2 && /unknown option '--root'/.test(probe.stderr)) {
    return t.skip("this spantree has no --root yet: " + probe.stderr.split("\n")[0]);
  }
  const rng = random(21);
  for (let round = 0; round < ROUNDS; ++round) {
    const links = random_links(rng);
    const g = page_of(t, links);
    const tree = p.build_tree(g);
    const input = input_order(g, tree);
    for (let trial = 0; trial < 3; ++trial) {
      const x = 1 + rng(g.numNodes - 1);
      const run = program_page(links.map(([a, b]) => a + "," + b + "\n").join(""),
                               ["--root", g.names[x]]);
      assert.strictEqual(run.status, 0, run.stderr);
      assert.deepStrictEqual(parents_by_name(p.reroot_graph(g, tree, input, [x]).graph),
                             parents_by_name(p.read_graph(run.data)),
                             JSON.stringify(links) + " from " + g.names[x]);
    }
  }
});

test("under --parent-by degree, re-rooting agrees with spantree --root, node by node", (t) => {
  if (!SPANTREE) return t.skip("SPANTREE_BINARY is not set (ctest sets it to the program's path)");
  const rng = random(22);
  const degree = ["--parent-by", "degree"];
  let parted = 0;
  for (let round = 0; round < ROUNDS; ++round) {
    const links = random_links(rng);
    const text = links.map(([a, b]) => a + "," + b + "\n").join("");
    const run = program_page(text, degree);
    assert.strictEqual(run.status, 0, run.stderr);
    const g = p.read_graph(run.data);
    assert.strictEqual(g.parentsByDegree, true);
    const tree = p.build_tree(g);
    const input = input_order(g, tree);
    // from a component's first node: the program's own tree
    for (let f = 1; f < g.numNodes; ++f) {
      if (g.parent[f] !== 0) continue;
      const same = p.reroot_graph(g, tree, input, [f]).graph;
      assert.deepStrictEqual([same.parent, same.names], [g.parent, g.names], text);
    }
    for (let trial = 0; trial < 3; ++trial) {
      const x = 1 + rng(g.numNodes - 1);
      const what = JSON.stringify(links) + " from " + g.names[x];
      const r = p.reroot_graph(g, tree, input, [x]).graph;
      const rooted = program_page(text, [...degree, "--root", g.names[x]]);
      assert.strictEqual(rooted.status, 0, rooted.stderr);
      const want = p.read_graph(rooted.data);
      assert.deepStrictEqual([r.names, r.parent], [want.names, want.parent], what);
      // the first rule's walk from x, to tell that the rules part here
      const plain = p.read_graph(program_page(text, ["--root", g.names[x]]).data);
      if (plain.parent.some((q, i) => q !== want.parent[i])) ++parted;
    }
  }
  // the graphs are ones where the two rules give other trees
  assert.ok(parted > ROUNDS / 2, "the rules part in " + parted + " walks only");
});
