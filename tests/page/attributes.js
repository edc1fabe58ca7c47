// The attributes scenario of browser_test.js: a star with link and node
// attributes. The node's panel lists the node's values and each
// neighbour's link values; the colour control reaches a categorical and a
// numeric attribute, each with its legend, in the graph file's
// --color-by colours; the filter shows what matches, is kept in the URL
// through a reload and undone by Back; NAME:VALUE finds by value; Size
// sizes the discs by a numeric attribute.
"use strict";

const assert = require("node:assert");
const {execFileSync} = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const {page_session, launch, shot_file} = require("./session.js");

// hub and c0 .. c19 under it, c_i - c_i+1 non-tree links for even i; the
// links' rel, tree or side; the nodes' kind (hub, even, odd) and size.
function star(dir) {
  const lines = [];
  for (let i = 0; i < 20; ++i) lines.push(`hub,c${i},tree`);
  for (let i = 0; i < 20; i += 2) lines.push(`c${i},c${i + 1},side`);
  const rows = ["name,kind,size", "hub,hub,"];
  for (let i = 0; i < 20; ++i) rows.push(`c${i},${i % 2 === 0 ? "even" : "odd"},${10 * i}`);
  const csv = path.join(dir, "star.csv"), nodes = path.join(dir, "star-nodes.csv");
  fs.writeFileSync(csv, lines.join("\n") + "\n");
  fs.writeFileSync(nodes, rows.join("\n") + "\n");
  return {csv, args: ["-a", "3=rel", "--nodes", nodes]};
}

// Every node's $color in the graph file of --color-by name, as #rrggbb.
function file_colors(a, graph, name) {
  const file = execFileSync(a.spantree, [...graph.args, "--color-by", name, graph.csv]).toString();
  const at = file.indexOf("@name=$color;");
  const block = file.slice(at, file.indexOf("@linkValues", at));
  return [...block.matchAll(/@id=(\d+); @value=(\d+);/g)]
      .map((m) => "#" + Number(m[2]).toString(16).padStart(6, "0"));
}

const legend = (s) => s.b.eval(`Array.from(document.querySelectorAll("#legend li"),
    (li) => li.textContent)`);
const legendText = (s) => s.b.eval(`document.getElementById("legend").textContent`);

async function check_colors(s, a, graph, name, what) {
  const want = file_colors(a, graph, name);
  for (const d of await s.nodes()) {
    assert.strictEqual(await s.eval(`return p.colorOf(${d.node});`), want[d.node],
                       `${what}: node ${d.node}'s colour`);
  }
  const c = await s.eval("return p.centre();");
  assert.strictEqual(await s.pixel(c.x, c.y), want[await s.eval("return p.focus();")],
                     `${what}: the centre's pixel`);
}

async function scenario_attributes(a, dir) {
  const graph = star(dir);
  const html = path.join(dir, "star.html");
  execFileSync(a.spantree, ["--html", ...graph.args, "-o", html, graph.csv]);
  const b = await launch(a, dir, {width: 1000, height: 800});
  await b.open("file://" + html);
  const s = new page_session(b);
  await s.settle();
  const names = await s.eval("return Array.from({length: 22}, (_, i) => p.names(i));");
  const node = (name) => names.indexOf(name);
  await s.assertCentred(node("hub"), "at start");

  // the hub's panel: its own values, and each neighbour's link values
  await b.eval(`document.getElementById("disk").focus()`);
  await s.enter();
  assert.strictEqual(await s.eval("return p.panel();"), node("hub"));
  assert.deepStrictEqual(await b.eval(`Array.from(
      document.querySelectorAll("#node-panel .attributes > *"), (e) => e.textContent)`),
                         ["kind", "hub", "size", "none"]);
  const rows = await b.eval(`Array.from(document.querySelectorAll("#node-panel .row:not([hidden])"),
      (r) => [r.querySelector(".name").textContent, r.querySelector(".values").textContent])`);
  assert.ok(rows.length >= 5, `${rows.length} rows`);
  assert.ok(rows.every(([, v]) => v === "rel=tree"), JSON.stringify(rows));
  await b.key("Escape");
  await b.eval(`document.getElementById("disk").focus()`);

  // colours: component, depth, then rel, kind (categorical), size (numeric)
  for (const [name, categorical] of [["rel", true], ["kind", true], ["size", false]]) {
    await b.key("c", "KeyC");
    await s.settle();
    if (name === "rel") {
      await b.key("c", "KeyC");
      await s.settle();
    }
    assert.strictEqual(await s.text("colors"), "Colour: " + name);
    await check_colors(s, a, graph, name, name);
    if (name === "kind") {
      // by count, ties to the first met; the hub's own
      assert.deepStrictEqual(await legend(s), ["even (10)", "odd (10)", "hub (1)"]);
      await b.screenshot(shot_file(a, "attributes-kind"));
    } else if (name === "size") {
      const l = await legend(s);
      assert.deepStrictEqual([l[0], l[l.length - 2], l[l.length - 1]],
                             ["0", "190", "no value (1)"]);
      assert.ok((await legendText(s)).includes("by rank among 20 values"));
    } else {
      assert.deepStrictEqual(await legend(s), ["tree (20)", "side (10)"]);
    }
    assert.strictEqual(categorical, !(await legendText(s)).includes("by rank"));
  }

  // size by size: the discs grow with the value
  await b.eval(`document.getElementById("size").click()`);
  await s.settle();
  assert.strictEqual(await s.text("size"), "Size: size");
  assert.ok((await legendText(s)).includes("A disc's size tells its size, by rank"));
  const radius = async (name) => (await s.at(node(name))).r;
  assert.ok(await radius("c19") > 2 * await radius("c1"), "c19's disc larger than c1's");
  await b.eval(`document.getElementById("size").click()`);
  await s.settle();
  assert.strictEqual(await s.text("size"), "Size: links");

  // the filter: f, then kind=odd and Enter; in the URL, kept by a reload
  await b.eval(`document.getElementById("disk").focus()`);
  await b.key("f", "KeyF");
  assert.strictEqual(await b.eval("document.activeElement.id"), "filter");
  await b.insertText("kind=odd");
  await s.enter();
  const shownOdd = async (what) => {
    assert.strictEqual(await s.eval("return p.hidden();"), 10, what + ": the even ones hidden");
    for (const d of await s.nodes()) {
      const name = names[d.node];
      assert.ok(d.node === 0 || name === "hub" || Number(name.slice(1)) % 2 === 1,
                `${what}: ${name} drawn`);
    }
  };
  await shownOdd("filtered");
  assert.ok((await b.eval("location.hash")).includes("filter=kind%3Dodd"),
            await b.eval("location.hash"));
  await b.screenshot(shot_file(a, "attributes-filter"));
  await b.reload();
  await s.eval("return 0;");
  await s.settle();
  await shownOdd("reloaded");
  assert.strictEqual(await b.eval(`document.getElementById("filter").value`), "kind=odd");
  const error = async (text, message) => {
    await b.eval(`(() => { const f = document.getElementById("filter"); f.value = "";
                           f.focus(); })()`);
    await b.insertText(text);
    await s.enter();
    assert.strictEqual(await s.text("filter-note"), message);
    await shownOdd("after " + text);
  };
  await error("colour=red", "no attribute is named colour");
  await b.key("Escape");
  await b.eval("history.back()");
  for (let i = 0; i < 100 && await s.eval("return p.hidden();") !== 0; ++i) await s.settle();
  assert.strictEqual(await s.eval("return p.hidden();"), 0, "Back: the filter undone");

  // NAME:VALUE: the nodes with that value, then a name as ever
  await s.search("size:190");
  assert.strictEqual(await s.text("found"), "1 match");
  await s.enter();
  await s.assertCentred(node("c19"), "size:190");
  await s.search("kind:ODD");
  assert.strictEqual(await s.text("found"), "10 matches");
  await s.search("c1");
  assert.strictEqual(await s.text("found"), "11 matches", "c1 and c10 .. c19 by name");
  return s;
}

module.exports = {scenario_attributes, star, file_colors, check_colors, legend, legendText};
