// Rows of named leaves round a centred hub: in a scene pruned to a node's
// children, each child is a disc with its name to the right, so the layout
// lays them out the way the labels are drawn, in rows, on a disk of
// ROWS_DISK_PX in radius, the hub at its centre and its frame upright (the
// pruned scene opens that way). Each disc is given its size in pixels
// there, whatever its distance. A row is as high as a label or its tallest
// disc; a child takes its disc, the gap before its name and an estimate of
// the name's width. The rows fill outward from the hub, the best linked
// first; the room goes from ROWS_INNER to ROWS_OUTER of the radius, inside
// the hub's wedge.

const ROWS_DISK_PX = 384;
const ROWS_INNER = 0.3;
const ROWS_SPARSE = 0.75;
const ROWS_OUTER = 0.93;
const ROW_MIN_PX = 16;
const CHAR_PX = 6.5;
const NAME_GAP_PX = 3;
const CELL_GAP_PX = 8;
const ROWS_LOOKAHEAD = 64;

// The x ranges of row y (pixels, down positive) between radii inner and
// outer, inside the wedge of half-angle w, from left to right.
function row_segments(y, inner, outer, w) {
  if (Math.abs(y) >= outer) return [];
  const xo = Math.sqrt(outer * outer - y * y);
  const xi = Math.abs(y) < inner ? Math.sqrt(inner * inner - y * y) : 0;
  // left of the hub, the wedge ends where |y| / -x = tan(pi - w)
  const left = w >= Math.PI ? -xo : Math.max(-xo, -Math.abs(y) / Math.tan(Math.PI - w));
  const out = [];
  if (xi > 0) {
    if (left < -xi) out.push([left, -xi]);
    out.push([xi, xo]);
  } else if (left < xo) {
    out.push([left, xo]);
  }
  return out;
}

// Places children rank[i] (best linked first), named names[rank[i]], with
// discs of disc(rank[i]) pixels in radius (not rising), in rows within a
// wedge of half-angle w: for each one placed, its distance, angle and the
// hyperbolic radius of its disc there. A child that does not fit where a row
// ends lets one of the next ROWS_LOOKAHEAD that does go first: rank is
// reordered so that the children placed come first, in the order placed.
// Returns how many were placed; the rest find no room. A name is taken as
// at most 24 characters (longer ones are seldom named anyway). The rows nearer the hub, up to
// ROWS_SPARSE of the radius, take twice the room a name needs each way,
// so that they keep their names on a disk half as large (a phone's).
export function leaf_rows(rank, disc, names, w, distance, angle, radius) {
  const k = rank.length;
  let i = 0;
  // Fills the rows between radii inner and outer, each name given scale
  // times its room.
  const fill = (inner, outer, scale) => {
    const place = (y, height) => {
      for (const [x0, x1] of row_segments(y, inner, outer, w)) {
        let x = x0;
        while (i < k) {
          // the first of the next ROWS_LOOKAHEAD that fits, moved up to i
          const room = (c) => 2 * disc(c) + scale * (NAME_GAP_PX + CHAR_PX * Math.min(names[c].length, 24));
          let j = i;
          while (j < k && j < i + ROWS_LOOKAHEAD && x + room(rank[j]) > x1) ++j;
          if (j === k || j === i + ROWS_LOOKAHEAD) break;
          if (j > i) rank.splice(i, 0, ...rank.splice(j, 1));
          const c = rank[i];
          const r = disc(c);
          const end = x + room(c);
          const px = x + r, t = Math.hypot(px, y) / ROWS_DISK_PX;
          distance[i] = 2 * Math.atanh(t);
          angle[i] = Math.atan2(y, px);
          // a length on the disk at t is (1 - t^2) / 2 of its hyperbolic size
          radius[i] = 2 * Math.atanh(r / (ROWS_DISK_PX * (1 - t * t)));
          ++i;
          x = end + scale * CELL_GAP_PX;
        }
      }
    };
    // the inner edges of the next row above and below the centre row
    let up = 0, down = 0, first = true;
    while (i < k) {
      const edge = first ? 0 : Math.min(up, down);
      if (edge >= outer) break;
      const height = Math.max(scale * ROW_MIN_PX, 2 * disc(rank[i]) + 2);
      if (first) {
        place(0, height);
        up = down = height / 2;
        first = false;
      } else if (up <= down) {
        place(-(up + height / 2), height);
        up += height;
      } else {
        place(down + height / 2, height);
        down += height;
      }
    }
  };
  fill(ROWS_INNER * ROWS_DISK_PX, ROWS_SPARSE * ROWS_DISK_PX, 2);
  fill(ROWS_SPARSE * ROWS_DISK_PX, ROWS_OUTER * ROWS_DISK_PX, 1);
  return i;
}
