// The frame walk: which nodes a frame draws, and where.
//
// The picture is anchored at one node: the view is the motion from the
// anchor's frame to the disk. The walk goes through the tree outward from
// the anchor, composing each node's place, and stops where a node would be
// less than MIN_NODE_PX across, since everything beyond it is about as
// small or smaller; of a node's children it looks only at those within
// reach of the centre of the largest disc (for_children_near). What it drew
// stays in its arrays until the next walk: entry k is node[k] at (x[k],
// y[k]) in CSS pixels, r[k] across, reached from entry from[k] (-1 for the
// anchor), with the motion m[4k .. 4k + 3] from its frame to the disk;
// kids[k] of node[k]'s children are drawn (its parent not counted).
import {mobius_compose, mobius_compose_into, mobius_inverse} from "./hyperbolic.js";
import {NODE_RADIUS_MAX, children_by_step, for_children_near} from "./layout.js";

export const MIN_NODE_PX = 0.35;
const MAX_PATH_STEPS = 64;

export function create_frame_walk(tree, layout) {
  const n = tree.numNodes;
  const place = layout.place;
  const parent = tree.parent;
  const childStart = tree.children.start;
  const tanhRadius = Math.tanh(NODE_RADIUS_MAX / 2);
  // each node's disc radius, as it enters the drawn size: tanh(radius / 2)
  const tanhOf = layout.radius.map((r) => Math.tanh(r / 2));
  const childList = layout.list;
  const angle = layout.angle;
  const step = layout.step;
  const byStep = children_by_step(tree, layout);
  // w.at[node] is its entry while stamp[node] equals the walk's number
  const stamp = new Uint32Array(n);

  let cap = 1024;
  const w = {
    drawn: 0,
    visited: 0,  // nodes the last walk looked at, drawn or not
    frame: 0,
    node: new Int32Array(cap),
    from: new Int32Array(cap),
    x: new Float64Array(cap),
    y: new Float64Array(cap),
    r: new Float64Array(cap),
    kids: new Int32Array(cap),
    m: new Float64Array(4 * cap),
    at: new Int32Array(n),
    angle,  // the layout's: a child's direction in its parent's frame
    cx: 0,
    cy: 0,
    radius: 1,
  };

  function grow() {
    cap *= 2;
    const more = (a, k) => {
      const b = new a.constructor(k * cap);
      b.set(a);
      return b;
    };
    w.node = more(w.node, 1);
    w.from = more(w.from, 1);
    w.x = more(w.x, 1);
    w.y = more(w.y, 1);
    w.r = more(w.r, 1);
    w.kids = more(w.kids, 1);
    w.m = more(w.m, 4);
  }

  // The stack holds node, the drawn entry it was reached from, and its
  // motion to the disk.
  let stackNode = new Int32Array(1024), stackFrom = new Int32Array(1024);
  let stackM = new Float64Array(4 * 1024);
  let top = 0;
  // Pushes node, reached from entry from; returns where its motion goes in stackM.
  function slot(node, from) {
    if (top === stackNode.length) {
      const k = 2 * stackNode.length;
      const a = new Int32Array(k), b = new Int32Array(k), m = new Float64Array(4 * k);
      a.set(stackNode);
      b.set(stackFrom);
      m.set(stackM);
      stackNode = a;
      stackFrom = b;
      stackM = m;
    }
    stackNode[top] = node;
    stackFrom[top] = from;
    ++w.visited;
    return 4 * top++;
  }

  // Walks outward from anchor, view the motion from its frame to the disk
  // drawn at (cx, cy) with the given radius in CSS pixels.
  function run(anchor, view, cx, cy, radius) {
    ++w.frame;
    w.drawn = 0;
    w.visited = 0;
    w.cx = cx;
    w.cy = cy;
    w.radius = radius;
    top = 0;
    // A node is drawn when radius (1 - |z|^2) tanh(its radius / 2) >= MIN_NODE_PX,
    // |z| = tanh(D / 2) at distance D from the centre: the largest within reach.
    const reach = 2 * Math.acosh(Math.sqrt(Math.max(1, radius * tanhRadius / MIN_NODE_PX))) + 1e-9;
    const frame = w.frame;
    const first = slot(anchor, -1);
    stackM.set(view, first);
    while (top > 0) {
      --top;
      const u = stackNode[top], from = stackFrom[top];
      const ar = stackM[4 * top], ai = stackM[4 * top + 1];
      const br = stackM[4 * top + 2], bi = stackM[4 * top + 3];
      const q = ar * ar + ai * ai;
      const zx = (br * ar - bi * ai) / q, zy = (bi * ar + br * ai) / q;
      const r = radius * (1 - zx * zx - zy * zy) * tanhOf[u];
      if (r < MIN_NODE_PX && from >= 0) continue;
      if (w.drawn === cap) grow();
      const k = w.drawn++;
      w.node[k] = u;
      w.from[k] = from;
      w.x[k] = cx + radius * zx;
      w.y[k] = cy + radius * zy;
      w.r[k] = r;
      w.kids[k] = 0;
      if (from >= 0 && parent[u] === w.node[from]) ++w.kids[from];
      w.m[4 * k] = ar;
      w.m[4 * k + 1] = ai;
      w.m[4 * k + 2] = br;
      w.m[4 * k + 3] = bi;
      stamp[u] = frame;
      w.at[u] = k;
      const came = from >= 0 ? w.node[from] : -1;
      // The motions below are made in place (mobius_compose_into): slot()
      // first, since it may grow stackM.
      if (u !== 0 && parent[u] !== came) {
        // this motion after the inverse of u's place
        layout.ready(parent[u]);
        const o = slot(parent[u], k);
        mobius_compose_into(stackM, o, ar, ai, br, bi, place[4 * u], -place[4 * u + 1],
                            -place[4 * u + 2], -place[4 * u + 3]);
      }
      // the disk's centre in u's frame: -b / a
      const qx = -(br * ar + bi * ai) / q, qy = -(bi * ar - br * ai) / q;
      for_children_near(place, angle, step, childList, byStep(u), childStart[u], childStart[u + 1],
                        qx, qy, reach, (c) => {
        if (c === came) return;
        const o = slot(c, k);
        mobius_compose_into(stackM, o, ar, ai, br, bi, place[4 * c], place[4 * c + 1],
                            place[4 * c + 2], place[4 * c + 3]);
      });
    }
  }

  function isDrawn(u) {
    return stamp[u] === w.frame;
  }

  // The motion of drawn entry k, as an array.
  function motion(k) {
    return Array.from(w.m.subarray(4 * k, 4 * k + 4));
  }

  // The motion to the disk of node v, from the drawn node u's along the
  // tree path between them; null when that path is longer than
  // MAX_PATH_STEPS, which puts v at the rim anyway.
  function motionOf(u, v) {
    let m = motion(w.at[u]);
    const down = [];
    let a = u, b = v, steps = 0;
    while (a !== b) {
      if (++steps > MAX_PATH_STEPS) return null;
      if (tree.depth[a] >= tree.depth[b]) {
        layout.ready(parent[a]);
        m = mobius_compose(m, mobius_inverse(Array.from(place.subarray(4 * a, 4 * a + 4))));
        a = parent[a];
      } else {
        layout.ready(parent[b]);
        down.push(b);
        b = parent[b];
      }
    }
    for (let i = down.length - 1; i >= 0; --i) {
      m = mobius_compose(m, Array.from(place.subarray(4 * down[i], 4 * down[i] + 4)));
    }
    return m;
  }

  // The drawn entry nearest to (px, py) within its disc or `slop` pixels
  // of its centre, whichever is larger (Infinity: any); -1 if none.
  function entryAt(px, py, slop) {
    let best = -1, bestDistance = Infinity;
    for (let k = 0; k < w.drawn; ++k) {
      const d = Math.hypot(w.x[k] - px, w.y[k] - py);
      if (d <= Math.max(w.r[k], slop) && d < bestDistance) {
        bestDistance = d;
        best = k;
      }
    }
    return best;
  }

  Object.assign(w, {run, isDrawn, motion, motionOf, entryAt});
  return w;
}
