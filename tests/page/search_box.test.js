// The search box (search_box.js) on a document of fakes.js: what it says
// of the matches, which ten it lists, which match each key and click
// centres.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {load_page} = require("./load.js");
const {encode} = require("./data.js");
const {fake_document} = require("./fakes.js");

const p = load_page("graph.js", "search_box.js");

// 25 nodes under one: "hub", then "item 1" .. "item 24"; "Item" is the
// name of none.
const names = ["hub", ...Array.from({length: 24}, (_, i) => "item " + (i + 1))];
const g = p.read_graph(encode({parents: [0, ...Array(24).fill(1)], names}));
const tree = p.build_tree(g);

function box(t) {
  const document = fake_document(t);
  const [input, found, list] = ["input", "span", "ul"].map((tag) => document.createElement(tag));
  input.value = "";
  const centred = [];
  const navigation = {base: () => ({graph: g, tree}), centre: (u) => centred.push(u)};
  p.wire_search(input, found, list, g, navigation);
  const type = (text) => {
    input.value = text;
    input.fire("input");
  };
  const key = (k, shiftKey = false) => input.fire("keydown", {key: k, shiftKey});
  // the listed matches: [name, depth, current] each
  const listed = () => list.children.map((li) => [li.children[0].textContent,
                                                  li.children[1].textContent,
                                                  li.className === "current"]);
  return {input, found, list, centred, type, key, listed};
}

test("typing lists the first ten matches and counts them all", (t) => {
  const b = box(t);
  const cases = [
    // [query, what found says, the names listed]
    ["hub", "1 match", ["hub"]],
    ["item 2", "6 matches", ["item 2", "item 20", "item 21", "item 22", "item 23", "item 24"]],
    ["ITEM", "24 matches", names.slice(1, 11)],
    ["zzz", "no match", []],
    ["", "", []],
  ];
  for (const [query, says, listed] of cases) {
    b.type(query);
    assert.strictEqual(b.found.textContent, says, query);
    assert.deepStrictEqual(b.listed().map(([name]) => name), listed, query);
    assert.strictEqual(b.list.hidden, listed.length === 0, query);
  }
  b.type("hub");
  assert.deepStrictEqual(b.listed(), [["hub", "depth 0", false]]);
});

test("Enter, Down, Shift+Enter and Up go through the matches, each centred", (t) => {
  const b = box(t);
  b.type("item");
  const cases = [
    // [key, Shift, the match centred, found, the first listed]
    ["Enter", false, 1, "1 of 24", "item 1"],
    ["ArrowDown", false, 2, "2 of 24", "item 1"],
    ["ArrowUp", false, 1, "1 of 24", "item 1"],
    ["Enter", true, 24, "24 of 24", "item 21"],  // back before the first: the last
    ["Enter", false, 1, "1 of 24", "item 1"],  // on past the last: the first
  ];
  for (const [k, shift, node, says, first] of cases) {
    const event = b.key(k, shift);
    assert.strictEqual(event.defaultPrevented, true, k);
    assert.strictEqual(b.centred.pop(), node + 1, k);
    assert.strictEqual(b.found.textContent, says, k);
    assert.strictEqual(b.listed()[0][0], first, k);
    assert.deepStrictEqual(b.listed().filter(([, , current]) => current).map(([n]) => n),
                           ["item " + node], k);
  }
  // the eleventh match lists the ten from it
  for (let i = 0; i < 10; ++i) b.key("ArrowDown");
  assert.strictEqual(b.found.textContent, "11 of 24");
  assert.deepStrictEqual(b.listed().map(([n]) => n), names.slice(11, 21));
});

test("a click on a listed match centres it; Escape clears, then leaves the box", (t) => {
  const b = box(t);
  b.type("item 1");
  // item 1, then item 10 .. item 19: the fourth is item 12, node 13
  const item = b.list.children[3];
  assert.strictEqual(item.children[0].textContent, "item 12");
  const event = item.children[0].fire("pointerdown");
  assert.strictEqual(event.defaultPrevented, true);
  assert.deepStrictEqual(b.centred, [13]);
  assert.strictEqual(b.found.textContent, "4 of 11");
  b.input.focus();
  b.key("Escape");
  assert.deepStrictEqual([b.input.value, b.found.textContent, b.list.hidden], ["", "", true]);
  assert.strictEqual(b.input.ownerDocument.activeElement, b.input);
  b.key("Escape");
  assert.strictEqual(b.input.ownerDocument.activeElement, null);
  // keys with no matches centre nothing
  b.key("Enter");
  assert.deepStrictEqual(b.centred, [13]);
});

test("the list closes on Enter, a pick, a press outside and Escape anywhere", (t) => {
  const b = box(t);
  const elsewhere = b.input.ownerDocument.createElement("canvas");
  const cases = [
    // [what closes the list, how]
    ["Enter", () => b.key("Enter")],
    ["a pick", () => b.list.children[1].children[0].fire("pointerdown")],
    ["a press outside", () => elsewhere.fire("pointerdown")],
    ["Escape outside the box", () => elsewhere.fire("keydown", {key: "Escape"})],
  ];
  for (const [what, how] of cases) {
    b.type("item");
    assert.strictEqual(b.list.hidden, false, what + ": open after typing");
    how();
    assert.strictEqual(b.list.hidden, true, what);
    // the matches kept: a press in the box shows them again, and the next
    // Enter goes on from the current one
    b.input.fire("pointerdown");
    assert.strictEqual(b.list.hidden, false, what + ": a press in the box opens it");
    assert.strictEqual(b.input.value, "item", what);
  }
});
