// Reading the program's data, what follows from it, colours and search.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const {load_page} = require("./load.js");
const {SPANTREE, encode, program_page} = require("./data.js");
const {random, random_tree, tree_of} = require("./trees.js");

const p = load_page("graph.js", "colors.js", "search.js");

// The merged tree of "a,b\nb,c\nd,e\nc,a\nf,f\nf,g\n": nodes a b c | d e | f g,
// non-tree links c-a... as the program numbers them.
const example = {
  parents: [0, 1, 1, 0, 4, 0, 6],
  nonTree: [[2, 3], [6, 6]],
  names: ["a", "b", "c", "d", "e", "f", "g"],
};

test("reads parents, non-tree links, names and tables", () => {
  const g = p.read_graph(encode({...example, flags: 1}));
  assert.strictEqual(g.numNodes, 8);
  assert.deepStrictEqual(Array.from(g.parent), [0, 0, 1, 1, 0, 4, 0, 6]);
  assert.deepStrictEqual(Array.from(g.nonTree), [2, 3, 6, 6]);
  assert.deepStrictEqual(Array.from(g.names), ["", "a", "b", "c", "d", "e", "f", "g"]);
  assert.strictEqual(g.depthFirst, true);
  assert.strictEqual(g.rootColor, 0x808080);
  assert.deepStrictEqual(Array.from(g.ramp), [0xa, 0xb, 0xc]);
});

test("keeps the input order as it came", () => {
  // "a,b\nb,c\nd,e\nc,a\nf,f\nf,g\n": the ranks of a's, b's, c's and f's first
  // links, each node's last left out
  const order = [0, 0, 1, 1];
  assert.deepStrictEqual(Array.from(p.read_graph(encode({...example, order})).order), order);
  const g = p.read_graph(encode({...example, order: [0, 0, 1, 300]}));
  assert.deepStrictEqual(Array.from(g.order), [0, 0, 1, 0xac, 0x02]);
  assert.deepStrictEqual(Array.from(g.names), ["", "a", "b", "c", "d", "e", "f", "g"]);
});

test("reads large steps, backward links and names with any text", () => {
  // the first name begins with U+FEFF, which a decoder drops unless told not to
  const names = ["\ufeffa", "\u00e9\u4e2d\ud83d\ude00", "<\/script>&\"", "\ufffd", ""];
  const parents = [0, 1, 2, 3, 4];
  const big = 2 ** 31 - 2;  // steps whose zigzag passes 2^32: five-byte varints
  const g = p.read_graph(encode({parents, nonTree: [[4, 1], [4, 4]], names}));
  assert.deepStrictEqual(Array.from(g.names).slice(1), names);
  assert.deepStrictEqual(Array.from(g.nonTree), [4, 1, 4, 4]);
  const far = p.read_graph(encode({parents: [0], nonTree: [[big, 0]], names: ["x"], order: []}));
  assert.deepStrictEqual(Array.from(far.nonTree), [big, 0]);
});

test("reads the cut of a part the program kept, by node", () => {
  const g = p.read_graph(encode({...example, cut: [[0, 2], [3, 1], [300, 5]]}));
  assert.deepStrictEqual([...g.cut], [[0, 2], [3, 1], [300, 5]]);
  assert.deepStrictEqual(Array.from(g.names), ["", "a", "b", "c", "d", "e", "f", "g"]);
  assert.strictEqual(p.read_graph(encode(example)).cut.size, 0);
});

test("the program's page of a part carries its cut", (t) => {
  if (!SPANTREE) return t.skip("SPANTREE_BINARY is not set (ctest sets it to the program's path)");
  // a's tree: a > b c, b > d, c > e; then x-y. The first 4 nodes: a b c d,
  // e cut below c and the component of x.
  const part = program_page("a,b\na,c\nb,d\nc,e\nx,y\n", ["--max-nodes", "4"]);
  assert.strictEqual(part.status, 0, part.stderr);
  const g = p.read_graph(part.data);
  assert.deepStrictEqual([...g.cut], [[0, 1], [3, 1]]);
  assert.deepStrictEqual(Array.from(g.names), ["", "a", "b", "c", "d"]);
  const whole = program_page("a,b\na,c\nb,d\nc,e\nx,y\n", ["--max-nodes", "5000"]);
  assert.strictEqual(p.read_graph(whole.data).cut.size, 0);
});

test("the page starts on the first --root, else the root of a component of most nodes, else node 0", (t) => {
  if (!SPANTREE) return t.skip("SPANTREE_BINARY is not set (ctest sets it to the program's path)");
  // a's component: a b c d, 4 of 7 names; x's: x y z
  const edges = "a,b\nb,c\nc,d\nx,y\ny,z\n";
  const cases = [
    ["no --root, a component of 4 of 7", edges, [], "a", 0],
    ["no --root, no component of most", edges + "p,q\nq,r\nr,s\n", [], "", 0],
    ["--root in the smaller component", edges, ["--root", "z"], "z", 8],
    ["--root twice: the first", edges, ["--root", "c", "--root", "y"], "c", 8],
    ["--root kept in a part", edges, ["--root", "y", "--max-nodes", "3"], "y", 8 | 4],
  ];
  for (const [what, text, args, name, flags] of cases) {
    const page = program_page(text, args);
    assert.strictEqual(page.status, 0, page.stderr);
    const g = p.read_graph(page.data);
    assert.strictEqual(new DataView(page.data.buffer, page.data.byteOffset).getUint32(12, true),
                       flags, what);
    const u = p.start_node(g, p.build_tree(g));
    assert.strictEqual(u === 0 ? "" : g.names[u], name, what);
  }
  // the start as the data says it, else the page's choice; one past the nodes is damaged data
  const g = p.read_graph(encode({...example, start: 5}));
  assert.strictEqual(p.start_node(g, p.build_tree(g)), 5);
  assert.throws(() => p.read_graph(encode({...example, start: 8})), /no such start node/);
});

test("damaged data is refused with a reason", () => {
  const good = encode(example);
  const longOrder = encode({...example, order: new Array(100).fill(0)});
  const cases = [
    [new Uint8Array([1, 2, 3]), /no SPT1 header/],
    [good.slice(0, good.length - 20), /names|cut short/],
    [longOrder.slice(0, longOrder.length - 60), /cut short/],  // inside the input order
    [encode({...example, names: example.names.slice(1)}), /wrong number of names/],
  ];
  for (const [bytes, message] of cases) assert.throws(() => p.read_graph(bytes), message);
});

test("depths, components, link counts and the corner's counts", () => {
  const tree = p.build_tree(p.read_graph(encode(example)));
  assert.deepStrictEqual(Array.from(tree.depth), [0, 1, 2, 2, 1, 2, 1, 2]);
  assert.strictEqual(tree.deepest, 2);
  assert.deepStrictEqual(Array.from(tree.component), [-1, 0, 0, 0, 1, 1, 2, 2]);
  // a: a-b a-c; b: a-b b-c; c: a-c b-c; the self-loop counts once at f
  assert.deepStrictEqual(Array.from(tree.links), [0, 2, 2, 2, 1, 1, 2, 1]);
  assert.deepStrictEqual({...tree.counts},
                         {nodes: 7, links: 6, components: 3, largestNodes: 3, largestLinks: 3});
  const kids = (u) => Array.from(tree.children.list.slice(tree.children.start[u],
                                                          tree.children.start[u + 1]));
  assert.deepStrictEqual(kids(0), [1, 4, 6]);
  assert.deepStrictEqual(kids(1), [2, 3]);
  const others = (u) => Array.from(tree.nonTreeOf.list.slice(tree.nonTreeOf.start[u],
                                                             tree.nonTreeOf.start[u + 1]));
  assert.deepStrictEqual([others(2), others(3), others(6), others(1)], [[3], [2], [6], []]);
});

test("the first of equally large components is the largest", () => {
  const tree = p.build_tree(p.read_graph(encode({parents: [0, 1, 0, 3], names: ["a", "b", "c", "d"],
                                                 nonTree: [[3, 4]]})));
  assert.strictEqual(tree.counts.largestNodes, 2);
  assert.strictEqual(tree.counts.largestLinks, 1);
});

// The tables of src/write/palette.cpp, read from the source.
function palette_tables() {
  const text = fs.readFileSync(path.join(__dirname, "..", "..", "src", "write", "palette.cpp"), "utf8");
  const tables = [...text.matchAll(/=\s*\{([^}]*)\}/g)].map((m) =>
    [...m[1].matchAll(/0x[0-9a-f]+/gi)].map((h) => Number(h[0])));
  return {hues: Uint32Array.from(tables[0]), ramp: Uint32Array.from(tables[1])};
}

test("colours follow palette.h's integer formulas at every size of number", () => {
  const g = palette_tables();
  assert.strictEqual(g.hues.length, 256);
  assert.strictEqual(g.ramp.length, 256);
  for (const k of [0, 1, 2, 3, 1000, 65535, 2 ** 21 + 7, 2 ** 31 - 1, 123456789]) {
    const index = Number((BigInt(k) * 2654435769n) % 2n ** 32n >> 24n);
    assert.strictEqual(p.component_color(g, k), g.hues[index], `component ${k}`);
  }
  assert.strictEqual(p.css_color(0x0a0b0c), "#0a0b0c");
});

test("the page's depth colours: the ramp's ends at the first and last level, the first levels apart", () => {
  const g = palette_tables();
  const at = (c) => g.ramp.indexOf(c);
  for (const deepest of [0, 1, 5, 30, 3000000]) {
    assert.strictEqual(p.level_color(g, 0, deepest), g.ramp[0], `level 0 of ${deepest}`);
    if (deepest > 0) assert.strictEqual(p.level_color(g, deepest, deepest), g.ramp[255]);
    let previous = -1;
    for (let level = 0; level <= Math.min(deepest, 1000); ++level) {
      const i = at(p.level_color(g, level, deepest));
      assert.ok(i >= previous, `level ${level} of ${deepest} darker than the one before`);
      previous = i;
    }
  }
  // levels 0 to 3 of a tree 30 deep at least 20 of the ramp's 256 colours apart
  const first = [0, 1, 2, 3].map((level) => at(p.level_color(g, level, 30)));
  for (let i = 1; i < 4; ++i) assert.ok(first[i] - first[i - 1] >= 20, `${first}`);
});

test("node colours: the root grey, then by component or by depth", () => {
  const g = p.read_graph(encode({...example, hues: [0x10, 0x20], ramp: [0x1, 0x2]}));
  const tree = p.build_tree(g);
  const byComponent = Array.from(p.node_colors(g, tree, false));
  const hue = (k) => [0x10, 0x20][Math.imul(k, 2654435769) >>> 31];
  assert.deepStrictEqual(byComponent, [0x808080, hue(0), hue(0), hue(0), hue(1), hue(1), hue(2), hue(2)]);
  assert.deepStrictEqual(Array.from(p.node_colors(g, tree, true)),
                         [0x808080, 0x1, 0x2, 0x2, 0x1, 0x2, 0x1, 0x2]);
});

test("search: exact, then but for case, prefixes, prefixes but for case, substrings", () => {
  const names = ["", "ab", "xAB", "AB", "abc", "ab", "ABD", "Ab", "zab", "b", "AbX", "\\u202Eab"];
  const find = p.create_name_search(names);
  const cases = [
    // each node once, in its first group, each group in node order
    ["ab", [1, 5, 3, 7, 4, 6, 10, 2, 8, 11]],
    ["AB", [3, 1, 5, 7, 6, 4, 10, 2, 8, 11]],
    ["abc", [4]],
    ["b", [9, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11]],
    ["x", [2, 10]],
    ["\\u202E", [11]],  // the escape as the page shows it
    ["zz", []],
    ["", []],
    ["root", []],
  ];
  for (const [query, expected] of cases) {
    assert.deepStrictEqual(Array.from(find(query)), expected, query);
  }
});

test("search: a query typed one key at a time finds what it finds at once", () => {
  const next = random(17);
  const letters = ["a", "A", "b", "-", "\u03a3", "\u03c3", "\u03c2", "\u039f", "\u0130"];
  const letter = () => letters[Math.floor(next() * letters.length)];
  const word = (k) => Array.from({length: k}, letter).join("");
  const names = [""].concat(Array.from({length: 400}, () => word(1 + Math.floor(next() * 6))));
  const typed = p.create_name_search(names);
  for (let round = 0; round < 200; ++round) {
    let query = word(1 + Math.floor(next() * 3));
    if (next() < 0.3) query = query.slice(0, -1) || "a";  // a key taken back
    const keys = [...query];
    for (let k = 1; k <= keys.length; ++k) {
      const q = keys.slice(0, k).join("");
      assert.deepStrictEqual(typed(q), p.create_name_search(names)(q), JSON.stringify(q));
    }
  }
});

test("the first tree step from a node toward another", () => {
  // two components under the root, so that some paths pass it
  const parents = random_tree(5, 300).map((q, i) => (i === 150 ? 0 : q));
  const tree = tree_of(p, parents);
  const up = (u) => {
    const path = [u];
    while (u !== 0) path.push(u = tree.parent[u]);
    return path;
  };
  const next = random(23);
  for (let round = 0; round < 2000; ++round) {
    const u = Math.floor(next() * tree.numNodes), v = Math.floor(next() * tree.numNodes);
    if (u === v) continue;
    // the path u .. meet .. v: its second node
    const fromU = up(u), fromV = up(v);
    const meet = fromU.find((a) => fromV.includes(a));
    const expected = meet === u ? fromV[fromV.indexOf(u) - 1] : tree.parent[u];
    assert.strictEqual(p.first_step(tree, u, v), expected, `${u} toward ${v}`);
  }
});

test("the page's title: the input's file name, or --title's text as the page shows names", (t) => {
  if (!SPANTREE) return t.skip("SPANTREE_BINARY is not set (ctest sets it to the program's path)");
  const cases = [
    // [options, the title]
    [[], "in.csv"],
    [["--title", "Debian's packages"], "Debian's packages"],
    [["--title", "tab\there"], "tab\\there"],
  ];
  for (const [args, title] of cases) {
    const page = program_page("a,b\n", args);
    assert.strictEqual(page.status, 0, page.stderr);
    assert.strictEqual(p.read_graph(page.data).title, title, args.join(" "));
  }
});
