// The explore scenario of browser_test.js, on the bundled example: the
// parent and the history (Back, Forward, the URL's fragment, a reload),
// narrowing, widening, pruning and re-rooting by key, click and panel, the
// zoom keys, the help overlay, the pictures saved, the keyboard's focus and
// what is announced.
"use strict";

const assert = require("node:assert");
const {execFileSync} = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const {graph_facts, sleep, open_page, shot_file} = require("./session.js");

// The example's tree by names, and what follows from it.
function example_of(a, dir) {
  const csv = a.example;
  const html = path.join(dir, "example.html");
  execFileSync(a.spantree, ["--html", "-o", html, csv]);
  const graph = execFileSync(a.spantree, ["-l", csv]).toString();
  const facts = graph_facts(graph);
  const names = [""];
  for (const m of graph.matchAll(/@id=(\d+); @value="((?:[^"\\]|\\.)*)";/g)) {
    names[Number(m[1])] = m[2];
  }
  const lines = fs.readFileSync(csv, "utf8").trim().split("\n").map((l) => l.split(","));
  return {html, facts, names, lines};
}

// The walk's rule written out: from node x (a name), breadth-first, each
// node's links in input order. Returns name -> its parent's name.
function walk_from(lines, x) {
  const adjacent = new Map();
  const add = (u, v) => (adjacent.get(u) || adjacent.set(u, []).get(u)).push(v);
  for (const [u, v] of lines) {
    add(u, v);
    if (u !== v) add(v, u);
  }
  const parent = new Map([[x, ""]]), order = [x];
  for (let k = 0; k < order.length; ++k) {
    for (const o of adjacent.get(order[k])) {
      if (!parent.has(o)) {
        parent.set(o, order[k]);
        order.push(o);
      }
    }
  }
  return parent;
}

class explorer {
  constructor(s, e, url) {
    this.s = s;
    this.b = s.b;
    this.e = e;
    this.url = url;
  }
  node(name) {
    const u = this.e.names.indexOf(name);
    assert.ok(u > 0, "the example has " + name);
    return u;
  }
  hash() {
    return this.b.eval("location.hash");
  }
  async key(key, code, options) {
    await this.b.key(key, code, options);
    await this.s.settle();
  }
  async centred(name, what) {
    await this.s.assertCentred(name === "root" ? 0 : this.node(name), what);
  }
  // The nodes drawn, by page number.
  async drawn() {
    return new Set((await this.s.nodes()).map((d) => d.node));
  }
  async button(id) {
    await this.b.eval(`document.getElementById(${JSON.stringify(id)}).click()`);
    await this.s.settle();
  }
  // Whether a is u or above it in the page's own tree.
  above(a, u) {
    for (; u !== 0; u = this.e.facts.parent[u]) if (u === a) return true;
    return a === 0;
  }
  subtree(a) {
    const out = [];
    for (let u = 1; u < this.e.facts.n; ++u) if (this.above(a, u)) out.push(u);
    return out;
  }
  async hidden() {
    const counts = await this.s.text("counts");
    const m = /\nhidden ([\d,]+) nodes$/.exec(counts);
    const hidden = await this.s.eval("return p.hidden();");
    assert.strictEqual(m === null ? 0 : Number(m[1].replace(/,/g, "")), hidden, "the corner");
    return hidden;
  }
  async openPanel() {
    const c = await this.s.eval("return p.centre();");
    await this.b.click(Math.round(c.x), Math.round(c.y));
    await this.s.settle();
  }
  async panelButton(label) {
    await this.b.eval(`Array.from(document.querySelectorAll("#node-panel .actions button"))
                         .find((b) => b.textContent === ${JSON.stringify(label)}).click()`);
    await this.s.settle();
  }
}

async function check_parent_and_history(x) {
  const {s, b} = x;
  assert.strictEqual(await x.hash(), "", "no fragment at the start");
  await s.find("host-1045");
  assert.strictEqual(await x.hash(), "#node=" + x.node("host-1045"));
  const steps = await s.eval("return p.steps();");
  const since = await b.eval("performance.now()");
  await b.key("p", "KeyP");
  await s.settle();
  await x.centred("edge-fra1-b", "p");
  // a jump would draw one frame; the animation of 0.3 s draws more
  const frames = (await s.eval("return p.frames();")).filter((f) => f.at >= since).length;
  assert.ok(frames >= 3, `the parent comes animated: ${frames} frames`);
  await x.button("parent");
  await x.centred("core-fra1", "the Parent button");
  assert.strictEqual(await x.hash(), "#node=" + x.node("core-fra1"));
  assert.strictEqual(await s.eval("return p.steps();"), steps + 2, "each a step");
  await x.key("Backspace");
  await x.centred("edge-fra1-b", "Backspace");
  await x.button("back");
  await x.centred("host-1045", "the Back button");
  await b.eval("history.forward()");
  await s.settle();
  await x.centred("edge-fra1-b", "the browser's Forward");
  await x.key("Backspace", "Backspace", {shift: true});
  await x.centred("core-fra1", "Shift+Backspace");
  await b.eval("history.back()");
  await s.settle();
  await x.centred("edge-fra1-b", "the browser's Back");
  assert.strictEqual(await s.eval("return p.steps();"), steps + 2, "Back and Forward are no steps");
  // the node centred is announced, with its depth and links, once it stays
  const said = `edge-fra1-b, depth ${x.e.facts.depth[x.node("edge-fra1-b")] - 1}, ` +
      `${x.e.facts.degree[x.node("edge-fra1-b")]} links`;
  for (let i = 0; i < 50 && await s.text("announce") !== said; ++i) await sleep(100);
  assert.strictEqual(await s.text("announce"), said);
  for (const [k, code] of [["r", "KeyR"], ["Home", "Home"]]) {
    await x.key("p", "KeyP");
    await x.key(k, code);
    await x.centred("root", k);
  }
}

async function check_narrow_and_prune(x) {
  const {s, b} = x;
  const fra = x.node("core-fra1"), edge = x.node("edge-fra1-b"), host = x.node("host-1045");
  await s.find("core-fra1");
  // the smallest arc, seen from the centre, that holds core-fra1's children
  // (scene.test.js checks the room a narrowed subtree gets)
  const spread = async () => {
    const c = await s.eval("return p.centre();");
    const at = new Map((await s.nodes()).map((d) => [d.node, d]));
    const angles = x.subtree(fra).filter((u) => x.e.facts.parent[u] === fra && at.has(u))
                       .map((u) => Math.atan2(at.get(u).y - c.y, at.get(u).x - c.x))
                       .sort((p, q) => p - q);
    let widest = 2 * Math.PI + angles[0] - angles[angles.length - 1];
    for (let i = 1; i < angles.length; ++i) widest = Math.max(widest, angles[i] - angles[i - 1]);
    return 2 * Math.PI - widest;
  };
  const before = await spread();
  await x.key("n", "KeyN");
  assert.strictEqual(await x.hash(), `#narrow=${fra}&node=${fra}`);
  const kept = x.subtree(fra);
  for (const u of await x.drawn()) assert.ok(u === 0 || kept.includes(u), `${u} is hidden`);
  assert.strictEqual(await x.hidden(), x.e.facts.n - 1 - kept.length);
  const after = await spread();
  assert.ok(after > before + 0.1, `the children spread out: ${before} to ${after} rad`);
  await x.key("w", "KeyW");
  assert.strictEqual(await x.hash(), `#node=${fra}`);
  assert.strictEqual(await x.hidden(), 0, "w widens");

  // Shift-click prunes a node's subtree
  const e = (await s.nodes()).find((d) => d.node === edge);
  await b.click(Math.round(e.x), Math.round(e.y), {shift: true});
  await s.settle();
  assert.strictEqual(await x.hash(), `#prune=${edge}&node=${fra}`);
  const drawn = await x.drawn();
  for (const u of x.subtree(edge)) assert.ok(!drawn.has(u), `${x.e.names[u]} pruned`);
  assert.strictEqual(await x.hidden(), x.subtree(edge).length);
  // Prune in the node's panel: the centre goes to the parent
  await s.find("edge-ams1-a");
  await x.openPanel();
  await x.panelButton("Prune");
  const ams = x.node("edge-ams1-a");
  assert.strictEqual(await x.hash(), `#prune=${edge},${ams}&node=${x.e.facts.parent[ams]}`);
  // a node found that is hidden is shown again
  await s.find("host-1044");
  assert.strictEqual(await x.hash(), `#prune=${ams}&node=${x.node("host-1044")}`);
  await x.button("all");
  assert.strictEqual(await x.hidden(), 0, "Show all");

  // prune to a depth below the centre, which follows the centre
  await s.find("core-fra1");
  const depth = x.e.facts.depth;
  for (const [k, levels] of [["1", 1], ["2", 2], ["0", 0]]) {
    await x.key(k, "Digit" + k);
    assert.strictEqual(await x.hash(), `#depth=${levels}&node=${fra}`, k);
    const shown = await x.drawn();
    for (const u of x.subtree(fra)) {
      if (depth[u] > depth[fra] + levels) assert.ok(!shown.has(u), `${k}: ${x.e.names[u]}`);
    }
    assert.strictEqual(await x.hidden(),
                       x.subtree(fra).filter((u) => depth[u] > depth[fra] + levels).length, k);
  }
  // a click elsewhere: the cut moves with the centre once it is there
  const sw1 = x.node("lab-sw1"), at = await s.at(sw1);
  assert.ok(at, "lab-sw1 drawn");
  await b.click(Math.round(at.x), Math.round(at.y));
  await s.settle();
  await x.centred("lab-sw1", "a click with a depth");
  assert.strictEqual(await x.hash(), `#depth=0&node=${sw1}`);
  assert.strictEqual(await x.hidden(), x.subtree(sw1).length - 1, "below lab-sw1 hidden");
  await x.key("w", "KeyW");
  assert.strictEqual(await x.hidden(), 0, "w shows the depth again");
  await s.find("core-fra1");

  // widen toward the root: to the nearest ancestor with more than one child
  await s.find("host-1045");
  await x.key("n", "KeyN");
  await x.key("W", "KeyW", {shift: true});
  assert.strictEqual(await x.hash(), `#narrow=${edge}&node=${host}`);
  await x.key("Backspace");
  assert.strictEqual(await x.hash(), `#narrow=${host}&node=${host}`, "Back undoes it");
  await x.key("r", "KeyR");
  assert.strictEqual(await x.hash(), `#narrow=${host}&node=0`);
  await x.button("all");
}

async function check_reroot(x) {
  const {s, b} = x;
  const host = x.node("host-1045");
  await s.find("host-1045");
  await x.openPanel();
  assert.strictEqual(await s.eval("return p.panel();"), host);
  await x.key("R", "KeyR", {shift: true});
  assert.strictEqual(await x.hash(), `#root=${host}&node=${host}`);
  assert.strictEqual(await s.eval("return p.panel();"), -1, "the panel of the old numbers closed");
  await x.centred("host-1045", "Shift+R");
  // every node's parent as spantree --root would give it: the walk from host-1045
  const expect = walk_from(x.e.lines, "host-1045");
  for (const [name, parent] of expect) {
    const u = x.node(name);
    const got = await s.eval(`return p.parent(${u});`);
    assert.strictEqual(got === 0 ? "" : x.e.names[got], parent, "the parent of " + name);
  }
  assert.deepStrictEqual(
      await b.eval(`Array.from(document.querySelectorAll("#trail button, #trail .focus"),
                               (e) => e.textContent)`), ["root", "host-1045"]);
  // the other components keep their trees; "Lay out from here" in the panel
  const pc3 = x.node("lab-pc3"), sw1 = x.node("lab-sw1");
  assert.strictEqual(await s.eval(`return p.parent(${pc3});`), sw1);
  await s.find("lab-pc3");
  await x.openPanel();
  await x.panelButton("Lay out from here");
  assert.strictEqual(await x.hash(), `#root=${[host, pc3].sort((p, q) => p - q)}&node=${pc3}`);
  assert.strictEqual(await s.eval(`return p.depth(${pc3});`), 1);
  assert.strictEqual(await s.eval(`return p.parent(${sw1});`), pc3);
  assert.strictEqual(await s.eval(`return p.parent(${x.node("lab-pc2")});`), pc3);
  await x.key("Backspace");
  assert.strictEqual(await s.eval(`return p.parent(${pc3});`), sw1,
                     "Back: the component's tree as it was");
  assert.strictEqual(await s.eval(`return p.depth(${host});`), 1, "the other stays re-rooted");
  // a reload shows the same view
  await s.find("edge-fra1-a");
  await x.key("n", "KeyN");
  const fragment = await x.hash();
  await b.reload();
  await s.settle();
  assert.strictEqual(await x.hash(), fragment);
  await x.centred("edge-fra1-a", "after a reload");
  assert.strictEqual(await s.eval(`return p.depth(${host});`), 1, "re-rooted after a reload");
  assert.ok(await x.hidden() > 0, "narrowed after a reload");
}

async function check_fragments(x) {
  const {s, b} = x;
  const open = async (fragment) => {
    await b.open("about:blank");
    await b.open(x.url + fragment);
    await s.settle();
  };
  // a copied URL: its view
  const edge = x.node("edge-fra1-b"), ams = x.node("core-ams1");
  await open(`#prune=${ams}&narrow=${x.node("core-fra1")}&node=${edge}`);
  await x.centred("edge-fra1-b", "a copied URL");
  const drawn = await x.drawn();
  assert.ok(!drawn.has(ams) && !drawn.has(x.node("lab-sw1")), "narrowed and pruned");
  assert.strictEqual(await x.hidden(), x.e.facts.n - 1 - x.subtree(x.node("core-fra1")).length +
                                       x.subtree(ams).length);
  // a fragment that names no node, or cannot be read: the start, no error
  for (const bad of ["#node=abc", "#node=99999", `#narrow=${edge}`, "#node=1&node=2",
                     "#node=%zz", "#root=0&node=1", "#depth=-1&node=2", "#garbage"]) {
    await open(bad);
    await x.s.assertCentred(x.e.facts.start, bad);
    assert.strictEqual(await x.hidden(), 0, bad);
  }
  // other keys are passed over
  await open(`#zoom=3&node=${edge}`);
  await x.centred("edge-fra1-b", "a key of another name");
}

async function check_zoom_and_toggles(x) {
  const {s, b} = x;
  const radius = async () => (await s.eval("return p.centre();")).radius;
  const one = await radius();
  const cases = [[".", "Period", 1.25], [",", "Comma", 1], ["+", "Equal", 1.25],
                 ["+", "Equal", 1.5625], ["-", "Minus", 1.25], ["/", "Slash", 1]];
  for (const [k, code, zoom] of cases) {
    await x.key(k, code);
    assert.ok(Math.abs(await radius() - one * zoom) < 1e-6, `${k}: zoom ${zoom}`);
  }
  const pressed = () => b.eval(`document.getElementById("nontree").getAttribute("aria-pressed")`);
  await x.key("N", "KeyN", {shift: true});
  assert.strictEqual(await pressed(), "false", "N toggles nothing now");
  await x.key("t", "KeyT");
  assert.strictEqual(await pressed(), "true", "t toggles the non-tree links");
  assert.ok(await s.eval("return p.nonTreeDrawn();") > 0);
  await x.key("t", "KeyT");
  assert.strictEqual(await pressed(), "false");
}

async function check_help(x) {
  const {s, b} = x;
  const open = () => b.eval(`document.getElementById("help-box").open`);
  await x.key("?", "Slash", {shift: true});
  assert.strictEqual(await open(), true, "? opens the help");
  const rows = await b.eval(`Array.from(document.querySelectorAll("#help-box th"),
                                        (e) => e.textContent)`);
  for (const k of ["p", "Backspace, Shift+Backspace", "r, Home", "n", "w", "W", "1", "0 \u2013 9",
                   "Shift+R", ". or +", ", or -", "/", "t", "c", "?", "Escape",
                   "Shift+click a node", "Wheel, or two fingers", "Drag, or one finger"]) {
    assert.ok(rows.includes(k), "the help lists " + k);
  }
  assert.ok((await s.text("help-box")).includes(
      "In Walrus: the same spantree command with -l --color=depth instead of --html, then " +
      "File \u2192 Open, Color Scheme \u2192 RGB in its three colour menus, Node Label \u2192 " +
      "name, Rendering \u2192 Start."), "the way to the same graph in Walrus");
  const hash = await x.hash();
  await x.key("n", "KeyN");
  assert.strictEqual(await x.hash(), hash, "the page's keys wait while the help is open");
  await s.b.screenshot(shot_file(x.a, "help"));
  await x.key("Escape");
  assert.strictEqual(await open(), false, "Escape closes it");
  // the button pressed where the keyboard's focus is (a press of Enter,
  // which Firefox's driver does not turn into a click)
  await b.eval(`document.getElementById("help").focus(); document.activeElement.click()`);
  assert.strictEqual(await open(), true, "so does its button");
  assert.strictEqual(await b.eval("document.activeElement.getAttribute('aria-label')"),
                     "Close the help");
  await b.eval(`document.querySelector("#help-box .close").click()`);
  assert.strictEqual(await open(), false);
  assert.strictEqual(await b.eval("document.activeElement.id"), "help", "the focus back");
}

async function check_pictures(x) {
  const {s, b} = x;
  await s.find("core-fra1");
  await x.button("png");
  const png = await s.eval("return p.saved();");
  const size = await b.eval(`(() => { const c = document.getElementById("disk");
                                      return [c.width, c.height]; })()`);
  assert.deepStrictEqual(size, [1000, 800], "the canvas at 1000 x 800 device pixels");
  assert.strictEqual(png.type, "image/png");
  assert.strictEqual(png.name, "network.csv.png", "named after the page's title, the input's");
  assert.deepStrictEqual(png.head.slice(0, 8), [137, 80, 78, 71, 13, 10, 26, 10], "a PNG");
  const u32 = (at) => png.head.slice(at, at + 4).reduce((v, byte) => v * 256 + byte, 0);
  assert.deepStrictEqual([u32(16), u32(20)], size, "its size in device pixels");
  assert.ok(png.size > 10000, `${png.size} bytes`);

  await x.button("svg");
  const svg = await s.eval("return p.saved();");
  assert.strictEqual(svg.type, "image/svg+xml");
  assert.strictEqual(svg.name, "network.csv.svg");
  assert.strictEqual(svg.size, Buffer.byteLength(svg.text));
  const parsed = await b.eval(`(() => {
    const d = new DOMParser().parseFromString(${JSON.stringify(svg.text)}, "image/svg+xml");
    const root = d.documentElement;
    return {error: d.getElementsByTagName("parsererror").length, name: root.localName,
            svg: root.namespaceURI === "http://www.w3.org/2000/svg",
            width: root.getAttribute("width"), height: root.getAttribute("height"),
            texts: Array.from(d.getElementsByTagName("text"), (t) => t.textContent),
            starts: Array.from(d.getElementsByTagName("path"))
                .filter((e) => e.getAttribute("fill") !== "none")
                .reduce((sum, e) => sum + (e.getAttribute("d").match(/M/g) || []).length, 0)};
  })()`);
  assert.deepStrictEqual([parsed.error, parsed.name, parsed.svg, parsed.width, parsed.height],
                         [0, "svg", true, "1000", "800"]);
  const drawn = (await s.nodes()).length;
  // the legend as the page shows it: its lines, and a swatch each
  const legend = await b.eval(`Array.from(document.querySelectorAll("#legend .title, #legend li, " +
                                                                    "#legend .more"),
                                          (e) => e.textContent)`);
  const swatches = await b.eval(`document.querySelectorAll("#legend li").length`);
  assert.ok(swatches > 0, "the legend has colours");
  assert.strictEqual(parsed.starts, 1 + drawn + swatches, "the disk, every node, the swatches");
  for (const line of legend) assert.ok(parsed.texts.includes(line), line + " in the SVG");
  assert.strictEqual(await b.eval("document.title"), "network.csv");
  const labels = await s.eval("return p.labels();");
  assert.ok(labels.includes("core-fra1"), "the centre's name among the labels");
  for (const name of labels) assert.ok(parsed.texts.includes(name), name + " in the SVG");
}

async function check_keyboard(x) {
  const {s, b} = x;
  // a page opened afresh, at host-1045
  await s.find("host-1045");
  await b.reload();
  await s.settle();
  const expected = ["search", "home", "parent", "back", "all", "nontree", "colors", "png", "svg",
                    "help", "disk", "trail:root", "trail:core-fra1", "trail:edge-fra1-b"];
  // Headless Firefox never gives its window the focus, so that no element
  // there matches :focus or :focus-visible: the rings are seen in Chromium.
  const rings = await b.eval("document.hasFocus()");
  if (!rings) console.log("the window has no focus: focus rings not checked in this browser");
  assert.ok(rings || x.a.browser !== "chromium", "Chromium's window has the focus");
  const seen = [];
  for (let i = 0; i < expected.length; ++i) {
    await b.key("Tab", "Tab");
    const e = await b.eval(`(() => {
      const e = document.activeElement, style = getComputedStyle(e);
      return {id: e.id || (e.closest("#trail") ? "trail:" + e.textContent : e.tagName),
              name: e.getAttribute("aria-label") || e.textContent.trim(),
              outline: style.outlineStyle, width: parseFloat(style.outlineWidth)};
    })()`);
    seen.push(e.id);
    assert.ok(e.name !== "", `${e.id} has a name`);
    if (rings) {
      assert.ok(e.outline !== "none" && e.width >= 2, `${e.id}: a ring ${e.outline} ${e.width}`);
    }
  }
  assert.deepStrictEqual(seen, expected, "the order of Tab");
  // the focused button pressed
  await b.eval("document.activeElement.click()");
  await s.settle();
  await x.centred("edge-fra1-b", "the trail's button with the focus, pressed");
}

async function scenario_explore(a, dir) {
  const e = example_of(a, dir);
  const url = "file://" + e.html;
  const s = await open_page(a, dir, e.html);
  const x = new explorer(s, e, url);
  x.a = a;
  await check_parent_and_history(x);
  await check_narrow_and_prune(x);
  await check_reroot(x);
  await check_fragments(x);
  await check_zoom_and_toggles(x);
  await check_help(x);
  await check_pictures(x);
  await check_keyboard(x);
  return s;
}

module.exports = {scenario_explore};
