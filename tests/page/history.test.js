// The view's URL fragment and its history on a window.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {load_page} = require("./load.js");
const {fake_window} = require("./fakes.js");

const p = load_page("history.js");
const plain = (v) => JSON.parse(JSON.stringify(v));
const view = (v) => ({tree: 0, root: [], narrow: [], prune: [], depth: null, ...v});

test("fragments read, whatever the order of their keys; bad ones ignored", () => {
  const n = 8;  // nodes 0 (the root) .. 7
  const cases = [
    ["#node=0", view({node: 0})],
    ["node=7", view({node: 7})],
    ["#root=2&narrow=3,4&prune=5,6&depth=2&node=4",
     view({root: [2], narrow: [3, 4], prune: [5, 6], depth: 2, node: 4})],
    ["#node=4&depth=12&prune=5&root=1,6", view({root: [1, 6], prune: [5], depth: 12, node: 4})],
    ["#zoom=3&node=1&&top", view({node: 1})],  // other keys passed over
    ["#node=1&prune=2%2C3", view({node: 1, prune: [2, 3]})],
    ["#node=007", view({node: 7})],
    ["", null],
    ["#", null],
    ["#narrow=2", null],  // no node
    ["#node=", null],
    ["#node=8", null],  // no such node
    ["#node=-1", null],
    ["#node=1e0", null],
    ["#node= 1", null],
    ["#node=1,2", null],
    ["#node=1&node=2", null],
    ["#node=1&prune=0", null],  // the root cannot be pruned, narrowed to or a component's
    ["#node=1&root=0", null],
    ["#node=1&narrow=9", null],
    ["#node=1&prune=1,,2", null],
    ["#node=1&prune=", null],
    ["#node=1&depth=-1", null],
    ["#node=1&depth=1.5", null],
    ["#node=1&depth=1,2", null],
    ["#node=%E0%A4%A", null],  // a broken escape
    ["#node=99999999999", null],
    // lists as the page writes them
    ["#prune=5,6,5,5&node=1", view({prune: [5, 6], node: 1})],
    ["#root=3,4,3&node=1", view({root: [3, 4, 3], node: 1})],  // the last counts (reroot.js)
    ["#narrow=2,2,3,3,2&node=1", view({narrow: [2, 3, 2], node: 1})],
  ];
  for (const [text, expected] of cases) {
    assert.deepStrictEqual(plain(p.parse_fragment(text, n)), expected, text);
  }
});

test("the tree shown: read where the page has that many trees, written first", () => {
  const cases = [
    // [fragment, trees, the view read, the fragment written]
    ["#tree=1&node=3", 2, view({tree: 1, node: 3}), "tree=1&node=3"],
    ["#node=3&root=2&tree=2", 3, view({tree: 2, root: [2], node: 3}), "tree=2&root=2&node=3"],
    ["#tree=0&node=3", 2, view({node: 3}), "node=3"],
    ["#tree=2&node=3", 2, null],
    ["#tree=1&node=3", 1, null],
    ["#tree=-1&node=3", 2, null],
    ["#tree=&node=3", 2, null],
    ["#tree=1,1&node=3", 2, null],
  ];
  for (const [text, trees, expected, written] of cases) {
    const v = p.parse_fragment(text, 8, trees);
    assert.deepStrictEqual(plain(v), expected, text);
    if (v !== null) assert.strictEqual(p.format_fragment(v), written, text);
  }
});

test("colours and sizes read by the attributes' names, unknown ones passed over", () => {
  // the page's attributes, as attributes.js reads them (only name and type count)
  const attributes = [{name: "kind", type: "string"}, {name: "w", type: "int"},
                      {name: "Size", type: "double"}, {name: "depth", type: "bool"}];
  const plainPage = {attributes, opening: {color: "component"}};
  const byKind = {attributes, opening: {colorBy: "kind"}};
  const cases = [
    // [fragment, styles, the view read (beyond node=1), the fragment written]
    ["#color=depth&node=1", plainPage, {color: "depth"}, "color=depth&node=1"],
    ["#color=component&node=1", plainPage, {}, "node=1"],  // the opening colours
    ["#color=component&node=1", byKind, {color: "component"}, "color=component&node=1"],
    ["#color-by=kind&node=1", byKind, {}, "node=1"],
    ["#color-by=w&node=1", byKind, {colorBy: "w"}, "color-by=w&node=1"],
    ["#color-by=KIND&node=1", plainPage, {colorBy: "kind"}, "color-by=kind&node=1"],
    // an attribute named as a mode is told apart by its key
    ["#color-by=depth&node=1", plainPage, {colorBy: "depth"}, "color-by=depth&node=1"],
    ["#color-by=w&color=depth&node=1", plainPage, {colorBy: "w"}, "color-by=w&node=1"],
    ["#color-by=gone&color=depth&node=1", plainPage, {color: "depth"}, "color=depth&node=1"],
    ["#color-by=gone&node=1", plainPage, {}, "node=1"],
    ["#color=red&node=1", plainPage, {}, "node=1"],
    ["#color=1&node=1", plainPage, {}, "node=1"],
    ["#size=w&node=1", plainPage, {size: "w"}, "size=w&node=1"],
    ["#size=size&node=1", plainPage, {size: "Size"}, "size=Size&node=1"],
    ["#size=kind&node=1", plainPage, {}, "node=1"],  // a string sizes nothing
    ["#size=depth&node=1", plainPage, {}, "node=1"],  // nor a bool
    ["#size=gone&node=1", plainPage, {}, "node=1"],
    ["#size=w&color=depth&node=1", {attributes: [], opening: {color: "component"}},
     {color: "depth"}, "color=depth&node=1"],
    ["#node=1&color=depth&size=w&tree=1&prune=2", plainPage,
     {tree: 1, prune: [2], color: "depth", size: "w"}, "tree=1&size=w&color=depth&prune=2&node=1"],
    ["#size=w&size=w&node=1", plainPage, null],  // a key twice
  ];
  for (const [text, styles, expected, written] of cases) {
    const v = p.parse_fragment(text, 8, 2, styles);
    assert.deepStrictEqual(plain(v), expected === null ? null : view({node: 1, ...expected}), text);
    if (v !== null) {
      assert.strictEqual(p.format_fragment(v), written, text);
      assert.deepStrictEqual(p.parse_fragment(written, 8, 2, styles), v, text + ": read back");
    }
  }
  // names that need escapes go through both ways
  const odd = [{name: "a&b=c d", type: "int"}];
  const v = view({node: 1, size: "a&b=c d", colorBy: "a&b=c d"});
  const text = p.format_fragment(v);
  assert.strictEqual(text, "size=a%26b%3Dc%20d&color-by=a%26b%3Dc%20d&node=1");
  assert.deepStrictEqual(plain(p.parse_fragment(text, 8, 1, {attributes: odd, opening: {}})), v);
});

test("fragments written in the order their keys apply, and read back", () => {
  const views = [
    [view({node: 0}), "node=0"],
    [view({prune: [5], depth: 2, node: 4}), "prune=5&depth=2&node=4"],
    [view({root: [1, 6], narrow: [3, 4], prune: [5, 6], depth: 0, node: 4}),
     "root=1,6&narrow=3,4&prune=5,6&depth=0&node=4"],
  ];
  for (const [v, text] of views) {
    assert.strictEqual(p.format_fragment(v), text);
    assert.deepStrictEqual(plain(p.parse_fragment("#" + text, 8)), v);
  }
});

test("steps are entries of the browser's history; Back and Forward show them again", () => {
  const start = view({node: 0});
  const win = fake_window("");
  const shown = [];
  const h = p.create_history(win, 8, start, (v) => shown.push(p.format_fragment(v)));
  assert.strictEqual(h.view, start);
  assert.strictEqual(h.step(view({node: 3})), true);
  assert.strictEqual(h.step(view({node: 3})), false, "the view shown is no new step");
  assert.strictEqual(h.step(view({narrow: [3], node: 3})), true);
  assert.deepStrictEqual(win.entries, ["", "#node=3", "#narrow=3&node=3"]);
  h.back();
  h.back();
  h.back();  // the page's first entry: Back stays on the page
  assert.strictEqual(win.left, false, "Back on the first entry leaves the page");
  h.forward();
  assert.deepStrictEqual(shown, ["node=3", "node=0", "node=3"]);
  assert.strictEqual(p.format_fragment(h.view), "node=3");
  // a step after Back drops the entries ahead
  h.step(view({prune: [4], node: 3}));
  assert.deepStrictEqual(win.entries, ["", "#node=3", "#prune=4&node=3"]);
  // a view in place of the one shown is no step: Back goes before both
  h.replace(view({prune: [4], node: 5}));
  assert.deepStrictEqual(win.entries, ["", "#node=3", "#prune=4&node=5"]);
  assert.strictEqual(h.view.node, 5);
  h.back();
  h.forward();
  assert.deepStrictEqual(shown.slice(-2), ["node=3", "prune=4&node=5"]);
  // a fragment edited by hand: shown when it can be read, else ignored
  win.location.hash = "#node=99";
  win.fire("hashchange");
  win.location.hash = "#node=6";
  win.fire("popstate");
  win.fire("hashchange");
  assert.deepStrictEqual(shown, ["node=3", "node=0", "node=3", "node=3", "prune=4&node=5",
                                 "node=6"]);
  assert.strictEqual(h.view.node, 6);
});

test("a page opened with a fragment starts at its view, unless it cannot be read", () => {
  const start = view({node: 0});
  const none = () => assert.fail("nothing to show yet");
  const opened = p.create_history(fake_window("#prune=2&node=5"), 8, start, none);
  assert.deepStrictEqual(plain(opened.view), view({prune: [2], node: 5}));
  assert.strictEqual(p.create_history(fake_window("#node=8"), 8, start, none).view, start);
});

test("Back stays on the page's first entry, after a reload and past a fragment edited", () => {
  const start = view({node: 0});
  const win = fake_window("#node=2");
  const shown = [];
  const h = p.create_history(win, 8, start, (v) => shown.push(p.format_fragment(v)));
  h.step(view({node: 3}));
  win.edit("#node=5");
  h.back();
  h.back();
  assert.deepStrictEqual(shown, ["node=5", "node=3", "node=2"]);
  // the page loaded again on its first entry knows it is the first
  win.reload();
  const again = p.create_history(win, 8, start, (v) => shown.push(p.format_fragment(v)));
  again.back();
  assert.strictEqual(win.left, false, "Back on the first entry, after a reload");
  again.forward();
  again.forward();
  again.back();
  again.back();
  again.back();
  assert.deepStrictEqual(shown.slice(3), ["node=3", "node=5", "node=3", "node=2"]);
  assert.strictEqual(win.left, false);
});
