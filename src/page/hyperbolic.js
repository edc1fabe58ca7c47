// The motions of the Poincare disk: z -> (a z + b) / (conj(b) z + conj(a)),
// |a|^2 - |b|^2 = 1, kept as [a.re, a.im, b.re, b.im]. They map the disk
// onto itself and keep hyperbolic distances; composing two is a product of
// 2x2 complex matrices.

export function mobius_identity() {
  return [1, 0, 0, 0];
}

// m after n: z -> m(n(z)).
export function mobius_compose(m, n) {
  const out = [0, 0, 0, 0];
  mobius_compose_into(out, 0, m[0], m[1], m[2], m[3], n[0], n[1], n[2], n[3]);
  return out;
}

// (ar, ai, br, bi) after (cr, ci, dr, di), written to out[at .. at + 3]:
// the product of mobius_compose without making an array. The frame walk
// (frame_walk.js) makes one for every node it looks at, every frame, into
// its typed arrays; taking numbers rather than arrays, it makes no garbage,
// and it is small enough that the engines inline it there.
export function mobius_compose_into(out, at, ar, ai, br, bi, cr, ci, dr, di) {
  // a' = a c + b conj(d), b' = a d + b conj(c)
  out[at] = ar * cr - ai * ci + br * dr + bi * di;
  out[at + 1] = ar * ci + ai * cr + bi * dr - br * di;
  out[at + 2] = ar * dr - ai * di + br * cr + bi * ci;
  out[at + 3] = ar * di + ai * dr + bi * cr - br * ci;
}

export function mobius_inverse(m) {
  return [m[0], -m[1], -m[2], -m[3]];
}

// Scales m back to |a|^2 - |b|^2 = 1 after rounding has drifted it.
export function mobius_normalize(m) {
  const det = m[0] * m[0] + m[1] * m[1] - m[2] * m[2] - m[3] * m[3];
  const k = 1 / Math.sqrt(det);
  return [m[0] * k, m[1] * k, m[2] * k, m[3] * k];
}

// The image of z = x + iy, as [x, y].
export function mobius_apply(m, x, y) {
  const [ar, ai, br, bi] = m;
  const nr = ar * x - ai * y + br, ni = ar * y + ai * x + bi;
  const dr = br * x + bi * y + ar, di = br * y - bi * x - ai;
  const q = dr * dr + di * di;
  return [(nr * dr + ni * di) / q, (ni * dr - nr * di) / q];
}

// The image of the centre: b / conj(a).
export function mobius_origin(m) {
  const [ar, ai, br, bi] = m;
  const q = ar * ar + ai * ai;
  return [(br * ar - bi * ai) / q, (bi * ar + br * ai) / q];
}

// The translation that takes the centre to x + iy (|x + iy| < 1) along a
// diameter: z -> (z + p) / (conj(p) z + 1).
export function mobius_translation(x, y) {
  const k = 1 / Math.sqrt(1 - x * x - y * y);
  return [k, 0, x * k, y * k];
}

// A motion that takes p to q: p to the centre, then the centre to q.
export function mobius_moving(px, py, qx, qy) {
  return mobius_normalize(
      mobius_compose(mobius_translation(qx, qy), mobius_translation(-px, -py)));
}

// The point a fraction t of the way from the centre to x + iy along the
// diameter, measured in hyperbolic distance.
export function disk_toward(x, y, t) {
  const r = Math.hypot(x, y);
  if (r === 0) return [0, 0];
  const k = Math.tanh(t * Math.atanh(Math.min(r, 1 - 1e-16))) / r;
  return [x * k, y * k];
}

// Seen from a point at hyperbolic distance d from the apex of a wedge of
// half-angle alpha, on its bisector: the half-angle of the widest wedge
// there whose rays stay inside the first one. With s = tanh(d / 2), its
// ideal ends are the images of e^{+-i alpha} under z -> (z - s) / (1 - s z).
export function inner_half_angle(alpha, s) {
  const cr = Math.cos(alpha) - s, ci = Math.sin(alpha);
  const dr = 1 - s * Math.cos(alpha), di = -s * Math.sin(alpha);
  return Math.atan2(ci * dr - cr * di, cr * dr + ci * di);
}

// The geodesic from p to q: the arc of the circle through both that meets
// the rim at right angles, as [cx, cy, r, from, to, anticlockwise] for the
// canvas's arc(); null when p, q and the centre are (nearly) on one line,
// where the geodesic is the straight segment.
export function geodesic_arc(px, py, qx, qy) {
  // centre c: c.p = (|p|^2 + 1) / 2, c.q = (|q|^2 + 1) / 2, r^2 = |c|^2 - 1
  const det = px * qy - py * qx;
  if (Math.abs(det) < 1e-9) return null;
  const u = (px * px + py * py + 1) / 2, v = (qx * qx + qy * qy + 1) / 2;
  const cx = (u * qy - v * py) / det, cy = (v * px - u * qx) / det;
  const r = Math.sqrt(cx * cx + cy * cy - 1);
  if (!(r < 1e4)) return null;
  const from = Math.atan2(py - cy, px - cx), to = Math.atan2(qy - cy, qx - cx);
  let turn = to - from;
  if (turn > Math.PI) turn -= 2 * Math.PI;
  if (turn < -Math.PI) turn += 2 * Math.PI;
  return [cx, cy, r, from, to, turn < 0];
}
