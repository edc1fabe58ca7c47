// The arrowheads' direction (arrows.js): the tangent of the geodesic drawn,
// against the circle through both ends that meets the disk's rim at right
// angles (or the diameter, when the ends lie on one).
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {load_page} = require("./load.js");

const p = load_page("arrows.js");

// The unit tangent at q toward p from the geodesic's circle: its centre c
// has c.q = (|q|^2 + 1) / 2 and c.p = (|p|^2 + 1) / 2; the tangent is at
// right angles to q - c, on p's side. Null when q, p and 0 are on a line.
function circle_tangent([qx, qy], [px, py]) {
  const det = qx * py - qy * px;
  if (Math.abs(det) < 1e-12) return null;
  const a = (qx * qx + qy * qy + 1) / 2, b = (px * px + py * py + 1) / 2;
  const cx = (a * py - b * qy) / det, cy = (qx * b - px * a) / det;
  let tx = -(qy - cy), ty = qx - cx;
  const t = Math.hypot(tx, ty);
  [tx, ty] = [tx / t, ty / t];
  // the side of p: the tangent's half-plane at q holds the nearer arc
  if (tx * (px - qx) + ty * (py - qy) < 0) [tx, ty] = [-tx, -ty];
  return [tx, ty];
}

test("the head points along the geodesic drawn at its end", () => {
  const cases = [
    // [q, p, the tangent when the ends lie on a diameter]
    [[0, 0], [0.5, 0], [1, 0]],
    [[0.5, 0], [-0.5, 0], [-1, 0]],
    [[0, 0.3], [0, -0.7], [0, -1]],
    [[0.3, 0.3], [-0.6, -0.6], [-Math.SQRT1_2, -Math.SQRT1_2]],
    [[0.5, 0], [0, 0.5], null],
    [[0.9, 0.1], [-0.2, 0.85], null],
    [[-0.7, -0.2], [0.1, -0.95], null],
    [[0.01, 0.02], [0.03, -0.01], null],
  ];
  for (const [q, p2, along] of cases) {
    const got = p.geodesic_tangent(q[0], q[1], p2[0], p2[1]);
    const want = along || circle_tangent(q, p2);
    assert.ok(Math.hypot(got[0] - want[0], got[1] - want[1]) < 1e-3,
              `${q} toward ${p2}: ${got} against ${want}`);
  }
});
