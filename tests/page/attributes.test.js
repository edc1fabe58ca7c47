// The attributes in the page (attributes.js and the files that use them):
// read from the program's own data, coloured as the graph file's
// --color-by colours them, sized, listed in the panel, filtered and
// searched, and the filter kept in the URL's fragment.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {execFileSync} = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const {load_page} = require("./load.js");
const {SPANTREE, program_page} = require("./data.js");
const {random} = require("./trees.js");

const p = load_page("graph.js", "attributes.js", "attribute_filter.js", "attribute_search.js",
                    "attribute_panel.js", "history.js", "reroot.js");
const NO_PROGRAM = "SPANTREE_BINARY is not set (ctest sets it to the program's path)";

// A graph of 60 nodes and 150 links with link columns rel (-1, 0 or 1: a
// categorical int), w (doubles) and tag (15 strings: more than the
// colours), and a node table of kind (4 strings), size (a numeric int),
// ok (a bool), a few cells of each empty; written into dir.
function attributed_graph(dir, seed) {
  const next = random(seed);
  const pick = (k) => Math.floor(next() * k);
  const lines = [];
  for (let i = 0; i < 150; ++i) {
    const a = pick(60), b = i < 59 ? i + 1 : pick(60);
    const cell = (v) => (next() < 0.1 ? "" : v);
    lines.push(["n" + a, "n" + b, cell(String(pick(3) - 1)), cell((next() * 100).toFixed(2)),
                cell("t" + pick(15))].join(","));
  }
  const rows = ["name,kind,size,ok"];
  for (let v = 0; v < 60; ++v) {
    const cell = (x) => (next() < 0.1 ? "" : x);
    rows.push(["n" + v, cell("k" + pick(4)), cell(String(pick(1000))), cell(next() < 0.5 ? "true"
                                                                                        : "False")]
        .join(","));
  }
  const csv = path.join(dir, "links.csv"), nodes = path.join(dir, "nodes.csv");
  fs.writeFileSync(csv, lines.join("\n") + "\n");
  fs.writeFileSync(nodes, rows.join("\n") + "\n");
  return {csv, nodes, text: lines.join("\n") + "\n",
          args: ["-a", "3=rel", "-a", "4=w", "-a", "5=tag", "--nodes", nodes]};
}

// Every node's $color in a graph file.
function file_colors(graphFile) {
  const at = graphFile.indexOf("@name=$color;");
  const block = graphFile.slice(at, graphFile.indexOf("@linkValues", at));
  return [...block.matchAll(/@id=(\d+); @value=(\d+);/g)].map((m) => Number(m[2]));
}

function with_dir(f) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "spantree-attr-"));
  try {
    return f(dir);
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

test("every attribute colours the nodes as the graph file's --color-by does", (t) => {
  if (!SPANTREE) return t.skip(NO_PROGRAM);
  with_dir((dir) => {
    for (const seed of [1, 2, 3]) {
      const graph = attributed_graph(dir, seed);
      const page = program_page(graph.text, graph.args);
      assert.strictEqual(page.status, 0, page.stderr);
      const g = p.read_graph(page.data);
      const tree = p.build_tree(g);
      assert.deepStrictEqual(g.attributes.map((a) => [a.name, a.links, a.type]),
                             [["rel", true, "int"], ["w", true, "double"], ["tag", true, "string"],
                              ["kind", false, "string"], ["size", false, "int"],
                              ["ok", false, "bool"]]);
      for (const a of g.attributes) {
        const file = execFileSync(SPANTREE, [...graph.args, "--color-by", a.name, graph.csv],
                                  {encoding: "utf8"});
        assert.deepStrictEqual(Array.from(p.attribute_node_colors(g, g, tree, a)),
                               file_colors(file), `seed ${seed}: ${a.name}`);
      }
    }
  });
});

// The small graph of the cases below: a with the children b and c (a-c
// "side" a tree link), b-c "down" the non-tree link, d-e another
// component; links carry rel, nodes kind and size (a double).
function small_graph(dir) {
  const nodes = path.join(dir, "small-nodes.csv");
  fs.writeFileSync(nodes, "name,kind,size\na,web,10.0\nb,db,5.0\nc,Web\tx,\nd,web,7.0\ne,,2.5\n");
  const page = program_page("a,b,up\nb,c,down\nc,a,side\nd,e,up\n",
                            ["-a", "3=rel", "--nodes", nodes]);
  assert.strictEqual(page.status, 0, page.stderr);
  const g = p.read_graph(page.data);
  const node = (name) => g.names.indexOf(name);
  return {g, tree: p.build_tree(g), node};
}

test("values as the page shows them, in the panel and the list of neighbours", (t) => {
  if (!SPANTREE) return t.skip(NO_PROGRAM);
  with_dir((dir) => {
    const {g, node} = small_graph(dir);
    const [rel, kind, size] = g.attributes;
    assert.deepStrictEqual([kind.type, size.type], ["string", "double"]);
    const cases = [
      // [attribute, entry, text]
      [kind, node("a"), "web"],
      [kind, node("c"), "Web\\tx"],  // a tab as the page shows it
      [size, node("c"), null],  // an empty cell: no value
      [size, node("e"), "2.5"],
      [kind, node("e"), null],
      [rel, node("b") - 1, "up"],  // b's tree link, from a
      [rel, node("c") - 1, "side"],
      [rel, node("a") - 1, null],  // a component's root: its link to node 0
      [rel, g.numNodes - 1, "down"],  // the non-tree link
    ];
    for (const [a, i, text] of cases) {
      assert.strictEqual(p.value_text(a, i), text, `${a.name} of entry ${i}`);
    }
    assert.strictEqual(p.link_values_text(g.attributes, node("b") - 1), "rel=up");
    assert.strictEqual(p.link_values_text(g.attributes, node("a") - 1), "");
    assert.strictEqual(p.link_between(rel.linkSet, node("a"), node("c")), node("c") - 1);
    assert.strictEqual(p.link_between(rel.linkSet, node("c"), node("b")), g.numNodes - 1);
    assert.strictEqual(p.link_between(rel.linkSet, node("a"), node("d")), -1);
  });
});

test("legends and sizes by rank", (t) => {
  if (!SPANTREE) return t.skip(NO_PROGRAM);
  with_dir((dir) => {
    const {g, tree, node} = small_graph(dir);
    const [rel, kind, size] = g.attributes;
    const f = (v) => String(v);
    const legend = (a) => p.attribute_legend(g, a, f).rows.map(([, text]) => text);
    // by count, ties to the first met in the input (down on line 2 before
    // side, whose tree link comes first in the page); the root links are
    // no link's value
    assert.deepStrictEqual(legend(rel), ["up (2)", "down (1)", "side (1)"]);
    assert.deepStrictEqual(legend(kind), ["web (2)", "db (1)", "Web\\tx (1)", "no value (1)"]);
    // a double: the ramp from the least to the greatest
    assert.deepStrictEqual(legend(size), ["2.5", "5.0", "7.0", "10.0", "no value (1)"]);
    const sizes = p.attribute_sizes(size, g, tree);
    assert.deepStrictEqual(["e", "b", "d", "a", "c"].map((n) => Math.round(sizes[node(n)])),
                           [1, 9, 86, 800, 1]);
  });
});

test("filters: a value, a range, a text; the ends of links; the paths to the root", (t) => {
  if (!SPANTREE) return t.skip(NO_PROGRAM);
  with_dir((dir) => {
    const {g, tree, node} = small_graph(dir);
    const cases = [
      // [filter, the nodes shown but the root, or the error]
      ["kind=web", ["a", "d"]],
      ["KIND=web", ["a", "d"]],  // the name but for case
      ["kind=Web", []],  // a value exactly
      ["kind~WEB", ["a", "c", "d"]],  // c's "Web\\tx" too
      ["size=5.0", ["a", "b"]],  // b and the path up to a
      ["size=5", ["a", "b"]],  // an equal number
      ["size=5..8", ["a", "b", "d"]],
      ["size=..4", ["d", "e"]],
      ["size=8..", ["a"]],
      ["rel=side", ["a", "c"]],  // both ends of the link
      ["rel=down", ["a", "b", "c"]],  // a non-tree link: its ends, and their path up
      ["colour=red", "no attribute is named colour"],
      ["kind", "a filter is NAME=VALUE, NAME=LOW..HIGH or NAME~TEXT"],
    ];
    for (const [text, want] of cases) {
      const f = p.parse_filter(text, g.attributes);
      if (typeof want === "string") {
        assert.strictEqual(f.error, want, text);
        continue;
      }
      assert.strictEqual(f.error, undefined, text);
      const keep = p.filter_mask(f, g, tree);
      const shown = [];
      for (let u = 1; u < g.numNodes; ++u) if (keep[u]) shown.push(g.names[u]);
      assert.deepStrictEqual(shown.sort(), [...want].sort(), text);
      assert.strictEqual(keep[0], 1, text);
    }
  });
});

test("NAME:VALUE finds by value: exact, but for case, the start, anywhere", (t) => {
  if (!SPANTREE) return t.skip(NO_PROGRAM);
  with_dir((dir) => {
    const {g} = small_graph(dir);
    const cases = [
      // [query, the nodes found in order, or null: no attribute's query]
      ["kind:web", ["a", "d", "c"]],  // exact, then c's that starts with it but for case
      ["kind:eb", ["a", "c", "d"]],  // all hold it: in node order
      ["Kind:db", ["b"]],
      ["size:2.5", ["e"]],
      ["rel:side", ["a", "c"]],  // both ends of the link
      ["rel:u", ["a", "b", "d", "e"]],
      ["kind:nothing", []],
      ["colour:web", null],  // no such attribute: a name to find
      [":web", null],
      ["web", null],
    ];
    for (const [query, want] of cases) {
      const found = p.find_by_attribute(g.attributes, query);
      assert.deepStrictEqual(found === null ? null : Array.from(found, (u) => g.names[u]), want,
                             query);
    }
  });
});

test("a filter in the fragment: read, written back, escaped", () => {
  const cases = [
    // [fragment, the filter read (undefined: none), the fragment written]
    ["#filter=kind%3Dweb&node=3", "kind=web", "filter=kind%3Dweb&node=3"],
    ["#node=3&filter=size%3D5..8&prune=2", "size=5..8", "prune=2&filter=size%3D5..8&node=3"],
    ["#filter=a%26b%3Dc%20d&node=1", "a&b=c d", "filter=a%26b%3Dc%20d&node=1"],
    ["#filter=&node=1", undefined, "node=1"],
  ];
  for (const [fragment, filter, written] of cases) {
    const v = p.parse_fragment(fragment, 10);
    assert.strictEqual(v.filter, filter, fragment);
    assert.strictEqual(p.format_fragment(v), written, fragment);
  }
});

test("a part kept (--keep, --depth): each link keeps its own value", (t) => {
  if (!SPANTREE) return t.skip(NO_PROGRAM);
  const text = "a,b,1\nb,c,2\nx,y,9\nc,d,3\nd,a,4\nc,e,5\n";
  const cases = [
    // [options, each link's ends and value: tree links by node, then non-tree]
    [["--keep", "1"], ["a-b 1", "a-d 4", "b-c 2", "c-e 5", "d-c 3"]],
    [["--depth", "1"], ["a-b 1", "a-d 4", "x-y 9"]],
  ];
  for (const [options, want] of cases) {
    const page = program_page(text, ["-a", "3=w", ...options]);
    assert.strictEqual(page.status, 0, page.stderr);
    const g = p.read_graph(page.data);
    const [w] = g.attributes;
    const got = [];
    for (let v = 1; v < g.numNodes; ++v) {
      if (g.parent[v] !== 0) got.push(`${g.names[g.parent[v]]}-${g.names[v]} ${p.value_text(w, v - 1)}`);
    }
    for (let i = 0; i < g.nonTree.length / 2; ++i) {
      got.push(`${g.names[g.nonTree[2 * i]]}-${g.names[g.nonTree[2 * i + 1]]} ` +
               p.value_text(w, g.numNodes - 1 + i));
    }
    assert.deepStrictEqual(got.sort(), [...want].sort(), options.join(" "));
  }
});

test("re-rooted, a link attribute follows each node's new tree link", (t) => {
  if (!SPANTREE) return t.skip(NO_PROGRAM);
  with_dir((dir) => {
    const {g, tree, node} = small_graph(dir);
    const r = p.reroot_graph(g, tree, p.input_order_reader(g, tree)(Infinity), [node("c")]);
    const [rel, kind] = g.attributes;
    const names = ["a", "b", "c", "d", "e"];
    // each node's value, by name, through the entry that stands for it
    const values = (a) => {
      const entries = p.node_entries(a, r.graph, r.tree);
      return Object.fromEntries(names.map((n) => {
        const e = entries[p.node_of_page(r.graph, node(n))];
        return [n, e < 0 ? null : p.value_text(a, e)];
      }));
    };
    // c the root: a by a-c (side), b by b-c (down, the page's non-tree link)
    assert.deepStrictEqual(values(rel), {a: "side", b: "down", c: null, d: null, e: "up"});
    assert.deepStrictEqual(values(kind), {a: "web", b: "db", c: "Web\\tx", d: "web", e: null});
    // the filter's paths go up the tree shown: b's to c
    const keep = p.filter_mask(p.parse_filter("kind=db", g.attributes), r.graph, r.tree);
    assert.deepStrictEqual(names.filter((n) => keep[p.node_of_page(r.graph, node(n))]), ["b", "c"]);
  });
});
