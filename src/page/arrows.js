// Arrowheads on the highlighted links (paint.js's node_links), one at the
// end each link pointed to in the input, just outside that end's disc,
// along the geodesic drawn.
const ARROW_PX = 8, ARROW_HALF_PX = 4;

// The unit tangent at disk point (qx, qy) of the geodesic toward (px, py),
// in the disk's coordinates: the motion taking q to 0 makes the geodesic a
// diameter, and a point a little along it, taken back, gives the direction.
export function geodesic_tangent(qx, qy, px, py) {
  // T(z) = (z - q) / (1 - conj(q) z), with complex numbers as pairs
  const ax = px - qx, ay = py - qy;
  const bx = 1 - (qx * px + qy * py), by = -(qx * py - qy * px);
  const bb = bx * bx + by * by;
  const tx = (ax * bx + ay * by) / bb, ty = (ay * bx - ax * by) / bb;
  const t = Math.hypot(tx, ty);
  if (t === 0) return [1, 0];
  const e = 1e-4 / t;
  const wx = tx * e, wy = ty * e;
  // T^-1(w) = (w + q) / (1 + conj(q) w)
  const nx = wx + qx, ny = wy + qy;
  const dx = 1 + (qx * wx + qy * wy), dy = qx * wy - qy * wx;
  const dd = dx * dx + dy * dy;
  const rx = (nx * dx + ny * dy) / dd - qx, ry = (ny * dx - nx * dy) / dd - qy;
  const r = Math.hypot(rx, ry);
  return r === 0 ? [1, 0] : [rx / r, ry / r];
}

// Draws the heads of links's lines (drawn numbers, as walk holds them):
// toward(v) says whether the input's link ran from v to links.node (1),
// from links.node to v (2) or both (3). Returns the heads' middles, [x, y]
// each.
export function paint_link_arrows(ctx, walk, links, style, toward) {
  const {x, y, r, cx, cy, radius} = walk;
  const ku = walk.at[links.node];
  ctx.fillStyle = style.color;
  ctx.beginPath();
  const heads = [];
  const head = (ke, ko) => {
    const [tx, ty] = geodesic_tangent((x[ke] - cx) / radius, (y[ke] - cy) / radius,
                                      (x[ko] - cx) / radius, (y[ko] - cy) / radius);
    const tipX = x[ke] + tx * (r[ke] + 1), tipY = y[ke] + ty * (r[ke] + 1);
    const baseX = tipX + tx * ARROW_PX, baseY = tipY + ty * ARROW_PX;
    ctx.moveTo(tipX, tipY);
    ctx.lineTo(baseX - ty * ARROW_HALF_PX, baseY + tx * ARROW_HALF_PX);
    ctx.lineTo(baseX + ty * ARROW_HALF_PX, baseY - tx * ARROW_HALF_PX);
    ctx.lineTo(tipX, tipY);
    heads.push([tipX + tx * ARROW_PX * 2 / 3, tipY + ty * ARROW_PX * 2 / 3]);
  };
  for (const v of links.lineEnds) {
    const kv = walk.at[v], bits = toward(v);
    if (bits & 1) head(ku, kv);
    if (bits & 2) head(kv, ku);
  }
  ctx.fill();
  return heads;
}
