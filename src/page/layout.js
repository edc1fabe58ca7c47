// The layout: every node but the root gets a place in its parent's frame,
// so that the view composes motions along tree paths and never needs
// coordinates of far-away nodes, which no floating-point number could hold
// for a deep tree.
//
// Each node owns a wedge: the root the whole plane, any other node the
// widest wedge at it that stays inside the share of its parent's wedge that
// its subtree received. A node's children divide its wedge in proportion to
// their subtree sizes, so every node has about the same room wherever it
// is; each child sits on the bisector of its share, as far out as gives it
// about LAYOUT_SPACING of room across (at least LAYOUT_MIN_STEP from its
// parent). Disjoint shares keep subtrees apart.
//
// A hub, a node (not the root) with HUB_CHILDREN children or more, so
// many that they would sit beyond HUB_STEP that way, out of sight when it is centred, has them in
// rings instead (hub_rings): the children with the most links first, on
// the nearest ring, each ring as full as its nodes' discs allow, so that
// a centred hub shows as many of its children as the disk has room for,
// its best-linked ones the largest. So that the rings go nearly all round,
// a hub sits as far from its parent as gives it a wedge of HUB_WEDGE
// (hub_step): deep in a tree, shares are narrow. In a scene cut below a
// hub (tree.prunedAt) whose children are leaves, they go in rows of names
// instead (leaf_rows.js), those that find no room on rings beyond.
import {inner_half_angle} from "./hyperbolic.js";
import {NARROW_ROW_DISC_PX, leaf_rows} from "./leaf_rows.js";

const LAYOUT_SPACING = 1.0;
const LAYOUT_MIN_STEP = 1.0;
const LAYOUT_MAX_STEP = 30;
// Below a half-turn, so that the link back to the parent stays clear.
const LAYOUT_MAX_WEDGE = 0.9 * Math.PI;
// A disc's hyperbolic radius grows with the logarithm of its node's links,
// from NODE_RADIUS_MIN (one link, and node 0, which stands for no data) to
// NODE_RADIUS_MAX (about 800 links): a hub looks like one wherever it is.
// Siblings are about LAYOUT_SPACING apart, more than two of the largest
// discs, so neighbours never touch.
export const NODE_RADIUS_MIN = 0.1;
export const NODE_RADIUS_MAX = 0.3;
const NODE_RADIUS_PER_LOG = 0.03;
// Hub rings: the first LAYOUT_MIN_STEP out; discs on a ring and rings
// HUB_GAP apart besides their discs' radii.
const HUB_STEP = 3;
const HUB_CHILDREN = 50;
const HUB_WEDGE = 0.8 * Math.PI;
const HUB_GAP = 0.08;
// Near the hub, rings and their discs further apart by the room of a label
// of HUB_LABEL_PX on a disk of HUB_DISK_PX in radius (1280 by 800 pixels),
// as long as that is at most HUB_LABEL_GAP: names of the best linked.
const HUB_LABEL_PX = 60;
const HUB_DISK_PX = 384;
const HUB_LABEL_GAP = 1.0;
const ROWS_DISC_MORE_PX = 1.5;
// The rings beyond a hub's rows start where their discs are under half a
// pixel across on the disk of leaf_rows, out of its names' way.
const ROWS_BEYOND = 2 * Math.atanh(0.99);

// The least distance from d up to LAYOUT_MAX_STEP at which a node with a
// share of half-angle `half` gets a wedge of HUB_WEDGE: a hub sits that far
// from its parent, however narrow its share, since the wedge seen from a
// point of a share widens towards the share's end.
function hub_step(half, d) {
  if (inner_half_angle(half, Math.tanh(d / 2)) >= HUB_WEDGE) return d;
  let lo = d, hi = LAYOUT_MAX_STEP;
  for (let i = 0; i < 60; ++i) {
    const mid = (lo + hi) / 2;
    if (inner_half_angle(half, Math.tanh(mid / 2)) >= HUB_WEDGE) hi = mid; else lo = mid;
  }
  return hi;
}

// The hyperbolic radius of the disc of a node with `links` links.
export function node_radius(links) {
  return links <= 1 ? NODE_RADIUS_MIN
      : Math.min(NODE_RADIUS_MAX, NODE_RADIUS_MIN + NODE_RADIUS_PER_LOG * Math.log(links));
}

// Every node's disc radius (node 0's the smallest); tree.links (build_tree)
// gives the links, a tree without them has discs of one link.
export function node_radii(tree) {
  const radius = new Float64Array(tree.numNodes).fill(NODE_RADIUS_MIN);
  if (tree.links) for (let i = 1; i < tree.numNodes; ++i) radius[i] = node_radius(tree.links[i]);
  return radius;
}

// The rings of k children ranked by links (radius[rank[i]] not rising),
// in a wedge of half-angle w, the first ring at distance first: for each
// child rank[i], its distance and angle. A ring at distance d holds as many discs as fit with HUB_GAP
// between them, all the ring's discs as wide as its first; the next ring is
// its discs' radii and HUB_GAP further out. The discs of a ring spread
// evenly over the wedge, each ring's turned from the last by a golden
// fraction of its gap so that rings' children seldom line up. Returns the
// last ring's distance.
function hub_rings(rank, radius, w, first, distance, angle) {
  const k = rank.length;
  let d = first, i = 0, ring = 0, last = d;
  while (i < k) {
    last = d;
    const r = radius[rank[i]];
    // a length on the disk at distance d is (1 - tanh(d / 2)^2) / 2 of its radius
    const label = 2 * HUB_LABEL_PX * Math.cosh(d / 2) ** 2 / HUB_DISK_PX;
    const room = HUB_GAP + (label <= HUB_LABEL_GAP ? label : 0);
    const gap = 2 * Math.asin(Math.min(1, Math.sinh(r + room / 2) / Math.sinh(d)));
    const count = Math.min(k - i, Math.max(1, Math.floor(2 * w / gap)));
    const turn = (0.5 + 0.618034 * ring) % 1;
    for (let j = 0; j < count; ++j, ++i) {
      distance[i] = d;
      angle[i] = -w + (2 * w) * ((j + turn) / count);
    }
    ++ring;
    d += r + (i < k ? radius[rank[i]] : 0) + room;
  }
  return last;
}

function subtree_sizes(tree) {
  const size = new Float64Array(tree.numNodes).fill(1);
  for (let i = tree.numNodes - 1; i > 0; --i) size[tree.parent[i]] += size[i];
  return size;
}

// The layout of every node, made as it is asked for: create_layout(tree)
// places nothing but the root and adds up the subtree sizes; ready(v)
// places v's children, and first the children of every ancestor of v that
// has not had them placed. A frame asks only for the nodes it draws and
// their parents, so a tree of a million nodes, new
// from a re-rooting, a narrowing or a pruning, shows without being laid
// out whole (0.2 to 0.3 s at a million nodes).
//
// For every node i > 0 placed, the motion from its frame to its parent's
// frame is place[4i .. 4i+3] (hyperbolic.js): a rotation by angle[i] after
// a translation by distance step[i]. Its subtree lies in its share of the
// parent's wedge, angles angle[i] +- share[i] at the parent. In its own
// frame, a node's parent lies in the direction of angle pi and its children
// in (-wedge[i], wedge[i]); list holds tree.children's lists, each node's
// in ascending angle once placed (a hub's are not in node order). radius[i]
// is node i's disc (node_radii).
export function create_layout(tree, labelWidth = null) {
  const n = tree.numNodes;
  const size = subtree_sizes(tree);
  const radius = node_radii(tree);
  const place = new Float64Array(4 * n);
  const angle = new Float64Array(n);
  const step = new Float64Array(n);
  const share = new Float64Array(n);
  const wedge = new Float64Array(n);
  const placed = new Uint8Array(n);  // whether a node's children are placed
  // the least step of a node's children: a hub's child's go past its rings
  const beyond = new Float64Array(n);
  place[0] = 1;
  wedge[0] = Math.PI;
  const start = tree.children.start;
  const list = tree.children.list.slice();
  const parent = tree.parent;
  const hub = (v) => tree.links !== undefined && start[v + 1] - start[v] >= HUB_CHILDREN;
  // the node a scene was pruned below (tree.prunedAt), its children in rows
  // when they are HUB_CHILDREN leaves or more and the widths of their names
  // are known (labelWidth(i), in CSS pixels)
  const rows = (v, first, end) => {
    if (labelWidth === null || v !== tree.prunedAt || !hub(v)) return false;
    for (let j = first; j < end; ++j) if (start[list[j] + 1] > start[list[j]]) return false;
    return true;
  };
  function put(c, theta, half, step0) {
    const d = hub(c) ? hub_step(half, step0) : step0;
    const s = Math.tanh(d / 2);
    angle[c] = theta;
    share[c] = half;
    step[c] = d;
    wedge[c] = Math.min(LAYOUT_MAX_WEDGE, inner_half_angle(half, s));
    // rotation(theta) after translation(s):
    // a = e^{i theta/2} cosh(d/2), b = e^{i theta/2} sinh(d/2)
    const ch = Math.cosh(d / 2), sh = Math.sinh(d / 2);
    const cr = Math.cos(theta / 2), ci = Math.sin(theta / 2);
    place[4 * c] = cr * ch;
    place[4 * c + 1] = ci * ch;
    place[4 * c + 2] = cr * sh;
    place[4 * c + 3] = ci * sh;
  }
  // A hub's children on rings (hub_rings), then in ascending angle, each
  // share reaching halfway to its neighbours' angles on the side nearer.
  // With rows (leaf_rows), those that find room in them, the rest on rings
  // beyond.
  function place_hub(v, first, end, rows) {
    const k = end - first, w = wedge[v];
    const links = tree.links;
    const rank = Array.from(list.subarray(first, end));
    rank.sort((a, b) => links[b] - links[a] || a - b);
    const distance = new Float64Array(k), at = new Float64Array(k);
    const sized = new Float64Array(k);
    // in the narrow rows, a disc of one link is NARROW_ROW_DISC_PX in radius,
    // the largest ROWS_DISC_MORE_PX more
    const disc = (c) => NARROW_ROW_DISC_PX + ROWS_DISC_MORE_PX * (radius[c] - NODE_RADIUS_MIN) /
                                               (NODE_RADIUS_MAX - NODE_RADIUS_MIN);
    // leaves in rows go all round, the link to the parent kept clear
    const inRows = rows ? leaf_rows(rank, disc, labelWidth, Math.tanh(radius[v] / 2), labelWidth(v),
                                    NODE_RADIUS_MAX, distance, at, sized) : 0;
    for (let i = 0; i < inRows; ++i) radius[rank[i]] = sized[i];
    let last = Math.max(LAYOUT_MIN_STEP, beyond[v]), ring = inRows > 0 ? ROWS_BEYOND : last;
    for (let i = 0; i < inRows; ++i) {
      last = Math.max(last, distance[i]);
      ring = Math.max(ring, distance[i] + radius[rank[i]] + HUB_GAP + NODE_RADIUS_MAX);
    }
    if (inRows < k) {
      last = hub_rings(rank.slice(inRows), radius, w, ring, distance.subarray(inRows), at.subarray(inRows));
    }
    const order = Array.from(rank.keys()).sort((a, b) => at[a] - at[b]);
    const span = inRows > 0 ? Math.PI : w;
    for (let j = 0; j < k; ++j) {
      const i = order[j];
      const lo = j === 0 ? -span : (at[order[j - 1]] + at[i]) / 2;
      const hi = j === k - 1 ? span : (at[i] + at[order[j + 1]]) / 2;
      put(rank[i], at[i], Math.max(1e-12, Math.min(at[i] - lo, hi - at[i])), distance[i]);
      beyond[rank[i]] = last - distance[i] + 2 * NODE_RADIUS_MAX + HUB_GAP;
      list[first + j] = rank[i];
    }
  }
  function place_children(v) {
    placed[v] = 1;
    const first = start[v], end = start[v + 1];
    if (first === end) return;
    const w = wedge[v];
    if (rows(v, first, end)) {
      place_hub(v, first, end, true);
      return;
    }
    if (v !== 0 && hub(v) &&
        Math.asinh(LAYOUT_SPACING * (end - first) / (2 * w)) > HUB_STEP) {
      place_hub(v, first, end, false);
      return;
    }
    let total = 0;
    for (let j = first; j < end; ++j) total += size[list[j]];
    // The shares' bounds come from running sums of sizes: they never fall,
    // the first is -w and the last w, so that no rounding can take a share
    // out of the wedge or across a sibling's (a share of w * size / total
    // can round to more than w, which turned an only child's wedge inside out).
    let before = 0, lo = -w;
    for (let j = first; j < end; ++j) {
      const c = list[j];
      before += size[c];
      const hi = j === end - 1 ? w : Math.min(w, -w + 2 * w * (before / total));
      const half = (hi - lo) / 2;
      const theta = lo + half;
      lo = hi;
      put(c, theta, half,
          Math.min(LAYOUT_MAX_STEP, Math.max(LAYOUT_MIN_STEP, beyond[v],
                                             Math.asinh(LAYOUT_SPACING / (2 * half)))));
    }
  }
  // A node's children are placed once its own wedge is known: once its
  // parent's children are.
  function ready(v) {
    if (placed[v]) return;
    const chain = [v];
    for (let a = v; a !== 0 && !placed[parent[a]]; a = parent[a]) chain.push(parent[a]);
    for (let i = chain.length - 1; i >= 0; --i) place_children(chain[i]);
  }
  // the discs in rows get their sizes as they are placed: before any walk
  // reads the radii
  const cut = tree.prunedAt ?? -1;
  if (cut >= 0 && rows(cut, start[cut], start[cut + 1])) ready(cut);
  return {place, angle, step, share, wedge, radius, list, ready};
}

// The children of every node nearest first, each node's as it is asked
// for: byStep(v) returns the list of tree.children with v's range sorted
// by ascending step (ties in node order), sorted once (v's children placed
// first). A frame asks only
// for the nodes it draws, so a new layout needs no sorting of every node's
// children before its first picture.
export function children_by_step(tree, layout) {
  const start = tree.children.start;
  const order = tree.children.list.slice();
  const sorted = new Uint8Array(tree.numNodes);
  const step = layout.step;
  return (v) => {
    if (sorted[v] === 0) {
      sorted[v] = 1;
      layout.ready(v);
      const first = start[v], end = start[v + 1];
      if (end - first > 1) {
        order.subarray(first, end).sort((a, b) => step[a] - step[b] || a - b);
      }
    }
    return order;
  };
}

// Calls visit(c) for every child c = list[j], j in [first, end), that lies
// within hyperbolic distance reach of the point (qx, qy) of the node's
// frame, without looking at most of the others. The children lie at
// ascending angles angle[list[j]], at distances step[list[j]] (places as
// the layout gives them); byStep holds the same children nearest first.
// With q at distance dq and angle phi, a child is at least step - dq from
// q, and, at angle delta from q's direction, at least
// asinh(sinh(dq) sin(delta)) for delta < pi/2 and dq beyond.
export function for_children_near(place, angle, step, list, byStep, first, end, qx, qy, reach, visit) {
  const k = end - first;
  if (k === 0) return;
  const qq = 1 - qx * qx - qy * qy;
  const dq = 2 * Math.atanh(Math.min(Math.sqrt(1 - qq), 1 - 1e-16));
  const phi = Math.atan2(qy, qx);
  // cosh(distance) - 1 = 2 |q - c|^2 / ((1 - |q|^2)(1 - |c|^2)); the child
  // is at c = b / conj(a) of its place, and 1 - |c|^2 = 1 / |a|^2
  const bound = (Math.cosh(reach) - 1) * qq / 2;
  const maybe = (c) => {
    const ar = place[4 * c], ai = place[4 * c + 1], br = place[4 * c + 2], bi = place[4 * c + 3];
    const n = ar * ar + ai * ai;
    const x = (br * ar - bi * ai) / n - qx, y = (bi * ar + br * ai) / n - qy;
    if ((x * x + y * y) * n <= bound) visit(c);
  };
  if (dq <= reach) {
    for (let j = first; j < end && step[byStep[j]] - dq <= reach; ++j) maybe(byStep[j]);
    return;
  }
  const sine = Math.sinh(reach) / Math.sinh(dq);
  const near = (j) => {
    let d = Math.abs(angle[list[j]] - phi) % (2 * Math.PI);
    if (d > Math.PI) d = 2 * Math.PI - d;
    return d < Math.PI / 2 && Math.sin(d) <= sine;
  };
  let lo = first, hi = end;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (angle[list[mid]] < phi) lo = mid + 1; else hi = mid;
  }
  // outward both ways from q's direction, round the circle if need be
  let seen = 0;
  for (; seen < k; ++seen) {
    const j = first + (lo - first + seen) % k;
    if (!near(j)) break;
    maybe(list[j]);
  }
  for (let i = 1; i <= k - seen; ++i) {
    const j = first + (((lo - first - i) % k) + k) % k;
    if (!near(j)) break;
    maybe(list[j]);
  }
}
