// Measures the page's further trees (--tree after the first) in headless
// Chromium: for each set of trees one table row with the page's size, what
// the trees after the first add to it per node (in the HTML and in the
// data before deflating), the time to the first picture, the time from
// the tree control's change to the first frame of each further tree (the
// first time it is shown, its tree built and laid out), Shift+R there on
// the node numbered in the middle to its first frame, and the browser's
// resident memory at the end.
//
//   node bench/page_trees_bench.js [--rounds N] [--rows N] SPANTREE INPUT [SPANTREE_OPTION...]
//
// INPUT needs a numeric third column, read as -a 3=w in every row (the
// page carries it) and weighing the max tree.
// The rows: --tree bfs alone; with bfs:degree:degree; with max:w; with
// both (the first N of them with --rows). Each figure is the median of
// three loads (N with --rounds).
"use strict";

const {execFileSync} = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const {tree_rss} = require("./process_memory.js");
const zlib = require("node:zlib");
const {browser} = require("../tests/page/chromium.js");

const SETS = [["bfs"], ["bfs", "bfs:degree:degree"], ["bfs", "max:w"],
              ["bfs", "bfs:degree:degree", "max:w"]];

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor((v.length - 1) / 2)];

function data_bytes(html) {
  const page = fs.readFileSync(html, "utf8");
  const open = 'type="application/octet-stream">';
  const from = page.indexOf(open) + open.length;
  return zlib.inflateSync(Buffer.from(page.slice(from, page.indexOf("</script>", from)),
                                      "base64")).length;
}

// The time from an action in the page to its second frame after it, in s.
const TIMED = (action) => `window.spantreePage.then(async (p) => {
  const begin = performance.now();
  ${action}
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  while (p.animating()) await new Promise((r) => setTimeout(r, 10));
  return (performance.now() - begin) / 1000;
})`;

async function main() {
  const args = process.argv.slice(2);
  let rounds = 3, rows = SETS.length;
  while (args[0] === "--rounds" || args[0] === "--rows") {
    if (args.shift() === "--rounds") rounds = Number(args.shift());
    else rows = Number(args.shift());
  }
  const [spantree, input, ...options] = args;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "spantree-trees-bench-"));
  const b = await browser.launch(dir);
  try {
    console.log("| trees | nodes | HTML MB | HTML B/node/tree | data B/node/tree | open s | " +
                "switch s | Shift+R s | browser MB |");
    console.log("|---|---|---|---|---|---|---|---|---|");
    let one = null;
    for (const set of SETS.slice(0, rows)) {
      const html = path.join(dir, "page.html");
      execFileSync(spantree, ["--html", "-q", "-a", "3=w", ...options,
                              ...set.flatMap((r) => ["--tree", r]), "-o", html, input]);
      const size = fs.statSync(html).size, data = data_bytes(html);
      const opens = [], switches = set.slice(1).map(() => []), reroots = [];
      let nodes = 0, memory = 0;
      for (let round = 0; round < rounds; ++round) {
        await b.open("file://" + html);
        const r = await b.eval("window.spantreePage.then((p) => ({t: p.timing, c: p.counts}))");
        opens.push(r.t.firstFrame / 1000);
        nodes = r.c.nodes + 1;
        for (let k = 1; k < set.length; ++k) {
          switches[k - 1].push(await b.eval(TIMED(`const c = document.getElementById("tree");
            c.selectedIndex = ${k}; c.dispatchEvent(new Event("change"));`)));
        }
        if (set.length > 1) {
          // the last tree's Shift+R at the node in the middle of the numbers
          await b.eval(`window.spantreePage.then(async (p) => {
            const s = document.getElementById("search");
            s.value = p.names(Math.ceil(p.counts.nodes / 2));
            s.dispatchEvent(new Event("input"));
            s.dispatchEvent(new KeyboardEvent("keydown", {key: "Enter"}));
            s.blur();
            while (p.animating()) await new Promise((r) => setTimeout(r, 20));
          })`);
          reroots.push(await b.eval(TIMED(`window.dispatchEvent(new KeyboardEvent("keydown",
            {key: "R", shiftKey: true}));`)));
        }
        memory = Math.max(memory, tree_rss(b.child.pid));
      }
      if (b.errors.length > 0) throw new Error("page errors: " + b.errors.join("; "));
      if (one === null) one = {size, data};
      const further = set.length - 1;
      const per = (v, w) => (further === 0 ? "-" : ((v - w) / nodes / further).toFixed(3));
      console.log("| " + [set.join(" "), nodes, (size / 1e6).toFixed(1), per(size, one.size),
                          per(data, one.data), median(opens).toFixed(2),
                          switches.map((s) => median(s).toFixed(2)).join(", ") || "-",
                          reroots.length ? median(reroots).toFixed(2) : "-",
                          (memory / 1e6).toFixed(0)].join(" | ") + " |");
    }
  } finally {
    await b.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
