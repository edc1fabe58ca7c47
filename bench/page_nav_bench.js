// Times the page's navigation (re-rooting, narrowing, pruning, widening) on
// pages made by spantree --html, one table row per page: its scripts under
// Node (the engine of Chromium) with the scripts of src/page/, or with
// --chromium inside the page itself, in headless Chromium, where a second
// table times the same moves made with the page's keys.
//
//   NODE_PATH=build/tests/page-npm/node_modules node bench/page_nav_bench.js [--chromium] PAGE.html...
//
// (NODE_PATH: where the build installed what tests/page/package.json names.)
//
// for example on bench/gen's uniform graph of 5 M links (1 M nodes):
//   spantree_gen uniform 5000000 1 > u.csv && spantree --html -o u.html u.csv
// Columns of the first table (medians of 5 runs, in seconds; the graph read
// once):
//   order B/link  bytes of the data's input order per link, before deflating
//   order         input_order_reader: every node's links in input order, read once
//   reroot        reroot_graph from a node of the largest component (its
//                 middle number), with the order read: the graph and its tree
//   +scene        the re-rooted tree's scene (scene.js: its layout, placed
//                 as frames ask, and its frame walk), its colours and the
//                 walk of a first frame at its root
//   narrow        shown_view narrowed to the node whose subtree is nearest
//                 10,000 nodes (shown: the nodes it shows), then its scene
//                 and the walk of a first frame
//   prune         the same with the largest subtree below the largest
//                 component's first node pruned
//   whole         the whole tree's scene and a first frame's walk: what
//                 widening back takes where the page had not kept it
// The second table (--chromium), seconds from the key's event to the end of
// the first frame that shows the new view, each the median of 3:
//   n             narrowing with the node of about 10,000 below centred
//   w             widening back from there
//   R             Shift+R at nodes about the largest component's middle, the
//                 input order read beforehand (the page reads it while idle)
"use strict";

const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const {load_page} = require("../tests/page/load.js");

// The row's cells for graph g, with the page's functions in page; runs in
// Node and, as its text, in the page.
function measure(page, g) {
  const timed = (f) => {
    const times = [];
    let result;
    for (let i = 0; i < 5; ++i) {
      const t = performance.now();
      result = f();
      times.push((performance.now() - t) / 1000);
    }
    times.sort((a, b) => a - b);
    return {seconds: times[2], result};
  };
  const tree = page.build_tree(g);
  const n = g.numNodes, links = tree.counts.links;
  const order = timed(() => page.input_order_reader(g, tree)(Infinity));
  const hides = (h) => ({narrow: [], prune: [], depth: null, ...h});
  // a scene and the walk of a first frame at node u
  const framed = (base, shown, u) => {
    const scene = page.create_scene(base, shown);
    scene.colors(false);
    scene.walk.run(scene.local === null ? u : scene.local[u], page.mobius_identity(), 500, 400,
                   384);
    return scene;
  };

  // the largest component: its first node and size
  let first = 0, size = 0;
  for (let i = 1; i < n;) {
    let end = i + 1;
    while (end < n && g.parent[end] !== 0) ++end;
    if (end - i > size) [first, size] = [i, end - i];
    i = end;
  }
  const reroot = timed(() => page.reroot_graph(g, tree, order.result,
                                               [first + Math.floor(size / 2)]));
  const r = reroot.result;
  const rerooted = timed(() => framed(page.create_base(r.graph, r.tree), {all: true}, first));

  const sizes = new Float64Array(n).fill(1);
  for (let i = n - 1; i > 0; --i) sizes[g.parent[i]] += sizes[i];
  let near = 1, big = first;
  for (let i = 1; i < n; ++i) {
    if (Math.abs(sizes[i] - 10000) < Math.abs(sizes[near] - 10000)) near = i;
    if (g.parent[i] === first && (big === first || sizes[i] > sizes[big])) big = i;
  }
  const base = page.create_base(g, tree);
  const narrowed = timed(() => {
    const shown = page.shown_view(tree, hides({narrow: [near]}), near);
    return {shown, scene: framed(base, shown, near)};
  });
  const pruned = timed(() => {
    const shown = page.shown_view(tree, hides({prune: [big]}), 0);
    return {shown, scene: framed(base, shown, 0)};
  });
  const whole = timed(() => framed(page.create_base(g, tree), {all: true}, 0));
  const s = (t) => t.seconds.toFixed(3);
  return [links, n, size, (g.order.length / links).toFixed(2), s(order), s(reroot), s(rerooted),
          narrowed.result.shown.tree.numNodes, s(narrowed), pruned.result.shown.tree.numNodes,
          s(pruned), s(whole)];
}

// The second table's cells: the moves made with keys in the page, each
// from the key's event to the end of the next frame.
async function keys_row(b) {
  return b.eval(`window.spantreePage.then(async (p) => {
    const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    const settle = async () => {
      while (p.animating()) await frame();
      await frame();
    };
    const key = async (k, shift = false) => {
      const t = performance.now();
      window.dispatchEvent(new KeyboardEvent("keydown", {key: k, shiftKey: shift}));
      await new Promise((r) => requestAnimationFrame(() => r()));
      const s = (performance.now() - t) / 1000;
      await settle();
      return s;
    };
    const go = async (u) => {
      location.hash = "#node=" + u;
      await frame();
      await settle();
    };
    const n = p.counts.nodes + 1;
    const parents = new Int32Array(n), sizes = new Float64Array(n).fill(1);
    for (let i = 1; i < n; ++i) parents[i] = p.parent(i);
    for (let i = n - 1; i > 0; --i) sizes[parents[i]] += sizes[i];
    let near = 1, first = 0, size = 0;
    for (let i = 1; i < n; ++i) {
      if (Math.abs(sizes[i] - 10000) < Math.abs(sizes[near] - 10000)) near = i;
      if (parents[i] === 0 && sizes[i] > size) [first, size] = [i, sizes[i]];
    }
    const median = (v) => v.sort((a, b) => a - b)[1].toFixed(3);
    const narrow = [], widen = [], reroot = [];
    for (let i = 0; i < 3; ++i) {
      await go(near);
      narrow.push(await key("n"));
      widen.push(await key("w"));
    }
    while (!p.orderReady()) await new Promise((r) => setTimeout(r, 50));
    for (let i = 0; i < 3; ++i) {
      // from nodes about the largest component's middle, each new (the
      // page keeps the last re-rooting)
      await go(first + Math.floor(size / 2) + 1000 * i);
      reroot.push(await key("R", true));
    }
    return [median(narrow), median(widen), median(reroot)];
  })`);
}

function node_row(html) {
  const page = load_page("hyperbolic.js", "graph.js", "colors.js", "layout.js", "frame_walk.js",
                         "reroot.js", "visibility.js", "scene.js");
  const text = fs.readFileSync(html, "utf8");
  const open = 'type="application/octet-stream">';
  const from = text.indexOf(open) + open.length;
  const base64 = text.slice(from, text.indexOf("</script>", from));
  const g = page.read_graph(new Uint8Array(zlib.inflateSync(Buffer.from(base64, "base64"))));
  return measure(page, g);
}

async function chromium_row(b, html) {
  await b.open("file://" + path.resolve(html));
  return b.eval(`window.spantreePage.then(async () => {
    const g = read_graph(await inflate(document.getElementById("graph-data").textContent));
    return (${measure})(window, g);
  })`);
}

async function main() {
  const args = process.argv.slice(2);
  const inChromium = args[0] === "--chromium";
  const pages = inChromium ? args.slice(1) : args;
  const rows = [];
  let b = null, dir = null;
  try {
    if (inChromium) {
      const {browser} = require("../tests/page/chromium.js");
      dir = fs.mkdtempSync(path.join(os.tmpdir(), "spantree-nav-bench-"));
      b = await browser.launch(dir);
    }
    console.log("| page | links | nodes | largest | order B/link | order s | reroot s | " +
                "+scene s | narrowed shown | narrow s | pruned shown | prune s | whole s |");
    console.log("|---|---|---|---|---|---|---|---|---|---|---|---|---|");
    for (const html of pages) {
      const cells = inChromium ? await chromium_row(b, html) : node_row(html);
      console.log("| " + [path.basename(html), ...cells].join(" | ") + " |");
      if (inChromium) rows.push([path.basename(html), ...(await keys_row(b))]);
    }
    if (inChromium) {
      console.log("\n| page (keys) | n s | w s | Shift+R s |\n|---|---|---|---|");
      for (const row of rows) console.log("| " + row.join(" | ") + " |");
    }
  } finally {
    if (b) await b.close();
    if (dir) fs.rmSync(dir, {recursive: true, force: true});
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
