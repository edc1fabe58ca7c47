// The view: the state of what the page shows (the scene, scene.js; anchor,
// motion, zoom, colours, hover), the frame that paints it (frame_walk.js,
// paint.js, labels.js) and the centring animation. After every frame the
// drawn node nearest the centre, the focus, becomes the anchor, so the
// numbers stay small however far the focus travels; and the node under the
// pointer is picked again, since the view may have moved under it.
//
// Nodes go in and out by the base's numbers (scene.js); inside, the view
// works with the scene's drawn numbers.
import {disk_toward, mobius_compose, mobius_identity, mobius_moving, mobius_normalize,
        mobius_origin} from "./hyperbolic.js";
import {first_step} from "./graph.js";
import {css_color} from "./colors.js";
import {NODE_RADIUS_MAX} from "./layout.js";
import {paint_labels} from "./labels.js";
import {paint_link_arrows} from "./arrows.js";
import {MAX_NON_TREE_DRAWN, children_group, node_links, paint_disk, paint_group, paint_node_links,
        paint_nodes, paint_non_tree, paint_path_label, paint_root_path, paint_tree_links,
        path_label_box} from "./paint.js";

const CENTRE_SECONDS = 0.3;
const DISK_SHARE = 0.48;  // the disk's radius at zoom 1, of the canvas's smaller side
export const MIN_ZOOM = 0.25;
// The zoom stops where the largest disc at the centre would be this share
// of the canvas's smaller side in radius.
const MAX_NODE_SHARE = 0.125;
export const MAX_ZOOM = MAX_NODE_SHARE / (DISK_SHARE * Math.tanh(NODE_RADIUS_MAX / 2));
const HOVER_STYLE = {width: 1.5, color: "rgba(255, 230, 150, 0.9)"};
const FOCUS_STYLE = {width: 1.5, color: "rgba(255, 170, 60, 0.85)"};

// The view on canvas of firstScene (scene.js), coloured in colour mode mode
// (scene.js: 0 by component, 1 by depth, 2 + k by attribute k). What it tells, to the functions on(type, f)
// gives them:
//   "focus" (u)                 every new focus
//   "hover" (u, x, y, links)    the node under the mouse, or its links drawn,
//                               changed (x, y: the pointer in the window;
//                               links: what paint_node_links drew)
//   "hovermove" (x, y)          the pointer moved over the same node
//   "hoverend" ()               no node under the mouse any more
//   "group" (u)                 the badge of u's children not drawn was
//                               clicked (openGroupAt)
// and whenDrawn(f) calls f once, after the next frame is drawn.
export function create_view(canvas, firstScene, mode) {
  const ctx = canvas.getContext("2d");
  let scene = firstScene, walk = scene.walk, tree = scene.tree;

  const state = {
    anchor: 0,
    view: mobius_identity(),
    zoom: 1,
    colorMode: mode,
    nonTree: false,
    hover: -1,
    animation: null,
    // a centring asked for before the scene shown was first walked, made
    // once it is: {u, done} as centreOn takes them
    queued: null,
  };
  let colors = scene.colors(state.colorMode);
  // a drawn number's node in the base, and back (-1: hidden)
  const number = (k) => (k < 0 || scene.nodes === null ? k : scene.nodes[k]);
  const drawnOf = (u) => (scene.local === null ? u : scene.local[u]);
  // What the last frame drew besides the nodes, for the page's test window.
  const last = {nonTree: 0, focus: -1, path: null, pathLabel: null, focusLinks: null,
                hoverLinks: null, arrows: [], labels: [], labelBoxes: [], group: null};
  const frameLog = [];
  let width = 0, height = 0, cx = 0, cy = 0, radius = 1;
  let pending = false;
  let walked = false;  // whether the scene shown has been walked
  let failed = false;  // whether the last frame threw
  let pointer = null;  // a mouse over the canvas: {x, y, clientX, clientY}
  let shownHover = {node: -1, more: -1, x: -1, y: -1};
  const steps = new Map();  // node -> first steps of its non-tree links (first_step)
  // toward(u) (u a base number): f(v) the direction bits of u's links to v
  // in the input (neighbours.js), for the arrowheads; null: none drawn
  let toward = null;
  const towards = new Map();  // node -> toward(node)
  const listeners = {focus: [], hover: [], hovermove: [], hoverend: [], group: []};
  const tell = (type, ...args) => {
    for (const f of listeners[type]) f(...args);
  };
  let drawn = [];  // whenDrawn's, called after the next frame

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

  function diskRadius() {
    return Math.max(1, DISK_SHARE * Math.min(width, height) * state.zoom);
  }

  function firstSteps(u) {
    let s = steps.get(u);
    if (s === undefined) {
      const {start, list} = tree.nonTreeOf;
      s = new Int32Array(start[u + 1] - start[u]);
      for (let j = start[u]; j < start[u + 1]; ++j) {
        s[j - start[u]] = list[j] === u ? u : first_step(tree, u, list[j]);
      }
      if (steps.size >= 4) steps.delete(steps.keys().next().value);
      steps.set(u, s);
    }
    return s;
  }

  // A frame that throws ends the animation: the error is reported, and the
  // next frame shows the view where the animation was going (none after
  // a second in a row, which would only throw again).
  function draw(now) {
    pending = false;
    try {
      frame(now);
      failed = false;
    } catch (error) {
      const a = state.animation;
      state.animation = null;
      state.queued = null;
      if (a !== null) {
        state.anchor = a.node;
        state.view = mobius_identity();
      }
      if (failed) return;
      failed = true;
      request();
      if (a !== null && a.done) a.done();
      throw error;
    }
  }

  function frame(now) {
    const begin = performance.now();
    const done = state.animation ? stepAnimation(now) : null;
    radius = diskRadius();
    cx = width / 2;
    cy = height / 2;
    walk.run(state.anchor, state.view, cx, cy, radius);
    walked = true;
    const focusEntry = walk.entryAt(cx, cy, Infinity);
    const focus = walk.node[focusEntry];
    state.hover = pointer === null ? -1 : drawnAt(pointer.x, pointer.y, 4);

    paint(ctx, focus);

    if (!state.animation) reanchor(focusEntry);
    if (focus !== last.focus) {
      last.focus = focus;
      tell("focus", number(focus));
    }
    showHover();
    frameLog.push({at: begin, ms: performance.now() - begin, drawn: walk.drawn,
                   visited: walk.visited});
    if (frameLog.length > 2000) frameLog.splice(0, 1000);
    if (state.animation) request();
    if (done) done();
    // (a scene shown by done has cleared it)
    const q = state.queued;
    if (q !== null) {
      state.queued = null;
      centreOn(q.u, q.done);
    }
    const after = drawn;
    drawn = [];
    for (const f of after) f();
  }

  function towardOf(u) {
    let f = towards.get(u);
    if (f === undefined) {
      f = toward(number(u));
      if (towards.size >= 4) towards.delete(towards.keys().next().value);
      towards.set(u, f);
    }
    return f;
  }
  function arrows(c, links, style) {
    if (toward === null) return [];
    const f = towardOf(links.node);
    return paint_link_arrows(c, walk, links, style, (v) => f(number(v)));
  }

  // Paints what the last walk drew onto context c (the canvas's, or
  // another that records: svg.js), focus the drawn node at the centre.
  function paint(c, focus) {
    const focusEntry = walk.at[focus];
    paint_disk(c, walk, width, height);
    paint_tree_links(c, walk);
    last.path = paint_root_path(c, walk, tree, focusEntry);
    // the links of the hovered and focused nodes, and the rest within what
    // the frame may draw, under them
    const links = (u) => node_links(walk, tree, u, firstSteps(u), width, height);
    last.hoverLinks = state.hover >= 0 ? links(state.hover) : null;
    last.focusLinks = state.nonTree && focus !== state.hover ? links(focus) : null;
    const lines = (l) => (l === null ? 0 : l.lines);
    last.nonTree = state.nonTree
        ? paint_non_tree(c, walk, tree,
                         MAX_NON_TREE_DRAWN - lines(last.hoverLinks) - lines(last.focusLinks),
                         [state.hover, focus])
        : 0;
    last.arrows = [];
    for (const [l, style] of [[last.focusLinks, FOCUS_STYLE], [last.hoverLinks, HOVER_STYLE]]) {
      if (l === null) continue;
      paint_node_links(c, walk, l, style);
      last.arrows.push(...arrows(c, l, style));
    }
    paint_nodes(c, walk, colors, state.hover);
    const pathLabel = path_label_box(c, walk, tree, scene.names, last.path, width, height);
    last.pathLabel = pathLabel;
    // the centred node's children not drawn, as a badge
    const group = Math.hypot(walk.x[focusEntry] - cx, walk.y[focusEntry] - cy) <= 2
        ? children_group(c, walk, tree, focusEntry) : null;
    last.group = group;
    const reserved = [pathLabel, group].filter((b) => b !== null).map((b) => b.box);
    last.labelBoxes = [];
    last.labels = paint_labels(c, walk, scene.names, width, height, reserved,
                               pathLabel === null ? -1 : last.path.parent.node, last.labelBoxes);
    paint_path_label(c, pathLabel);
    paint_group(c, group);
  }

  function reanchor(k) {
    if (k < 0) return;
    state.anchor = walk.node[k];
    state.view = mobius_normalize(walk.motion(k));
  }

  // The hover box, made again only when its node or its numbers change, and
  // moved when the pointer has.
  function showHover() {
    const u = state.hover, links = last.hoverLinks;
    const more = links === null ? -1 : links.more;
    const x = pointer === null ? -1 : pointer.clientX, y = pointer === null ? -1 : pointer.clientY;
    const s = shownHover;
    if (u === s.node && more === s.more && x === s.x && y === s.y) return;
    if (u < 0) {
      tell("hoverend");
    } else if (u !== s.node || more !== s.more) {
      tell("hover", number(u), x, y, links);
    } else {
      tell("hovermove", x, y);
    }
    shownHover = {node: u, more, x, y};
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

  // The drawn node under a point, as a drawn number: the nearest whose
  // disc, or slop pixels round it, holds the point.
  function drawnAt(px, py, slop) {
    const k = walk.entryAt(px, py, slop);
    return k < 0 ? -1 : walk.node[k];
  }

  // Whether node u is drawn at the centre.
  function isCentred(u) {
    const k = drawnOf(u);
    return k >= 0 && walk.isDrawn(k) &&
        Math.hypot(walk.x[walk.at[k]] - cx, walk.y[walk.at[k]] - cy) <= 2;
  }

  // Moves node u (shown) to the centre along a diameter in CENTRE_SECONDS,
  // at once when it is not drawn; then calls done, if given. From where
  // the last frame drew the view, so that a centring may follow another
  // before it has ended; a scene not walked yet is walked first, since
  // until then nothing of it is drawn.
  function centreOn(u, done = null) {
    if (!walked) {
      state.queued = {u, done};
      request();
      return;
    }
    const k = drawnOf(u);
    if (!walk.isDrawn(k)) {
      jumpTo(k);
      if (done) done();
      return;
    }
    const m = walk.motion(walk.at[k]);
    const [zx, zy] = mobius_origin(m);
    state.animation = {node: k, m, zx, zy, from: state.view, begin: null, done};
    request();
  }

  // One frame of the animation; returns its done once it has ended.
  function stepAnimation(now) {
    const a = state.animation;
    if (a.begin === null) a.begin = now;
    const t = Math.min(1, (now - a.begin) / (1000 * CENTRE_SECONDS));
    const e = t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    const [px, py] = disk_toward(a.zx, a.zy, 1 - e);
    const motion = mobius_moving(a.zx, a.zy, px, py);
    if (t < 1) {
      state.view = mobius_compose(motion, a.from);
      return null;
    }
    state.anchor = a.node;
    state.view = mobius_normalize(mobius_compose(motion, a.m));
    state.animation = null;
    return a.done;
  }

  // Puts drawn node k at the centre at once, however far away it is: the
  // focus until the next frame has drawn it.
  function jumpTo(k) {
    state.animation = null;
    state.queued = null;
    last.focus = -1;
    state.anchor = k;
    state.view = mobius_identity();
    request();
  }

  // Shows another scene at once, node u (shown there) at the centre.
  function show(next, u) {
    scene = next;
    walk = scene.walk;
    tree = scene.tree;
    colors = scene.colors(state.colorMode);
    walked = false;
    steps.clear();
    towards.clear();
    shownHover = {node: -1, more: -1, x: -1, y: -1};
    jumpTo(drawnOf(u));
  }

  // The motion that takes disk point `from` to `to`, after the view.
  function drag(from, to) {
    state.animation = null;
    state.queued = null;
    state.view = mobius_normalize(
        mobius_compose(mobius_moving(from[0], from[1], to[0], to[1]), state.view));
    request();
  }

  // Scales the disk by factor, within its bounds, keeping what is under
  // canvas point (px, py) there.
  function zoomAt(px, py, factor) {
    const before = [(px - cx) / radius, (py - cy) / radius];
    state.zoom = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, state.zoom * factor));
    radius = diskRadius();
    const after = [(px - cx) / radius, (py - cy) / radius];
    const r = Math.hypot(...after);
    if (Math.hypot(...before) < 0.99 && r > 0) {
      const k = Math.min(1, 0.99 / r);
      drag(before, [after[0] * k, after[1] * k]);
    }
    request();
  }

  // The mouse at canvas point (px, py), window point (clientX, clientY);
  // null: off the canvas, or no mouse.
  function pointerAt(p) {
    pointer = p;
    request();
  }

  function toggleNonTree() {
    state.nonTree = !state.nonTree;
    request();
    return state.nonTree;
  }
  // Colours the nodes in colour mode mode.
  function setColors(mode) {
    if (mode === state.colorMode) return;
    state.colorMode = mode;
    colors = scene.colors(mode);
    request();
  }

  // the node nearest the centre in the last frame (after a jump, before the
  // next frame, the one jumped to)
  const focus = () => number(last.focus >= 0 ? last.focus : state.anchor);

  window.addEventListener("resize", resize);
  resize();

  return {
    on: (type, f) => listeners[type].push(f),
    whenDrawn(f) {
      drawn.push(f);
      request();
    },
    colorMode: () => state.colorMode,
    zoom: () => state.zoom,
    // an animation running, or one asked for before the scene's first frame
    animating: () => state.animation !== null || state.queued !== null,
    toDisk,
    // the node under a point (4 pixels round a disc unless slop says)
    nodeAt: (px, py, slop = 4) => number(drawnAt(px, py, slop)),
    // Tells "group" when a point is on the badge of the children not drawn;
    // returns whether it was.
    openGroupAt(px, py) {
      const g = last.group;
      if (g === null || px < g.box[0] || px > g.box[2] || py < g.box[1] || py > g.box[3]) return false;
      tell("group", number(g.node));
      return true;
    },
    isCentred,
    centreOn,
    show,
    drag,
    zoomAt,
    zoomBy: (factor) => zoomAt(cx, cy, factor),
    // the zoom back at 1, the centre kept
    zoomReset: () => zoomAt(cx, cy, 1 / state.zoom),
    pointerAt,
    toggleNonTree,
    setColors,
    // f(u) for base node u: g(v), the direction bits of u's links to base
    // node v, which the highlighted links' arrowheads show
    setLinkDirections: (f) => {
      toward = f;
      towards.clear();
      request();
    },
    focus,
    // where the view is going: the node a centring goes to, else the focus
    goal: () => (state.queued !== null ? state.queued.u
        : state.animation !== null ? number(state.animation.node) : focus()),
    hovered: () => number(state.hover),
    number,
    last,
    frames: () => frameLog.slice(),
    nodes: () => {
      const out = [];
      for (let k = 0; k < walk.drawn; ++k) {
        out.push({node: number(walk.node[k]), x: walk.x[k], y: walk.y[k], r: walk.r[k]});
      }
      return out;
    },
    centre: () => ({x: cx, y: cy, radius}),
    size: () => ({width, height}),
    // paints the frame again onto context c
    paintOnto: (c) => {
      walk.run(state.anchor, state.view, cx, cy, radius);
      paint(c, walk.node[walk.entryAt(cx, cy, Infinity)]);
    },
    colorOf: (u) => (drawnOf(u) < 0 ? null : css_color(colors[drawnOf(u)])),
  };
}
