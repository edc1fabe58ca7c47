// The view: the state of what the page shows (anchor, motion, zoom,
// colours, hover), the frame that paints it (frame_walk.js, paint.js,
// labels.js), the centring animation, the hover box and the controls.
// After every frame the drawn node nearest the centre becomes the anchor,
// so the numbers stay small however far the focus travels.
"use strict";

const CENTRE_SECONDS = 0.3;

function create_view(canvas, g, tree, layout, controls) {
  const ctx = canvas.getContext("2d");
  const walk = create_frame_walk(tree, layout);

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
  let nonTreeDrawn = 0;
  const frameLog = [];
  let width = 0, height = 0, cx = 0, cy = 0, radius = 1;
  let pending = false;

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

  function draw(now) {
    pending = false;
    const begin = performance.now();
    if (state.animation) stepAnimation(now);
    radius = Math.max(1, 0.48 * Math.min(width, height) * state.zoom);
    cx = width / 2;
    cy = height / 2;
    walk.run(state.anchor, state.view, cx, cy, radius);
    paint_disk(ctx, walk, width, height);
    paint_tree_links(ctx, walk);
    nonTreeDrawn = paint_non_tree(ctx, walk, tree, state.nonTree, state.hover);
    paint_nodes(ctx, walk, colors, state.hover);
    paint_labels(ctx, walk, g.names, width, height);
    if (!state.animation) reanchor();
    frameLog.push({at: begin, ms: performance.now() - begin, drawn: walk.drawn,
                   visited: walk.visited});
    if (frameLog.length > 2000) frameLog.splice(0, 1000);
    if (state.animation) request();
  }

  function reanchor() {
    const best = walk.entryAt(cx, cy, Infinity);
    if (best < 0) return;
    state.anchor = walk.node[best];
    state.view = mobius_normalize(walk.motion(best));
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
    const k = walk.entryAt(px, py, 4);
    return k < 0 ? -1 : walk.node[k];
  }

  // Moves node u to the centre along a diameter in CENTRE_SECONDS.
  function centreOn(u) {
    if (!walk.isDrawn(u)) {
      jumpTo(u);
      return;
    }
    const m = walk.motion(walk.at[u]);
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

  // The motion that takes disk point `from` to `to`, after the view.
  function drag(from, to) {
    state.animation = null;
    state.view = mobius_normalize(
        mobius_compose(mobius_moving(from[0], from[1], to[0], to[1]), state.view));
    request();
  }

  function zoomBy(factor) {
    state.zoom = Math.min(20, Math.max(0.25, state.zoom * factor));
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

  // The pointer at (px, py) of the canvas, (clientX, clientY) of the
  // window; px = -1: off the canvas.
  function hoverAt(px, py, clientX, clientY) {
    const u = px < 0 ? -1 : nodeAt(px, py);
    showHover(u, clientX, clientY);
    if (u !== state.hover) {
      state.hover = u;
      request();
    }
  }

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
  wire_input(canvas, {toDisk, nodeAt, drag, centreOn, hoverAt, zoomBy, home, toggleNonTree,
                      toggleColors});
  window.addEventListener("resize", resize);
  resize();

  return {
    state,
    centreOn,
    frames: () => frameLog.slice(),
    nodes: () => {
      const out = [];
      for (let k = 0; k < walk.drawn; ++k) {
        out.push({node: walk.node[k], x: walk.x[k], y: walk.y[k], r: walk.r[k]});
      }
      return out;
    },
    centre: () => ({x: cx, y: cy, radius}),
    nonTreeDrawn: () => nonTreeDrawn,
    colorOf: (u) => css_color(colors[u]),
  };
}
