// Starts the page: unpacks the data, shows the view the URL's fragment names
// (navigation.js), and wires the search box, the trail, the panels, the
// help, the counts and what is announced. window.spantreePage is a
// read-only window on what the page drew, for tests and benchmarks, in the
// page's own node numbers.
import {build_tree, format_number, read_graph} from "./graph.js";
import {node_of_page, page_number} from "./reroot.js";
import {MAX_ZOOM, MIN_ZOOM, create_view} from "./view.js";
import {create_navigation} from "./navigation.js";
import {announce_text, create_hover_box, create_node_panel} from "./info.js";
import {create_trail} from "./trail.js";
import {create_legend} from "./legend.js";
import {wire_search} from "./search_box.js";
import {wire_controls, wire_input} from "./input.js";
import {create_help} from "./help.js";
import {create_picture_saver} from "./picture.js";
import {create_neighbours} from "./neighbours.js";
import {wire_attribute_controls} from "./attribute_controls.js";
import {wire_tree_control} from "./tree_control.js";

// How long the centre stays before it is announced: a drag passes many.
const ANNOUNCE_MS = 300;
// A page that takes longer than this to unpack and lay out says so meanwhile.
const UNPACKING_MS = 500;

async function inflate(base64) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  if (typeof DecompressionStream !== "function") {
    throw new Error("this browser cannot unpack the page (it has no DecompressionStream)");
  }
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

function counts_text(c, hidden) {
  const f = format_number;
  return "nodes " + f(c.nodes) + " + root\nlinks " + f(c.links) + "\ncomponents " +
      f(c.components) + "\nlargest " + f(c.largestNodes) + " nodes, " + f(c.largestLinks) +
      " links" + (hidden > 0 ? "\nhidden " + f(hidden) + " nodes" : "");
}

// Calls f(ms) in slices of ms while the page is idle, until it says it is done.
function while_idle(f, ms) {
  const slice = () => {
    if (!f(ms)) setTimeout(slice, 0);
  };
  setTimeout(slice, 0);
}

// A button of a narrow window that shows and hides what it folds (more,
// which may hold it): the menu's controls, or the legend and the counts; a
// control pressed there, a press elsewhere or Escape folds them again.
function wire_menu(button, more) {
  const fold = (open) => {
    more.classList.toggle("open", open);
    button.setAttribute("aria-expanded", String(open));
  };
  button.addEventListener("click", () => fold(!more.classList.contains("open")));
  more.addEventListener("click", (event) => {
    if (event.target.closest("button") && !button.contains(event.target)) fold(false);
  });
  document.addEventListener("pointerdown", (event) => {
    if (!button.contains(event.target) && !more.contains(event.target)) fold(false);
  });
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape") fold(false);
  });
}

async function start() {
  // unpackingShown: whether the page said it was unpacking
  const timing = {start: performance.now(), unpackingShown: false};
  const message = document.getElementById("message");
  const $ = (id) => document.getElementById(id);
  const fail = (error) => {
    message.textContent = "This page cannot show the graph: " + error.message;
    message.hidden = false;
  };
  const unpacking = setTimeout(() => {
    $("unpacking").hidden = false;
    timing.unpackingShown = true;
  }, UNPACKING_MS);
  const unpacked = () => {
    clearTimeout(unpacking);
    $("unpacking").hidden = true;
  };
  // Between the long steps: past the time, the note shown and painted
  // before the next step holds the page again.
  const noteIfSlow = async () => {
    if (performance.now() - timing.start < UNPACKING_MS || !$("unpacking").hidden) return;
    $("unpacking").hidden = false;
    timing.unpackingShown = true;
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  };
  try {
    // a frame first, so that the note can show while the data is read
    await new Promise((resolve) => setTimeout(resolve, 0));
    const bytes = await inflate($("graph-data").textContent);
    timing.inflated = performance.now();
    await noteIfSlow();
    const g = read_graph(bytes);
    document.title = g.title;
    const tree = build_tree(g);
    timing.read = performance.now();
    await noteIfSlow();
    let view = null;
    const navigation = create_navigation(window, g, tree, (scene, centre, mode) => {
      timing.laidOut = performance.now();
      view = create_view($("disk"), scene, mode);
      view.show(scene, centre);
      return view;
    }, fail);
    const base = navigation.base;
    const neighbours = {...create_neighbours(g, tree), names: g.names};
    const hover = create_hover_box($("hover"), base, neighbours);
    const panel = create_node_panel($("node-panel"), base, [
      ["Centre", "", (u) => navigation.centre(u)],
      ["Narrow", "n", (u) => navigation.narrow(u)],
      ["Prune", "Shift+click", (u) => navigation.prune(u)],
      ["Lay out from here", "Shift+R", (u) => navigation.reroot(u)],
    ], neighbours, (u) => navigation.centre(u));
    const trail = create_trail($("trail"), base, navigation);
    const showLegend = create_legend($("legend"), base);
    let attributeControls = null;
    const legend = (mode) => showLegend(mode, navigation.sizing());
    let announced = null;
    const announce = (u) => {
      clearTimeout(announced);
      announced = setTimeout(() => {
        const b = base();
        $("announce").textContent = announce_text(b.graph, b.tree, u);
      }, ANNOUNCE_MS);
    };
    view.on("hover", hover.show);
    view.on("hovermove", hover.move);
    view.on("hoverend", hover.hide);
    // a hub's children not drawn: its panel lists its neighbours
    view.on("group", (u) => panel.open(u));
    view.on("focus", (u) => {
      trail(u);
      announce(u);
    });
    let shownBase = null;
    const changed = (b, scene) => {
      $("counts").textContent = counts_text(b.tree.counts, scene.hidden);
      legend(view.colorMode());
      if (attributeControls !== null) attributeControls.shown();
      // a panel's node is a number of the base it was opened in
      if (b !== shownBase) panel.close();
      shownBase = b;
    };
    attributeControls = wire_attribute_controls(
        {size: $("size"), filter: $("filter"), note: $("filter-note")}, g, navigation);
    changed(navigation.base(), navigation.scene());
    navigation.onChanged(changed);
    const help = create_help($("help-box"), navigation.treeNames.length);
    const saver = create_picture_saver($("disk"), view, g.title, $("legend"));
    view.setLinkDirections((u) => {
      const {graph} = base();
      const l = neighbours.list(page_number(graph, u));
      const bits = new Map();
      l.node.forEach((v, i) => bits.set(node_of_page(graph, v), l.dir[i]));
      return (v) => bits.get(v) ?? 0;
    });
    wire_input($("disk"), view, navigation, panel);
    wire_controls({home: $("home"), parent: $("parent"), back: $("back"), all: $("all"),
                   nonTree: $("nontree"), colors: $("colors"), png: $("png"), svg: $("svg"),
                   help: $("help")},
                  view, navigation, panel,
                  {save: (type) => saver.save(type).catch(fail), help: help.toggle,
                   helpShown: help.shown, sizes: attributeControls.sizes,
                   filter: attributeControls.filter, colorModes: 2 + g.attributes.length,
                   colorName: (mode) => (mode === 0 ? "component" : mode === 1 ? "depth"
                       : g.attributes[mode - 2].name)});
    wire_search($("search"), $("found"), $("matches"), g, navigation);
    wire_tree_control($("tree"), navigation);
    wire_menu($("menu"), $("more"));
    wire_menu($("key"), $("corner"));
    // the node's panel and the trail below the controls, however they wrap
    new ResizeObserver(() => {
      document.documentElement.style.setProperty(
          "--below-toolbar", $("panel").getBoundingClientRect().bottom + 8 + "px");
    }).observe($("panel"));
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    timing.firstFrame = performance.now();
    unpacked();
    // the input order read while nobody acts, for re-rooting
    while_idle(navigation.prepare, 8);
    const last = view.last;
    const page = (u) => (u < 0 ? u : page_number(navigation.base().graph, u));
    const ofPage = (p) => node_of_page(navigation.base().graph, p);
    const drawn = (k) => page(view.number(k));  // a drawn number as the page's
    const links = (l) => (l === null ? null : {
      ...l, node: drawn(l.node), lineEnds: l.lineEnds.map(drawn),
      stubs: l.stubs.map((s) => ({...s, via: drawn(s.via)})),
    });
    return Object.freeze({
      timing: Object.freeze(timing),
      counts: Object.freeze({...tree.counts}),
      nodes: () => view.nodes().map((d) => ({...d, node: page(d.node)})),
      centre: view.centre,
      focus: () => page(view.focus()),
      animating: view.animating,
      hovered: () => page(view.hovered()),
      zoom: () => ({zoom: view.zoom(), max: MAX_ZOOM, min: MIN_ZOOM}),
      nonTreeDrawn: () => last.nonTree + [last.focusLinks, last.hoverLinks].reduce(
          (sum, l) => sum + (l === null ? 0 : l.total - l.more), 0),
      nodeLinks: () => JSON.parse(JSON.stringify({focus: links(last.focusLinks),
                                                  hover: links(last.hoverLinks)})),
      path: () => {
        const p = JSON.parse(JSON.stringify({...last.path, label: last.pathLabel}));
        if (p.parent !== null) p.parent.node = drawn(p.parent.node);
        return p;
      },
      labels: () => last.labels.slice(),
      // the middles of the arrowheads drawn, [x, y] each
      arrows: () => last.arrows.slice(),
      // the labels' boxes [x0, y0, x1, y1] and nodes, in the order of labels()
      labelBoxes: () => last.labelBoxes.map(([x0, y0, x1, y1, u]) => ({box: [x0, y0, x1, y1],
                                                                       node: drawn(u)})),
      // the badge of the centred node's children not drawn: {node, count, text, box}
      group: () => (last.group === null ? null : {...last.group, node: drawn(last.group.node)}),
      steps: navigation.steps,
      hidden: () => navigation.scene().hidden,
      panel: () => page(panel.shown()),
      colorOf: (p) => view.colorOf(ofPage(p)),
      colorMode: () => view.colorMode(),
      frames: view.frames,
      names: (u) => (u === 0 ? "root" : g.names[u]),
      links: (u) => tree.links[u],
      // each node's parent in the tree shown (re-rooted or not), by the page's numbers
      parent: (p) => page(navigation.base().tree.parent[ofPage(p)]),
      depth: (p) => navigation.base().tree.depth[ofPage(p)],
      tree: navigation.treeShown,
      orderReady: navigation.orderReady,
      // the last picture saved: its name, type, size, first bytes and, for SVG, its text
      saved: async () => {
        const s = await saver.last();
        if (s === null) return null;
        const data = new Uint8Array(await s.blob.arrayBuffer());
        return {name: s.name, type: s.blob.type, size: s.blob.size,
                head: Array.from(data.subarray(0, 24)),
                text: s.blob.type === "image/svg+xml" ? new TextDecoder().decode(data) : null};
      },
    });
  } catch (error) {
    unpacked();
    fail(error);
    throw error;
  }
}

window.spantreePage = start();
