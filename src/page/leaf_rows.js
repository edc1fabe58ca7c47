// Rows of named leaves round a centred hub. In a scene pruned to a node's
// children, each child is a disc with its name to its right, as labels.js
// draws them, so the layout lays them out the way the labels go: in rows,
// on the disk as the scene first shows it (the hub at the centre, its frame
// upright), for two disks at once, WIDE_PX in radius (a window of 1280 by
// 800) and NARROW_PX (a phone's, 390 wide). Lengths here are pixels of the
// wide disk.
//
// Two kinds of row take turns from the hub outward. A narrow row, for the
// best linked, gives each name the room it takes on the narrow disk, about
// twice its room on the wide one, and lies far enough from the wide rows
// either side that their discs stay clear of its names there. A wide row
// gives each name its room on the wide disk. On the wide disk every row is
// named; on the narrow one the wide rows' names would cross the narrow
// rows' and labels.js, which names the larger discs first and skips a name
// that meets another, leaves them out.

import {LABEL_HEIGHT_PX} from "./labels.js";

export const WIDE_PX = 384;
export const NARROW_PX = 187.2;
const SCALE = WIDE_PX / NARROW_PX;
// labels.js: a label's height, and its gap to its disc, which is at least
// 3 pixels in radius to be named
const LABEL_PX = LABEL_HEIGHT_PX;
const NAME_GAP_PX = 3;
const CELL_GAP_PX = 4;
// a wide row's discs, and the least of a narrow row's, named on the narrow disk
const WIDE_ROW_DISC_PX = 3.5;
export const NARROW_ROW_DISC_PX = 6.5;
// the narrow rows' names clear of the wide rows' discs by this much
const ROW_CLEAR_PX = 1.5;
const ROW_OFFSET_PX = SCALE * LABEL_PX / 2 + WIDE_ROW_DISC_PX + ROW_CLEAR_PX;
// every name wholly inside RIM of the disk's radius
const RIM = 0.99;
const LOOKAHEAD = 64;
// the badge of the children not drawn, below the hub (paint.js), taken as
// this wide
const BADGE_PX = 80;

// The parts of [lo, hi] that none of the intervals blocked ([a, b] each)
// covers, from left to right.
function free_parts(lo, hi, blocked) {
  const parts = [];
  let x = lo;
  for (const [a, b] of blocked.sort((p, q) => p[0] - q[0])) {
    if (a > x) parts.push([x, Math.min(a, hi)]);
    x = Math.max(x, b);
    if (x >= hi) break;
  }
  if (x < hi) parts.push([x, hi]);
  return parts.filter(([a, b]) => b > a);
}

// What the hub's own marks take on a disk of `disk` pixels, in wide
// pixels: its disc (a circle of that radius at the centre) and boxes [x0,
// y0, x1, y1] for its name (and a gap after it, so that no disc touches
// it), its badge and the link to its parent, straight left, with the
// parent's name beside it (paint.js).
function hub_marks(disk, hubRadius, hubName) {
  const k = WIDE_PX / disk;
  const r = hubRadius * disk, h = LABEL_PX / 2;
  return {
    circle: hubRadius * WIDE_PX,
    boxes: [[k * (r + NAME_GAP_PX), -k * h, k * (r + 2 * NAME_GAP_PX + hubName), k * h],
            [-k * BADGE_PX / 2, k * (r + 4), k * BADGE_PX / 2, k * (r + 20)],
            [-WIDE_PX, -k * h, 0, k * h]],
  };
}

// What of a row at y, its cells' boxes reaching `half` above and below,
// is free of the marks (hub_marks') and within the disk: intervals of x
// for the cells.
function row_room(y, half, marks) {
  const top = Math.abs(y) + half;
  const rim = RIM * WIDE_PX;
  if (top >= rim) return [];
  const right = Math.sqrt(rim * rim - top * top);
  const near = y - half <= 0 && y + half >= 0 ? 0 : Math.min(Math.abs(y - half), Math.abs(y + half));
  const blocked = [];
  for (const m of marks) {
    if (near < m.circle) {
      const x = Math.sqrt(m.circle * m.circle - near * near);
      blocked.push([-x, x]);
    }
    for (const [x0, y0, x1, y1] of m.boxes) if (y0 < y + half && y - half < y1) blocked.push([x0, x1]);
  }
  return free_parts(-right, right, blocked);
}

// Places the children rank[i] (best linked first, discs of narrowDisc(c)
// wide pixels in radius in narrow rows, names width(c) pixels wide) in
// rows all round a hub whose disc is hubRadius of the disk's radius and
// whose name is hubName pixels wide: for each one placed, its distance, angle and the hyperbolic radius of its
// disc there. No disc's hyperbolic radius passes maxRadius (the frame walk
// reaches no further), so a row ends where its discs would have to. A
// child that does not fit where the room ends lets the first of the next
// LOOKAHEAD that does go first: rank is reordered so that the children
// placed come first, in the order placed. Returns how many were placed.
export function leaf_rows(rank, narrowDisc, width, hubRadius, hubName, maxRadius,
                          distance, angle, radius) {
  const k = rank.length;
  const marks = [hub_marks(WIDE_PX, hubRadius, hubName), hub_marks(NARROW_PX, hubRadius, hubName)];
  // a disc of r pixels keeps them out to reach(r): (1 - t^2) tanh(max / 2) WIDE_PX >= r
  const reach = (r) => WIDE_PX * Math.sqrt(Math.max(0, 1 - r / (WIDE_PX * Math.tanh(maxRadius / 2))));
  let i = 0;
  // Fills the row at y: cells reaching half above and below, a child c
  // taking room(c) from its disc's left edge and gap after, its disc disc(c).
  const fill = (y, half, disc, room, gap) => {
    const r0 = disc(rank[Math.min(i, k - 1)]);
    // the discs' centres within q of the row's middle (reach)
    const q = Math.sqrt(Math.max(0, reach(r0) ** 2 - y * y));
    for (const [x0, x1] of row_room(y, half, marks)) {
      let x = Math.max(x0, -q - r0);
      while (i < k) {
        let j = i;
        while (j < k && j < i + LOOKAHEAD && x + room(rank[j]) > x1) ++j;
        if (j === k || j === i + LOOKAHEAD) break;
        const c = rank[j], r = disc(c);
        const px = x + r;
        if (px > q) break;
        if (j > i) rank.splice(i, 0, ...rank.splice(j, 1));
        const t = Math.hypot(px, y) / WIDE_PX;
        distance[i] = 2 * Math.atanh(t);
        angle[i] = Math.atan2(y, px);
        // a length on the disk at t is (1 - t^2) / 2 of its hyperbolic size
        radius[i] = Math.min(maxRadius, 2 * Math.atanh(r / (WIDE_PX * (1 - t * t))));
        ++i;
        x += room(c) + gap;
      }
    }
  };
  const narrowRoom = (c) => 2 * narrowDisc(c) + SCALE * (NAME_GAP_PX + width(c));
  const wideRoom = (c) => 2 * WIDE_ROW_DISC_PX + NAME_GAP_PX + width(c);
  const pitch = 2 * ROW_OFFSET_PX;
  const rows = Math.ceil(WIDE_PX / pitch);
  for (let j = 0; j < rows && i < k; ++j) {
    for (const y of [(j + 0.5) * pitch, -(j + 0.5) * pitch]) {
      fill(y, SCALE * LABEL_PX / 2, narrowDisc, narrowRoom, SCALE * CELL_GAP_PX);
    }
  }
  for (let j = 0; j <= rows && i < k; ++j) {
    for (const y of j === 0 ? [0] : [j * pitch, -j * pitch]) {
      fill(y, LABEL_PX / 2, () => WIDE_ROW_DISC_PX, wideRoom, CELL_GAP_PX);
    }
  }
  return i;
}
