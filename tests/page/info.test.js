// What the page says of one node (info.js): the hover box's lines, the
// node's panel and its actions, the sentence announced, on a document of
// fakes.js.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {load_page} = require("./load.js");
const {encode} = require("./data.js");
const {fake_document} = require("./fakes.js");

const p = load_page("graph.js", "info.js");

// 1 ── 2 ── 4, 5     6
// └─── 3
// non-tree: 2-5, 3-4, 4-4
const long = "n".repeat(200);
const g = p.read_graph(encode({parents: [0, 1, 1, 2, 2, 0],
                               nonTree: [[2, 5], [3, 4], [4, 4]],
                               names: ["a", "b", "c", long, "e", "f"]}));
const tree = p.build_tree(g);
const base = () => ({graph: g, tree});

test("the hover box: the name cut to fit, depth and links, the links drawn and not", (t) => {
  const document = fake_document(t);
  const box = document.createElement("div");
  const hover = p.create_hover_box(box, base);
  const cases = [
    // [what, node, links (paint_node_links's), the box's lines]
    ["the root", 0, null, ["root", "0 links"]],
    ["no link", 6, null, ["f", "depth 0 \u00b7 0 links"]],
    ["a node with every link drawn", 2, {total: 4, more: 0},
     ["b", "depth 1 \u00b7 4 links"]],
    ["a node with links not drawn", 4, {total: 1234, more: 1000},
     [long.slice(0, 159) + "\u2026", "depth 2 \u00b7 3 links",
      "234 non-tree links drawn, and 1,000 more"]],
    ["one link drawn", 1, {total: 1, more: 0}, ["a", "depth 0 \u00b7 2 links"]],
  ];
  for (const [what, u, links, lines] of cases) {
    hover.show(u, 10, 20, links);
    assert.deepStrictEqual(box.lines, lines, what);
    assert.strictEqual(box.hidden, false, what);
  }
  hover.hide();
  assert.strictEqual(box.hidden, true);
});

test("the hover box stays beside the pointer and inside the window", (t) => {
  const document = fake_document(t);
  const box = document.createElement("div");
  const hover = p.create_hover_box(box, base);
  // the box is 100 x 40 in a window of 800 x 600
  const cases = [[10, 20, "24px", "34px"], [790, 590, "696px", "556px"], [-50, -50, "0px", "0px"]];
  for (const [x, y, left, top] of cases) {
    hover.move(x, y);
    assert.deepStrictEqual([box.style.left, box.style.top], [left, top], `${x}, ${y}`);
  }
});

test("the node's panel: the whole name, its counts, and actions at that node", (t) => {
  const document = fake_document(t);
  const element = document.createElement("div");
  const done = [];
  const panel = p.create_node_panel(element, base, [
    ["Centre", "", (u) => done.push(["centre", u])],
    ["Narrow", "n", (u) => done.push(["narrow", u])],
  ]);
  const cases = [
    // [node, the panel's lines, its buttons' texts and titles]
    [2, ["\u00d7", "b", "depth 1 \u00b7 4 links", "2 children \u00b7 1 non-tree", "Centre",
         "Narrow"], [["Centre", undefined], ["Narrow", "Narrow (n)"]]],
    [4, ["\u00d7", long, "depth 2 \u00b7 3 links", "0 children \u00b7 2 non-tree", "Centre",
         "Narrow"], [["Centre", undefined], ["Narrow", "Narrow (n)"]]],
    [3, ["\u00d7", "c", "depth 1 \u00b7 2 links", "0 children \u00b7 1 non-tree", "Centre",
         "Narrow"], [["Centre", undefined], ["Narrow", "Narrow (n)"]]],
    [0, ["\u00d7", "root", "0 links", "2 children \u00b7 0 non-tree", "Centre"],
     [["Centre", undefined]]],  // the root's: only the first
  ];
  for (const [u, lines, buttons] of cases) {
    panel.open(u);
    assert.deepStrictEqual(element.lines, lines, String(u));
    assert.strictEqual(panel.shown(), u);
    const row = element.children[element.children.length - 1];
    assert.deepStrictEqual(row.children.map((b) => [b.textContent, b.title]), buttons, String(u));
  }
  // an action closes the panel, then acts at its node
  panel.open(5);
  const row = element.children[element.children.length - 1];
  row.children[1].fire("click");
  assert.deepStrictEqual(done, [["narrow", 5]]);
  assert.strictEqual(panel.shown(), -1);
  assert.strictEqual(element.hidden, true);
  // the close button, and the focus back where it was
  const opener = document.createElement("button");
  opener.focus();
  panel.open(2);
  element.children[0].focus();
  element.children[0].fire("click");
  assert.strictEqual(panel.shown(), -1);
  assert.strictEqual(document.activeElement, opener);
});

test("the sentence announced for the centred node", () => {
  const cases = [[0, "root, 2 components"], [1, "a, depth 0, 2 links"],
                 [6, "f, depth 0, 0 links"], [5, "e, depth 2, 2 links"]];
  for (const [u, text] of cases) assert.strictEqual(p.announce_text(g, tree, u), text);
  const one = p.read_graph(encode({parents: [0, 1], names: ["x", "y"]}));
  assert.strictEqual(p.announce_text(one, p.build_tree(one), 0), "root, 1 component");
  assert.strictEqual(p.announce_text(one, p.build_tree(one), 1), "x, depth 0, 1 link");
});
