// The trees scenario of browser_test.js: the bundled example, weighted,
// with three trees (--tree bfs, bfs:degree:degree, max:w). The control and
// the y key switch between them, the URL keeps the one shown across a
// reload, a named node's depth, parent, trail and panel and the depth
// legend follow it, and Shift+R on the max tree hangs it again from the centre.
// Each tree is checked against the graph file the same run writes. Then a
// page whose first tree is max:w: the control names it, and Shift+R hangs
// it again from the centre, as `spantree --root` hangs it.
"use strict";

const assert = require("node:assert");
const {execFileSync} = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const {open_page, shot_file} = require("./session.js");

const RULES = ["bfs", "bfs:degree:degree", "max:w"];

// Each node's name in a graph file by number ("" for node 0).
function file_names(graph) {
  const names = [""];
  for (const m of graph.matchAll(/@id=(\d+); @value="((?:[^"\\]|\\.)*)";/g)) {
    names[Number(m[1])] = m[2];
  }
  return names;
}

// Every tree of a graph file as each node's parent by number, the first's
// ($tree_link) first: a tree link's source is its destination's parent.
function file_trees(graph) {
  const links = [...graph.matchAll(/@source=(\d+); @destination=(\d+);/g)]
                    .map((m) => [Number(m[1]), Number(m[2])]);
  const n = Number(/@numNodes=(\d+);/.exec(graph)[1]);
  return [...graph.matchAll(/@name=\$tree_link(?:_\d+)?;([\s\S]*?)@pathValues/g)].map((m) => {
    const parent = new Array(n).fill(0);
    for (const id of m[1].matchAll(/@id=(\d+); @value=T;/g)) {
      const [s, d] = links[Number(id[1])];
      parent[d] = s;
    }
    return parent;
  });
}

const depth_of = (parent, v) => (v === 0 ? 0 : 1 + depth_of(parent, parent[v]));
const ancestors = (parent, v) => (v === 0 ? [0] : [...ancestors(parent, parent[v]), v]);

async function scenario_trees(a, dir) {
  // the example with a weight on every link, some of them tied
  const lines = fs.readFileSync(a.example, "utf8").trim().split("\n");
  const csv = path.join(dir, "weighted.csv");
  fs.writeFileSync(csv, lines.map((l, i) => l + "," + ((i * 7) % 5) + "\n").join(""));
  const args = ["-a", "3=w", ...RULES.flatMap((r) => ["--tree", r])];
  const html = path.join(dir, "trees.html");
  execFileSync(a.spantree, ["--html", ...args, "-o", html, csv]);
  const graph = execFileSync(a.spantree, ["-l", ...args, csv]).toString();
  const trees = file_trees(graph);
  assert.strictEqual(trees.length, RULES.length);
  const names = file_names(graph);
  const n = trees[0].length;
  // a node whose depth differs in every tree, else in the first and the last
  const differs = (v, ks) => new Set(ks.map((k) => depth_of(trees[k], v))).size === ks.length;
  let x = names.findIndex((_, v) => v > 0 && differs(v, [0, 1, 2]));
  if (x < 0) x = names.findIndex((_, v) => v > 0 && differs(v, [0, 2]));
  assert.ok(x > 0, "a node whose depth the trees tell apart");

  const s = await open_page(a, dir, html);
  const {b} = s;
  const hash = () => b.eval("location.hash");
  const control = () => b.eval(`(() => { const c = document.getElementById("tree");
    return {hidden: c.hidden, options: Array.from(c.options, (o) => o.textContent),
            chosen: c.selectedIndex}; })()`);
  // what the page shows of x, and its legend by depth, against tree k
  const check_tree = async (k, what) => {
    assert.strictEqual(await s.eval("return p.tree();"), k, what);
    assert.strictEqual((await control()).chosen, k, what + ": the control");
    await s.assertCentred(x, what);
    assert.strictEqual(await s.eval(`return p.depth(${x});`), depth_of(trees[k], x), what);
    const parents = await s.eval(`return Array.from({length: ${n}},
                                                    (_, v) => v === 0 ? 0 : p.parent(v));`);
    assert.deepStrictEqual(parents, trees[k], what + ": every parent");
    const trail = await b.eval(`Array.from(document.querySelectorAll(
        "#trail button, #trail .focus"), (e) => e.textContent)`);
    assert.deepStrictEqual(trail, ancestors(trees[k], x).map((v) => (v === 0 ? "root" : names[v])),
                           what + ": the trail");
    // x's panel: its parent and children there
    const c = await s.eval("return p.centre();");
    await b.click(Math.round(c.x), Math.round(c.y));
    await s.settle();
    assert.strictEqual(await s.eval("return p.panel();"), x, what + ": the panel");
    const rows = await b.eval(`Array.from(document.querySelectorAll(
        "#node-panel .row:not([hidden])"), (r) => [r.querySelector(".kind").title,
                                                   r.querySelector(".name").textContent])`);
    const kin = (kind) => rows.filter((r) => r[0] === kind).map((r) => r[1]).sort();
    if (trees[k][x] !== 0) assert.deepStrictEqual(kin("parent"), [names[trees[k][x]]], what);
    assert.deepStrictEqual(kin("child"),
                           names.filter((_, v) => v > 0 && trees[k][v] === x).sort(), what);
    await b.key("Escape", "Escape");
    await s.settle();
    const deepest = Math.max(...trees[k].map((_, v) => depth_of(trees[k], v)));
    const legend = await b.eval(`Array.from(document.querySelectorAll("#legend li"),
                                            (e) => e.textContent)`);
    assert.strictEqual(legend[legend.length - 1], "depth " + (deepest - 1), what + ": legend");
  };
  const key = async (k, options) => {
    await b.key(k, "KeyY", options);
    await s.settle();
  };

  assert.deepStrictEqual(await control(), {hidden: false, options: RULES, chosen: 0});
  await s.find(names[x]);
  await b.key("c", "KeyC");  // colour by depth, kept in the URL: the legend tells the depths
  await s.settle();
  await check_tree(0, "the first tree");
  // the control
  await b.eval(`(() => { const c = document.getElementById("tree"); c.selectedIndex = 2;
                         c.dispatchEvent(new Event("change")); })()`);
  await s.settle();
  assert.strictEqual(await hash(), `#tree=2&color=depth&node=${x}`);
  await check_tree(2, "max:w by the control");
  await b.screenshot(shot_file(a, "trees"));
  // y the next, Y the one before, round the end
  await b.eval("document.activeElement.blur()");
  await key("y");
  assert.strictEqual(await hash(), `#color=depth&node=${x}`);
  await check_tree(0, "y past the last");
  await key("y");
  await check_tree(1, "y");
  assert.strictEqual(await hash(), `#tree=1&color=depth&node=${x}`);
  await key("Y", {shift: true});
  await key("Y", {shift: true});
  await check_tree(2, "Y twice");
  // the URL keeps the tree across a reload
  await b.reload();
  await s.settle();
  assert.strictEqual(await hash(), `#tree=2&color=depth&node=${x}`);
  // the colours by depth kept by the URL too
  await check_tree(2, "max:w after a reload");
  // Shift+R on the max tree: hung again from x, the same links
  await b.key("R", "KeyR", {shift: true});
  await s.settle();
  assert.strictEqual(await hash(), `#tree=2&color=depth&root=${x}&node=${x}`);
  await s.assertCentred(x, "Shift+R");
  assert.strictEqual(await s.eval(`return p.depth(${x});`), 1, "x at the top");
  const hung = await s.eval(`return Array.from({length: ${n}},
                                               (_, v) => v === 0 ? 0 : p.parent(v));`);
  const links = (q) => q.map((u, v) => (u === 0 ? "" : Math.min(u, v) + "-" + Math.max(u, v)))
                         .filter((l) => l !== "").sort();
  assert.deepStrictEqual(links(hung), links(trees[2]), "the max tree's links, hung again");
  assert.strictEqual(await control().then((c) => c.chosen), 2, "the tree stays");
  await key("y");
  assert.strictEqual(await hash(), `#color=depth&node=${x}`, "another tree: as written, from its root");
  await first_forest(a, dir, csv, s);
  return s;
}

// The page of csv whose first tree is max:w, opened in s's browser: the
// control names its trees by their rules, and Shift+R hangs the max tree
// again from a node, parent by parent as `spantree --root` hangs it.
async function first_forest(a, dir, csv, s) {
  const {b} = s;
  const args = ["-a", "3=w", "--tree", "max:w", "--tree", "bfs"];
  const html = path.join(dir, "first-max.html");
  execFileSync(a.spantree, ["--html", ...args, "-o", html, csv]);
  const graph = execFileSync(a.spantree, ["-l", ...args, csv]).toString();
  const names = file_names(graph), tree = file_trees(graph)[0], n = tree.length;
  await b.open("file://" + html);
  await s.eval("return 0;");
  await s.settle();
  const options = await b.eval(`Array.from(document.getElementById("tree").options,
                                           (o) => o.textContent)`);
  assert.deepStrictEqual(options, ["max:w", "bfs"], "the first tree named by its rule");
  const parents = () => s.eval(`return Array.from({length: ${n}},
                                                  (_, v) => v === 0 ? 0 : p.parent(v));`);
  assert.deepStrictEqual(await parents(), tree, "the max tree as the graph file has it");
  // the deepest node: its path to the root turns round
  const x = tree.reduce((best, _, v) => (depth_of(tree, v) > depth_of(tree, best) ? v : best), 1);
  await s.find(names[x]);
  await b.key("R", "KeyR", {shift: true});
  await s.settle();
  assert.strictEqual(await b.eval("location.hash"), `#root=${x}&node=${x}`);
  assert.strictEqual(await s.eval(`return p.depth(${x});`), 1, "x at the top");
  const rooted = execFileSync(a.spantree, ["-l", ...args, "--root", names[x], csv]).toString();
  const want = new Map();
  const rootedNames = file_names(rooted), rootedTree = file_trees(rooted)[0];
  rootedTree.forEach((u, v) => v > 0 && want.set(rootedNames[v], u === 0 ? "" : rootedNames[u]));
  const hung = await parents();
  for (let v = 1; v < n; ++v) {
    assert.strictEqual(hung[v] === 0 ? "" : names[hung[v]], want.get(names[v]),
                       "hung again from " + names[x] + ": " + names[v]);
  }
}

module.exports = {scenario_trees};
