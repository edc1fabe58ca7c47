// The view: draws the laid-out tree in the Poincare disk on the canvas and
// answers the pointer, the wheel, the keys and the controls.
//
// The picture is anchored at one node: `view` is the motion from the
// anchor's frame to the disk. A frame walks the tree outward from the
// anchor, composing each node's place, and stops where a node would be less
// than MIN_NODE_PX across, since everything beyond it is smaller still; of
// a node's children it looks only at those within that reach of the centre
// (for_children_near).
// After every frame the drawn node nearest the centre becomes the anchor,
// so the numbers stay small however far the focus travels.
"use strict";

const MIN_NODE_PX = 0.35;
const LABEL_MIN_PX = 3;
const MAX_LABELS = 300;
const LABEL_CELL_PX = 32;
const NON_TREE_MIN_PX = 1.5;
const MAX_NON_TREE_DRAWN = 20000;
const MAX_PATH_STEPS = 64;
const CENTRE_SECONDS = 0.3;
const CLICK_SLOP_PX = 4;
const STRAIGHT_LINK_PX = 4;

function create_view(canvas, g, tree, layout, controls) {
  const ctx = canvas.getContext("2d");
  const n = tree.numNodes;
  const place = layout.place;
  const parent = tree.parent;
  const {start: childStart, list: childList} = tree.children;
  const tanhRadius = Math.tanh(NODE_RADIUS / 2);
  const angle = layout.angle;
  const step = layout.step;
  const byStep = children_by_step(tree, layout);

  const state = {
    anchor: 0,
    view: mobius_identity(),
    zoom: 1,
    byDepth: g.depthFirst,
    nonTree: false,
    hover: -1,
    animation: null,
  };
  let colors = node_colors(g, tree, state.byDepth);
  const colorIndex = new Map();  // colour -> bucket, for one fill per colour

  // What the last frame drew, in CSS pixels; drawnAt[node] is its entry
  // while stamp[node] equals the frame number.
  let cap = 1024;
  let drawnNode = new Int32Array(cap), drawnFrom = new Int32Array(cap);
  let drawnX = new Float64Array(cap), drawnY = new Float64Array(cap), drawnR = new Float64Array(cap);
  let drawnM = new Float64Array(4 * cap);
  let drawn = 0;
  let visited = 0;  // nodes the last walk looked at, drawn or not
  const drawnAt = new Int32Array(n);
  const stamp = new Uint32Array(n);
  let frame = 0;
  let nonTreeDrawn = 0;
  const frameLog = [];
  let width = 0, height = 0, cx = 0, cy = 0, radius = 1;
  let pending = false;

  function grow() {
    cap *= 2;
    const more = (a, k) => {
      const b = new a.constructor(k * cap);
      b.set(a);
      return b;
    };
    drawnNode = more(drawnNode, 1);
    drawnFrom = more(drawnFrom, 1);
    drawnX = more(drawnX, 1);
    drawnY = more(drawnY, 1);
    drawnR = more(drawnR, 1);
    drawnM = more(drawnM, 4);
  }

  function resize() {
    const dpr = window.devicePixelRatio || 1;
    width = canvas.clientWidth;
    height = canvas.clientHeight;
    canvas.width = Math.round(width * dpr);
    canvas.height = Math.round(height * dpr);
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    request();
  }

  function request() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(draw);
  }

  // The walk outward from the anchor. The stack holds node, the drawn entry
  // it was reached from, and its motion to the disk.
  let stackNode = new Int32Array(1024), stackFrom = new Int32Array(1024);
  let stackM = new Float64Array(4 * 1024);
  function walk() {
    ++frame;
    drawn = 0;
    visited = 0;
    let top = 0;
    const push = (node, from, ar, ai, br, bi) => {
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
      stackM[4 * top] = ar;
      stackM[4 * top + 1] = ai;
      stackM[4 * top + 2] = br;
      stackM[4 * top + 3] = bi;
      ++top;
      ++visited;
    };
    // A node is drawn when radius (1 - |z|^2) tanh(NODE_RADIUS / 2) >= MIN_NODE_PX,
    // |z| = tanh(D / 2) at distance D from the centre: so within reach.
    const reach = 2 * Math.acosh(Math.sqrt(Math.max(1, radius * tanhRadius / MIN_NODE_PX))) + 1e-9;
    const v = state.view;
    push(state.anchor, -1, v[0], v[1], v[2], v[3]);
    while (top > 0) {
      --top;
      const u = stackNode[top], from = stackFrom[top];
      const ar = stackM[4 * top], ai = stackM[4 * top + 1];
      const br = stackM[4 * top + 2], bi = stackM[4 * top + 3];
      const q = ar * ar + ai * ai;
      const zx = (br * ar - bi * ai) / q, zy = (bi * ar + br * ai) / q;
      const r = radius * (1 - zx * zx - zy * zy) * tanhRadius;
      if (r < MIN_NODE_PX && from >= 0) continue;
      if (drawn === cap) grow();
      const k = drawn++;
      drawnNode[k] = u;
      drawnFrom[k] = from;
      drawnX[k] = cx + radius * zx;
      drawnY[k] = cy + radius * zy;
      drawnR[k] = r;
      drawnM[4 * k] = ar;
      drawnM[4 * k + 1] = ai;
      drawnM[4 * k + 2] = br;
      drawnM[4 * k + 3] = bi;
      stamp[u] = frame;
      drawnAt[u] = k;
      const came = from >= 0 ? drawnNode[from] : -1;
      if (u !== 0 && parent[u] !== came) {
        // this motion after the inverse of u's place
        const cr = place[4 * u], ci = -place[4 * u + 1], dr = -place[4 * u + 2], di = -place[4 * u + 3];
        push(parent[u], k, ar * cr - ai * ci + br * dr + bi * di, ar * ci + ai * cr + bi * dr - br * di,
             ar * dr - ai * di + br * cr + bi * ci, ar * di + ai * dr + bi * cr - br * ci);
      }
      // the disk's centre in u's frame: -b / a
      const qx = -(br * ar + bi * ai) / q, qy = -(bi * ar - br * ai) / q;
      for_children_near(place, angle, step, childList, byStep, childStart[u], childStart[u + 1],
                        qx, qy, reach, (c) => {
        if (c === came) return;
        const cr = place[4 * c], ci = place[4 * c + 1], dr = place[4 * c + 2], di = place[4 * c + 3];
        push(c, k, ar * cr - ai * ci + br * dr + bi * di, ar * ci + ai * cr + bi * dr - br * di,
             ar * dr - ai * di + br * cr + bi * ci, ar * di + ai * dr + bi * cr - br * ci);
      });
    }
  }

  function isDrawn(u) {
    return stamp[u] === frame;
  }

  // Adds the geodesic between two points of the canvas to the path: an arc,
  // or a straight segment where that is within a pixel of one.
  function linkPath(x0, y0, x1, y1) {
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

  function drawLinks() {
    ctx.lineWidth = 1;
    ctx.strokeStyle = "rgba(200, 205, 215, 0.35)";
    ctx.beginPath();
    for (let k = 0; k < drawn; ++k) {
      const f = drawnFrom[k];
      if (f >= 0) linkPath(drawnX[k], drawnY[k], drawnX[f], drawnY[f]);
    }
    ctx.stroke();
  }

  // The motion to the disk of node w, from the drawn node u's along the
  // tree path between them; null when that path is longer than
  // MAX_PATH_STEPS, which puts w at the rim anyway.
  function motionOf(u, w) {
    const k = drawnAt[u];
    let m = Array.from(drawnM.subarray(4 * k, 4 * k + 4));
    const down = [];
    let a = u, b = w, steps = 0;
    while (a !== b) {
      if (++steps > MAX_PATH_STEPS) return null;
      if (tree.depth[a] >= tree.depth[b]) {
        m = mobius_compose(m, mobius_inverse(Array.from(place.subarray(4 * a, 4 * a + 4))));
        a = parent[a];
      } else {
        down.push(b);
        b = parent[b];
      }
    }
    for (let i = down.length - 1; i >= 0; --i) {
      m = mobius_compose(m, Array.from(place.subarray(4 * down[i], 4 * down[i] + 4)));
    }
    return m;
  }

  // Adds the non-tree links of drawn node u to the path. With minPx, only
  // those to drawn nodes, each pair once when both ends are minPx or more
  // across; without, every one, to wherever its far end is.
  function nonTreePath(u, minPx, limit) {
    const {start, list} = tree.nonTreeOf;
    let count = 0;
    const ku = drawnAt[u];
    for (let j = start[u], end = start[u + 1]; j < end && count < limit; ++j) {
      const w = list[j];
      if (w === u) continue;
      let x, y;
      if (isDrawn(w)) {
        const kw = drawnAt[w];
        if (minPx > 0 && drawnR[kw] >= minPx && w < u) continue;
        x = drawnX[kw];
        y = drawnY[kw];
      } else {
        const m = minPx > 0 ? null : motionOf(u, w);
        if (m === null) continue;
        const [zx, zy] = mobius_origin(m);
        x = cx + radius * zx;
        y = cy + radius * zy;
      }
      linkPath(drawnX[ku], drawnY[ku], x, y);
      ++count;
    }
    return count;
  }

  function drawNonTree() {
    nonTreeDrawn = 0;
    if (state.nonTree) {
      ctx.lineWidth = 1;
      ctx.strokeStyle = "rgba(255, 190, 90, 0.55)";
      ctx.beginPath();
      for (let k = 0; k < drawn && nonTreeDrawn < MAX_NON_TREE_DRAWN; ++k) {
        if (drawnR[k] < NON_TREE_MIN_PX) continue;
        nonTreeDrawn +=
            nonTreePath(drawnNode[k], NON_TREE_MIN_PX, MAX_NON_TREE_DRAWN - nonTreeDrawn);
      }
      ctx.stroke();
    }
    if (state.hover >= 0 && isDrawn(state.hover)) {
      ctx.lineWidth = 1.5;
      ctx.strokeStyle = "rgba(255, 230, 150, 0.9)";
      ctx.beginPath();
      nonTreeDrawn += nonTreePath(state.hover, 0, MAX_NON_TREE_DRAWN);
      ctx.stroke();
    }
  }

  function drawNodes() {
    // one path and one fill per colour
    colorIndex.clear();
    const buckets = [];
    for (let k = 0; k < drawn; ++k) {
      const c = colors[drawnNode[k]];
      let b = colorIndex.get(c);
      if (b === undefined) {
        b = buckets.length;
        colorIndex.set(c, b);
        buckets.push([]);
      }
      buckets[b].push(k);
    }
    for (const [c, b] of colorIndex) {
      ctx.fillStyle = css_color(c);
      ctx.beginPath();
      for (const k of buckets[b]) {
        const r = drawnR[k];
        if (r < 1) {
          ctx.rect(drawnX[k] - 0.5, drawnY[k] - 0.5, 1, 1);
        } else {
          ctx.moveTo(drawnX[k] + r, drawnY[k]);
          ctx.arc(drawnX[k], drawnY[k], r, 0, 2 * Math.PI);
        }
      }
      ctx.fill();
    }
    if (state.hover >= 0 && isDrawn(state.hover)) {
      const k = drawnAt[state.hover];
      ctx.lineWidth = 2;
      ctx.strokeStyle = "#ffffff";
      ctx.beginPath();
      ctx.arc(drawnX[k], drawnY[k], Math.max(drawnR[k], 3) + 2, 0, 2 * Math.PI);
      ctx.stroke();
    }
  }

  // Names beside the largest nodes, largest first: right of the node, else
  // left, below or above, wherever they cover no name placed before and no
  // other node. Boxes are
  // kept in a grid of LABEL_CELL_PX cells.
  function drawLabels() {
    const order = [];
    for (let k = 0; k < drawn; ++k) if (drawnR[k] >= LABEL_MIN_PX) order.push(k);
    if (order.length === 0) return;
    order.sort((a, b) => drawnR[b] - drawnR[a]);
    const columns = Math.ceil(width / LABEL_CELL_PX) + 1, rows = Math.ceil(height / LABEL_CELL_PX) + 1;
    const grid = new Map();  // cell -> boxes [x0, y0, x1, y1, owner]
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
    for (let k = 0; k < drawn; ++k) {
      const r = drawnR[k];
      if (r >= 0.5) add([drawnX[k] - r, drawnY[k] - r, drawnX[k] + r, drawnY[k] + r, k]);
    }
    ctx.font = "12px system-ui, sans-serif";
    ctx.textBaseline = "middle";
    ctx.lineWidth = 3;
    ctx.strokeStyle = "rgba(16, 17, 20, 0.85)";
    ctx.fillStyle = "#e8e8e8";
    let placed = 0;
    for (const k of order) {
      if (placed >= MAX_LABELS) break;
      const text = label_text(g.names, drawnNode[k]);
      const w = ctx.measureText(text).width, h = 14;
      const nx = drawnX[k], ny = drawnY[k], r = drawnR[k];
      // right, left, below, above
      const spots = [[nx + r + 3, ny - h / 2], [nx - r - 3 - w, ny - h / 2],
                     [nx - w / 2, ny + r + 1], [nx - w / 2, ny - r - 1 - h]];
      for (const [x, y] of spots) {
        if (x < 0 || x + w > width || y < 0 || y + h > height) continue;
        const free = cells(x, y, x + w, y + h, (cell) => {
          const list = grid.get(cell);
          if (!list) return true;
          for (const b of list) {
            if (b[4] !== k && x < b[2] && b[0] < x + w && y < b[3] && b[1] < y + h) return false;
          }
          return true;
        });
        if (!free) continue;
        add([x, y, x + w, y + h, -1]);
        ++placed;
        ctx.strokeText(text, x, y + h / 2);
        ctx.fillText(text, x, y + h / 2);
        break;
      }
    }
  }

  function draw(now) {
    pending = false;
    const begin = performance.now();
    if (state.animation) stepAnimation(now);
    radius = Math.max(1, 0.48 * Math.min(width, height) * state.zoom);
    cx = width / 2;
    cy = height / 2;
    ctx.clearRect(0, 0, width, height);
    ctx.fillStyle = "#181a1f";
    ctx.beginPath();
    ctx.arc(cx, cy, radius, 0, 2 * Math.PI);
    ctx.fill();
    walk();
    drawLinks();
    drawNonTree();
    drawNodes();
    drawLabels();
    if (!state.animation) reanchor();
    frameLog.push({at: begin, ms: performance.now() - begin, drawn, visited});
    if (frameLog.length > 2000) frameLog.splice(0, 1000);
    if (state.animation) request();
  }

  function reanchor() {
    let best = -1, bestDistance = Infinity;
    for (let k = 0; k < drawn; ++k) {
      const d = Math.hypot(drawnX[k] - cx, drawnY[k] - cy);
      if (d < bestDistance) {
        bestDistance = d;
        best = k;
      }
    }
    if (best < 0) return;
    state.anchor = drawnNode[best];
    state.view = mobius_normalize(Array.from(drawnM.subarray(4 * best, 4 * best + 4)));
  }

  function toDisk(px, py) {
    let x = (px - cx) / radius, y = (py - cy) / radius;
    const r = Math.hypot(x, y);
    if (r > 0.995) {
      x *= 0.995 / r;
      y *= 0.995 / r;
    }
    return [x, y];
  }

  // The drawn node under a point: the nearest whose disc, or a few pixels
  // round it, holds the point.
  function nodeAt(px, py) {
    let best = -1, bestDistance = Infinity;
    for (let k = 0; k < drawn; ++k) {
      const d = Math.hypot(drawnX[k] - px, drawnY[k] - py);
      if (d <= Math.max(drawnR[k], 4) && d < bestDistance) {
        bestDistance = d;
        best = k;
      }
    }
    return best < 0 ? -1 : drawnNode[best];
  }

  // Moves node u to the centre along a diameter in CENTRE_SECONDS.
  function centreOn(u) {
    if (!isDrawn(u)) {
      jumpTo(u);
      return;
    }
    const k = drawnAt[u];
    const m = Array.from(drawnM.subarray(4 * k, 4 * k + 4));
    const [zx, zy] = mobius_origin(m);
    state.animation = {node: u, m, zx, zy, from: state.view, begin: null};
    request();
  }

  function stepAnimation(now) {
    const a = state.animation;
    if (a.begin === null) a.begin = now;
    const t = Math.min(1, (now - a.begin) / (1000 * CENTRE_SECONDS));
    const e = t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    const [px, py] = disk_toward(a.zx, a.zy, 1 - e);
    const motion = mobius_moving(a.zx, a.zy, px, py);
    if (t < 1) {
      state.view = mobius_compose(motion, a.from);
      return;
    }
    state.anchor = a.node;
    state.view = mobius_normalize(mobius_compose(motion, a.m));
    state.animation = null;
  }

  // Puts u at the centre at once, however far away it is.
  function jumpTo(u) {
    state.animation = null;
    state.anchor = u;
    state.view = mobius_identity();
    request();
  }

  function showHover(u, px, py) {
    const box = controls.hover;
    if (u < 0) {
      box.hidden = true;
      return;
    }
    box.replaceChildren();
    const name = document.createElement("div");
    name.className = "name";
    name.textContent = u === 0 ? "root" : g.names[u];
    const facts = document.createElement("div");
    facts.textContent = "depth " + tree.depth[u] + " \u00b7 " + tree.links[u] +
        (tree.links[u] === 1 ? " link" : " links");
    box.append(name, facts);
    box.hidden = false;
    const x = Math.min(px + 14, window.innerWidth - box.offsetWidth - 4);
    const y = Math.min(py + 14, window.innerHeight - box.offsetHeight - 4);
    box.style.left = Math.max(0, x) + "px";
    box.style.top = Math.max(0, y) + "px";
  }

  let press = null;
  canvas.addEventListener("pointerdown", (event) => {
    canvas.setPointerCapture(event.pointerId);
    press = {x: event.offsetX, y: event.offsetY, last: toDisk(event.offsetX, event.offsetY),
             moved: false};
  });
  canvas.addEventListener("pointermove", (event) => {
    if (press) {
      if (Math.hypot(event.offsetX - press.x, event.offsetY - press.y) > CLICK_SLOP_PX) {
        press.moved = true;
        canvas.classList.add("dragging");
      }
      if (!press.moved) return;
      state.animation = null;
      const to = toDisk(event.offsetX, event.offsetY);
      state.view = mobius_normalize(
          mobius_compose(mobius_moving(press.last[0], press.last[1], to[0], to[1]), state.view));
      press.last = to;
      request();
      return;
    }
    const u = nodeAt(event.offsetX, event.offsetY);
    showHover(u, event.clientX, event.clientY);
    if (u !== state.hover) {
      state.hover = u;
      request();
    }
  });
  const release = (event) => {
    if (!press) return;
    const click = !press.moved;
    press = null;
    canvas.classList.remove("dragging");
    if (click && event.type === "pointerup") {
      const u = nodeAt(event.offsetX, event.offsetY);
      if (u >= 0) centreOn(u);
    }
  };
  canvas.addEventListener("pointerup", release);
  canvas.addEventListener("pointercancel", release);
  canvas.addEventListener("pointerleave", () => {
    if (press) return;
    showHover(-1);
    if (state.hover >= 0) {
      state.hover = -1;
      request();
    }
  });
  canvas.addEventListener("wheel", (event) => {
    event.preventDefault();
    state.zoom = Math.min(20, Math.max(0.25, state.zoom * Math.exp(-event.deltaY * 0.0015)));
    request();
  }, {passive: false});

  function toggleNonTree() {
    state.nonTree = !state.nonTree;
    controls.nonTree.setAttribute("aria-pressed", String(state.nonTree));
    request();
  }
  function toggleColors() {
    state.byDepth = !state.byDepth;
    colors = node_colors(g, tree, state.byDepth);
    controls.colors.textContent = state.byDepth ? "Colour: depth" : "Colour: component";
    request();
  }
  function home() {
    state.zoom = 1;
    jumpTo(0);
  }
  controls.home.addEventListener("click", home);
  controls.nonTree.addEventListener("click", toggleNonTree);
  controls.colors.addEventListener("click", toggleColors);
  controls.colors.textContent = state.byDepth ? "Colour: depth" : "Colour: component";
  window.addEventListener("keydown", (event) => {
    if (event.target instanceof HTMLInputElement || event.ctrlKey || event.metaKey || event.altKey) {
      return;
    }
    if (event.key === "Home" || event.key === "r" || event.key === "R") {
      home();
    } else if (event.key === "n" || event.key === "N") {
      toggleNonTree();
    } else if (event.key === "c" || event.key === "C") {
      toggleColors();
    } else {
      return;
    }
    event.preventDefault();
  });
  window.addEventListener("resize", resize);
  resize();

  return {
    state,
    centreOn,
    frames: () => frameLog.slice(),
    nodes: () => {
      const out = [];
      for (let k = 0; k < drawn; ++k) {
        out.push({node: drawnNode[k], x: drawnX[k], y: drawnY[k], r: drawnR[k]});
      }
      return out;
    },
    centre: () => ({x: cx, y: cy, radius}),
    nonTreeDrawn: () => nonTreeDrawn,
    colorOf: (u) => css_color(colors[u]),
  };
}

// A name as a label: at most 40 characters.
function label_text(names, u) {
  if (u === 0) return "root";
  const name = names[u];
  return name.length <= 40 ? name : name.slice(0, 39) + "\u2026";
}
