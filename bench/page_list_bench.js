// Times the node's panel's list of neighbours on a star of N leaves (hub,
// leaf0 ... hub,leafN-1; N 100,000 unless given), in headless Chromium and
// Firefox: the hub's panel opened from the keys (Enter on the graph), then
// its list scrolled 300 times by 997 px, each from the scroll to the end of
// the next frame, and filtered once. One table row per browser, in ms:
//   open    Enter on the graph to the end of the frame that shows the panel
//   p50 p95 max   the scrolls' frames
//   filter  the text "leaf9" typed into the list's filter box, to its frame
// A smooth list keeps p95 within 25 ms.
//
//   node --experimental-websocket bench/page_list_bench.js SPANTREE DIR [N]
//
// The star's edge list and page are written into DIR.
"use strict";

const {execFileSync} = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const P95_BUDGET_MS = 25;
const SCROLLS = 300;

async function row(browserName, html, leaves) {
  const {browser} = require(`../tests/page/${browserName}.js`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "spantree-list-bench-"));
  const b = await browser.launch(dir);
  try {
    await b.open("file://" + path.resolve(html) + "#node=1");
    const r = await b.eval(`window.spantreePage.then(async (p) => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      while (p.animating()) await frame();
      await frame();
      const timed = async (f) => {
        const t = performance.now();
        f();
        await frame();
        return performance.now() - t;
      };
      const disk = document.getElementById("disk");
      disk.focus();
      const open = await timed(() => disk.dispatchEvent(
          new KeyboardEvent("keydown", {key: "Enter", bubbles: true})));
      const rows = document.querySelector("#node-panel .rows");
      const made = document.querySelectorAll("#node-panel .row").length;
      if (p.panel() !== 1 || rows === null) throw new Error("no panel for the hub");
      const scrolls = [];
      for (let i = 0; i < ${SCROLLS}; ++i) {
        scrolls.push(await timed(() => {
          rows.scrollTop = (rows.scrollTop + 997) % rows.scrollHeight;
        }));
      }
      const filterBox = document.querySelector("#node-panel .filter");
      const filter = await timed(() => {
        filterBox.value = "leaf9";
        filterBox.dispatchEvent(new Event("input"));
      });
      return {open, scrolls, filter, made,
              rowsMade: document.querySelectorAll("#node-panel .row").length};
    })`);
    if (b.errors.length > 0) throw new Error("page errors: " + b.errors.join("; "));
    const s = r.scrolls.sort((x, y) => x - y);
    const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
    return [browserName, leaves, r.rowsMade, r.open.toFixed(1), at(0.5).toFixed(1),
            at(0.95).toFixed(1), s[s.length - 1].toFixed(1), r.filter.toFixed(1),
            at(0.95) <= P95_BUDGET_MS ? "yes" : "no"];
  } finally {
    await b.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

async function main() {
  const [spantree, dir, n = "100000"] = process.argv.slice(2);
  const leaves = Number(n);
  const csv = path.join(dir, `list-star-${leaves}.csv`);
  const html = path.join(dir, `list-star-${leaves}.html`);
  fs.writeFileSync(csv, Array.from({length: leaves}, (_, i) => `hub,leaf${i}\n`).join(""));
  execFileSync(spantree, ["--html", "-o", html, csv]);
  console.log(`| neighbour list | neighbours | rows made | open ms | scroll p50 ms | p95 ms | ` +
              `max ms | filter ms | p95 within ${P95_BUDGET_MS} ms |`);
  console.log("|---|---|---|---|---|---|---|---|---|");
  try {
    for (const browserName of ["chromium", "firefox"]) {
      console.log("| " + (await row(browserName, html, leaves)).join(" | ") + " |");
    }
  } finally {
    fs.rmSync(csv, {force: true});
    fs.rmSync(html, {force: true});
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
