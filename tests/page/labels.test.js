// Where paint_labels puts a name: beside its disc, wholly inside the disk,
// over no other name, no disc and no reserved box.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {load_page} = require("./load.js");

const p = load_page("labels.js");

// Node 1's label among discs [x, y, r] (node 1 the first) and reserved
// boxes, on a disk of radius 190 at (200, 200) in a canvas of 400 by 400,
// every name "abcd" at 6.5 px a character; null when it gets none.
function label_of_first(discs, reserved = []) {
  const walk = {drawn: discs.length, node: discs.map((_, i) => i + 1), x: discs.map((d) => d[0]),
                y: discs.map((d) => d[1]), r: discs.map((d) => d[2]), cx: 200, cy: 200, radius: 190};
  const ctx = {measureText: (t) => ({width: 6.5 * t.length}), strokeText() {}, fillText() {}};
  const names = discs.map(() => "abcd");
  names.unshift("");
  const boxes = [];
  p.paint_labels(ctx, walk, names, 400, 400, reserved, -1, boxes);
  const b = boxes.find((x) => x[4] === 1);
  return b === undefined ? null : b.slice(0, 4);
}

test("a label goes right of its disc, else left, below, above, then at a corner", () => {
  const cases = [
    ["right when free", [[100, 200, 5]], [], [108, 193, 134, 207]],
    ["left when a disc sits to the right", [[100, 200, 5], [120, 200, 4]], [], [66, 193, 92, 207]],
    ["at the upper right corner when the four sides are taken", [[100, 200, 5]],
     [[106, 195, 140, 205], [60, 195, 94, 205], [97, 206, 103, 222], [97, 178, 103, 194]],
     [105.5, 180.5, 131.5, 194.5]],
    ["below when right and left, inside the canvas, cross the disk's rim", [[200, 12, 5]], [],
     [187, 18, 213, 32]],
    ["beside a disc whose square it meets but not the disc", [[100, 200, 6], [139, 212, 5.5]], [],
     [109, 193, 135, 207]],
    ["none when every place is taken", [[100, 200, 5]], [[50, 150, 150, 250]], null],
  ];
  for (const [what, discs, reserved, expected] of cases) {
    assert.deepStrictEqual(label_of_first(discs, reserved), expected, what);
  }
});
