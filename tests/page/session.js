// What the browser scenarios share: the facts of a graph file, a page
// opened in a browser and what can be asked of it, and the browser to close.
"use strict";

const assert = require("node:assert");
const {execFileSync, spawnSync} = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const {hub_graph} = require("./hub_graph.js");

// What the graph file says about every node.
function graph_facts(graphFile) {
  const links = [...graphFile.matchAll(/@source=(\d+); @destination=(\d+);/g)]
                    .map((m) => [Number(m[1]), Number(m[2])]);
  const treeBlock = graphFile.slice(graphFile.indexOf("@name=$tree_link;"));
  const tree = [...treeBlock.matchAll(/@id=(\d+); @value=T;/g)].map((m) => Number(m[1]));
  const n = Number(/@numNodes=(\d+);/.exec(graphFile)[1]);
  const parent = new Array(n).fill(0);
  const isTree = new Set(tree);
  for (const p of tree) parent[links[p][1]] = links[p][0];
  const depth = new Array(n).fill(0), component = new Array(n).fill(-1);
  let components = 0;
  for (let i = 1; i < n; ++i) {
    depth[i] = depth[parent[i]] + 1;
    component[i] = parent[i] === 0 ? components++ : component[parent[i]];
  }
  const degree = new Array(n).fill(0), nonTree = new Array(n).fill(0);
  links.forEach(([s, d], i) => {
    if (s === 0 && isTree.has(i)) return;  // a root link
    ++degree[s];
    if (d !== s) ++degree[d];
    if (!isTree.has(i) && d !== s) {
      ++nonTree[s];
      ++nonTree[d];
    }
  });
  // the page opens on the root of the largest component (the first of the
  // largest) where it holds more than half of the nodes, else on node 0
  const sizes = new Array(components).fill(0);
  for (let i = 1; i < n; ++i) ++sizes[component[i]];
  const largest = sizes.indexOf(Math.max(...sizes));
  const start = 2 * sizes[largest] > n - 1 ? component.indexOf(largest) : 0;
  return {n, parent, depth, component, degree, nonTree, start,
          deepest: depth.reduce((a, b) => Math.max(a, b), 0)};
}

function stats_of(bin, csv, dir) {
  const run = spawnSync(bin, ["-s", "-o", path.join(dir, "stats.graph"), csv], {encoding: "utf8"});
  assert.strictEqual(run.status, 0, run.stderr);
  const err = run.stderr;
  const number = (what) => Number(new RegExp("spantree: " + what + ": (\\d+)").exec(err)[1]);
  const largest = /largest component: (\d+) nodes, (\d+) links/.exec(err);
  return {nodes: number("distinct names"), links: number("links"),
          components: number("components"), largestNodes: Number(largest[1]),
          largestLinks: Number(largest[2]), deepest: number("deepest tree depth")};
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

class page_session {
  constructor(b) {
    this.b = b;
  }
  eval(body) {
    return this.b.eval(`window.spantreePage.then((p) => { ${body} })`);
  }
  nodes() {
    return this.eval("return p.nodes();");
  }
  async settle() {
    for (let i = 0; i < 200; ++i) {
      const busy = await this.eval("return p.animating();");
      if (!busy) break;
      await sleep(20);
    }
    // two frames after the end: the last one drew the final picture
    await this.b.eval("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
  }
  async at(node) {
    return (await this.nodes()).find((d) => d.node === node);
  }
  // A move that comes through the browser (Back, Forward, a reload) reaches
  // the page as an event some time later, and only then starts its
  // animation: the check is made again until it holds or 10 s have passed.
  async assertCentred(node, what) {
    let c, d, off = Infinity, focus;
    for (let i = 0; i < 200; ++i) {
      c = await this.eval("return p.centre();");
      d = await this.at(node);
      off = d ? Math.hypot(d.x - c.x, d.y - c.y) : Infinity;
      focus = await this.eval("return p.focus();");
      if (d && off <= 1 && focus === node && !(await this.eval("return p.animating();"))) break;
      await sleep(50);
    }
    assert.ok(d, `${what}: node ${node} is drawn`);
    assert.ok(off <= 1, `${what}: node ${node} is ${off} px from the centre`);
    assert.strictEqual(focus, node, `${what}: focus`);
  }
  async pixel(x, y) {
    return this.b.eval(`(() => {
      const d = document.getElementById("disk").getContext("2d")
                    .getImageData(${Math.round(x)}, ${Math.round(y)}, 1, 1).data;
      return "#" + [d[0], d[1], d[2]].map((v) => v.toString(16).padStart(2, "0")).join("");
    })()`);
  }
  async text(id) {
    return this.b.eval(`document.getElementById(${JSON.stringify(id)}).textContent`);
  }
  // Types query into an empty search box, which centres nothing.
  async search(query) {
    await this.b.eval(`(() => { const s = document.getElementById("search"); s.value = "";
                                s.dispatchEvent(new Event("input")); s.focus(); })()`);
    await this.b.insertText(query);
    await this.settle();
  }
  async enter(options) {
    await this.b.key("Enter", "Enter", options);
    await this.settle();
  }
  // Types query and centres its first match.
  async find(query) {
    await this.search(query);
    await this.enter();
    await this.b.eval("document.activeElement.blur()");
  }
  // The node the page should pick under (x, y): the drawn node nearest to
  // it whose disc, or 4 pixels round it, holds it; -1 if none.
  async nodeUnder(x, y) {
    let best = -1, bestDistance = Infinity;
    for (const d of await this.nodes()) {
      const distance = Math.hypot(d.x - x, d.y - y);
      if (distance <= Math.max(d.r, 4) && distance < bestDistance) {
        bestDistance = distance;
        best = d.node;
      }
    }
    return best;
  }
  // The hover box and the highlighted links belong to the node now under
  // the pointer at (x, y), or there are none.
  async assertHoverFresh(x, y, what) {
    const under = await this.nodeUnder(x, y);
    assert.strictEqual(await this.eval("return p.hovered();"), under, `${what}: the node hovered`);
    const box = await this.b.eval(`(() => { const b = document.getElementById("hover");
      return b.hidden ? null : b.querySelector(".name").textContent; })()`);
    if (under < 0) {
      assert.strictEqual(box, null, `${what}: no hover box`);
      assert.strictEqual(await this.eval("return p.nodeLinks().hover;"), null, `${what}: links`);
    } else {
      const name = await this.eval(`return p.names(${under});`);
      assert.ok(box !== null && name.startsWith(box.replace(/\u2026$/, "")), `${what}: the box`);
      assert.strictEqual(await this.eval("return p.nodeLinks().hover.node;"), under, `${what}: links`);
    }
  }
}

// Chromium's screenshots keep their names; Firefox's say whose they are.
function shot_file(a, scenario) {
  const browserPart = a.browser === "chromium" ? "" : "-" + a.browser;
  return path.join(a.shots, `page-${scenario}${browserPart}.png`);
}

let running = null;  // the browser to close, whatever happens

// Starts the scenario's browser (a.driver), to be closed by close_running.
async function launch(a, dir, options) {
  running = await a.driver.launch(dir, options);
  return running;
}

async function close_running() {
  if (running) await running.close();
  running = null;
}

async function open_page(a, dir, htmlFile) {
  const b = await launch(a, dir);
  await b.open("file://" + htmlFile);
  const s = new page_session(b);
  await s.eval("return 0;");
  await s.settle();
  return s;
}

// A drawn node a few pixels wide, away from the centre and the controls.
async function small_node(s, exclude = -1) {
  const c = await s.eval("return p.centre();");
  const nodes = await s.nodes();
  const pick = nodes.filter((d) => d.r >= 2 && d.r <= 8 && d.node !== exclude &&
                                   d.y > 60 && d.y < 2 * c.y - 60 && d.x > 40 &&
                                   d.x < 2 * c.x - 300)
                   .sort((a, b) => b.r - a.r)[0];
  assert.ok(pick, "a node a few pixels wide is drawn");
  return pick;
}

// The page of the hub graph (hub_graph.js), opened; with every name by node.
async function open_hub_graph(a, dir, options) {
  const csv = path.join(dir, "hub.csv");
  fs.writeFileSync(csv, hub_graph());
  const html = path.join(dir, "hub.html");
  execFileSync(a.spantree, ["--html", "-o", html, csv]);
  const facts = graph_facts(execFileSync(a.spantree, [csv]).toString());
  const b = await launch(a, dir, options);
  await b.open("file://" + html);
  const s = new page_session(b);
  await s.settle();
  const names = await s.eval(`return Array.from({length: ${facts.n}}, (_, i) => p.names(i));`);
  const node = (name) => {
    const u = names.indexOf(name);
    assert.ok(u > 0, "the graph has " + name);
    return u;
  };
  return {s, csv, facts, names, node};
}

module.exports = {open_hub_graph, graph_facts, stats_of, sleep, page_session, shot_file, launch, close_running,
                  open_page, small_node};
