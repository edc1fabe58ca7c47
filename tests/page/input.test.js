// The pointer and touch turned into moves (input.js), on a canvas and a
// view that record what they are asked, with the timers mocked: which
// gestures centre, open the panel, prune, drag and zoom, and when the URL
// is told of a drag.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {load_page} = require("./load.js");

const p = load_page("input.js");

// Nodes 1 at (100, 100), the centred node 2 at (200, 200); the disk's
// points are the canvas's over 1000.
const AT = new Map([[1, [100, 100]], [2, [200, 200]]]);

function wired() {
  const calls = [];
  const record = (name) => (...args) => calls.push([name, ...args]);
  const listeners = {};
  const canvas = {
    addEventListener: (type, f) => { listeners[type] = f; },
    setPointerCapture: () => {},
    classList: {add: () => {}, remove: () => {}},
  };
  const after = [];  // whenDrawn's, run by frame()
  const view = {
    nodeAt: (x, y, slop) => {
      for (const [u, [ux, uy]] of AT) if (Math.hypot(x - ux, y - uy) <= slop) return u;
      return -1;
    },
    toDisk: (x, y) => [x / 1000, y / 1000],
    isCentred: (u) => u === 2,
    // a badge of children not drawn round (300, 300)
    openGroupAt: (x, y) => Math.hypot(x - 300, y - 300) <= 5 && calls.push(["group", x, y]) > 0,
    drag: record("drag"),
    zoomAt: record("zoomAt"),
    zoomBy: record("zoomBy"),
    pointerAt: () => {},
    whenDrawn: (f) => after.push(f),
  };
  const navigation = {moved: record("moved"), centre: record("centre"), prune: record("prune")};
  const panel = {open: record("open")};
  p.wire_input(canvas, view, navigation, panel);
  const fire = (type, fields) => listeners[type]({type, pointerId: 1, pointerType: "mouse",
                                                   shiftKey: false, preventDefault: () => {},
                                                   ...fields});
  const frame = () => after.splice(0).forEach((f) => f());
  return {calls, fire, frame};
}

// Gestures as steps: [type, x, y, more fields] events, or a number of
// milliseconds that pass.
const down = (x, y, f = {}) => ["pointerdown", x, y, f];
const move = (x, y, f = {}) => ["pointermove", x, y, f];
const up = (x, y, f = {}) => ["pointerup", x, y, f];
const touch = {pointerType: "touch"};
const second = {pointerType: "touch", pointerId: 2};

test("gestures: what each centres, opens, prunes or drags, and when the URL follows", (t) => {
  t.mock.timers.enable({apis: ["setTimeout"]});
  const cases = [
    // [what, steps, the calls after them (drags counted) and after a frame]
    ["a click on a node centres it", [down(101, 99), up(101, 99)], [["centre", 1]]],
    ["a click on a badge of children opens them, and nothing else", [down(300, 300), up(300, 300)],
     [["group", 300, 300]]],
    ["a click on the centred node opens its panel", [down(200, 200), up(200, 200)],
     [["open", 2]]],
    ["a click with Shift prunes", [down(100, 100), up(100, 100, {shiftKey: true})],
     [["prune", 1]]],
    ["a click off every node does nothing", [down(150, 150), up(150, 150)], []],
    ["a mouse held long is no long press", [down(100, 100), 600, up(100, 100)],
     [["centre", 1]]],
    ["a click that moves a little is still a click: the view follows, and goes back",
     [down(100, 100), move(103, 100), up(103, 100)], ["drag", "drag", ["centre", 1]]],
    ["a drag moves the view, and the URL after the frame", [down(100, 100), move(110, 100),
                                                           move(120, 100), up(120, 100)],
     ["drag", "drag", "frame", ["moved"]]],
    ["a tap centres", [down(100, 100, touch), up(100, 100, touch)], [["centre", 1]]],
    ["a finger picks farther than a mouse", [down(112, 100, touch), up(112, 100, touch)],
     [["centre", 1]]],
    ["a long press opens the panel, and no tap follows",
     [down(100, 100, touch), 499, 1, up(100, 100, touch)], [["open", 1]]],
    ["a press let go before 500 ms is a tap", [down(100, 100, touch), 499,
                                                up(100, 100, touch)], [["centre", 1]]],
    ["a touch drag held past 500 ms opens nothing",
     [down(100, 100, touch), move(130, 100, touch), 600, move(140, 100, touch),
      up(140, 100, touch)], ["drag", "drag", "frame", ["moved"]]],
    ["a finger that stays within its slop still presses long",
     [down(100, 100, touch), move(108, 100, touch), 600, up(108, 100, touch)],
     ["drag", ["open", 1], "frame", ["moved"]]],
    ["a cancelled press is no tap", [down(100, 100, touch), ["pointercancel", 100, 100, touch]],
     []],
    ["a pinch zooms and moves; the finger left drags on, without a tap",
     [down(100, 100, touch), down(200, 100, second), move(250, 100, second),
      up(250, 100, second), move(150, 100, touch), up(150, 100, touch)],
     ["zoomAt", "drag", "frame", ["moved"], "drag", "frame", ["moved"]]],
    ["a pinch, then the finger left lifted where it is: no tap",
     [down(100, 100, touch), down(200, 100, second), move(250, 100, second),
      up(250, 100, second), up(100, 100, touch)],
     ["zoomAt", "drag", "frame", ["moved"], "frame", ["moved"]]],
  ];
  for (const [what, steps, expected] of cases) {
    const {calls, fire, frame} = wired();
    const seen = [];
    const take = () => {
      for (const [name, ...args] of calls.splice(0)) {
        seen.push(name === "drag" || name === "zoomAt" ? name : [name, ...args]);
      }
    };
    for (const s of steps) {
      if (typeof s === "number") {
        t.mock.timers.tick(s);
        continue;
      }
      const [type, x, y, fields] = s;
      fire(type, {offsetX: x, offsetY: y, ...fields});
      take();
      // the frame after a release
      if ((type === "pointerup" || type === "pointercancel")) {
        const before = seen.length;
        frame();
        take();
        if (seen.length > before) seen.splice(before, 0, "frame");
      }
    }
    take();
    assert.deepStrictEqual(seen, expected, what);
  }
  // within the slop, the view follows the pointer from the first move, and
  // a click or tap takes it back to the point pressed
  for (const [f, d] of [[{}, 1], [touch, 3]]) {
    const {calls, fire} = wired();
    for (const [type, x, y] of [down(100, 100), move(100 + d, 101), move(100 + 2 * d, 102),
                                up(100 + 2 * d, 102)]) {
      fire(type, {offsetX: x, offsetY: y, ...f});
    }
    const at = (x, y) => [x / 1000, y / 1000];
    assert.deepStrictEqual(calls.filter((c) => c[0] === "drag").map((c) => c.slice(1)),
                           [[at(100, 100), at(100 + d, 101)], [at(100 + d, 101), at(100 + 2 * d, 102)],
                            [at(100 + 2 * d, 102), at(100, 100)]], f.pointerType || "mouse");
  }
});
