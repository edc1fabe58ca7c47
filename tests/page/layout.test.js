// The layout keeps subtrees in their shares and nodes apart.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {load_page, constant} = require("./load.js");
const {layout_tree, mobius_rotation} = require("./whole.js");
const {random, random_tree, tree_of: tree_in, hub_tree, distance} = require("./trees.js");

const p = load_page("hyperbolic.js", "graph.js", "layout.js");
const tree_of = (parents) => tree_in(p, parents);

// The motion from every node's frame to the root's.
function frames(tree, layout) {
  const f = [p.mobius_identity()];
  for (let i = 1; i < tree.numNodes; ++i) {
    f.push(p.mobius_compose(f[tree.parent[i]], Array.from(layout.place.slice(4 * i, 4 * i + 4))));
  }
  return f;
}

for (const seed of [1, 2, 3]) {
  test(`subtrees stay in their shares and nodes never touch (seed ${seed})`, () => {
    const tree = tree_of(random_tree(seed, 150));
    const layout = layout_tree(tree);
    const f = frames(tree, layout);
    const at = f.map((m) => p.mobius_origin(m));
    // every node seen from each of its ancestors' children
    for (let w = 1; w < tree.numNodes; ++w) {
      for (let c = w; c !== 0; c = tree.parent[c]) {
        const v = tree.parent[c];
        const seen = p.mobius_apply(p.mobius_inverse(f[v]), ...at[w]);
        const a = Math.atan2(seen[1], seen[0]);
        const off = Math.abs(Math.atan2(Math.sin(a - layout.angle[c]), Math.cos(a - layout.angle[c])));
        assert.ok(off <= layout.share[c] + 1e-9, `node ${w} leaves the share of ${c} at ${v}`);
      }
    }
    for (let u = 0; u < tree.numNodes; ++u) {
      for (let w = u + 1; w < tree.numNodes; ++w) {
        assert.ok(distance(at[u], at[w]) >= layout.radius[u] + layout.radius[w],
                  `nodes ${u} and ${w} touch`);
      }
    }
  });
}

// Every share inside its parent's wedge, siblings' shares apart, every
// wedge and share positive; with `pairs`, no two nodes' discs overlapping
// (every pair compared, so for small trees only).
function assert_layout_sound(tree, what, pairs) {
  const layout = layout_tree(tree);
  const {angle, share, wedge, list} = layout;
  const {start} = tree.children;
  const slack = 1e-12;
  // messages made only on failure: this runs for millions of nodes
  const check = (ok, message) => ok || assert.fail(`${what}: ${message()}`);
  for (let v = 0; v < tree.numNodes; ++v) {
    check(wedge[v] > 0 && wedge[v] <= Math.PI, () => `node ${v} has wedge ${wedge[v]}`);
    let previous = -wedge[v];
    // children in the layout's order lie at rising angles, as the walk assumes
    for (let j = start[v]; j < start[v + 1]; ++j) {
      const c = list[j];
      check(share[c] > 0, () => `node ${c} has share ${share[c]}`);
      check(angle[c] - share[c] >= previous - slack,
            () => `node ${c}'s share overlaps its sibling's or leaves ${v}'s wedge`);
      previous = angle[c] + share[c];
    }
    check(previous <= wedge[v] + slack, () => `the shares at ${v} leave its wedge`);
  }
  if (!pairs) return;
  const at = frames(tree, layout).map((m) => p.mobius_origin(m));
  for (let u = 0; u < tree.numNodes; ++u) {
    for (let w = u + 1; w < tree.numNodes; ++w) {
      check(distance(at[u], at[w]) >= layout.radius[u] + layout.radius[w],
            () => `nodes ${u} and ${w} touch`);
    }
  }
}

// A tree of n nodes whose root has one child: the shape of a graph of one
// component, where an only child's share once came out wider than its wedge.
const one_component = (n) => tree_of([0, ...random_tree(n, n - 1).map((q) => q + 1)]);

test("shares stay in their wedges for every size of one component", () => {
  for (let n = 2; n <= 3000; ++n) assert_layout_sound(one_component(n), `${n} nodes`, n <= 120);
});

test("shares stay in their wedges for forests, chains, stars and large trees", () => {
  const cases = [
    ["forest", random_tree(21, 2500), false],
    ["chain", Array.from({length: 3000}, (_, i) => i), false],
    ["star", new Array(100000).fill(0), false],
    ["star under one node", [0, ...new Array(5000).fill(1)], false],
    // every tenth node has nine leaves and the next such node
    ["chain of stars", Array.from({length: 300}, (_, i) => 10 * Math.floor(i / 10)), true],
  ];
  for (const [name, parents, pairs] of cases) assert_layout_sound(tree_of(parents), name, pairs);
  for (const n of [65537, 1000003]) assert_layout_sound(one_component(n), `${n} nodes`, false);
});

test("a hub's children on rings: the best linked nearest, discs apart, shares in its wedge", () => {
  for (const k of [70, 400, 3000]) {
    const tree = hub_tree(p, k);
    assert_layout_sound(tree, `hub of ${k}`, k <= 400);
    const layout = layout_tree(tree);
    const children = Array.from({length: k}, (_, i) => i + 2);
    // nearer children have at least as many links, and the rings start one step out
    const byStep = children.slice().sort((a, b) => layout.step[a] - layout.step[b]);
    for (let i = 1; i < k; ++i) {
      const [a, b] = [byStep[i - 1], byStep[i]];
      assert.ok(layout.step[a] === layout.step[b] || tree.links[a] >= tree.links[b],
                `hub of ${k}: child ${byStep[i]} nearer than one with fewer links`);
    }
    assert.strictEqual(layout.step[byStep[0]], 1);
    // rings, not one circle far out: the farthest child where a disk of
    // radius 400 px still draws it (tanh(d / 2) = 1 - 0.0015)
    assert.ok(layout.step[byStep[k - 1]] < (k <= 400 ? 4.5 : 5.5),
              `hub of ${k}: its last child ${layout.step[byStep[k - 1]]} out`);
    // a disc grows with its links
    const leaf = tree.numNodes - 1;  // one link; node 0 as small
    assert.ok(layout.radius[1] > layout.radius[2] && layout.radius[2] > layout.radius[leaf]);
    assert.strictEqual(layout.radius[0], layout.radius[leaf]);
  }
});

test("siblings share their parent's wedge in proportion to subtree size", () => {
  // root: a (3 nodes), b (1 node), c (6 nodes)
  const tree = tree_of([0, 0, 0, 1, 1, 3, 3, 3, 3, 3]);
  const layout = layout_tree(tree);
  const [a, b, c] = [1, 2, 3].map((i) => layout.share[i]);
  assert.ok(Math.abs(a + b + c - Math.PI) < 1e-12, "the root's children fill the circle");
  assert.ok(Math.abs(a / b - 3) < 1e-12 && Math.abs(c / b - 6) < 1e-12, `${a} ${b} ${c}`);
  // the larger share sits nearer: never closer than the minimum step
  assert.ok(layout.step[3] <= layout.step[1] && layout.step[1] < layout.step[2]);
  assert.ok(layout.step[3] >= 1);
});

test("a long chain and a wide star give finite places", () => {
  const chain = tree_of(Array.from({length: 5000}, (_, i) => i));
  const star = tree_of(new Array(200000).fill(0));
  for (const tree of [chain, star]) {
    const layout = layout_tree(tree);
    assert.ok(layout.place.every(Number.isFinite));
    assert.ok(layout.wedge.every((w, i) => w > 0 && (i === 0 || w < Math.PI)));
  }
});

test("children near a point: exactly those within reach, most others not looked at", () => {
  const next = random(5);
  let visited = 0, looked = 0, total = 0;
  for (let round = 0; round < 400; ++round) {
    const k = 1 + Math.floor(next() * 400);
    const full = next() < 0.3;  // the root's children go all round
    const wedge = full ? Math.PI : 0.1 + 2.7 * next();
    const angle = new Float64Array(k), step = new Float64Array(k);
    for (let j = 0; j < k; ++j) {
      angle[j] = -wedge + (2 * wedge * (j + next())) / k;
      step[j] = 1 + (next() < 0.1 ? 0 : 12 * next());
    }
    const list = Int32Array.from({length: k}, (_, j) => j);
    const byStep = list.slice().sort((a, b) => step[a] - step[b]);
    const place = new Float64Array(4 * k);
    for (let c = 0; c < k; ++c) {
      const m = p.mobius_compose(mobius_rotation(angle[c]),
                                 p.mobius_translation(Math.tanh(step[c] / 2), 0));
      place.set(m, 4 * c);
    }
    const dq = 12 * next(), phi = Math.PI * (2 * next() - 1), reach = 1 + 6 * next();
    const q = [Math.tanh(dq / 2) * Math.cos(phi), Math.tanh(dq / 2) * Math.sin(phi)];
    const seen = new Set();
    const counted = new Proxy(step, {
      get: (t, key) => {
        if (typeof key === "string" && /^[0-9]+$/.test(key)) ++looked;
        return t[key];
      },
    });
    p.for_children_near(place, angle, counted, list, byStep, 0, k, q[0], q[1], reach, (c) => {
      assert.ok(!seen.has(c), "each child once");
      seen.add(c);
    });
    for (let c = 0; c < k; ++c) {
      const r = Math.tanh(step[c] / 2);
      const d = distance(q, [r * Math.cos(angle[c]), r * Math.sin(angle[c])]);
      if (d <= reach - 1e-6) assert.ok(seen.has(c), `round ${round}: child ${c} missed`);
      if (d > reach + 1e-6) assert.ok(!seen.has(c), `round ${round}: child ${c} is too far`);
    }
    visited += seen.size;
    total += k;
  }
  assert.ok(visited < total / 3, `visits ${visited} of ${total}`);
  assert.ok(looked < total / 2, `looks at ${looked} of ${total}`);
});

test("children by step: each node's children nearest first", () => {
  const tree = tree_of([0, 0, 0, 1, 1, 3, 3, 3, 3, 3]);
  const layout = layout_tree(tree);
  const byStep = p.children_by_step(tree, layout);
  const range = (v) => Array.from(byStep(v).slice(tree.children.start[v], tree.children.start[v + 1]));
  assert.deepStrictEqual(range(0), [1, 3, 2]);  // 1 and 3 both at the minimum step
  for (let v = 0; v < tree.numNodes; ++v) {
    const r = range(v);
    for (let i = 1; i < r.length; ++i) assert.ok(layout.step[r[i - 1]] <= layout.step[r[i]]);
  }
});

// The labels' rule: each box at least 11 px high, wholly inside the disk
// (cx, cy, radius), over no other label and no disc half a pixel or more in
// radius but its own node's. Returns the boxes that break it.
function labels_breaking(boxes, discs, disk) {
  const inside = (x, y) => Math.hypot(x - disk.cx, y - disk.cy) <= disk.radius + 1e-9;
  const meets = (a, b) => a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
  const covers = ([x0, y0, x1, y1], d) => Math.hypot(Math.max(x0, Math.min(d.x, x1)) - d.x,
                                                     Math.max(y0, Math.min(d.y, y1)) - d.y) < d.r;
  return boxes.filter((b) => b[3] - b[1] < 11 ||
      ![[b[0], b[1]], [b[2], b[1]], [b[0], b[3]], [b[2], b[3]]].every(([x, y]) => inside(x, y)) ||
      boxes.some((o) => o !== b && meets(b, o)) ||
      discs.some((d) => d.node !== b[4] && d.r >= 0.5 && covers(b, d)));
}

// The labels paint_labels gives a walk-like picture of the discs (node, x,
// y, r each) on a disk of radius px at the centre of a window 2 px wider,
// names 6.5 px a character (as the layout takes them without a canvas).
function labels_of(labels, discs, names, px, reserved = []) {
  const size = 2 * px + 2;
  const walk = {drawn: discs.length, node: discs.map((d) => d.node), x: discs.map((d) => d.x),
                y: discs.map((d) => d.y), r: discs.map((d) => d.r), cx: size / 2, cy: size / 2,
                radius: px};
  const ctx = {measureText: (t) => ({width: 6.5 * t.length}), strokeText() {}, fillText() {}};
  const boxes = [];
  labels.paint_labels(ctx, walk, names, size, size, reserved, -1, boxes);
  return boxes;
}

test("a pruned hub's leaves in rows: over 100 named on a wide disk and 30 on a phone's, by the labels' rule", () => {
  const labels = load_page("labels.js", "leaf_rows.js");
  // node 1 a hub of 3000 leaves under the root, the first 150 linked among
  // themselves (the best linked), names of 12 to 20 characters
  const k = 3000;
  const ends = [];
  for (let j = 0; j < 150; ++j) for (let i = 1; i <= 150 - j; ++i) ends.push(2 + j, 2 + (j * 17 + i * 7) % k);
  const tree = p.build_tree({numNodes: k + 2, parent: Int32Array.from([0, 0, ...new Array(k).fill(1)]),
                             nonTree: Int32Array.from(ends)});
  const names = Array.from({length: k + 2}, (_, i) => "pkg-" + String(i).padStart(4, "0") + "-x".repeat(i % 9));
  const width = (u) => 6.5 * labels.label_text(names, u).length;
  const rings = layout_tree(tree);
  const layout = p.create_layout({...tree, prunedAt: 1}, width);
  layout.ready(1);
  const best = Array.from({length: k}, (_, i) => i + 2).sort((a, b) => tree.links[b] - tree.links[a] || a - b);
  for (const [px, least] of [[constant(labels, "WIDE_PX"), 100], [constant(labels, "NARROW_PX"), 30]]) {
    // the hub centred on a disk of px, its frame upright, as the scene opens
    const discs = [];
    for (let c = 1; c < k + 2; ++c) {
      const t = c === 1 ? 0 : Math.tanh(layout.step[c] / 2);
      const x = px + 1 + px * t * Math.cos(layout.angle[c]), y = px + 1 + px * t * Math.sin(layout.angle[c]);
      discs.push({node: c, x, y, r: px * (1 - t * t) * Math.tanh(layout.radius[c] / 2)});
    }
    const boxes = labels_of(labels, discs, names, px);
    assert.deepStrictEqual(labels_breaking(boxes, discs, {cx: px + 1, cy: px + 1, radius: px}), []);
    // the hub's own name right of its disc, where the rows left it room
    // with a pixel to spare (a browser's sums may differ in the last bits)
    const hub = boxes.find((b) => b[4] === 1);
    assert.ok(hub && hub[0] > px + 1 && hub[1] < px + 1 && hub[3] > px + 1, `${px} px: the hub's name ${hub}`);
    const room = [hub[0], hub[1], hub[2] + 1, hub[3], 1];
    assert.deepStrictEqual(labels_breaking([room], discs, {cx: px + 1, cy: px + 1, radius: px}), []);
    const named = new Set(boxes.map((b) => b[4]));
    assert.ok(named.size - 1 >= least, `${px} px: ${named.size - 1} children named`);
    // the best linked are the named ones: the first `least` of them all named
    const missed = best.slice(0, least).filter((c) => !named.has(c));
    assert.ok(missed.length <= least / 10, `${px} px: ${missed.length} of the best ${least} not named`);
    // no two discs touch
    const sorted = discs.filter((d) => d.r >= 1).sort((a, b) => a.x - b.x);
    for (let i = 0; i < sorted.length; ++i) {
      for (let j = i + 1; j < sorted.length && sorted[j].x - sorted[i].x < 2 * px; ++j) {
        const a = sorted[i], b = sorted[j];
        assert.ok(Math.hypot(a.x - b.x, a.y - b.y) >= a.r + b.r, `${px} px: discs ${a.node} and ${b.node} touch`);
      }
    }
  }
  // no disc passes the largest radius the frame walk reaches
  assert.ok(layout.radius.every((r) => r <= p.NODE_RADIUS_MAX + 1e-12));
  // the link to the parent, straight left, kept clear of every child within the disk
  for (let c = 2; c < k + 2; ++c) {
    const t = Math.tanh(layout.step[c] / 2);
    if (t < 0.98) assert.ok(Math.abs(t * Math.sin(layout.angle[c])) > 0.01 || Math.cos(layout.angle[c]) > 0);
  }
  // uncut, the same hub keeps its rings
  assert.strictEqual(Math.min(...Array.from(rings.step.subarray(2))), 1);
  assert.ok(rings.radius.every((r, i) => r === p.node_radius(tree.links[i]) || i === 0));
});
