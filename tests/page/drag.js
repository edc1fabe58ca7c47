// A drag by mouse or finger, watched frame by frame: the grabbed node stays
// under the pointer while it moves, and nothing moves once it lifts.
"use strict";

const assert = require("node:assert");
const {sleep} = require("./session.js");

const FOLLOW_PX = 2;

// Drags node `grabbed` ({node, x, y} as drawn) by (dx, dy) in `steps`
// moves with a mouse or a finger (kind "mouse" or "touch"); after each
// move's frame the node is within FOLLOW_PX of the pointer, and 300 ms
// after the lift it has not moved. A quick drag moves every 16 ms, as a
// swipe does, and is watched from the lift on. Returns where it ended.
async function check_drag(s, kind, grabbed, dx, dy, {steps = 10, quick = false} = {}) {
  const x0 = Math.round(grabbed.x), y0 = Math.round(grabbed.y);
  const off = async (x, y, what) => {
    const d = await s.at(grabbed.node);
    assert.ok(d, `${kind}, ${what}: node ${grabbed.node} drawn`);
    const gap = Math.hypot(d.x - x, d.y - y);
    assert.ok(gap <= FOLLOW_PX, `${kind}, ${what}: the grabbed node ${gap.toFixed(2)} px from the pointer`);
    return d;
  };
  await s.b.pointer(kind, "down", x0, y0);
  let x = x0, y = y0;
  for (let i = 1; i <= steps; ++i) {
    x = Math.round(x0 + dx * i / steps);
    y = Math.round(y0 + dy * i / steps);
    await s.b.pointer(kind, "move", x, y);
    if (quick) {
      await sleep(16);
      continue;
    }
    await s.settle();
    await off(x, y, `move ${i} of ${steps}`);
  }
  await s.b.pointer(kind, "up", x, y);
  await s.settle();
  const lifted = await off(x, y, "the lift");
  await sleep(300);
  await s.settle();
  const after = await s.at(grabbed.node);
  const moved = Math.hypot(after.x - lifted.x, after.y - lifted.y);
  assert.ok(moved < 0.5, `${kind}: ${moved.toFixed(2)} px moved after the lift`);
  assert.strictEqual(await s.eval("return p.animating();"), false, `${kind}: still after the lift`);
  return after;
}

module.exports = {check_drag};
