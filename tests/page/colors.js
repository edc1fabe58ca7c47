// The colors scenario of browser_test.js, on the star of attributes.js: a
// page of --color-by opens in that attribute's colours and legend; the
// colours and the sizes chosen are kept in the URL by name, through a
// reload, and Back undoes each; at phone size the legend and the counts
// stay off the disk, behind a button that shows them.
"use strict";

const assert = require("node:assert");
const {execFileSync} = require("node:child_process");
const path = require("node:path");
const {page_session, launch, close_running, shot_file} = require("./session.js");
const {star, check_colors, legend, legendText} = require("./attributes.js");

// The bounding box of an element, [x0, y0, x1, y1], or null when it has none.
const box = (s, id) => s.b.eval(`(() => {
    const r = document.getElementById(${JSON.stringify(id)}).getBoundingClientRect();
    return r.width > 0 && r.height > 0 ? [r.left, r.top, r.right, r.bottom] : null; })()`);

async function open(a, dir, html, size) {
  const b = await launch(a, dir, size);
  await b.open("file://" + html);
  const s = new page_session(b);
  await s.settle();
  return s;
}

// Reloads the page and waits for its first frame.
async function reloaded(s) {
  await s.b.reload();
  await s.eval("return 0;");
  await s.settle();
}

async function settle_until(s, f) {
  for (let i = 0; i < 100 && !(await f()); ++i) await s.settle();
}

async function scenario_colors(a, dir) {
  const graph = star(dir);
  const html = path.join(dir, "star-kind.html");
  execFileSync(a.spantree, ["--html", ...graph.args, "--color-by", "kind", "-o", html, graph.csv]);
  const s = await open(a, path.join(dir, "wide"), html, {width: 1000, height: 800});
  const names = await s.eval("return Array.from({length: 22}, (_, i) => p.names(i));");

  // opened by kind: its colours, its legend, the button, and an empty fragment
  assert.strictEqual(await s.text("colors"), "Colour: kind");
  assert.deepStrictEqual(await legend(s), ["even (10)", "odd (10)", "hub (1)"]);
  await check_colors(s, a, graph, "kind", "opened by kind");
  assert.strictEqual(await s.b.eval("location.hash"), "");
  await s.b.screenshot(shot_file(a, "colors-opened"));

  // colour by size and size by size: each a step, in the URL by name
  await s.b.eval(`document.getElementById("disk").focus()`);
  await s.b.key("c", "KeyC");
  await s.settle();
  assert.strictEqual(await s.text("colors"), "Colour: size");
  await s.b.key("s", "KeyS");
  await s.settle();
  assert.strictEqual(await s.text("size"), "Size: size");
  const hash = await s.b.eval("location.hash");
  assert.ok(hash.includes("color-by=size") && hash.includes("size=size"), hash);

  // a reload shows the same colours, legend and sizes
  const radius = async (name) => (await s.at(names.indexOf(name))).r;
  const sizedAndColoured = async (what) => {
    assert.strictEqual(await s.text("colors"), "Colour: size", what);
    assert.strictEqual(await s.text("size"), "Size: size", what);
    const text = await legendText(s);
    assert.ok(text.includes("Colour by size") && text.includes("by rank among 20 values") &&
              text.includes("A disc's size tells its size, by rank"), what + ": " + text);
    await check_colors(s, a, graph, "size", what);
    assert.ok(await radius("c19") > 2 * await radius("c1"), what + ": c19's disc larger than c1's");
  };
  await sizedAndColoured("chosen");
  await reloaded(s);
  assert.strictEqual(await s.b.eval("location.hash"), hash);
  await sizedAndColoured("reloaded");

  // Back undoes the size, then the colour
  await s.b.eval("history.back()");
  await settle_until(s, async () => (await s.text("size")) === "Size: links");
  assert.strictEqual(await s.text("size"), "Size: links", "Back: sized by links");
  assert.strictEqual(await s.text("colors"), "Colour: size", "Back: the colours kept");
  await s.b.eval("history.back()");
  await settle_until(s, async () => (await s.text("colors")) === "Colour: kind");
  assert.deepStrictEqual(await legend(s), ["even (10)", "odd (10)", "hub (1)"], "Back: by kind");
  await check_colors(s, a, graph, "kind", "Back");
  assert.deepStrictEqual(s.b.errors, [], "console errors");

  // a phone: the legend and the counts folded behind a button off the disk
  await close_running();
  const phone = await open(a, path.join(dir, "phone"), html, {width: 390, height: 844, touch: true});
  const c = await phone.eval("return p.centre();");
  const disk = [c.x - c.radius, c.y - c.radius, c.x + c.radius, c.y + c.radius];
  const clear = (r, what) => assert.ok(r[2] <= disk[0] || r[0] >= disk[2] || r[3] <= disk[1] ||
                                       r[1] >= disk[3], `${what} ${r} over the disk ${disk}`);
  assert.strictEqual(await box(phone, "legend"), null, "the legend folded");
  assert.strictEqual(await box(phone, "counts"), null, "the counts folded");
  const key = await box(phone, "key");
  assert.ok(key !== null, "the Legend button shown");
  clear(key, "the Legend button");
  await phone.b.screenshot(shot_file(a, "colors-phone"));
  await phone.b.tap(Math.round((key[0] + key[2]) / 2), Math.round((key[1] + key[3]) / 2));
  await phone.settle();
  assert.ok(await box(phone, "legend") !== null, "the button shows the legend");
  assert.deepStrictEqual(await legend(phone), ["even (10)", "odd (10)", "hub (1)"]);
  assert.ok(await box(phone, "counts") !== null, "and the counts");
  await phone.b.screenshot(shot_file(a, "colors-phone-legend"));
  await phone.b.tap(Math.round(c.x), Math.round(c.y - c.radius / 2));
  await phone.settle();
  assert.strictEqual(await box(phone, "legend"), null, "a tap elsewhere folds it");
  return phone;
}

module.exports = {scenario_colors};
