// The frame walk draws what a walk over every node would draw, wherever the
// picture is anchored.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {load_page, constant} = require("./load.js");
const {layout_tree, mobius_rotation} = require("./whole.js");
const {random, random_tree, tree_of} = require("./trees.js");

const p = load_page("hyperbolic.js", "graph.js", "layout.js", "frame_walk.js");
const MIN_NODE_PX = constant(p, "MIN_NODE_PX");

// The walk written plainly: every neighbour looked at, motions as arrays.
// Returns node -> {x, y, r, from (the node it was reached from, -1)}.
function reference_walk(tree, layout, anchor, view, cx, cy, radius) {
  const placeOf = (u) => Array.from(layout.place.slice(4 * u, 4 * u + 4));
  const out = new Map();
  const todo = [[anchor, -1, view]];
  while (todo.length > 0) {
    const [u, from, m] = todo.pop();
    const [zx, zy] = p.mobius_origin(m);
    const r = radius * (1 - zx * zx - zy * zy) * Math.tanh(layout.radius[u] / 2);
    if (r < MIN_NODE_PX && from >= 0) continue;
    out.set(u, {x: cx + radius * zx, y: cy + radius * zy, r, from});
    if (u !== 0 && tree.parent[u] !== from) {
      todo.push([tree.parent[u], u, p.mobius_compose(m, p.mobius_inverse(placeOf(u)))]);
    }
    const {start, list} = tree.children;
    for (let j = start[u]; j < start[u + 1]; ++j) {
      if (list[j] !== from) todo.push([list[j], u, p.mobius_compose(m, placeOf(list[j]))]);
    }
  }
  return out;
}

function drawn_of(walk) {
  const out = new Map();
  for (let k = 0; k < walk.drawn; ++k) {
    const u = walk.node[k];
    assert.ok(!out.has(u), `node ${u} drawn twice`);
    assert.ok(walk.isDrawn(u) && walk.at[u] === k, `node ${u}: entry ${k}`);
    const f = walk.from[k];
    out.set(u, {x: walk.x[k], y: walk.y[k], r: walk.r[k], from: f < 0 ? -1 : walk.node[f]});
  }
  return out;
}

// Both maps hold the same nodes, each within a little of the same place,
// except those on the edge of being drawn.
function assert_same(actual, expected, what) {
  const edge = (d) => Math.abs(d.r - MIN_NODE_PX) < 1e-6;
  for (const [u, e] of expected) {
    const a = actual.get(u);
    if (!a) {
      assert.ok(edge(e), `${what}: node ${u} (${e.r} px) not drawn`);
      continue;
    }
    assert.ok(Math.abs(a.x - e.x) < 1e-6 && Math.abs(a.y - e.y) < 1e-6 && Math.abs(a.r - e.r) < 1e-6,
              `${what}: node ${u} at ${a.x}, ${a.y} instead of ${e.x}, ${e.y}`);
    assert.strictEqual(a.from, e.from, `${what}: node ${u} reached from`);
  }
  for (const [u, a] of actual) assert.ok(expected.has(u) || edge(a), `${what}: node ${u} drawn`);
}

const random_view = (next) =>
  p.mobius_compose(p.mobius_translation(0.8 * next() - 0.4, 0.8 * next() - 0.4),
                   mobius_rotation(2 * Math.PI * next()));

test("the walk draws what a walk over every node draws, from anywhere", () => {
  // the walk over a layout placed as it asks for it, the reference over one placed whole
  const next = random(3);
  const cases = [
    ["random", random_tree(4, 3000)],
    ["star", new Array(3000).fill(0)],  // more entries than the arrays first hold
    ["chain", Array.from({length: 400}, (_, i) => i)],
    ["forest", random_tree(9, 800).map((q, i) => (i % 7 === 0 ? 0 : q))],
  ];
  for (const [name, parents] of cases) {
    const tree = tree_of(p, parents);
    const layout = layout_tree(tree);
    const walk = p.create_frame_walk(tree, p.create_layout(tree));
    for (let round = 0; round < 6; ++round) {
      const radius = [400, 3000, 60][round % 3];
      const anchor = Math.floor(next() * tree.numNodes), view = random_view(next);
      walk.run(anchor, view, 500, 400, radius);
      const seen = drawn_of(walk);
      assert_same(seen, reference_walk(tree, layout, anchor, view, 500, 400, radius),
                  `${name}, round ${round}`);
      assert.ok(walk.visited >= walk.drawn);
      for (const [u, d] of seen) {
        assert.ok(u === anchor || d.r >= MIN_NODE_PX, `${name}: node ${u} is ${d.r} px`);
      }
    }
  }
});

test("re-anchored at any drawn node, the picture stays the same", () => {
  const next = random(8);
  const tree = tree_of(p, random_tree(12, 2000));
  const layout = layout_tree(tree);
  const walk = p.create_frame_walk(tree, layout);
  for (let round = 0; round < 20; ++round) {
    const anchor = Math.floor(next() * tree.numNodes);
    walk.run(anchor, random_view(next), 500, 400, 2000);
    const before = drawn_of(walk);
    const k = Math.floor(next() * walk.drawn);
    const other = walk.node[k];
    walk.run(other, walk.motion(k), 500, 400, 2000);
    const after = drawn_of(walk);
    for (const [u, a] of after) {
      const b = before.get(u);
      if (!b) continue;  // reached round another way, as small as it is
      assert.ok(Math.abs(a.x - b.x) < 1e-6 && Math.abs(a.y - b.y) < 1e-6,
                `round ${round}: node ${u} moved`);
    }
    const kept = [...before.keys()].filter((u) => after.has(u)).length;
    assert.ok(kept >= 0.95 * before.size, `round ${round}: ${kept} of ${before.size} kept`);
  }
});

test("motions along tree paths and the node under a point", () => {
  const tree = tree_of(p, random_tree(2, 500));
  const layout = layout_tree(tree);
  const walk = p.create_frame_walk(tree, layout);
  walk.run(0, p.mobius_identity(), 500, 400, 3000);
  const drawn = drawn_of(walk);
  for (const u of [0, walk.node[walk.drawn - 1]]) {
    for (const [v, d] of drawn) {
      const m = walk.motionOf(u, v);
      if (m === null) continue;
      const [zx, zy] = p.mobius_origin(m);
      assert.ok(Math.hypot(500 + 3000 * zx - d.x, 400 + 3000 * zy - d.y) < 1e-6,
                `node ${v} from node ${u}`);
    }
  }
  const chain = tree_of(p, Array.from({length: 100}, (_, i) => i));
  const chainWalk = p.create_frame_walk(chain, layout_tree(chain));
  chainWalk.run(0, p.mobius_identity(), 500, 400, 400);
  assert.strictEqual(chainWalk.motionOf(0, 99), null, "more steps than a path may take");

  const k = walk.at[3];
  assert.strictEqual(walk.entryAt(walk.x[k] + 1, walk.y[k], 4), walk.entryAt(walk.x[k], walk.y[k], 4));
  assert.strictEqual(walk.node[walk.entryAt(walk.x[k], walk.y[k], 4)], 3);
  assert.strictEqual(walk.node[walk.entryAt(500, 400, Infinity)], 0, "the root at the centre");
  assert.strictEqual(walk.entryAt(-1000, -1000, 4), -1, "nothing far off the disk");
});

test("a layout placed as asked places little more than what a frame draws", () => {
  const tree = tree_of(p, random_tree(21, 20000));
  const layout = p.create_layout(tree);
  const walk = p.create_frame_walk(tree, layout);
  walk.run(15000, p.mobius_identity(), 500, 400, 400);
  // a node is placed when its parent's children are: its step is then set
  const placed = layout.step.filter((d) => d > 0).length;
  assert.ok(walk.drawn > 10 && placed < tree.numNodes / 10,
            `${placed} of ${tree.numNodes} placed for ${walk.drawn} drawn`);
  const whole = layout_tree(tree);
  for (let i = 0; i < tree.numNodes; ++i) {
    if (layout.step[i] > 0) {
      assert.deepStrictEqual(Array.from(layout.place.subarray(4 * i, 4 * i + 4)),
                             Array.from(whole.place.subarray(4 * i, 4 * i + 4)), `node ${i}`);
    }
  }
});
