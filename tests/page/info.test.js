// What the page says of one node (info.js): the hover box's lines, the
// node's panel and its actions, the sentence announced, on a document of
// fakes.js.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {load_page} = require("./load.js");
const {encode} = require("./data.js");
const {fake_document} = require("./fakes.js");

const p = load_page("graph.js", "neighbours.js", "info.js");

// 1 ── 2 ── 4, 5     6
// └─── 3
// non-tree: 2-5, 3-4, 4-4; in the input 3 -> 1 and 5 -> 2, the other links
// from the written source to the destination
const long = "n".repeat(200);
const g = p.read_graph(encode({parents: [0, 1, 1, 2, 2, 0],
                               nonTree: [[2, 5], [3, 4], [4, 4]],
                               against: [0, 0, 1, 0, 0, 0, 1, 0, 0],
                               names: ["a", "b", "c", long, "e", "f"]}));
const tree = p.build_tree(g);
const base = () => ({graph: g, tree});
const neighbours = {...p.create_neighbours(g, tree), names: g.names};

test("the hover box: the name cut to fit, depth and links, the links drawn and not", (t) => {
  const document = fake_document(t);
  const box = document.createElement("div");
  const hover = p.create_hover_box(box, base, neighbours);
  const at = {x: 100, y: 100, reach: 10};
  const cases = [
    // [what, node, links (paint_node_links's), the box's lines]
    ["the root", 0, null, ["root", "0 links"]],
    ["no link", 6, null, ["f", "depth 0 \u00b7 0 links", "in 0 \u00b7 out 0",
                          "tree 0 \u00b7 non-tree 0"]],
    ["a node with every link drawn", 2, {total: 4, more: 0, ...at},
     ["b", "depth 1 \u00b7 4 links", "in 2 \u00b7 out 2", "tree 3 \u00b7 non-tree 1"]],
    // the self-loop in and out
    ["a node with links not drawn", 4, {total: 1234, more: 1000, ...at},
     [long.slice(0, 159) + "\u2026", "depth 2 \u00b7 3 links", "in 3 \u00b7 out 1",
      "tree 1 \u00b7 non-tree 2", "234 non-tree links drawn, and 1,000 more"]],
    ["a link against the tree's direction", 1, {total: 1, more: 0, ...at},
     ["a", "depth 0 \u00b7 2 links", "in 1 \u00b7 out 1", "tree 2 \u00b7 non-tree 0"]],
  ];
  for (const [what, u, links, lines] of cases) {
    hover.show(u, 10, 20, links);
    assert.deepStrictEqual(box.lines, lines, what);
    assert.strictEqual(box.hidden, false, what);
  }
  hover.hide();
  assert.strictEqual(box.hidden, true);
});

test("the hover box clears the node's stubs and stays inside the window", (t) => {
  const document = fake_document(t);
  const box = document.createElement("div");
  const hover = p.create_hover_box(box, base, neighbours);
  // the box is 100 x 40 in a window of 800 x 600
  const cases = [
    // [the node's x, y, how far its stubs and counts reach]
    [400, 300, 80], [780, 580, 60], [10, 300, 40], [790, 10, 120], [400, 590, 30], [5, 5, 5],
  ];
  for (const [x, y, reach] of cases) {
    hover.show(2, 0, 0, {total: 4, more: 0, x, y, reach});
    hover.move(x + 3, y + 3);  // the pointer moves over the node: the box stays
    const left = parseFloat(box.style.left), top = parseFloat(box.style.top);
    const what = `${x}, ${y}, ${reach}`;
    assert.ok(left >= 0 && top >= 0 && left + 100 <= 800 && top + 40 <= 600, what + ": inside");
    // the nearest point of the box to the node lies beyond the reach
    const dx = Math.max(left - x, 0, x - left - 100), dy = Math.max(top - y, 0, y - top - 40);
    assert.ok(Math.hypot(dx, dy) > reach, what + ": clear of the stubs");
  }
  // without the node's links, beside the pointer
  hover.show(6, 10, 20, null);
  assert.deepStrictEqual([box.style.left, box.style.top], ["26px", "36px"]);
});

test("the node's panel: the whole name, its counts, and actions at that node", (t) => {
  const document = fake_document(t);
  const element = document.createElement("div");
  const done = [];
  const centred = [];
  const panel = p.create_node_panel(element, base, [
    ["Centre", "", (u) => done.push(["centre", u])],
    ["Narrow", "n", (u) => done.push(["narrow", u])],
  ], neighbours, (u) => centred.push(u));
  const cases = [
    // [node, the panel's lines, its buttons' texts and titles, the neighbours
    // listed: kind, name, direction, links]
    [2, ["\u00d7", "b", "depth 1 \u00b7 4 links", "2 children \u00b7 1 non-tree", "in 2 \u00b7 out 2",
         "Centre", "Narrow"], [["Centre", undefined], ["Narrow", "Narrow (n)"]],
     [["\u2193", long.slice(0, 39) + "\u2026", "linked from", "3 links"],
      ["\u2191", "a", "links to", "2 links"], ["\u2193", "e", "both", "2 links"]]],
    [4, ["\u00d7", long, "depth 2 \u00b7 3 links", "0 children \u00b7 2 non-tree", "in 3 \u00b7 out 1",
         "Centre", "Narrow"], [["Centre", undefined], ["Narrow", "Narrow (n)"]],
     [["\u2191", "b", "links to", "4 links"], ["\u2194", "c", "links to", "2 links"]]],
    [3, ["\u00d7", "c", "depth 1 \u00b7 2 links", "0 children \u00b7 1 non-tree", "in 0 \u00b7 out 2",
         "Centre", "Narrow"], [["Centre", undefined], ["Narrow", "Narrow (n)"]],
     [["\u2194", long.slice(0, 39) + "\u2026", "linked from", "3 links"],
      ["\u2191", "a", "linked from", "2 links"]]],
    [0, ["\u00d7", "root", "0 links", "2 children \u00b7 0 non-tree", "Centre"],
     [["Centre", undefined]],  // the root's: only the first
     [["\u2193", "a", "root link", "2 links"], ["\u2193", "f", "root link", "0 links"]]],
  ];
  // the rows made: [kind, name, direction, links] each (the link's
  // attribute values, which this page has none of, apart)
  const rows = () => {
    const list = element.children[element.children.length - 1];
    const [, , box] = list.children;
    return box.children.slice(1).filter((r) => !r.hidden)
        .map((r) => r.children.filter((c) => c.className !== "values").map((c) => c.textContent));
  };
  for (const [u, lines, buttons, listed] of cases) {
    panel.open(u);
    const parts = element.children;
    assert.deepStrictEqual(parts.slice(0, -1).flatMap((c) => c.lines), lines, String(u));
    assert.strictEqual(panel.shown(), u);
    const row = parts[parts.length - 2];
    assert.deepStrictEqual(row.children.map((b) => [b.textContent, b.title]), buttons, String(u));
    assert.deepStrictEqual(rows(), listed, String(u));
  }
  // the filter, then Enter centres the first left
  panel.open(2);
  const [filter] = element.children[element.children.length - 1].children;
  filter.value = "E";
  filter.fire("input");
  assert.deepStrictEqual(rows().map((r) => r[1]), ["e"]);
  filter.fire("keydown", {key: "Enter"});
  assert.deepStrictEqual(centred, [5]);
  // an action closes the panel, then acts at its node
  panel.open(5);
  const row = element.children[element.children.length - 2];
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
