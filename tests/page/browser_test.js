// The page in headless Chromium or Firefox: one scenario per run, each a
// CTest test.
//
//   node [--experimental-websocket] browser_test.js SCENARIO
//        [--browser chromium|firefox] --spantree BIN --palette BIN [--gen BIN]
//        [--example CSV] --shots DIR
//
// The browser is chromium unless named; firefox needs node's WebSocket.
// Scenarios: example (the bundled example, every control), large (about
// 200,000 generated nodes), hostile (names that try to break the page).
// Facts the page shows are checked against the program's own outputs: the
// graph file (parents, depths, components), --stats, and palette_print.
"use strict";

const assert = require("node:assert");
const {execFileSync, spawnSync} = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const drivers = {chromium: "./chromium.js", firefox: "./firefox.js"};

function parse_args(argv) {
  const a = {scenario: argv[0]};
  for (let i = 1; i < argv.length; i += 2) a[argv[i].replace(/^--/, "")] = argv[i + 1];
  return a;
}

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
  return {n, parent, depth, component, degree, nonTree,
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
          largestLinks: Number(largest[2])};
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
  async assertCentred(node, what) {
    const c = await this.eval("return p.centre();");
    const d = await this.at(node);
    assert.ok(d, `${what}: node ${node} is drawn`);
    const off = Math.hypot(d.x - c.x, d.y - c.y);
    assert.ok(off <= 1, `${what}: node ${node} is ${off} px from the centre`);
    assert.strictEqual(await this.eval("return p.focus();"), node, `${what}: focus`);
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
  async search(query) {
    await this.b.eval(`(() => { const s = document.getElementById("search"); s.value = "";
                                s.focus(); })()`);
    await this.b.insertText(query);
    await this.settle();
  }
  async enter() {
    await this.b.key("Enter");
    await this.settle();
  }
}

// Chromium's screenshots keep their names; Firefox's say whose they are.
function shot_file(a, scenario) {
  const browserPart = a.browser === "chromium" ? "" : "-" + a.browser;
  return path.join(a.shots, `page-${scenario}${browserPart}.png`);
}

let running = null;  // the browser to close, whatever happens

async function open_page(a, dir, htmlFile) {
  const b = await a.driver.launch(dir);
  running = b;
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

async function check_click_centres(s, what) {
  const target = await small_node(s, await s.eval("return p.focus();"));
  await s.b.click(Math.round(target.x), Math.round(target.y));
  await s.settle();
  await s.assertCentred(target.node, what + ": click");
  return target.node;
}

async function check_common(s, a, csv, facts) {
  // the root at the centre, in its colour
  const c = await s.eval("return p.centre();");
  await s.assertCentred(0, "at start");
  assert.strictEqual(await s.pixel(c.x, c.y), "#808080", "the root's grey at the centre");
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
  assert.strictEqual(await s.text("hover"),
                     `${name}depth ${facts.depth[h.node]} \u00b7 ${links} link${links === 1 ? "" : "s"}`);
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
                           : `d:${facts.depth[d.node]}:${facts.deepest}`));
    for (let i = 0; i < big.length; ++i) {
      const d = big[i];
      assert.strictEqual(await s.eval(`return p.colorOf(${d.node});`), expected[i],
                         `${mode} colour of node ${d.node}`);
      assert.strictEqual(await s.pixel(d.x, d.y), expected[i], `${mode} pixel of node ${d.node}`);
    }
    await s.b.key("c", "KeyC");
    await s.settle();
  }

  // drag: the grabbed node follows the pointer
  const grabbed = await small_node(s);
  const to = {x: Math.round(grabbed.x) + 40, y: Math.round(grabbed.y) + 30};
  await s.b.mouse("mousePressed", Math.round(grabbed.x), Math.round(grabbed.y),
                  {button: "left", buttons: 1, clickCount: 1});
  for (let i = 1; i <= 10; ++i) {
    await s.b.mouse("mouseMoved", Math.round(grabbed.x) + 4 * i, Math.round(grabbed.y) + 3 * i,
                    {button: "left", buttons: 1});
  }
  await s.b.mouse("mouseReleased", to.x, to.y, {button: "left", buttons: 0, clickCount: 1});
  await s.settle();
  const moved = await s.at(grabbed.node);
  const off = Math.hypot(moved.x - (grabbed.x + 40), moved.y - (grabbed.y + 30));
  assert.ok(off < 1.5, `the dragged node is ${off} px from the pointer`);

  // search: exact, then prefixes in node order, Enter steps on
  await s.search("host-1045");
  const exact = await s.eval("return p.focus();");
  assert.strictEqual(await s.eval(`return p.names(${exact});`), "host-1045");
  await s.assertCentred(exact, "search");
  assert.strictEqual(await s.text("found"), "1 of 1");
  await s.search("host-10");
  const first = await s.eval("return p.focus();");
  await s.enter();
  const second = await s.eval("return p.focus();");
  assert.ok(first < second, "prefix matches in node order");
  assert.match(await s.eval(`return p.names(${second});`), /^host-10/);
  await s.assertCentred(second, "search, Enter");
  assert.match(await s.text("found"), /^2 of \d+$/);
  await s.b.eval("document.activeElement.blur()");

  // hovering draws the node's own non-tree links, to wherever their far ends are
  await s.search("core-fra1");
  await s.b.eval("document.activeElement.blur()");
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
  await check_common(s, a, csv, facts);
  await check_click_centres(s, "second");
  // a name found by search comes to the centre, however far it was
  const deep = facts.depth.indexOf(facts.deepest);
  const name = await s.eval(`return p.names(${deep});`);
  await s.search(name);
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
    await s.search(want);
    await s.assertCentred(u, "search for " + JSON.stringify(want));
    const c = await s.eval("return p.centre();");
    // off the node first: a browser sends no move to where the pointer is
    await s.b.mouse("mouseMoved", 2, 2 * c.y - 2);
    await s.b.mouse("mouseMoved", Math.round(c.x), Math.round(c.y));
    await s.settle();
    assert.strictEqual(await s.b.eval(`document.querySelector("#hover .name").textContent`), want);
    assert.strictEqual(await s.b.eval(`document.querySelector("#hover").children.length`), 2);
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
  const scenarios = {example: scenario_example, large: scenario_large, hostile: scenario_hostile};
  assert.ok(scenarios[a.scenario], "unknown scenario " + a.scenario);
  assert.ok(drivers[a.browser], "unknown browser " + a.browser);
  a.driver = require(drivers[a.browser]).browser;
  fs.mkdirSync(a.shots, {recursive: true});
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "spantree-page-"));
  try {
    const s = await Promise.race([scenarios[a.scenario](a, dir), stopped()]);
    assert.deepStrictEqual(s.b.errors, [], "console errors");
  } finally {
    if (running) await running.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
  console.log(`page in ${a.browser}: ${a.scenario}: ok`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
