// Names beside the drawn nodes: the largest first, each where it covers no
// name placed before and no other node.

const LABEL_MIN_PX = 3;
const MAX_LABELS = 300;
const LABEL_CELL_PX = 32;
export const LABEL_FONT = "12px system-ui, sans-serif";
export const LABEL_HEIGHT_PX = 14;

// text cut to at most max UTF-16 units, the last an ellipsis where it was
// cut, never between the two halves of a character.
export function cut_text(text, max) {
  if (text.length <= max) return text;
  let end = max - 1;
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last < 0xdc00) --end;
  return text.slice(0, end) + "\u2026";
}

// A name as a label: at most 40 characters.
export function label_text(names, u) {
  return u === 0 ? "root" : cut_text(names[u], 40);
}

// The width in CSS pixels of node u's label: measured in LABEL_FONT where
// there is a document to make a canvas of (not in Node's tests), else taken
// as LABEL_CHAR_PX a character.
const LABEL_CHAR_PX = 6.5;
let measuring;
export function label_width(names, u) {
  if (measuring === undefined) {
    const canvas = typeof document === "undefined" ? null : document.createElement("canvas");
    measuring = canvas !== null && canvas.getContext ? canvas.getContext("2d") : null;
    if (measuring !== null) measuring.font = LABEL_FONT;
  }
  const text = label_text(names, u);
  return measuring === null ? LABEL_CHAR_PX * text.length : measuring.measureText(text).width;
}

// Right of the node, else left, below or above, wholly inside the disk
// (walk.cx, walk.cy, walk.radius). Boxes are kept in a grid of
// LABEL_CELL_PX cells. Each label is a text of its own, so that no name
// reorders its neighbours. No label meets another, a disc half a pixel or
// more in radius (but its own node's) or a box of reserved ([x0, y0, x1,
// y1] each), and node skip (-1: none) gets none: whatever the view, as each
// frame places them anew. Returns the texts drawn; boxes, when given, gets
// each one's box and node [x0, y0, x1, y1, node].
export function paint_labels(ctx, walk, names, width, height, reserved, skip, boxes = []) {
  const {x: nodeX, y: nodeY, r: nodeR} = walk;
  const order = [];
  for (let k = 0; k < walk.drawn; ++k) {
    if (nodeR[k] >= LABEL_MIN_PX && walk.node[k] !== skip) order.push(k);
  }
  const drawn = [];
  if (order.length === 0) return drawn;
  order.sort((a, b) => nodeR[b] - nodeR[a]);
  const columns = Math.ceil(width / LABEL_CELL_PX) + 1, rows = Math.ceil(height / LABEL_CELL_PX) + 1;
  const grid = new Map();  // cell -> boxes [x0, y0, x1, y1, owner, disc radius or 0]
  const cells = (x0, y0, x1, y1, visit) => {
    const c0 = Math.max(0, Math.floor(x0 / LABEL_CELL_PX)), c1 = Math.min(columns - 1, Math.floor(x1 / LABEL_CELL_PX));
    const r0 = Math.max(0, Math.floor(y0 / LABEL_CELL_PX)), r1 = Math.min(rows - 1, Math.floor(y1 / LABEL_CELL_PX));
    for (let r = r0; r <= r1; ++r) {
      for (let c = c0; c <= c1; ++c) if (visit(r * columns + c) === false) return false;
    }
    return true;
  };
  const add = (box) => cells(box[0], box[1], box[2], box[3], (cell) => {
    const list = grid.get(cell);
    if (list) list.push(box); else grid.set(cell, [box]);
  });
  for (const box of reserved) add([box[0], box[1], box[2], box[3], -1, 0]);
  for (let k = 0; k < walk.drawn; ++k) {
    const r = nodeR[k];
    if (r >= 0.5) add([nodeX[k] - r, nodeY[k] - r, nodeX[k] + r, nodeY[k] + r, k, r]);
  }
  // whether the box [x0, y0, x1, y1] meets what the grid holds (but k's disc)
  const meets = (k, x0, y0, x1, y1) => !cells(x0, y0, x1, y1, (cell) => {
    const list = grid.get(cell);
    if (!list) return true;
    for (const b of list) {
      if (b[4] === k || !(x0 < b[2] && b[0] < x1 && y0 < b[3] && b[1] < y1)) continue;
      if (b[5] === 0) return false;
      // a disc: from its centre to the nearest point of the box
      const cx = (b[0] + b[2]) / 2, cy = (b[1] + b[3]) / 2;
      if (Math.hypot(Math.max(x0, Math.min(cx, x1)) - cx, Math.max(y0, Math.min(cy, y1)) - cy) < b[5]) {
        return false;
      }
    }
    return true;
  });
  const inside = (x, y) => Math.hypot(x - walk.cx, y - walk.cy) <= walk.radius;
  ctx.font = LABEL_FONT;
  ctx.textBaseline = "middle";
  ctx.textAlign = "left";
  ctx.lineWidth = 3;
  ctx.strokeStyle = "rgba(16, 17, 20, 0.85)";
  ctx.fillStyle = "#e8e8e8";
  for (const k of order) {
    if (drawn.length >= MAX_LABELS) break;
    const text = label_text(names, walk.node[k]);
    const w = ctx.measureText(text).width, h = LABEL_HEIGHT_PX;
    const nx = nodeX[k], ny = nodeY[k], r = nodeR[k];
    // right, left, below, above, then off the disc's corners: above and
    // below to the right, then to the left
    const d = 0.7 * r + 2;
    const spots = [[nx + r + 3, ny - h / 2], [nx - r - 3 - w, ny - h / 2],
                   [nx - w / 2, ny + r + 1], [nx - w / 2, ny - r - 1 - h],
                   [nx + d, ny - d - h], [nx + d, ny + d], [nx - d - w, ny - d - h], [nx - d - w, ny + d]];
    for (const [x, y] of spots) {
      if (x < 0 || x + w > width || y < 0 || y + h > height) continue;
      if (!inside(x, y) || !inside(x + w, y) || !inside(x, y + h) || !inside(x + w, y + h)) continue;
      if (meets(k, x, y, x + w, y + h)) continue;
      add([x, y, x + w, y + h, -1, 0]);
      drawn.push(text);
      boxes.push([x, y, x + w, y + h, walk.node[k]]);
      ctx.strokeText(text, x, y + h / 2);
      ctx.fillText(text, x, y + h / 2);
      break;
    }
  }
  return drawn;
}
