// Times the page's navigation scripts under Node (the engine of Chromium)
// on pages made by spantree --html, one table row per page:
//
//   node bench/page_nav_bench.js PAGE.html...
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
const path = require("node:path");
const vm = require("node:vm");
const zlib = require("node:zlib");

const PAGE_DIR = path.join(__dirname, "..", "src", "page");
const page = vm.createContext({TextDecoder});
for (const f of ["hyperbolic.js", "graph.js", "layout.js", "reroot.js", "visibility.js"]) {
  vm.runInContext(fs.readFileSync(path.join(PAGE_DIR, f), "utf8"), page, {filename: f});
}
const SHOW_ALL = vm.runInContext("SHOW_ALL", page);

function data_of(html) {
  const text = fs.readFileSync(html, "utf8");
  const open = 'type="application/octet-stream">';
  const from = text.indexOf(open) + open.length;
  return new Uint8Array(zlib.inflateSync(Buffer.from(text.slice(from, text.indexOf("</script>", from)), "base64")));
}

// The median time of runs calls of f, in seconds, and f's last result.
function timed(f, runs = 5) {
  const times = [];
  let result;
  for (let i = 0; i < runs; ++i) {
    const t = process.hrtime.bigint();
    result = f();
    times.push(Number(process.hrtime.bigint() - t) / 1e9);
  }
  times.sort((a, b) => a - b);
  return {seconds: times[Math.floor(runs / 2)], result};
}

function row(html) {
  const g = page.read_graph(data_of(html));
  const tree = page.build_tree(g);
  const n = g.numNodes, links = tree.counts.links;
  const order = timed(() => page.input_order(g));
  const input = order.result;

  // the largest component's first node and range
  let first = 0, size = 0;
  for (let i = 1, c = 0; i < n; ++i) {
    if (g.parent[i] !== 0) continue;
    let end = i + 1;
    while (end < n && g.parent[end] !== 0) ++end;
    if (end - i > size) [first, size] = [i, end - i];
    i = end - 1;
    ++c;
  }
  const x = first + Math.floor(size / 2);
  const reroot = timed(() => page.reroot_graph(g, input, [x]));
  const moved = timed(() => page.build_tree(reroot.result));
  const laid = timed(() => page.layout_tree(moved.result));

  const sizes = new Float64Array(n).fill(1);
  for (let i = n - 1; i > 0; --i) sizes[g.parent[i]] += sizes[i];
  let near = 1, big = 0;
  for (let i = 1; i < n; ++i) {
    if (Math.abs(sizes[i] - 10000) < Math.abs(sizes[near] - 10000)) near = i;
    if (g.parent[i] === first && (big === 0 || sizes[i] > sizes[big])) big = i;
  }
  const narrowed = {...SHOW_ALL, narrow: [near]}, pruned = {...SHOW_ALL, prune: [big || first]};
  const narrow = timed(() => page.shown_view(tree, narrowed, near));
  const narrowLaid = timed(() => page.layout_tree(narrow.result.tree));
  const prune = timed(() => page.shown_view(tree, pruned, 0));
  const pruneLaid = timed(() => page.layout_tree(prune.result.tree));
  const whole = timed(() => page.layout_tree(tree));
  const s = (t) => t.seconds.toFixed(3);
  const cells = [
    path.basename(html), links, n, size, (g.order.length / links).toFixed(2), s(order), s(reroot),
    s(moved), s(laid), narrow.result.tree.numNodes, s(narrow), s(narrowLaid),
    prune.result.tree.numNodes, s(prune), s(pruneLaid), s(whole),
  ];
  console.log("| " + cells.join(" | ") + " |");
}

console.log("| page | links | nodes | largest | order B/link | order s | reroot s | +tree s | " +
            "+layout s | narrowed shown | narrow s | +layout s | pruned shown | prune s | " +
            "+layout s | whole s |");
console.log("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|");
for (const html of process.argv.slice(2)) row(html);
