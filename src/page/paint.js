// Painting what the frame walk (frame_walk.js) drew onto the canvas: the
// disk, the tree links as geodesics, the path from the focus to the root,
// the non-tree links, and the nodes, one fill per colour.
import {geodesic_arc, mobius_apply} from "./hyperbolic.js";
import {format_number} from "./graph.js";
import {css_color} from "./colors.js";
import {LABEL_FONT, label_text} from "./labels.js";

const STRAIGHT_LINK_PX = 4;
// Non-tree links between drawn nodes: those of nodes at least this large,
// the largest nodes' first, at most so many lines a frame with those of
// the hovered and focused nodes, which keeps a drag within its frame
// budget however many there are (in Chromium without GPU, 1,500 lines a
// frame took it from 17 to 33 ms at the 95th percentile, 1,000 did not).
const NON_TREE_MIN_PX = 1.5;
export const MAX_NON_TREE_DRAWN = 800;
// The links of one node (hovered or focused): at most so many lines, the
// nearest first, and at most so many stubs toward ends out of sight.
const MAX_NODE_LINES = 300;
const MAX_STUBS = 32;
const STUB_PX = 22;
const PATH_STYLE = "rgba(110, 185, 255, 0.9)";

// The page's background, and the disk on it.
const BACKGROUND = "#101114";

export function paint_disk(ctx, walk, width, height) {
  ctx.fillStyle = BACKGROUND;
  ctx.fillRect(0, 0, width, height);
  ctx.fillStyle = "#181a1f";
  ctx.beginPath();
  ctx.arc(walk.cx, walk.cy, walk.radius, 0, 2 * Math.PI);
  ctx.fill();
}

// Adds the geodesic between two points of the canvas to the path: an arc,
// or a straight segment where that is within a pixel of one.
function link_path(ctx, walk, x0, y0, x1, y1) {
  const {cx, cy, radius} = walk;
  ctx.moveTo(x0, y0);
  if (Math.abs(x1 - x0) + Math.abs(y1 - y0) > STRAIGHT_LINK_PX) {
    const a = geodesic_arc((x0 - cx) / radius, (y0 - cy) / radius, (x1 - cx) / radius,
                           (y1 - cy) / radius);
    if (a !== null) {
      ctx.arc(cx + radius * a[0], cy + radius * a[1], radius * a[2], a[3], a[4], a[5]);
      return;
    }
  }
  ctx.lineTo(x1, y1);
}

export function paint_tree_links(ctx, walk) {
  ctx.lineWidth = 1;
  ctx.strokeStyle = "rgba(200, 205, 215, 0.35)";
  ctx.beginPath();
  const {x, y, from} = walk;
  for (let k = 0; k < walk.drawn; ++k) {
    const f = from[k];
    if (f >= 0) link_path(ctx, walk, x[k], y[k], x[f], y[f]);
  }
  ctx.stroke();
}

// The path from drawn entry k to the root, over the tree links: up to the
// last ancestor drawn, and from there along the link to its parent, out of
// sight, as far as the rim. Returns the points it went through, and where
// the focus's parent is (its entry, or the rim's point toward it), or null
// at the root.
export function paint_root_path(ctx, walk, tree, k) {
  const points = [[walk.x[k], walk.y[k]]];
  let u = walk.node[k];
  if (u === 0) return {points, parent: null};
  ctx.lineWidth = 2;
  ctx.strokeStyle = PATH_STYLE;
  ctx.beginPath();
  let parent = null;
  while (u !== 0) {
    const p = tree.parent[u];
    if (walk.isDrawn(p)) {
      const kp = walk.at[p];
      link_path(ctx, walk, walk.x[k], walk.y[k], walk.x[kp], walk.y[kp]);
      points.push([walk.x[kp], walk.y[kp]]);
      if (parent === null) parent = {node: p, entry: kp, x: walk.x[kp], y: walk.y[kp]};
      k = kp;
      u = p;
      continue;
    }
    // p seen from u: the geodesic from u through p meets the rim at the
    // image of p's direction from u's frame, angle pi
    const m = walk.motion(k);
    const [rx, ry] = mobius_apply(m, -1, 0);
    const x = walk.cx + walk.radius * rx, y = walk.cy + walk.radius * ry;
    link_path(ctx, walk, walk.x[k], walk.y[k], x, y);
    points.push([x, y]);
    if (parent === null) parent = {node: p, entry: -1, x, y};
    break;
  }
  ctx.stroke();
  return {points, parent};
}

// Where the name of the focus's parent goes (path.parent of
// paint_root_path), as a box [x0, y0, x1, y1] inside the canvas, with its
// text; null when there is no parent.
export function path_label_box(ctx, walk, tree, names, path, width, height) {
  const p = path.parent;
  if (p === null) return null;
  const text = "\u2191 " + label_text(names, p.node);
  ctx.font = LABEL_FONT;
  const w = ctx.measureText(text).width, h = 14;
  // beside the parent, on the side away from the centre's
  const r = p.entry >= 0 ? walk.r[p.entry] : 0;
  const left = p.x > walk.cx;
  let x = left ? p.x - r - 6 - w : p.x + r + 6;
  let y = p.y - h / 2;
  x = Math.max(4, Math.min(width - 4 - w, x));
  y = Math.max(4, Math.min(height - 4 - h, y));
  return {text, box: [x, y, x + w, y + h]};
}

export function paint_path_label(ctx, label) {
  if (label === null) return;
  ctx.font = LABEL_FONT;
  ctx.textBaseline = "middle";
  ctx.textAlign = "left";
  ctx.lineWidth = 3;
  ctx.strokeStyle = "rgba(16, 17, 20, 0.9)";
  ctx.fillStyle = PATH_STYLE;
  const [x0, y0, , y1] = label.box;
  ctx.strokeText(label.text, x0, (y0 + y1) / 2);
  ctx.fillText(label.text, x0, (y0 + y1) / 2);
}

// The non-tree links between drawn nodes: of the nodes NON_TREE_MIN_PX or
// more across, largest (nearest the centre) first, each pair once, at most
// `limit` in one path; none of the nodes of `skip`, whose links
// paint_node_links draws. Returns how many it drew.
export function paint_non_tree(ctx, walk, tree, limit, skip) {
  const order = [];
  for (let k = 0; k < walk.drawn; ++k) if (walk.r[k] >= NON_TREE_MIN_PX) order.push(k);
  order.sort((a, b) => walk.r[b] - walk.r[a]);
  const {start, list} = tree.nonTreeOf;
  const {x, y, r, at} = walk;
  let drawn = 0;
  ctx.lineWidth = 1;
  ctx.strokeStyle = "rgba(255, 190, 90, 0.55)";
  ctx.beginPath();
  for (let i = 0; i < order.length && drawn < limit; ++i) {
    const k = order[i], u = walk.node[k];
    if (skip.includes(u)) continue;
    for (let j = start[u], end = start[u + 1]; j < end && drawn < limit; ++j) {
      const v = list[j];
      if (v === u || !walk.isDrawn(v) || skip.includes(v)) continue;
      const kv = at[v];
      // the pair once: from the larger end, or the lower number if as large
      if (r[kv] > r[k] || (r[kv] === r[k] && v < u)) continue;
      link_path(ctx, walk, x[k], y[k], x[kv], y[kv]);
      ++drawn;
    }
  }
  ctx.stroke();
  return drawn;
}

// The non-tree links of drawn node u (firstSteps[j] is the first tree step
// from u toward the end of its j-th: graph.js first_step) as
// paint_node_links draws them: to ends drawn on the canvas, a geodesic
// each, at most MAX_NODE_LINES, the nearest first; toward ends out of
// sight, one short stub per first step, in its direction, with the number
// of links it stands for, at most MAX_STUBS, the largest first. Returns
// {node, total, lines, lineEnds (their far ends), stubs: [{via, count, x0,
// y0, x1, y1}], more (links neither drawn nor stubbed), x, y (u's place),
// reach (how far from it the stubs and their counts go)}.
export function node_links(walk, tree, u, firstSteps, width, height) {
  const {start, list} = tree.nonTreeOf;
  const {x, y} = walk;
  const ku = walk.at[u];
  const ux = x[ku], uy = y[ku];
  const zx = (ux - walk.cx) / walk.radius, zy = (uy - walk.cy) / walk.radius;
  const qu = 1 - zx * zx - zy * zy;
  const ends = [], keys = [];
  const counts = new Map();  // first step -> links out of sight
  let total = 0;
  for (let j = start[u], end = start[u + 1]; j < end; ++j) {
    const v = list[j];
    if (v === u) continue;
    ++total;
    const kv = walk.isDrawn(v) ? walk.at[v] : -1;
    if (kv >= 0 && x[kv] >= 0 && x[kv] <= width && y[kv] >= 0 && y[kv] <= height) {
      // cosh(distance) - 1, up to a factor: nearer ends first
      const vx = (x[kv] - walk.cx) / walk.radius, vy = (y[kv] - walk.cy) / walk.radius;
      const dx = vx - zx, dy = vy - zy;
      keys.push((dx * dx + dy * dy) / (qu * (1 - vx * vx - vy * vy)));
      ends.push(kv);
    } else {
      const via = firstSteps[j - start[u]];
      counts.set(via, (counts.get(via) || 0) + 1);
    }
  }
  const order = Array.from(ends.keys());
  if (order.length > MAX_NODE_LINES) order.sort((a, b) => keys[a] - keys[b]);
  const lines = Math.min(order.length, MAX_NODE_LINES);
  const lineEnds = order.slice(0, lines).map((i) => walk.node[ends[i]]);
  let more = ends.length - lines;

  const groups = Array.from(counts).sort((a, b) => b[1] - a[1] || a[0] - b[0]);
  for (let i = MAX_STUBS; i < groups.length; ++i) more += groups[i][1];
  const stubs = [];
  const m = walk.motion(ku);
  const reach = walk.r[ku] + 3;
  for (const [via, count] of groups.slice(0, MAX_STUBS)) {
    // the direction of via in u's frame: its parent at angle pi, a child at its angle
    const a = via === tree.parent[u] && u !== 0 ? Math.PI : walk.angle[via];
    const [px, py] = mobius_apply(m, 1e-3 * Math.cos(a), 1e-3 * Math.sin(a));
    const dx = walk.cx + walk.radius * px - ux, dy = walk.cy + walk.radius * py - uy;
    const d = Math.hypot(dx, dy) || 1;
    stubs.push({via, count, x0: ux + reach * dx / d, y0: uy + reach * dy / d,
                x1: ux + (reach + STUB_PX) * dx / d, y1: uy + (reach + STUB_PX) * dy / d});
  }
  // how far from u the stubs and their counts reach (a count's text about
  // 7 px a character)
  const widest = stubs.reduce((w, st) => Math.max(w, format_number(st.count).length), 0);
  const farthest = stubs.length === 0 ? walk.r[ku] + 2 : reach + STUB_PX + 3 + 7 * widest;
  return {node: u, total, lines, lineEnds, stubs, more, x: ux, y: uy, reach: farthest};
}

// Draws what node_links planned, in style ({width, color}).
export function paint_node_links(ctx, walk, links, style) {
  const ku = walk.at[links.node];
  const ux = walk.x[ku], uy = walk.y[ku];
  // many lines fainter, so that they do not fill the picture
  ctx.globalAlpha = Math.max(0.3, Math.min(1, 60 / links.lines));
  ctx.lineWidth = links.lines > 60 ? 1 : style.width;
  ctx.strokeStyle = style.color;
  ctx.beginPath();
  for (const v of links.lineEnds) {
    const kv = walk.at[v];
    link_path(ctx, walk, ux, uy, walk.x[kv], walk.y[kv]);
  }
  ctx.stroke();
  ctx.globalAlpha = 1;
  ctx.lineWidth = style.width + 1;
  ctx.beginPath();
  for (const s of links.stubs) {
    ctx.moveTo(s.x0, s.y0);
    ctx.lineTo(s.x1, s.y1);
  }
  ctx.stroke();
  ctx.font = "11px system-ui, sans-serif";
  ctx.textBaseline = "middle";
  ctx.fillStyle = style.color;
  for (const s of links.stubs) {
    const right = s.x1 >= ux;
    ctx.textAlign = right ? "left" : "right";
    ctx.fillText(format_number(s.count), s.x1 + (right ? 3 : -3), s.y1);
  }
  ctx.textAlign = "left";
}

// The group of the children of drawn entry k's node that the frame does
// not draw at least GROUP_MIN_PX across (a hub's children beyond its
// rings, and any too small to see): {node, count, text, box} for a badge
// below its disc, or null when every child is drawn so.
const GROUP_MIN_PX = 2;
export function children_group(ctx, walk, tree, k) {
  const u = walk.node[k];
  const {start} = tree.children;
  let shown = 0;
  for (let j = 0; j < walk.drawn; ++j) {
    if (walk.from[j] === k && tree.parent[walk.node[j]] === u && 2 * walk.r[j] >= GROUP_MIN_PX) ++shown;
  }
  const count = start[u + 1] - start[u] - shown;
  if (count <= 0) return null;
  const text = "+" + format_number(count);
  ctx.font = LABEL_FONT;
  const w = ctx.measureText(text).width + 10, h = 16;
  const x = walk.x[k] - w / 2, y = walk.y[k] + walk.r[k] + 4;
  return {node: u, count, text, box: [x, y, x + w, y + h]};
}

export function paint_group(ctx, group) {
  if (group === null) return;
  const [x0, y0, x1, y1] = group.box;
  ctx.fillStyle = "rgba(40, 44, 52, 0.92)";
  ctx.strokeStyle = "rgba(200, 205, 215, 0.8)";
  ctx.lineWidth = 1;
  ctx.beginPath();
  ctx.rect(x0, y0, x1 - x0, y1 - y0);
  ctx.fill();
  ctx.stroke();
  ctx.font = LABEL_FONT;
  ctx.textBaseline = "middle";
  ctx.textAlign = "center";
  ctx.fillStyle = "#e8e8e8";
  ctx.fillText(group.text, (x0 + x1) / 2, (y0 + y1) / 2);
  ctx.textAlign = "left";
}

// The drawn nodes in their colours (colors[node], 0xRRGGBB), one path and
// one fill per colour, and a ring round the hovered node.
export function paint_nodes(ctx, walk, colors, hover) {
  const colorIndex = new Map();  // colour -> bucket
  const buckets = [];
  for (let k = 0; k < walk.drawn; ++k) {
    const c = colors[walk.node[k]];
    let b = colorIndex.get(c);
    if (b === undefined) {
      b = buckets.length;
      colorIndex.set(c, b);
      buckets.push([]);
    }
    buckets[b].push(k);
  }
  const {x, y, r} = walk;
  for (const [c, b] of colorIndex) {
    ctx.fillStyle = css_color(c);
    ctx.beginPath();
    for (const k of buckets[b]) {
      if (r[k] < 1) {
        ctx.rect(x[k] - 0.5, y[k] - 0.5, 1, 1);
      } else {
        ctx.moveTo(x[k] + r[k], y[k]);
        ctx.arc(x[k], y[k], r[k], 0, 2 * Math.PI);
      }
    }
    ctx.fill();
  }
  if (hover >= 0 && walk.isDrawn(hover)) {
    const k = walk.at[hover];
    ctx.lineWidth = 2;
    ctx.strokeStyle = "#ffffff";
    ctx.beginPath();
    ctx.arc(x[k], y[k], Math.max(r[k], 3) + 2, 0, 2 * Math.PI);
    ctx.stroke();
  }
}
