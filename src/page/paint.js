// Painting what the frame walk (frame_walk.js) drew onto the canvas: the
// disk, the tree links as geodesics, the non-tree links, and the nodes, one
// fill per colour.
"use strict";

const NON_TREE_MIN_PX = 1.5;
const MAX_NON_TREE_DRAWN = 20000;
const STRAIGHT_LINK_PX = 4;

function paint_disk(ctx, walk, width, height) {
  ctx.clearRect(0, 0, width, height);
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

function paint_tree_links(ctx, walk) {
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

// Adds the non-tree links of drawn node u to the path; returns how many.
// With minPx, only those to drawn nodes, each pair once when both ends are
// minPx or more across; without, every one, to wherever its far end is.
function non_tree_path(ctx, walk, tree, u, minPx, limit) {
  const {start, list} = tree.nonTreeOf;
  let count = 0;
  const ku = walk.at[u];
  for (let j = start[u], end = start[u + 1]; j < end && count < limit; ++j) {
    const v = list[j];
    if (v === u) continue;
    let x, y;
    if (walk.isDrawn(v)) {
      const kv = walk.at[v];
      if (minPx > 0 && walk.r[kv] >= minPx && v < u) continue;
      x = walk.x[kv];
      y = walk.y[kv];
    } else {
      const m = minPx > 0 ? null : walk.motionOf(u, v);
      if (m === null) continue;
      const [zx, zy] = mobius_origin(m);
      x = walk.cx + walk.radius * zx;
      y = walk.cy + walk.radius * zy;
    }
    link_path(ctx, walk, walk.x[ku], walk.y[ku], x, y);
    ++count;
  }
  return count;
}

// The non-tree links between nodes near the focus when shown, and those of
// the hovered node (-1: none). Returns how many it drew.
function paint_non_tree(ctx, walk, tree, shown, hover) {
  let drawn = 0;
  if (shown) {
    ctx.lineWidth = 1;
    ctx.strokeStyle = "rgba(255, 190, 90, 0.55)";
    ctx.beginPath();
    for (let k = 0; k < walk.drawn && drawn < MAX_NON_TREE_DRAWN; ++k) {
      if (walk.r[k] < NON_TREE_MIN_PX) continue;
      drawn += non_tree_path(ctx, walk, tree, walk.node[k], NON_TREE_MIN_PX,
                             MAX_NON_TREE_DRAWN - drawn);
    }
    ctx.stroke();
  }
  if (hover >= 0 && walk.isDrawn(hover)) {
    ctx.lineWidth = 1.5;
    ctx.strokeStyle = "rgba(255, 230, 150, 0.9)";
    ctx.beginPath();
    drawn += non_tree_path(ctx, walk, tree, hover, 0, MAX_NON_TREE_DRAWN);
    ctx.stroke();
  }
  return drawn;
}

// The drawn nodes in their colours (colors[node], 0xRRGGBB), one path and
// one fill per colour, and a ring round the hovered node.
function paint_nodes(ctx, walk, colors, hover) {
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
