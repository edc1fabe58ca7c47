// The view (view.js) on a canvas whose context is svg.js's, its frames run
// by hand: what it tells of the focus and the hover, when whenDrawn's
// functions run, the centring animation, drags and the zoom's bounds.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {load_page} = require("./load.js");
const {encode} = require("./data.js");

const p = load_page("graph.js", "scene.js", "svg.js", "view.js");

// 1 ── 2 ── 4, 5     6 ── 7
// └─── 3
const g = p.read_graph(encode({parents: [0, 1, 1, 2, 2, 0, 6],
                               nonTree: [[1, 3], [2, 5], [3, 4], [5, 5], [7, 7]],
                               names: ["a", "b", "c", "d", "e", "f", "g"]}));
const tree = p.build_tree(g);

// A view of the whole tree at node u on a canvas of 400 x 300, with what it
// told; frame(ms) draws the frames asked for, ms after the one before.
function view_at(t, u) {
  const queued = [];
  const saved = {window: globalThis.window, requestAnimationFrame: globalThis.requestAnimationFrame};
  globalThis.window = {devicePixelRatio: 1, addEventListener: () => {}};
  globalThis.requestAnimationFrame = (f) => queued.push(f);
  t.after(() => Object.assign(globalThis, saved));
  const context = p.create_svg_context(400, 300, (font, text) => 7 * text.length, "svg");
  const canvas = {clientWidth: 400, clientHeight: 300, getContext: () => context};
  const scene = p.create_base(g, tree).whole();
  const view = p.create_view(canvas, scene, 0);
  const told = [];
  for (const type of ["focus", "hover", "hovermove", "hoverend"]) {
    view.on(type, (...args) => told.push([type, ...args]));
  }
  view.show(scene, u);
  let now = 0;
  const frame = (ms = 16) => {
    now += ms;
    for (const f of queued.splice(0)) f(now);
  };
  frame();
  return {view, told, frame, scene};
}

const drawn = (view, u) => view.nodes().find((d) => d.node === u);

test("a scene shown: its node at the centre, the focus told once", (t) => {
  for (const u of [0, 1, 4, 7]) {
    const {view, told, frame} = view_at(t, u);
    assert.deepStrictEqual(told, [["focus", u]], String(u));
    assert.strictEqual(view.focus(), u);
    assert.strictEqual(view.isCentred(u), true);
    for (const v of [0, 1, 4, 7]) {
      if (v !== u) assert.strictEqual(view.isCentred(v), false, `${v} with ${u} centred`);
    }
    frame();
    assert.deepStrictEqual(told, [["focus", u]], "a frame again tells nothing new");
    assert.deepStrictEqual([view.colorMode(), view.zoom(), view.animating()], [0, 1, false]);
  }
});

test("the centring animates to the node, then calls done; whenDrawn runs after a frame", (t) => {
  const {view, told, frame} = view_at(t, 0);
  const order = [];
  view.centreOn(4, () => order.push(["done", view.focus(), view.animating()]));
  assert.strictEqual(view.animating(), true);
  view.whenDrawn(() => order.push(["drawn", view.animating()]));
  frame();
  assert.deepStrictEqual(order, [["drawn", true]], "once, after the next frame");
  for (let i = 0; i < 30 && view.animating(); ++i) frame(50);
  assert.strictEqual(view.animating(), false);
  assert.deepStrictEqual(order.slice(1), [["done", 4, false]]);
  assert.strictEqual(view.isCentred(4), true);
  assert.deepStrictEqual(told[told.length - 1], ["focus", 4]);
});

test("a drag moves the focus, and whenDrawn sees the frame that shows it", (t) => {
  const {view, frame} = view_at(t, 1);
  const to = drawn(view, 2);
  const {x, y} = view.centre();
  let seen = -1;
  view.drag(view.toDisk(to.x, to.y), view.toDisk(x, y));
  view.whenDrawn(() => { seen = view.focus(); });
  frame();
  assert.strictEqual(seen, 2);
  assert.strictEqual(view.isCentred(2), true);
});

test("the hover: a node under the mouse told, its moves, and its end", (t) => {
  const {view, told, frame} = view_at(t, 1);
  told.length = 0;
  const d = drawn(view, 3);
  const cases = [
    // [the pointer (null: off the canvas), what is told but the links]
    [{x: d.x, y: d.y, clientX: 50, clientY: 60}, ["hover", 3, 50, 60]],
    [{x: d.x + 1, y: d.y, clientX: 51, clientY: 60}, ["hovermove", 51, 60]],
    [{x: d.x + 1, y: d.y, clientX: 51, clientY: 60}, null],  // nothing moved
    [null, ["hoverend"]],
  ];
  for (const [pointer, expected] of cases) {
    view.pointerAt(pointer);
    frame();
    const last = told.splice(0);
    assert.deepStrictEqual(last.length === 0 ? null : last[0].slice(0, 4), expected,
                           JSON.stringify(pointer));
    assert.strictEqual(last.length <= 1, true);
    assert.strictEqual(view.hovered(), pointer === null ? -1 : 3);
    // the node's links drawn come with it: 3-1 and 3-4
    if (expected !== null && expected[0] === "hover") {
      const links = last[0][4];
      assert.deepStrictEqual([links.total, links.more, links.lineEnds.slice().sort()],
                             [2, 0, [1, 4]]);
    }
  }
});

test("the zoom stays within its bounds; the colours and non-tree links toggle", (t) => {
  const {view, frame} = view_at(t, 1);
  const {MAX_ZOOM, MIN_ZOOM} = p;
  const cases = [[1e6, MAX_ZOOM], [1e-6, MIN_ZOOM], [2, 2 * MIN_ZOOM]];
  for (const [factor, zoom] of cases) {
    view.zoomBy(factor);
    frame();
    assert.ok(Math.abs(view.zoom() - zoom) < 1e-12, `by ${factor}: ${view.zoom()}`);
  }
  view.zoomReset();
  assert.ok(Math.abs(view.zoom() - 1) < 1e-12);
  assert.strictEqual(view.isCentred(1), true, "the centre kept");
  const before = view.colorOf(4);
  view.setColors(1);
  assert.strictEqual(view.colorMode(), 1);
  assert.notStrictEqual(view.colorOf(4), before);
  view.setColors(0);
  assert.strictEqual(view.colorOf(4), before, "the first mode's colours again");
  assert.strictEqual(view.toggleNonTree(), true);
  assert.strictEqual(view.toggleNonTree(), false);
});
