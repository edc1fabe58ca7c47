// Starts the page: unpacks the data, lays the tree out, starts the view and
// wires the search box, the trail, the panels and the counts.
// window.spantreePage is a read-only window on what the page drew, for
// tests and benchmarks.
"use strict";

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

function counts_text(c) {
  const f = format_number;
  return "nodes " + f(c.nodes) + " + root\nlinks " + f(c.links) + "\ncomponents " +
      f(c.components) + "\nlargest " + f(c.largestNodes) + " nodes, " + f(c.largestLinks) +
      " links";
}

async function start() {
  const timing = {start: performance.now()};
  const message = document.getElementById("message");
  const $ = (id) => document.getElementById(id);
  try {
    const bytes = await inflate($("graph-data").textContent);
    timing.inflated = performance.now();
    const g = read_graph(bytes);
    const tree = build_tree(g);
    timing.read = performance.now();
    const layout = layout_tree(tree);
    timing.laidOut = performance.now();
    const hover = create_hover_box($("hover"), g, tree);
    const panel = create_node_panel($("node-panel"), g, tree);
    let trail = null;
    const view = create_view($("disk"), g, tree, layout, {
      hover,
      focusChanged: (u) => trail(u),
    });
    const navigation = create_navigation(view);
    trail = create_trail($("trail"), g, tree, navigation);
    const legend = create_legend($("legend"), g, tree);
    wire_input($("disk"), view, navigation, panel);
    wire_controls({home: $("home"), nonTree: $("nontree"), colors: $("colors")}, view, navigation,
                  panel, legend);
    wire_search($("search"), $("found"), $("matches"), g, tree, navigation);
    $("counts").textContent = counts_text(tree.counts);
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    timing.firstFrame = performance.now();
    const last = view.last;
    return Object.freeze({
      timing: Object.freeze(timing),
      counts: Object.freeze({...tree.counts}),
      nodes: view.nodes,
      centre: view.centre,
      focus: () => view.state.anchor,
      animating: () => view.state.animation !== null,
      hovered: () => view.state.hover,
      zoom: () => ({zoom: view.state.zoom, max: MAX_ZOOM, min: MIN_ZOOM}),
      nonTreeDrawn: () => last.nonTree + [last.focusLinks, last.hoverLinks].reduce(
          (sum, l) => sum + (l === null ? 0 : l.total - l.more), 0),
      nodeLinks: () => JSON.parse(JSON.stringify({focus: last.focusLinks, hover: last.hoverLinks})),
      path: () => JSON.parse(JSON.stringify({...last.path, label: last.pathLabel})),
      history: navigation.steps,
      panel: panel.shown,
      colorOf: view.colorOf,
      frames: view.frames,
      names: (u) => (u === 0 ? "root" : g.names[u]),
      links: (u) => tree.links[u],
    });
  } catch (error) {
    message.textContent = "This page cannot show the graph: " + error.message;
    message.hidden = false;
    throw error;
  }
}

window.spantreePage = start();
