// Starts the page: unpacks the data, lays the tree out, starts the view and
// wires the search box and the counts. window.spantreePage is a read-only
// window on what the page drew, for tests and benchmarks.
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
  const f = (v) => v.toLocaleString("en-US");
  return "nodes " + f(c.nodes) + " + root\nlinks " + f(c.links) + "\ncomponents " +
      f(c.components) + "\nlargest " + f(c.largestNodes) + " nodes, " + f(c.largestLinks) +
      " links";
}

function wire_search(input, found, g, view) {
  let query = null, matches = [], at = -1;
  const show = () => {
    if (matches.length === 0) {
      found.textContent = query ? "no match" : "";
      return;
    }
    found.textContent = (at + 1) + " of " + matches.length;
    view.centreOn(matches[at]);
  };
  const search = () => {
    if (input.value !== query) {
      query = input.value;
      matches = find_names(g.names, query);
      at = matches.length > 0 ? 0 : -1;
    } else if (matches.length > 0) {
      at = (at + 1) % matches.length;
    }
    show();
  };
  input.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      event.preventDefault();
      search();
    } else if (event.key === "Escape") {
      input.blur();
    }
  });
  input.addEventListener("input", () => {
    query = null;
    if (input.value === "") {
      matches = [];
      found.textContent = "";
      return;
    }
    search();
  });
}

async function start() {
  const timing = {start: performance.now()};
  const message = document.getElementById("message");
  try {
    const bytes = await inflate(document.getElementById("graph-data").textContent);
    timing.inflated = performance.now();
    const g = read_graph(bytes);
    const tree = build_tree(g);
    timing.read = performance.now();
    const layout = layout_tree(tree);
    timing.laidOut = performance.now();
    const controls = {
      hover: document.getElementById("hover"),
      home: document.getElementById("home"),
      nonTree: document.getElementById("nontree"),
      colors: document.getElementById("colors"),
    };
    const view = create_view(document.getElementById("disk"), g, tree, layout, controls);
    wire_search(document.getElementById("search"), document.getElementById("found"), g, view);
    document.getElementById("counts").textContent = counts_text(tree.counts);
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    timing.firstFrame = performance.now();
    return Object.freeze({
      timing: Object.freeze(timing),
      counts: Object.freeze({...tree.counts}),
      nodes: view.nodes,
      centre: view.centre,
      focus: () => view.state.anchor,
      animating: () => view.state.animation !== null,
      nonTreeDrawn: view.nonTreeDrawn,
      colorOf: view.colorOf,
      frames: view.frames,
      names: (u) => (u === 0 ? "root" : g.names[u]),
    });
  } catch (error) {
    message.textContent = "This page cannot show the graph: " + error.message;
    message.hidden = false;
    throw error;
  }
}

window.spantreePage = start();
