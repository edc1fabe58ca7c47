// The page in headless Chromium or Firefox: one scenario per run, each a
// CTest test.
//
//   node [--experimental-websocket] browser_test.js SCENARIO
//        [--browser chromium|firefox] --spantree BIN --palette BIN [--gen BIN]
//        [--example CSV] --shots DIR
//
// The browser is chromium unless named; firefox needs node's WebSocket.
// Scenarios: example (the bundled example, every control), large (about
// 200,000 generated nodes), hostile (names that try to break the page), hub
// (a graph with a hub deep under its first name: search, trail, path,
// stubs, capped links, long names, legend), touch (the same at phone size,
// by touch alone), explore (the bundled example: history, narrowing,
// pruning, re-rooting, zoom keys, help, pictures, keyboard; explore.js),
// moves (moves while the view is busy, on long chains and the example;
// moves.js), part (a part the program kept: the cut in the nodes' panels),
// panel (the hub graph: the node's list of neighbours, the hover box's
// counts, arrowheads; panel.js), attributes (link and node attributes:
// the panel's values, colours and legends, size, the filter and its URL,
// NAME:VALUE; attributes.js), trees (the example with three trees of
// --tree: switching, the URL, Shift+R on a max tree; tree_switch.js),
// colors (a page of --color-by, the colours and sizes in the URL, the
// legend at phone size; colors.js).
// Facts the page shows are checked against the program's own outputs: the
// graph file (parents, depths, components), --stats, and palette_print.
"use strict";

const assert = require("node:assert");
const {execFileSync} = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const {hub_graph, big_hub_graph, LONG_NAME, RLO_NAME} = require("./hub_graph.js");
const {graph_facts, stats_of, page_session, shot_file, launch, open_page, small_node,
       close_running, open_hub_graph, sleep} = require("./session.js");
const {scenario_explore} = require("./explore.js");
const {scenario_moves} = require("./moves.js");
const {scenario_panel} = require("./panel.js");
const {scenario_attributes} = require("./attributes.js");
const {check_drag} = require("./drag.js");
const {scenario_trees} = require("./tree_switch.js");
const {scenario_colors} = require("./colors.js");

const drivers = {chromium: "./chromium.js", firefox: "./firefox.js"};

function parse_args(argv) {
  const a = {scenario: argv[0]};
  for (let i = 1; i < argv.length; i += 2) a[argv[i].replace(/^--/, "")] = argv[i + 1];
  return a;
}

async function check_click_centres(s, what) {
  const target = await small_node(s, await s.eval("return p.focus();"));
  await s.b.click(Math.round(target.x), Math.round(target.y));
  await s.settle();
  await s.assertCentred(target.node, what + ": click");
  return target.node;
}

async function check_common(s, a, csv, facts) {
  // the start at the centre, in its colour
  const c = await s.eval("return p.centre();");
  await s.assertCentred(facts.start, "at start");
  assert.strictEqual(await s.pixel(c.x, c.y), await s.eval(`return p.colorOf(${facts.start});`),
                     "the start's colour at the centre");
  // the counts corner says what --stats says
  const st = stats_of(a.spantree, csv, path.dirname(csv));
  const f = (v) => v.toLocaleString("en-US");
  assert.strictEqual(await s.text("counts"),
                     `nodes ${f(st.nodes)} + root\nlinks ${f(st.links)}\ncomponents ` +
                     `${f(st.components)}\nlargest ${f(st.largestNodes)} nodes, ` +
                     `${f(st.largestLinks)} links`);
  // hovering a node names it with its depth and links
  const h = await small_node(s);
  await s.b.mouse("mouseMoved", Math.round(h.x), Math.round(h.y));
  await s.settle();
  const name = await s.eval(`return p.names(${h.node});`);
  const links = facts.degree[h.node];
  const lines = await s.b.eval(`Array.from(document.getElementById("hover").children,
                                            (e) => e.textContent)`);
  const treeLinks = (facts.parent[h.node] !== 0 ? 1 : 0) +
      facts.parent.filter((q, v) => v > 0 && q === h.node).length;
  assert.strictEqual(lines[0], name);
  assert.strictEqual(lines[1], `depth ${f(facts.depth[h.node] - 1)} \u00b7 ` +
                                   `${f(links)} link${links === 1 ? "" : "s"}`);
  // in and out as the input has them (neighbours.test.js): here only their sum
  const [into, out] = /^in ([\d,]+) \u00b7 out ([\d,]+)$/.exec(lines[2]).slice(1)
                          .map((v) => Number(v.replace(/,/g, "")));
  assert.ok(into + out >= links, lines[2]);
  assert.strictEqual(lines[3], `tree ${f(treeLinks)} \u00b7 non-tree ${f(links - treeLinks)}`);
  await s.b.mouse("mouseMoved", 2, 2 * c.y - 2);
  await s.settle();
  // non-tree links: none until toggled
  assert.strictEqual(await s.eval("return p.nonTreeDrawn();"), 0, "no non-tree links by default");
  await s.b.eval(`document.getElementById("nontree").click()`);
  await s.settle();
  assert.ok(await s.eval("return p.nonTreeDrawn();") > 0, "the toggle draws non-tree links");
  await s.b.eval(`document.getElementById("nontree").click()`);
  await s.settle();
  // a click on a small node brings it to the centre
  await check_click_centres(s, "first");
}

async function scenario_example(a, dir) {
  const csv = a.example;
  const html = path.join(dir, "example.html");
  execFileSync(a.spantree, ["--html", "-o", html, csv]);
  const facts = graph_facts(execFileSync(a.spantree, [csv]).toString());
  const s = await open_page(a, dir, html);
  await s.b.screenshot(shot_file(a, "example"));
  await check_common(s, a, csv, facts);

  // colours: what the C++ palette gives, on the page and in its pixels
  const palette = (args) => execFileSync(a.palette, args).toString().trim().split("\n")
                                .map((h) => "#" + h);
  await s.b.key("Home");
  await s.settle();
  const big = (await s.nodes()).filter((d) => d.node !== 0 && d.r >= 6).slice(0, 5);
  assert.ok(big.length >= 3, "several large nodes at the root");
  for (const mode of ["component", "depth"]) {
    const expected = palette(big.map((d) =>
      mode === "component" ? `c:${facts.component[d.node]}`
                           : level_key(facts.depth[d.node], facts.deepest)));
    for (let i = 0; i < big.length; ++i) {
      const d = big[i];
      assert.strictEqual(await s.eval(`return p.colorOf(${d.node});`), expected[i],
                         `${mode} colour of node ${d.node}`);
      assert.strictEqual(await s.pixel(d.x, d.y), expected[i], `${mode} pixel of node ${d.node}`);
    }
    await s.b.key("c", "KeyC");
    await s.settle();
  }

  // drag: the grabbed node follows the pointer, and stays where it is let go
  await check_drag(s, "mouse", await small_node(s), 40, 30);

  // search: typing shows the matches, Enter centres the first (the exact
  // name), then the prefixes in node order
  const unmoved = await s.eval("return p.focus();");
  await s.search("host-1045");
  assert.strictEqual(await s.eval("return p.focus();"), unmoved, "typing centres nothing");
  assert.strictEqual(await s.text("found"), "1 match");
  await s.enter();
  const exact = await s.eval("return p.focus();");
  assert.strictEqual(await s.eval(`return p.names(${exact});`), "host-1045");
  await s.assertCentred(exact, "search");
  assert.strictEqual(await s.text("found"), "1 of 1");
  await s.search("host-10");
  await s.enter();
  const first = await s.eval("return p.focus();");
  await s.enter();
  const second = await s.eval("return p.focus();");
  assert.ok(first < second, "prefix matches in node order");
  assert.match(await s.eval(`return p.names(${second});`), /^host-10/);
  await s.assertCentred(second, "search, Enter");
  assert.match(await s.text("found"), /^2 of \d+$/);
  await s.b.eval("document.activeElement.blur()");

  // hovering draws the node's own non-tree links, to wherever their far ends are
  await s.find("core-fra1");
  const hub = await s.eval("return p.focus();");
  assert.ok(facts.nonTree[hub] >= 2, "core-fra1 has non-tree links");
  const c = await s.eval("return p.centre();");
  await s.b.mouse("mouseMoved", Math.round(c.x), Math.round(c.y));
  await s.settle();
  assert.strictEqual(await s.eval("return p.nonTreeDrawn();"), facts.nonTree[hub]);
  await s.b.mouse("mouseMoved", 2, 2 * c.y - 2);

  // the wheel scales the disk; the button returns to the root
  const before = (await s.eval("return p.centre();")).radius;
  await s.b.mouse("mouseWheel", 500, 400, {deltaX: 0, deltaY: -200});
  await s.settle();
  assert.ok((await s.eval("return p.centre();")).radius > before * 1.2, "the wheel zooms in");
  await s.b.eval(`document.getElementById("home").click()`);
  await s.settle();
  await s.assertCentred(0, "the Root button");
  assert.strictEqual((await s.eval("return p.centre();")).radius, before, "zoom back at 1");
  return s;
}

async function scenario_large(a, dir) {
  const csv = path.join(dir, "large.csv");
  fs.writeFileSync(csv, execFileSync(a.gen, ["powerlaw", "1100000", "3"], {maxBuffer: 1 << 30}));
  const html = path.join(dir, "large.html");
  execFileSync(a.spantree, ["--html", "-o", html, csv]);
  const facts = graph_facts(execFileSync(a.spantree, [csv], {maxBuffer: 1 << 30}).toString());
  assert.ok(facts.n >= 190000, `about 200,000 nodes: ${facts.n}`);
  const s = await open_page(a, dir, html);
  await s.b.screenshot(shot_file(a, "large"));
  // a page slow to unpack said so while it was, and says no more
  const t = await s.eval("return p.timing;");
  if (t.read - t.start > 500) assert.ok(t.unpackingShown, "the note on a page slow to unpack");
  assert.strictEqual(await s.b.eval(`document.getElementById("unpacking").hidden`), true);
  await check_common(s, a, csv, facts);
  await check_click_centres(s, "second");
  // a name found by search comes to the centre, however far it was
  const deep = facts.depth.indexOf(facts.deepest);
  const name = await s.eval(`return p.names(${deep});`);
  await s.find(name);
  await s.assertCentred(deep, "search for the deepest node");
  return s;
}

async function scenario_hostile(a, dir) {
  const evil = [
    "</script><script>window.injected = 1</script>",
    "<img src=x onerror=\"window.injected = 2\">",
    "\"quoted\" & 'single' &amp; <b>bold</b>",
    "nul\0byte",
    "bad\xff\xfeutf8",
    "tab\tand\x1bescape",
    "<!-- comment",
    "evil\u202etxt.exe",
    "zero\u200bwidth\u2066isolate\u061c",
  ];
  const shown = [
    evil[0], evil[1], evil[2], "nul\\x00byte", "bad\ufffd\ufffdutf8", "tab\\tand\\x1Bescape",
    evil[6], "evil\\u202Etxt.exe", "zero\\u200Bwidth\\u2066isolate\\u061C",
  ];
  const csv = path.join(dir, "hostile.csv");
  const bytes = (name) => Buffer.from(name, /[^\x00-\xff]/.test(name) ? "utf8" : "latin1");
  const lines = evil.map((name, i) => Buffer.concat([bytes(name),
                                                     Buffer.from(",hub" + (i % 2) + "\n")]));
  fs.writeFileSync(csv, Buffer.concat(lines));
  const html = path.join(dir, "hostile.html");
  execFileSync(a.spantree, ["--html", "-o", html, csv]);
  const s = await open_page(a, dir, html);
  assert.strictEqual(await s.b.eval("typeof window.injected"), "undefined", "no script ran");
  assert.strictEqual(await s.b.eval("document.images.length"), 0, "no element came from a name");
  assert.strictEqual(await s.b.eval("document.scripts.length"), 2, "only the page's scripts");
  const names = await s.eval(`return Array.from({length: ${2 * evil.length}},
                                                (_, i) => p.names(i + 1));`);
  for (let i = 0; i < evil.length; ++i) {
    assert.ok(names.includes(shown[i]), `the page holds ${JSON.stringify(shown[i])}`);
  }
  // the hover element shows the name as text
  for (const want of [shown[0], shown[3], shown[4]]) {
    const u = names.indexOf(want) + 1;
    await s.b.eval(`document.activeElement && document.activeElement.blur()`);
    await s.find(want);
    await s.assertCentred(u, "search for " + JSON.stringify(want));
    const c = await s.eval("return p.centre();");
    // off the node first: a browser sends no move to where the pointer is
    await s.b.mouse("mouseMoved", 2, 2 * c.y - 2);
    await s.b.mouse("mouseMoved", Math.round(c.x), Math.round(c.y));
    await s.settle();
    assert.strictEqual(await s.b.eval(`document.querySelector("#hover .name").textContent`), want);
    // the name and three lines of counts: no element of the name's
    assert.strictEqual(await s.b.eval(`document.querySelector("#hover").children.length`), 4);
  }
  await s.b.screenshot(shot_file(a, "hostile"));
  assert.strictEqual(await s.b.eval("typeof window.injected"), "undefined", "still no script ran");

  // a byte-order mark that begins the first name is kept, as the graph file keeps it
  const bom = path.join(dir, "bom.csv");
  fs.writeFileSync(bom, Buffer.from("src,dst\n\xef\xbb\xbfa,b\n", "latin1"));
  const bomHtml = path.join(dir, "bom.html");
  execFileSync(a.spantree, ["--header", "--html", "-o", bomHtml, bom]);
  await s.b.open("file://" + bomHtml);
  assert.deepStrictEqual(await s.eval("return [p.names(1), p.names(2)];"), ["\\uFEFFa", "b"]);
  return s;
}

// The search box's list: [name, depth, current] per entry.
async function listed(s) {
  return s.b.eval(`Array.from(document.querySelectorAll("#matches li"), (li) =>
      [li.querySelector(".name").textContent, li.querySelector(".depth").textContent,
       li.classList.contains("current")])`);
}

async function check_search_keys(s, h) {
  const f = (v) => v.toLocaleString("en-US");
  const order = ["dep-7", "Dep-7", ...Array.from({length: 10}, (_, i) => "dep-7" + i), "DEP-7x",
                 "x-dep-7"];
  const steps = await s.eval("return p.steps();");
  await s.search("dep-7");
  assert.strictEqual(await s.eval("return p.focus();"), h.facts.start, "typing centres nothing");
  assert.strictEqual(await s.text("found"), `${order.length} matches`);
  const depth = (name) => "depth " + (h.facts.depth[h.node(name)] - 1);
  assert.deepStrictEqual(await listed(s), order.slice(0, 10).map((n) => [n, depth(n), false]));
  const expect = async (i, what) => {
    await s.assertCentred(h.node(order[i]), what);
    assert.strictEqual(await s.text("found"), `${i + 1} of ${order.length}`, what);
    const list = await listed(s);
    assert.deepStrictEqual(list.filter((e) => e[2]).map((e) => e[0]), [order[i]], what);
  };
  await s.enter();
  await expect(0, "Enter: the exact name first");
  await s.enter();
  await expect(1, "Enter: the name but for case next");
  await s.enter({shift: true});
  await expect(0, "Shift+Enter: back");
  await s.b.key("ArrowUp");
  await s.settle();
  await expect(order.length - 1, "Up from the first: the last");
  assert.strictEqual((await listed(s)).length, order.length - 10, "the list at its second ten");
  await s.b.key("ArrowDown");
  await s.settle();
  await expect(0, "Down from the last: the first");
  await s.b.eval(`document.querySelectorAll("#matches li")[4].dispatchEvent(
                    new PointerEvent("pointerdown", {bubbles: true}))`);
  await s.settle();
  await expect(4, "a click on a listed match");
  assert.strictEqual(await s.eval("return p.steps();"), steps + 6,
                     "each centring one step of the history");
  await s.b.key("Escape");
  await s.settle();
  assert.strictEqual(await s.b.eval(`document.getElementById("search").value`), "");
  assert.strictEqual(await s.b.eval(`document.getElementById("matches").hidden`), true);
  // no gap where the count would be: Root right after the box
  const gap = await s.b.eval(`(() => { const f = document.getElementById("find").getBoundingClientRect(),
      h = document.getElementById("home").getBoundingClientRect(); return h.left - f.right; })()`);
  assert.ok(gap >= 0 && gap <= 8, `${gap} px between the search box and Root`);
  // counts formatted as the corner formats them
  await s.search("-");
  const all = h.names.filter((n) => n.toLowerCase().includes("-")).length;
  assert.ok(all > 1000);
  assert.strictEqual(await s.text("found"), `${f(all)} matches`);
  await s.b.key("Escape");
  await s.b.eval("document.activeElement.blur()");
}

async function check_trail_and_path(s, h) {
  await s.find("dep-17");
  const trail = () => s.b.eval(`Array.from(document.getElementById("trail").children)
      .filter((e) => !e.classList.contains("sep")).map((e) => e.tagName + ":" + e.textContent)`);
  assert.deepStrictEqual(await trail(), ["BUTTON:root", "BUTTON:first", "BUTTON:c1", "BUTTON:c2",
                                         "BUTTON:c3", "BUTTON:hub", "SPAN:dep-17"]);
  // the path to the root, and the parent's name beside it
  let path = await s.eval("return p.path();");
  assert.strictEqual(path.parent.node, h.node("hub"));
  assert.strictEqual(path.label.text, "\u2191 hub");
  const c = await s.eval("return p.centre();");
  const [bx0, by0, bx1, by1] = path.label.box;
  assert.ok(bx0 >= 0 && by0 >= 0 && bx1 <= 2 * c.x && by1 <= 2 * c.y, "the parent's name on screen");
  const steps = await s.eval("return p.steps();");
  await s.b.eval(`Array.from(document.querySelectorAll("#trail button"))
                    .find((b) => b.textContent === "c2").click()`);
  await s.settle();
  await s.assertCentred(h.node("c2"), "a click on the trail");
  assert.strictEqual(await s.eval("return p.steps();"), steps + 1);
  // a parent out of sight: the path goes on to the rim toward it (a hub
  // sits far from its parent, here c3, itself a hub, for its rings' room)
  await s.find("hub");
  path = await s.eval("return p.path();");
  assert.strictEqual(path.parent.node, h.node("c3"));
  assert.strictEqual(path.parent.entry, -1, "c3 is too far away to be drawn");
  const end = path.points[path.points.length - 1];
  const off = Math.hypot(end[0] - c.x, end[1] - c.y) - c.radius;
  assert.ok(Math.abs(off) < 1, `the path ends ${off} px from the rim`);
  assert.strictEqual(path.label.text, "\u2191 c3");
}

async function check_stubs(s, h) {
  await s.b.eval(`document.getElementById("nontree").click()`);
  await s.find("dep-10");
  const links = (await s.eval("return p.nodeLinks();")).focus;
  // dep-10's links: to s-10, out of sight, and the hub twice (a tree link and its repeat)
  assert.strictEqual(links.node, h.node("dep-10"));
  assert.strictEqual(links.total, 2);
  const drawn = links.lines + links.stubs.reduce((sum, t) => sum + t.count, 0);
  assert.strictEqual(drawn + links.more, links.total);
  const stub = links.stubs.find((t) => t.via === h.node("hub"));
  assert.ok(stub && stub.count >= 1, "a stub toward s-10, by way of the hub");
  // the stub points at the hub: the first tree step toward s-10
  const hub = await s.at(h.node("hub"));
  const c = await s.eval("return p.centre();");
  const along = ((stub.x1 - stub.x0) * (hub.x - c.x) + (stub.y1 - stub.y0) * (hub.y - c.y)) /
      (Math.hypot(stub.x1 - stub.x0, stub.y1 - stub.y0) * Math.hypot(hub.x - c.x, hub.y - c.y));
  assert.ok(along > 0.99, `the stub points ${Math.acos(along)} rad off the hub`);
  await s.b.eval(`document.getElementById("nontree").click()`);
  await s.settle();
}

async function check_hover_after_moves(s, h) {
  await s.b.key("Home");
  await s.settle();
  // a click on a node: the box then tells of whatever is under the pointer
  const target = await small_node(s);
  const [x, y] = [Math.round(target.x), Math.round(target.y)];
  await s.b.mouse("mouseMoved", x, y);
  await s.settle();
  await s.assertHoverFresh(x, y, "before the click");
  await s.b.click(x, y);
  await s.settle();
  await s.assertHoverFresh(x, y, "after the click");
  await s.find("hub");
  await s.assertHoverFresh(x, y, "after a search");
  const c = await s.eval("return p.centre();");
  await s.b.mouse("mouseMoved", Math.round(c.x), Math.round(c.y));
  await s.settle();
  assert.strictEqual(await s.eval("return p.hovered();"), h.node("hub"));
  await s.b.eval(`document.getElementById("home").click()`);
  await s.settle();
  await s.assertHoverFresh(Math.round(c.x), Math.round(c.y), "after Root");
}

async function check_capped_links(s, h) {
  await s.find("hub");
  const c = await s.eval("return p.centre();");
  await s.b.mouse("mouseMoved", Math.round(c.x) + 2, Math.round(c.y) + 2);
  await s.settle();
  const links = (await s.eval("return p.nodeLinks();")).hover;
  const hub = h.node("hub");
  assert.strictEqual(links.node, hub);
  assert.strictEqual(links.total, h.facts.nonTree[hub], "every non-tree link of the hub");
  assert.strictEqual(links.lines, 300, "at most 300 lines");
  const stubbed = links.stubs.reduce((sum, t) => sum + t.count, 0);
  assert.strictEqual(links.lines + stubbed + links.more, links.total);
  assert.ok(links.more > 0);
  const f = (v) => v.toLocaleString("en-US");
  const said = `${f(links.total - links.more)} non-tree links drawn, and ${f(links.more)} more`;
  assert.strictEqual(await s.b.eval(`document.querySelector("#hover .more").textContent`),
                     said);
  // the lines go to the nearest ends: none on screen nearer than the farthest drawn
  const nodes = new Map((await s.nodes()).map((d) => [d.node, d]));
  const at = nodes.get(hub);
  const distance = (d) => {
    const z = (e) => [(e.x - c.x) / c.radius, (e.y - c.y) / c.radius];
    const [p, q] = [z(at), z(d)];
    const dd = (p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2;
    return dd / ((1 - p[0] ** 2 - p[1] ** 2) * (1 - q[0] ** 2 - q[1] ** 2));
  };
  const drawn = new Set(links.lineEnds);
  const far = Math.max(...links.lineEnds.map((v) => distance(nodes.get(v))));
  for (const [v, d] of nodes) {
    if (drawn.has(v) || v === hub || d.x < 0 || d.y < 0 || d.x > 2 * c.x || d.y > 2 * c.y) continue;
    if (/^(dep|s)-\d+$/.test(h.names[v])) {  // every one an end of the hub's non-tree links
      assert.ok(distance(d) >= far * (1 - 1e-9), `${h.names[v]} is nearer than a drawn end`);
    }
  }
  await s.b.mouse("mouseMoved", 2, 2 * c.y - 2);
}

async function check_long_names(s, h) {
  const c = await s.eval("return p.centre();");
  const long = h.node(LONG_NAME);
  await s.find("long-");
  await s.assertCentred(long, "the 10 KB name");
  await s.b.mouse("mouseMoved", 2, 2 * c.y - 2);
  await s.b.mouse("mouseMoved", Math.round(c.x), Math.round(c.y));
  await s.settle();
  const box = await s.b.eval(`(() => { const b = document.getElementById("hover");
      const r = b.getBoundingClientRect();
      return {w: r.width, h: r.height, name: b.querySelector(".name").textContent}; })()`);
  assert.ok(box.w <= 420 && box.h <= 0.4 * 2 * c.y + 2, `a box of ${box.w} x ${box.h} px`);
  assert.ok(box.name.endsWith("\u2026") && LONG_NAME.startsWith(box.name.slice(0, -1)),
            "the name cut with an ellipsis");
  // a click on the centred node opens its panel, with the whole name to copy
  await s.b.click(Math.round(c.x), Math.round(c.y));
  await s.settle();
  assert.strictEqual(await s.eval("return p.panel();"), long);
  const panel = await s.b.eval(`(() => { const e = document.getElementById("node-panel");
      const r = e.getBoundingClientRect();
      return {name: e.querySelector(".name").textContent, bottom: r.bottom, right: r.right,
              select: getComputedStyle(e.querySelector(".name")).userSelect}; })()`);
  assert.strictEqual(panel.name, LONG_NAME, "the whole name in the panel");
  assert.ok(panel.bottom <= 2 * c.y && panel.right <= 2 * c.x, "the panel inside the window");
  assert.notStrictEqual(panel.select, "none");
  await s.b.key("Escape");
  assert.strictEqual(await s.eval("return p.panel();"), -1, "Escape closes the panel");

  // a right-to-left override shows as its escape; each name isolated
  const evil = h.node("evil\\u202Etxt.exe");  // RLO_NAME as the page shows it
  await s.find("evil");
  await s.assertCentred(evil, "the U+202E name");
  await s.b.mouse("mouseMoved", Math.round(c.x) + 1, Math.round(c.y));
  await s.settle();
  assert.strictEqual(await s.b.eval(`document.querySelector("#hover .name").textContent`),
                     "evil\\u202Etxt.exe");
  await s.search("evil");
  const isolated = await s.b.eval(`Array.from(document.querySelectorAll(
      "#hover .name, #matches .name, #trail button, #trail .focus"),
      (e) => getComputedStyle(e).unicodeBidi)`);
  assert.ok(isolated.length >= 4 && isolated.every((v) => v === "isolate"), String(isolated));
  await s.b.key("Escape");
  await s.b.eval("document.activeElement.blur()");
  await s.b.mouse("mouseMoved", 2, 2 * c.y - 2);
}

async function check_legend(s, a, h) {
  const palette = (args) => execFileSync(a.palette, args).toString().trim().split("\n")
                                .map((x) => "#" + x);
  // each row's swatch as #rrggbb, and its text
  const rows = () => s.b.eval(`Array.from(document.querySelectorAll("#legend li"), (li) => [
      "#" + getComputedStyle(li.querySelector(".swatch")).backgroundColor.match(/\\d+/g)
                .map((v) => Number(v).toString(16).padStart(2, "0")).join(""),
      li.textContent])`);
  assert.strictEqual(await s.text("colors"), "Colour: component");
  // by component: the largest components, in their colours, with their sizes
  const sizes = [];
  for (let i = 1; i < h.facts.n; ++i) {
    const k = h.facts.component[i];
    sizes[k] = (sizes[k] || 0) + 1;
  }
  const largest = Array.from(sizes.keys()).sort((x, y) => sizes[y] - sizes[x] || x - y).slice(0, 5);
  let r = await rows();
  assert.deepStrictEqual(r.map((e) => e[0]), palette(largest.map((k) => "c:" + k)));
  assert.deepStrictEqual(r.map((e) => Number(/^([\d,]+) nodes/.exec(e[1])[1].replace(/,/g, ""))),
                         largest.map((k) => sizes[k]));
  // by depth: the page's colours at depths from 0 (a component's root) to
  // the deepest, numbered
  await s.b.key("c", "KeyC");
  await s.settle();
  r = await rows();
  const depths = r.map((e) => Number(/^depth (\d+)$/.exec(e[1])[1]));
  assert.strictEqual(depths[0], 0);
  assert.strictEqual(depths[depths.length - 1], h.facts.deepest - 1);
  assert.strictEqual(depths[depths.length - 1], stats_of(a.spantree, h.csv, path.dirname(h.csv)).deepest,
                     "the deepest depth as --stats counts it");
  assert.ok(depths.every((d, i) => i === 0 || d > depths[i - 1]));
  assert.deepStrictEqual(r.map((e) => e[0]),
                         palette(depths.map((d) => level_key(d + 1, h.facts.deepest))));
  await s.b.key("c", "KeyC");
  await s.settle();
}

async function scenario_hub(a, dir) {
  await check_big_hub(a, dir);
  const h = await open_hub_graph(a, dir);
  const s = h.s;
  await check_search_keys(s, h);
  await check_trail_and_path(s, h);
  await check_stubs(s, h);
  await check_hover_after_moves(s, h);
  await check_capped_links(s, h);
  await check_long_names(s, h);
  await check_legend(s, a, h);
  await check_list_closes(s, (x, y) => s.b.click(x, y));
  await s.b.eval(`document.getElementById("search").blur()`);
  // the wheel stops where a node at the centre would fill an eighth of the window
  const c = await s.eval("return p.centre();");
  for (let i = 0; i < 10; ++i) await s.b.mouse("mouseWheel", c.x, c.y, {deltaX: 0, deltaY: -500});
  await s.settle();
  const z = await s.eval("return p.zoom();");
  assert.strictEqual(z.zoom, z.max, "zoomed in as far as it goes");
  const big = Math.max(...(await s.nodes()).map((d) => d.r));
  assert.ok(big <= Math.min(c.x, c.y) * 2 / 8 + 1e-6, `a node ${big} px across`);
  await s.b.key("Home");
  await s.find("hub");
  await s.b.eval(`document.getElementById("nontree").click()`);
  await s.b.mouse("mouseMoved", Math.round(c.x), Math.round(c.y));
  await s.settle();
  await s.b.screenshot(shot_file(a, "hub"));
  return s;
}

// The palette_print key of the page's colour of a node at depth (from node
// 0) of a tree deepest deep: the depth from its component's root along the
// 256 colours of the ramp by its logarithm (colors.js level_color).
function level_key(depth, deepest) {
  const index = deepest <= 1 ? 0 : Math.round(255 * Math.log1p(depth - 1) / Math.log1p(deepest - 1));
  return `d:${index + 1}:256`;
}

// The labels as the frame drew them, each {box, node, ok}: ok when its
// text is at least 11 px high, it lies wholly inside the disk and it is over
// no other label and no disc but its node's (a speck under half a pixel in
// radius is no disc).
async function labels_by_rule(s) {
  // (of one frame)
  const {c, nodes, labels} = await s.eval("return {c: p.centre(), nodes: p.nodes(), labels: p.labelBoxes()};");
  const inside = (x, y) => Math.hypot(x - c.x, y - c.y) <= c.radius;
  const meets = (a, b) => a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
  const covers = ([x0, y0, x1, y1], d) => Math.hypot(Math.max(x0, Math.min(d.x, x1)) - d.x,
                                                     Math.max(y0, Math.min(d.y, y1)) - d.y) < d.r;
  return labels.map(({box, node}, i) => ({box, node, ok: box[3] - box[1] >= 11 &&
      inside(box[0], box[1]) && inside(box[2], box[1]) && inside(box[0], box[3]) &&
      inside(box[2], box[3]) && labels.every((l, j) => j === i || !meets(box, l.box)) &&
      nodes.every((d) => d.node === node || d.r < 0.5 || !covers(box, d))}));
}

// The labels that count for node u's children, by labels_by_rule.
async function children_labelled(s, u, facts) {
  return (await labels_by_rule(s)).filter((l) => l.ok && facts.parent[l.node] === u).length;
}

// Every label drawn keeps the rule (labels_by_rule).
async function assert_labels_keep_rule(s, what) {
  const broken = (await labels_by_rule(s)).filter((l) => !l.ok);
  assert.deepStrictEqual(broken, [], `${what}: labels that break the rule`);
}

// Every child of the centred node u drawn 2 px across inside the disk, or
// counted in its group.
async function assert_children_shown(s, u, facts, what) {
  const c = await s.eval("return p.centre();");
  const drawn = (await s.nodes()).filter((d) => facts.parent[d.node] === u && 2 * d.r >= 2 &&
                                             Math.hypot(d.x - c.x, d.y - c.y) + d.r <= c.radius);
  const group = await s.eval("return p.group();");
  const children = facts.parent.filter((p) => p === u).length;
  assert.strictEqual(drawn.length + (group === null ? 0 : group.count), children,
                     `${what}: ${drawn.length} drawn and ${group && group.count} grouped`);
  assert.ok(group === null || group.node === u, `${what}: the group is the centre's`);
}

// A hub of 3,000 children deep under the first name, centred by search:
// each child drawn or grouped, the best linked named, at 1280 by 800 and
// on a phone; and the page made with --root opening on it.
async function check_big_hub(a, dir) {
  const csv = path.join(dir, "big.csv"), html = path.join(dir, "big.html");
  fs.writeFileSync(csv, big_hub_graph(3000));
  const facts = graph_facts(execFileSync(a.spantree, [csv]).toString());
  for (const [args, size, least, pruned] of [[[], {width: 1280, height: 800}, 20, 100],
                                             [[], {width: 390, height: 844}, 8, 30],
                                             [["--root", "big-hub"], null, 20, null]]) {
    const what = `${args.join(" ")} ${size ? size.width + "x" + size.height : ""}`;
    execFileSync(a.spantree, ["--html", ...args, "-o", html, csv]);
    const b = await launch(a, fs.mkdtempSync(path.join(dir, "big-")), size || undefined);
    await b.open("file://" + html);
    const s = new page_session(b);
    await s.settle();
    const hub = await s.eval(`return Array.from({length: ${facts.n}}, (_, i) => p.names(i))
                                  .indexOf("big-hub");`);
    if (args.length === 0) {
      await s.find("big-hub");
      await s.settle();
    }
    // --root: the page opens on the first root named, its own numbers those of that walk
    const u = await s.eval("return p.focus();");
    assert.strictEqual(await s.eval(`return p.names(${u});`), "big-hub", what);
    const f = args.length === 0 ? facts : graph_facts(execFileSync(a.spantree, [...args, csv]).toString());
    assert.ok(args.length > 0 || u === hub);
    await assert_children_shown(s, u, f, what);
    const named = await children_labelled(s, u, f);
    assert.ok(named >= least, `${what}: ${named} children labelled`);
    await assert_labels_keep_rule(s, what);
    if (pruned !== null) {
      // pruned to its children, which are then laid out for their names
      await s.b.key("1", "Digit1");
      await s.settle();
      await s.b.screenshot(shot_file(a, "hub-pruned-" + size.width));
      const p = await children_labelled(s, u, f);
      assert.ok(p >= pruned, `${what}, pruned to the children: ${p} labelled`);
      // the best linked are the ones named
      const named = new Set((await labels_by_rule(s)).filter((l) => l.ok).map((l) => l.node));
      const best = f.parent.map((q, v) => v).filter((v) => f.parent[v] === u)
          .sort((x, y) => f.degree[y] - f.degree[x] || x - y).slice(0, pruned);
      const missed = best.filter((v) => !named.has(v)).length;
      assert.ok(missed <= pruned / 10, `${what}, pruned: ${missed} of the ${pruned} best linked not named`);
      await assert_children_shown(s, u, f, `${what}, pruned`);
      await assert_labels_keep_rule(s, `${what}, pruned`);
      // dragged a little at a time, and let go: every frame places its labels anew
      const c = await s.eval("return p.centre();");
      const x0 = Math.round(c.x + c.radius / 3), y0 = Math.round(c.y - c.radius / 5);
      await s.b.mouse("mouseMoved", x0, y0);
      await s.b.mouse("mousePressed", x0, y0, {button: "left", buttons: 1, clickCount: 1});
      for (let i = 1; i <= 6; ++i) {
        await s.b.mouse("mouseMoved", x0 - 9 * i, y0 + 7 * i, {button: "left", buttons: 1});
        await s.settle();
        await assert_labels_keep_rule(s, `${what}, pruned, during a drag`);
      }
      await s.b.mouse("mouseReleased", x0 - 54, y0 + 42, {button: "left", buttons: 0, clickCount: 1});
      await s.settle();
      await assert_labels_keep_rule(s, `${what}, pruned, after a drag`);
      // round a circle, which turns the view as well
      const ring = (i) => [Math.round(c.x + 0.4 * c.radius * Math.cos(i * Math.PI / 6)),
                           Math.round(c.y + 0.4 * c.radius * Math.sin(i * Math.PI / 6))];
      await s.b.mouse("mouseMoved", ...ring(0));
      await s.b.mouse("mousePressed", ...ring(0), {button: "left", buttons: 1, clickCount: 1});
      for (let i = 1; i <= 12; ++i) {
        await s.b.mouse("mouseMoved", ...ring(i), {button: "left", buttons: 1});
        await s.settle();
        await assert_labels_keep_rule(s, `${what}, pruned, during a drag round a circle`);
      }
      await s.b.mouse("mouseReleased", ...ring(12), {button: "left", buttons: 0, clickCount: 1});
      await s.settle();
      await s.b.key("Backspace");
      await s.settle();
    }
    // zoomed in as far as it goes, the hub's disc, the largest, an eighth of the window
    const c = await s.eval("return p.centre();");
    for (let i = 0; i < 10; ++i) await s.b.mouse("mouseWheel", c.x, c.y, {deltaX: 0, deltaY: -500});
    await s.settle();
    const r = (await s.at(u)).r;
    assert.ok(r <= Math.min(c.x, c.y) * 2 / 8 + 1e-6 && r >= Math.min(c.x, c.y) * 2 / 8 - 1,
              `${what}: the hub ${r} px in radius at the largest zoom`);
    await close_running();
  }
}

// A drawn node r_min to r_max px in radius, away from the centre and the
// window's edges (margin px).
async function node_between(s, rMin, rMax, margin, exclude = -1) {
  const c = await s.eval("return p.centre();");
  const pick = (await s.nodes()).filter((d) => d.r >= rMin && d.r <= rMax && d.node !== exclude &&
      d.x > margin && d.x < 2 * c.x - margin && d.y > margin + 120 && d.y < 2 * c.y - margin - 120 &&
      Math.hypot(d.x - c.x, d.y - c.y) > 30).sort((x, y) => y.r - x.r)[0];
  assert.ok(pick, `a node ${rMin} to ${rMax} px in radius is drawn`);
  return pick;
}

// At phone size the controls fold into one row, the rest behind a menu;
// the disk keeps nearly the whole width and the canvas the height; the
// search's list closes on Enter, on a pick and on a tap outside it.
async function check_phone_controls(s, c, big_enough) {
  const box = (selector) => s.b.eval(`(() => { const r = document.querySelector(
      ${JSON.stringify(selector)}).getBoundingClientRect();
      return {x: r.x, y: r.y, width: r.width, height: r.height, bottom: r.bottom}; })()`);
  const bar = await box("#panel");
  assert.ok(bar.height <= 56, `the controls in one row: ${bar.height} px`);
  assert.ok(2 * c.radius >= 0.95 * 390, `the disk ${2 * c.radius} px across`);
  assert.ok(844 - bar.bottom >= 0.85 * 844, "the canvas's height below the controls");
  const shown = () => s.b.eval(`document.getElementById("home").getBoundingClientRect().width > 0`);
  assert.strictEqual(await shown(), false, "Root folded");
  const menu = await box("#menu");
  await s.b.tap(Math.round(menu.x + menu.width / 2), Math.round(menu.y + menu.height / 2));
  await s.settle();
  assert.strictEqual(await shown(), true, "the menu shows Root");
  await big_enough("#more button");
  await s.b.tap(Math.round(c.x), Math.round(c.y + 150));
  await s.settle();
  assert.strictEqual(await shown(), false, "a tap elsewhere folds the menu");
  await s.b.eval(`document.getElementById("home").click()`);
  await s.settle();
  await check_list_closes(s, (x, y) => s.b.tap(x, y));
  await s.b.eval(`document.getElementById("search").blur()`);
  await s.b.eval(`document.getElementById("home").click()`);
  await s.settle();
}

// The search's list closes on Enter, on a pick, on a press (press(x, y): a
// click or a tap) on the canvas outside it, and on Escape wherever the
// focus is.
async function check_list_closes(s, press) {
  const c = await s.eval("return p.centre();");
  const listHidden = () => s.b.eval(`document.getElementById("matches").hidden`);
  for (const close of ["Enter", "pick", "press", "Escape"]) {
    await s.search("dep-1");
    assert.strictEqual(await listHidden(), false, close + ": the list open while typing");
    if (close === "Enter") {
      await s.enter();
    } else if (close === "pick") {
      const item = await s.b.eval(`(() => { const r = document.querySelector("#matches li:nth-child(2)")
          .getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
      await press(Math.round(item[0]), Math.round(item[1]));
    } else if (close === "press") {
      await press(Math.round(c.x), Math.round(2 * c.y - 60));
    } else {
      await s.b.eval(`document.getElementById("search").blur()`);
      assert.strictEqual(await listHidden(), false, "the list open with the focus outside the box");
      await s.b.key("Escape");
    }
    await s.settle();
    assert.strictEqual(await listHidden(), true, close + " closes the list");
  }
}

async function scenario_touch(a, dir) {
  const h = await open_hub_graph(a, dir, {width: 390, height: 844, touch: true});
  const s = h.s;
  const c = await s.eval("return p.centre();");
  // every control at least 44 CSS px for a finger
  assert.strictEqual(await s.b.eval("matchMedia('(pointer: coarse)').matches"), true);
  const big_enough = async (selector) => {
    // (those shown: a folded control has no box until its menu opens)
    const sizes = await s.b.eval(`Array.from(document.querySelectorAll(${JSON.stringify(selector)}),
        (e) => { const r = e.getBoundingClientRect(); return [e.id || e.textContent, r.width, r.height]; })
        .filter(([, w, ht]) => w > 0 || ht > 0)`);
    assert.ok(sizes.length > 0, selector);
    for (const [what, w, ht] of sizes) assert.ok(w >= 44 && ht >= 44, `${what}: ${w} x ${ht} px`);
  };
  await big_enough("#panel button, #panel input");
  await check_phone_controls(s, c, big_enough);

  // a pinch zooms about its middle: what is there stays there
  const mark = await node_between(s, 4, 30, 60);
  const before = (await s.eval("return p.centre();")).radius;
  await s.b.pinch(Math.round(mark.x), Math.round(mark.y), 60, 100);
  await s.settle();
  const zoomed = (await s.eval("return p.centre();")).radius;
  assert.ok(zoomed > 1.3 * before, `a pinch out zooms in: ${before} to ${zoomed}`);
  const still = await s.at(mark.node);
  assert.ok(Math.hypot(still.x - mark.x, still.y - mark.y) < 3, "the pinch's middle stays put");
  await s.b.pinch(Math.round(c.x), Math.round(c.y), 120, 60);
  await s.settle();
  assert.ok((await s.eval("return p.centre();")).radius < zoomed, "a pinch in zooms out");
  await s.b.eval(`document.getElementById("home").click()`);
  await s.settle();

  // one finger drags: the node under it follows, and stays where it is let go
  await check_drag(s, "touch", await node_between(s, 4, 30, 80), 50, 40);
  await check_drag(s, "touch", await node_between(s, 4, 30, 80), -150, 0, {quick: true});
  assert.strictEqual(await s.eval("return p.hovered();"), -1, "no hover on touch");

  // a tap centres a node; a long press opens a node's panel; a tap on the
  // centred node opens its panel
  const tapped = await node_between(s, 3, 30, 40);
  await s.b.tap(Math.round(tapped.x), Math.round(tapped.y));
  await s.settle();
  await s.assertCentred(tapped.node, "a tap");
  assert.strictEqual(await s.eval("return p.panel();"), -1, "a tap opens no panel");
  const pressed = await node_between(s, 3, 30, 40, tapped.node);
  await s.b.longPress(Math.round(pressed.x), Math.round(pressed.y), 800);
  await s.settle();
  assert.strictEqual(await s.eval("return p.panel();"), pressed.node, "a long press opens the panel");
  assert.strictEqual(await s.eval("return p.focus();"), tapped.node, "a long press centres nothing");
  await big_enough("#trail button, #node-panel button");
  // the panel's Prune, tapped: the node's subtree hidden, a step of the history
  const prune = await s.b.eval(`(() => { const r = Array.from(document.querySelectorAll(
      "#node-panel .actions button")).find((b) => b.textContent === "Prune").getBoundingClientRect();
      return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
  await s.b.tap(Math.round(prune[0]), Math.round(prune[1]));
  await s.settle();
  assert.match(await s.b.eval("location.hash"), new RegExp(`^#prune=${pressed.node}&node=`));
  assert.ok(await s.eval("return p.hidden();") >= 1, "the pruned node hidden");
  assert.strictEqual(await s.eval("return p.panel();"), -1, "the panel closed");
  await s.b.key("Backspace");
  await s.settle();
  assert.strictEqual(await s.eval("return p.hidden();"), 0, "Back shows it again");
  await s.b.tap(Math.round(c.x), Math.round(c.y));
  await s.settle();
  assert.strictEqual(await s.eval("return p.panel();"), tapped.node, "a tap on the centred node");
  await s.b.screenshot(shot_file(a, "touch"));
  return s;
}

// A part the program kept (--max-nodes 4 of a's tree and a component of
// two): the root's panel tells the component cut, c's the child cut below
// it.
async function scenario_part(a, dir) {
  const csv = path.join(dir, "part.csv"), html = path.join(dir, "part.html");
  fs.writeFileSync(csv, "a,b\na,c\nb,d\nc,e\nx,y\n");
  execFileSync(a.spantree, ["--html", "--max-nodes", "4", "-o", html, csv], {stdio: "pipe"});
  const b = await launch(a, dir);
  await b.open("file://" + html);
  const s = new page_session(b);
  await s.settle();
  const cut = () => s.b.eval(`(() => { const e = document.querySelector("#node-panel .cut");
      return e === null ? null : e.textContent; })()`);
  // the page opens on a's component, more than half of the nodes; r goes to the root
  assert.strictEqual(await s.eval("return p.focus();"), 1, "the start");
  await s.b.key("r");
  await s.settle();
  const c = await s.eval("return p.centre();");
  await s.b.click(Math.round(c.x), Math.round(c.y));
  await s.settle();
  assert.strictEqual(await s.eval("return p.panel();"), 0, "the root's panel");
  assert.strictEqual(await cut(), "1 cut: a component not kept in this part of the graph");
  await s.b.key("Escape");
  for (const [node, text] of [[3, "1 cut: a child not kept in this part of the graph"],
                              [2, null]]) {
    const d = await s.at(node);
    await s.b.click(Math.round(d.x), Math.round(d.y));
    await s.settle();
    await s.assertCentred(node, "a click");
    await s.b.click(Math.round(c.x), Math.round(c.y));
    await s.settle();
    assert.strictEqual(await s.eval("return p.panel();"), node, "node " + node + "'s panel");
    assert.strictEqual(await cut(), text, "node " + node);
    await s.b.key("Escape");
  }
  await s.b.screenshot(shot_file(a, "part"));
  return s;
}

// A run still going this long after its start, or interrupted by SIGINT or
// SIGTERM, fails here, so that its browser and its directory go with it:
// before CTest's TIMEOUT (300 s) kills the test outright.
const deadlineSeconds = 270;

function stopped() {
  return new Promise((resolve, reject) => {
    setTimeout(() => reject(new Error(`no result after ${deadlineSeconds} s`)),
               deadlineSeconds * 1000).unref();
    for (const signal of ["SIGINT", "SIGTERM"]) {
      process.on(signal, () => reject(new Error("stopped by " + signal)));
    }
  });
}

async function main() {
  const a = {browser: "chromium", ...parse_args(process.argv.slice(2))};
  const scenarios = {example: scenario_example, large: scenario_large, hostile: scenario_hostile,
                     hub: scenario_hub, touch: scenario_touch, explore: scenario_explore,
                     moves: scenario_moves, part: scenario_part, panel: scenario_panel,
                     attributes: scenario_attributes, trees: scenario_trees,
                     colors: scenario_colors};
  assert.ok(scenarios[a.scenario], "unknown scenario " + a.scenario);
  assert.ok(drivers[a.browser], "unknown browser " + a.browser);
  a.driver = require(drivers[a.browser]).browser;
  fs.mkdirSync(a.shots, {recursive: true});
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "spantree-page-"));
  try {
    const s = await Promise.race([scenarios[a.scenario](a, dir), stopped()]);
    assert.deepStrictEqual(s.b.errors, [], "console errors");
  } finally {
    await close_running();
    fs.rmSync(dir, {recursive: true, force: true});
  }
  console.log(`page in ${a.browser}: ${a.scenario}: ok`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
