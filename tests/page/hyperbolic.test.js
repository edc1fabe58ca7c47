// The motions of the disk and the wedge rule the layout relies on.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {load_page} = require("./load.js");
const {mobius_rotation} = require("./whole.js");
const {random, distance} = require("./trees.js");

const h = load_page("hyperbolic.js");

function random_point(next, within = 0.95) {
  const r = within * Math.sqrt(next()), a = 2 * Math.PI * next();
  return [r * Math.cos(a), r * Math.sin(a)];
}

function random_motion(next) {
  const [x, y] = random_point(next);
  return h.mobius_compose(h.mobius_translation(x, y), mobius_rotation(2 * Math.PI * next()));
}

function close(actual, expected, tolerance, what) {
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not ${expected}`);
}

test("motions keep hyperbolic distances and compose as functions", () => {
  const next = random(7);
  for (let i = 0; i < 200; ++i) {
    const m = random_motion(next), n = random_motion(next);
    const p = random_point(next), q = random_point(next);
    const mp = h.mobius_apply(m, ...p), mq = h.mobius_apply(m, ...q);
    close(distance(mp, mq), distance(p, q), 1e-7, "distance");
    const composed = h.mobius_apply(h.mobius_compose(m, n), ...p);
    const inTurn = h.mobius_apply(m, ...h.mobius_apply(n, ...p));
    close(composed[0], inTurn[0], 1e-9, "x");
    close(composed[1], inTurn[1], 1e-9, "y");
    const back = h.mobius_apply(h.mobius_inverse(m), ...mp);
    close(back[0], p[0], 1e-9, "inverse x");
    close(back[1], p[1], 1e-9, "inverse y");
    assert.ok(Math.hypot(...mp) < 1, "stays inside the disk");
  }
});

test("translation, origin and moving put points where asked", () => {
  const next = random(11);
  for (let i = 0; i < 100; ++i) {
    const p = random_point(next), q = random_point(next);
    const t = h.mobius_translation(...p);
    const o = h.mobius_origin(t);
    close(o[0], p[0], 1e-12, "origin x");
    close(o[1], p[1], 1e-12, "origin y");
    const moved = h.mobius_apply(h.mobius_moving(...p, ...q), ...p);
    close(moved[0], q[0], 1e-9, "moved x");
    close(moved[1], q[1], 1e-9, "moved y");
  }
  const r = h.mobius_apply(mobius_rotation(Math.PI / 2), 0.5, 0);
  close(r[0], 0, 1e-12, "rotation x");
  close(r[1], 0.5, 1e-12, "rotation y");
});

test("normalize undoes drift without moving points", () => {
  const m = h.mobius_compose(h.mobius_translation(0.3, -0.2), mobius_rotation(1));
  const drifted = m.map((v) => v * 1.001);
  const n = h.mobius_normalize(drifted);
  close(n[0] * n[0] + n[1] * n[1] - n[2] * n[2] - n[3] * n[3], 1, 1e-12, "determinant");
  const a = h.mobius_apply(m, 0.1, 0.4), b = h.mobius_apply(n, 0.1, 0.4);
  close(a[0], b[0], 1e-12, "x");
  close(a[1], b[1], 1e-12, "y");
});

test("disk_toward goes along the diameter by hyperbolic distance", () => {
  const [x, y] = [0.6, -0.3];
  const half = h.disk_toward(x, y, 0.5);
  close(distance([0, 0], half), distance([0, 0], [x, y]) / 2, 1e-9, "halfway");
  close(half[0] * y - half[1] * x, 0, 1e-12, "on the diameter");
  assert.ok(Math.hypot(...h.disk_toward(x, y, 0)) === 0, "at the centre");
  const end = h.disk_toward(x, y, 1);
  close(end[0], x, 1e-12, "end x");
  close(end[1], y, 1e-12, "end y");
});

test("rays of the inner wedge stay inside the outer wedge", () => {
  // From a point at distance d on the bisector of a wedge of half-angle
  // alpha at the centre, rays within the inner half-angle never leave the
  // wedge; a ray a little wider does.
  const cases = [[0.1, 1], [0.5, 0.5], [1.2, 2], [0.01, 6], [Math.PI / 2, 1], [2.5, 0.3]];
  for (const [alpha, d] of cases) {
    const s = Math.tanh(d / 2);
    const beta = h.inner_half_angle(alpha, s);
    assert.ok(beta > alpha && beta < Math.PI, `wider seen from outside: ${beta} for ${alpha}`);
    const back = h.mobius_translation(s, 0);  // child frame -> wedge apex frame
    const angleAt = (ray, r) => {
      const p = h.mobius_apply(back, r * Math.cos(ray), r * Math.sin(ray));
      return Math.abs(Math.atan2(p[1], p[0]));
    };
    for (let r = 0.01; r < 1; r += 0.01) {
      assert.ok(angleAt(beta * 0.999, r) <= alpha + 1e-9, `inside for ${alpha}, ${d} at ${r}`);
    }
    if (beta * 1.05 < Math.PI) {
      assert.ok(angleAt(beta * 1.05, 0.999999) > alpha, `outside for ${alpha}, ${d}`);
    }
  }
});

test("geodesic arcs meet the rim at right angles and hold the hyperbolic midpoint", () => {
  const next = random(13);
  let arcs = 0;
  for (let i = 0; i < 200; ++i) {
    const p = random_point(next), q = random_point(next);
    const arc = h.geodesic_arc(...p, ...q);
    if (arc === null) continue;
    ++arcs;
    const [cx, cy, r, from, to, anticlockwise] = arc;
    close(Math.hypot(p[0] - cx, p[1] - cy), r, 1e-9 * r, "through p");
    close(Math.hypot(q[0] - cx, q[1] - cy), r, 1e-9 * r, "through q");
    close(r * r + 1, cx * cx + cy * cy, 1e-9 * (1 + r * r), "orthogonal to the rim");
    // the midpoint: q seen from p, halfway along the diameter, and back
    const toP = h.mobius_translation(...p);
    const seen = h.mobius_apply(h.mobius_inverse(toP), ...q);
    const mid = h.mobius_apply(toP, ...h.disk_toward(...seen, 0.5));
    close(Math.hypot(mid[0] - cx, mid[1] - cy), r, 1e-7 * r, "through the midpoint");
    // ... and on the arc drawn: between from and to in the drawn direction
    let a = Math.atan2(mid[1] - cy, mid[0] - cx) - from, span = to - from;
    const wrap = (x) => ((x % (2 * Math.PI)) + 2 * Math.PI) % (2 * Math.PI);
    if (anticlockwise) {
      a = -a;
      span = -span;
    }
    assert.ok(wrap(a) < wrap(span) && wrap(span) < Math.PI, "the short way, inside the disk");
  }
  assert.ok(arcs > 150);
  assert.strictEqual(h.geodesic_arc(0.2, 0.1, -0.4, -0.2), null, "through the centre: straight");
});
