// Times the page opened at a hostile fragment: a chain of N links c0,c1 ...
// with a prune at every node (#prune=1,2,...,N&node=0), in headless
// Chromium and Firefox. One table row per browser; each figure the median
// of 3 loads, in ms, from the event to the end of the first frame after it
// (what the page's main thread takes to answer):
//   w       the key w at the root (all shown again)
//   search  the input of the name c(N - 10) in the search box
//   Enter   Enter in the box: the match centred, the prunes above it gone
// Each should answer within a frame budget of 100 ms.
//
//   node --experimental-websocket bench/page_prune_bench.js SPANTREE DIR [N]
//
// The chain's edge list and page are written into DIR; N is 150,000
// unless given.
"use strict";

const {execFileSync} = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const BUDGET_MS = 100;

// Loads url afresh and runs body in the page, with timed(f): the ms from
// calling f to the end of the next frame, the view then left to settle.
async function in_page(b, url, body) {
  await b.open("about:blank");
  await b.open(url);
  return b.eval(`window.spantreePage.then(async (p) => {
    const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    const settle = async () => {
      while (p.animating()) await frame();
      await frame();
    };
    const timed = async (f) => {
      const t = performance.now();
      f();
      await frame();
      const ms = performance.now() - t;
      await settle();
      return ms;
    };
    await settle();
    ${body}
  })`);
}

// The w, search and Enter of one load each (the search's and Enter's one).
async function answers(b, url, name) {
  const w = await in_page(b, url, `
    const ms = await timed(() => window.dispatchEvent(new KeyboardEvent("keydown", {key: "w"})));
    if (location.hash !== "#node=0") throw new Error("w left " + location.hash.slice(0, 80));
    return ms;`);
  const [search, enter] = await in_page(b, url, `
    const s = document.getElementById("search");
    s.focus();
    const search = await timed(() => {
      s.value = ${JSON.stringify(name)};
      s.dispatchEvent(new Event("input"));
    });
    const enter = await timed(() => s.dispatchEvent(new KeyboardEvent("keydown", {key: "Enter"})));
    if (!/^#node=\\d+$/.test(location.hash)) {
      throw new Error("Enter left " + location.hash.slice(0, 80));
    }
    return [search, enter];`);
  return [w, search, enter];
}

async function row(browserName, html, links) {
  const {browser} = require(`../tests/page/${browserName}.js`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "spantree-prune-bench-"));
  const b = await browser.launch(dir);
  try {
    const every = Array.from({length: links}, (_, i) => i + 1).join(",");
    const url = "file://" + path.resolve(html) + `#prune=${every}&node=0`;
    const w = [], search = [], enter = [];
    for (let i = 0; i < 3; ++i) {
      const [a, s, e] = await answers(b, url, `c${links - 10}`);
      w.push(a);
      search.push(s);
      enter.push(e);
    }
    if (b.errors.length > 0) throw new Error("page errors: " + b.errors.join("; "));
    const median = (v) => v.sort((x, y) => x - y)[1];
    const cells = [median(w), median(search), median(enter)];
    const within = cells.every((ms) => ms <= BUDGET_MS) ? "yes" : "no";
    return [browserName, links, (every.length / 1000).toFixed(0),
            ...cells.map((ms) => ms.toFixed(1)), within];
  } finally {
    await b.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

async function main() {
  const [spantree, dir, n = "150000"] = process.argv.slice(2);
  const links = Number(n);
  const csv = path.join(dir, `prune-chain-${links}.csv`);
  const html = path.join(dir, `prune-chain-${links}.html`);
  fs.writeFileSync(csv, Array.from({length: links}, (_, i) => `c${i},c${i + 1}\n`).join(""));
  execFileSync(spantree, ["--html", "-o", html, csv]);
  console.log(`| prunes at every node | links | fragment KB | w ms | search ms | Enter ms | ` +
              `within ${BUDGET_MS} ms |`);
  console.log("|---|---|---|---|---|---|---|");
  try {
    for (const browserName of ["chromium", "firefox"]) {
      console.log("| " + (await row(browserName, html, links)).join(" | ") + " |");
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
