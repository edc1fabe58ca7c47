// Times the page's navigation scripts (re-rooting, narrowing, pruning) on
// pages made by spantree --html, one table row per page: under Node (the
// engine of Chromium) with the scripts of src/page/, or with --chromium
// inside the page itself, in headless Chromium.
//
//   node bench/page_nav_bench.js [--chromium] PAGE.html...
//
// for example on bench/gen's uniform graph of 5 M links (1 M nodes):
//   spantree_gen uniform 5000000 1 > u.csv && spantree --html -o u.html u.csv
// Columns (medians of 5 runs, in seconds; the graph read once):
//   order B/link  bytes of the data's input order per link, before deflating
//   order         input_order: every node's links in input order, read once
//   reroot        reroot_graph from a node of the largest component (its
//                 middle number), with the order read
//   +tree +layout build_tree and layout_tree of the re-rooted graph
//   narrow        shown_view narrowed to the node whose subtree is nearest
//                 10,000 nodes (shown: the nodes it shows), then layout_tree
//                 of what is shown
//   prune         shown_view with the largest subtree below the largest
//                 component's first node pruned, then layout_tree
//   whole         layout_tree of the whole tree: what widening back lays out
//                 unless the whole layout was kept (shown_view itself
//                 answers "all" at once when nothing is hidden)
"use strict";

const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const vm = require("node:vm");
const zlib = require("node:zlib");

// The row's cells for graph g, with the page's functions in page; runs in
// Node and, as its text, in the page.
function measure(page, SHOW_ALL, g) {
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
  const order = timed(() => page.input_order(g, tree));

  // the largest component: its first node and size
  let first = 0, size = 0;
  for (let i = 1; i < n;) {
    let end = i + 1;
    while (end < n && g.parent[end] !== 0) ++end;
    if (end - i > size) [first, size] = [i, end - i];
    i = end;
  }
  const reroot = timed(() => page.reroot_graph(g, order.result, [first + Math.floor(size / 2)]));
  const moved = timed(() => page.build_tree(reroot.result));
  const laid = timed(() => page.layout_tree(moved.result));

  const sizes = new Float64Array(n).fill(1);
  for (let i = n - 1; i > 0; --i) sizes[g.parent[i]] += sizes[i];
  let near = 1, big = first;
  for (let i = 1; i < n; ++i) {
    if (Math.abs(sizes[i] - 10000) < Math.abs(sizes[near] - 10000)) near = i;
    if (g.parent[i] === first && (big === first || sizes[i] > sizes[big])) big = i;
  }
  const narrow = timed(() => page.shown_view(tree, {...SHOW_ALL, narrow: [near]}, near));
  const narrowLaid = timed(() => page.layout_tree(narrow.result.tree));
  const prune = timed(() => page.shown_view(tree, {...SHOW_ALL, prune: [big]}, 0));
  const pruneLaid = timed(() => page.layout_tree(prune.result.tree));
  const whole = timed(() => page.layout_tree(tree));
  const s = (t) => t.seconds.toFixed(3);
  return [links, n, size, (g.order.length / links).toFixed(2), s(order), s(reroot), s(moved),
          s(laid), narrow.result.tree.numNodes, s(narrow), s(narrowLaid),
          prune.result.tree.numNodes, s(prune), s(pruneLaid), s(whole)];
}

function node_row(html) {
  const page = vm.createContext({TextDecoder, performance});
  for (const f of ["hyperbolic.js", "graph.js", "layout.js", "reroot.js", "visibility.js"]) {
    const file = path.join(__dirname, "..", "src", "page", f);
    vm.runInContext(fs.readFileSync(file, "utf8"), page, {filename: file});
  }
  const text = fs.readFileSync(html, "utf8");
  const open = 'type="application/octet-stream">';
  const from = text.indexOf(open) + open.length;
  const base64 = text.slice(from, text.indexOf("</script>", from));
  const g = page.read_graph(new Uint8Array(zlib.inflateSync(Buffer.from(base64, "base64"))));
  return measure(page, vm.runInContext("SHOW_ALL", page), g);
}

async function chromium_row(b, html) {
  await b.open("file://" + path.resolve(html));
  return b.eval(`window.spantreePage.then(async () => {
    const g = read_graph(await inflate(document.getElementById("graph-data").textContent));
    return (${measure})(window, SHOW_ALL, g);
  })`);
}

async function main() {
  const args = process.argv.slice(2);
  const inChromium = args[0] === "--chromium";
  const pages = inChromium ? args.slice(1) : args;
  console.log("| page | links | nodes | largest | order B/link | order s | reroot s | +tree s | " +
              "+layout s | narrowed shown | narrow s | +layout s | pruned shown | prune s | " +
              "+layout s | whole s |");
  console.log("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|");
  let b = null, dir = null;
  try {
    if (inChromium) {
      const {browser} = require("../tests/page/chromium.js");
      dir = fs.mkdtempSync(path.join(os.tmpdir(), "spantree-nav-bench-"));
      b = await browser.launch(dir);
    }
    for (const html of pages) {
      const cells = inChromium ? await chromium_row(b, html) : node_row(html);
      console.log("| " + [path.basename(html), ...cells].join(" | ") + " |");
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
