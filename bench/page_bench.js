// Opens pages made by spantree --html in headless Chromium or Firefox and
// prints one table row each: bytes against the size budget, the time to the
// first picture, the frame times of a scripted drag, and the search's time
// per keystroke.
//
//   node --experimental-websocket bench/page_bench.js NAME HTML EMPTY_HTML WRITE_SECONDS [VARIANT]
//
// NAME names the row, EMPTY_HTML is the page of an empty edge list (the
// page's own code). VARIANT, a comma-separated list: firefox (in Firefox
// rather than Chromium; needs node's WebSocket), nontree (non-tree links
// shown during the drag), hub (the node with the most links centred and,
// under the pointer, hovered during the drag), pruned (with hub: the view
// pruned to the hub's children, 1, before the drag). Definitions:
//   open      navigation start to the end of the first frame (median of 3 loads)
//   layout    the part of open spent laying the tree out
//   browser   resident memory of all of Chromium's processes after a load, the most of
//             3 (pages shared between processes counted in each)
//   render    time inside the page's draw function per frame of the drag
//             (this and the figures below each the median of three drags)
//   frame     time between frames during the drag (what a user sees; 16.7 ms
//             at best, the display's rate), of the frames after which a
//             pointer move came within 16.7 ms: after the others the page had
//             nothing to draw, and the time tells of the input's delivery
//   drawn     nodes drawn in the median frame of the drag; visited, looked at
//   search    the longest time of the search box's input handler over the
//             keystrokes of typing a name (node n/2's) one character at a
//             time, 3 s after the first picture (by when the page has
//             lowered the names for the search, in slices)
//   budget    12 bytes per link + 12 per node + the names + the page's own code
"use strict";

const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const {tree_rss} = require("./process_memory.js");

function percentile(values, p) {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.min(v.length - 1, Math.floor(p * v.length))];
}

// Centres the node with the most links through the search box; returns it.
async function centre_hub(b) {
  return b.eval(`window.spantreePage.then(async (p) => {
    let hub = 1;
    for (let u = 2; u <= p.counts.nodes; ++u) if (p.links(u) > p.links(hub)) hub = u;
    const s = document.getElementById("search");
    s.value = p.names(hub);
    s.dispatchEvent(new Event("input"));
    s.dispatchEvent(new KeyboardEvent("keydown", {key: "Enter"}));
    s.blur();
    while (p.animating()) await new Promise((r) => setTimeout(r, 20));
    await new Promise((r) => setTimeout(r, 100));
    return hub;
  })`);
}

// The longest time, in ms, of the search box's input handler while a name
// is typed into it.
async function search_ms(b) {
  return b.eval(`window.spantreePage.then(async (p) => {
    await new Promise((r) => setTimeout(r, 3000 - (performance.now() - p.timing.firstFrame)));
    const name = p.names(Math.ceil(p.counts.nodes / 2));
    const s = document.getElementById("search");
    let longest = 0;
    for (let k = 1; k <= Math.min(name.length, 8); ++k) {
      s.value = name.slice(0, k);
      const begin = performance.now();
      s.dispatchEvent(new Event("input"));
      longest = Math.max(longest, performance.now() - begin);
    }
    s.value = "";
    s.dispatchEvent(new Event("input"));
    return longest;
  })`);
}

async function drag(b) {
  const since = await b.eval(`(() => {
    window.benchMoves = [];
    document.getElementById("disk").addEventListener("pointermove",
                                                     () => window.benchMoves.push(performance.now()));
    return performance.now();
  })()`);
  const cx = 500, cy = 400;
  await b.mouse("mouseMoved", cx, cy);
  await b.mouse("mousePressed", cx, cy, {button: "left", buttons: 1, clickCount: 1});
  // Moves every 4 ms, not waiting for each to be handled: the browser
  // coalesces them into one per frame, so frames follow as fast as the page
  // draws them.
  const steps = 600, sent = [];
  for (let i = 1; i <= steps; ++i) {
    const a = (i / steps) * 4 * Math.PI;
    sent.push(b.mouse("mouseMoved", Math.round(cx + 300 * Math.sin(a)),
                      Math.round(cy + 250 * Math.sin(a / 2)), {button: "left", buttons: 1}));
    await new Promise((r) => setTimeout(r, 4));
  }
  await Promise.all(sent);
  await b.mouse("mouseReleased", cx, cy, {button: "left", buttons: 0, clickCount: 1});
  await new Promise((r) => setTimeout(r, 100));
  const frames = (await b.eval("window.spantreePage.then((p) => p.frames())"))
                     .filter((f) => f.at >= since);
  const moves = await b.eval("window.benchMoves");
  const render = frames.map((f) => f.ms);
  // The intervals in which the page had a move to show by the next display
  // frame: without one it draws nothing, and the interval tells of the
  // input's delivery, not of the page.
  const gaps = [];
  for (let i = 1, m = 0; i < frames.length; ++i) {
    const from = frames[i - 1].at;
    while (m < moves.length && moves[m] <= from) ++m;
    if (m < moves.length && moves[m] <= from + 1000 / 60) gaps.push(frames[i].at - from);
  }
  return {frames: frames.length, render95: percentile(render, 0.95),
          frame95: percentile(gaps, 0.95), drawn: percentile(frames.map((f) => f.drawn), 0.5),
          visited: percentile(frames.map((f) => f.visited), 0.5)};
}

async function main() {
  const [name, html, empty, writeSeconds, variant = ""] = process.argv.slice(2);
  const flags = new Set(variant.split(",").filter((f) => f !== ""));
  for (const f of flags) {
    if (!["firefox", "nontree", "hub", "pruned"].includes(f)) throw new Error("unknown variant " + f);
  }
  const {browser} = require(flags.has("firefox") ? "../tests/page/firefox.js"
                                                 : "../tests/page/chromium.js");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "spantree-page-bench-"));
  const b = await browser.launch(dir);
  try {
    const opens = [], layouts = [];
    let counts = null, memory = 0;
    for (let i = 0; i < 3; ++i) {
      await b.open("file://" + path.resolve(html));
      const r = await b.eval("window.spantreePage.then((p) => ({t: p.timing, c: p.counts}))");
      opens.push(r.t.firstFrame);
      layouts.push(r.t.laidOut - r.t.read);
      counts = r.c;
      memory = Math.max(memory, tree_rss(b.child.pid));
    }
    const searchMs = await search_ms(b);
    if (flags.has("nontree")) await b.eval(`document.getElementById("nontree").click()`);
    if (flags.has("hub")) {
      const hub = await centre_hub(b);
      if (flags.has("pruned")) {
        await b.key("1", "Digit1");
        await b.eval(`window.spantreePage.then(async (p) => {
          while (p.animating()) await new Promise((r) => setTimeout(r, 20));
          await new Promise((r) => setTimeout(r, 100));
        })`);
      }
      await b.mouse("mouseMoved", 500, 400);
      await b.eval("new Promise((r) => setTimeout(r, 100))");
      const hovered = await b.eval("window.spantreePage.then((p) => p.hovered())");
      if (hovered !== hub) throw new Error(`the hub ${hub} is not hovered (${hovered} is)`);
    }
    // three drags, each figure the median of the three
    const drags = [await drag(b), await drag(b), await drag(b)];
    const d = {};
    for (const key of Object.keys(drags[0])) d[key] = percentile(drags.map((x) => x[key]), 0.5);
    if (b.errors.length > 0) throw new Error("page errors: " + b.errors.join("; "));
    // the names as the page holds them, in UTF-8: for the generated
    // inputs, the input's bytes
    const nameBytes = await b.eval(`window.spantreePage.then((p) => {
      const encoder = new TextEncoder();
      let total = 0;
      for (let i = 1; i <= ${counts.nodes}; ++i) total += encoder.encode(p.names(i)).length;
      return total;
    })`);
    const bytes = fs.statSync(html).size, code = fs.statSync(empty).size;
    const budget = 12 * counts.links + 12 * (counts.nodes + 1) + nameBytes + code;
    const what = [flags.has("firefox") ? "Firefox" : "", flags.has("nontree") ? "non-tree" : "",
                  flags.has("hub") ? "hub hovered" : "",
                  flags.has("pruned") ? "pruned to its children" : ""].filter((w) => w !== "").join(", ");
    const row = [
      what === "" ? name : `${name} (${what})`, counts.links, counts.nodes + 1, (bytes / 1e6).toFixed(1),
      ((bytes - code) / counts.links).toFixed(2), (bytes / budget).toFixed(2),
      Number(writeSeconds).toFixed(2), (percentile(opens, 0.5) / 1000).toFixed(2),
      (percentile(layouts, 0.5) / 1000).toFixed(2),
      (memory / 1e6).toFixed(0), d.render95.toFixed(1), d.frame95.toFixed(1), d.drawn,
      d.visited, searchMs.toFixed(1),
    ];
    console.log("| " + row.join(" | ") + " |");
  } finally {
    await b.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
