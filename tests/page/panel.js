// The panel scenario of browser_test.js, on the hub graph (hub_graph.js):
// the hub's panel lists its 751 neighbours with the directions of the
// input, makes only the rows in view, filters them, centres one by a click
// and by the keys as one step of history; the hover box gives the hub's
// counts clear of its stubs; the hovered hub's links carry arrowheads.
"use strict";

const assert = require("node:assert");
const {open_hub_graph, shot_file} = require("./session.js");

// The rows in view: [kind, name, direction, links] each (the link's
// attribute values, which this graph has none of, apart).
function rows(s) {
  return s.b.eval(`Array.from(document.querySelectorAll("#node-panel .row:not([hidden])"),
      (r) => Array.from(r.querySelectorAll(":scope > :not(.values)"),
                        (c) => c.title || c.textContent))`);
}

async function row_centre(s, name) {
  return s.b.eval(`(() => { const r = Array.from(document.querySelectorAll(
      "#node-panel .row:not([hidden])")).find((e) => e.querySelector(".name").textContent ===
      ${JSON.stringify(name)}).getBoundingClientRect();
      return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]; })()`);
}

async function scenario_panel(a, dir) {
  const h = await open_hub_graph(a, dir, {width: 1000, height: 800});
  const s = h.s;
  const hub = h.node("hub");
  await s.find("hub");
  await s.assertCentred(hub, "the hub found");
  const c = await s.eval("return p.centre();");

  // hovering the hub: its counts, as the input has them (c3 -> hub, 350
  // s-J -> hub, hub -> dep-I and back), in a box clear of its stubs
  await s.b.mouse("mouseMoved", Math.round(c.x), Math.round(c.y));
  await s.settle();
  const box = await s.b.eval(`(() => { const b = document.getElementById("hover");
      const r = b.getBoundingClientRect();
      return {lines: Array.from(b.children, (e) => e.textContent), x0: r.left, y0: r.top,
              x1: r.right, y1: r.bottom}; })()`);
  assert.deepStrictEqual(box.lines.slice(1, 4),
                         ["depth 4 \u00b7 1,151 links", "in 751 \u00b7 out 400",
                          "tree 401 \u00b7 non-tree 750"]);
  const links = (await s.eval("return p.nodeLinks();")).hover;
  assert.ok(links.stubs.length > 0 || links.lines > 0, "the hub's links drawn");
  for (const st of links.stubs) {
    const inside = st.x1 >= box.x0 && st.x1 <= box.x1 && st.y1 >= box.y0 && st.y1 <= box.y1;
    assert.ok(!inside, `a stub's end (${st.x1}, ${st.y1}) under the hover box`);
  }
  assert.ok(Math.max(box.x0 - c.x, c.x - box.x1, box.y0 - c.y, c.y - box.y1) > links.reach / 2,
            "the box clear of the hub's stubs and counts");
  // the links drawn to ends in view carry heads, in the hover colour where
  // no name, badge or the hover box lies over them
  const heads = await s.eval("return p.arrows();");
  assert.ok(heads.length >= links.lines, `${heads.length} heads for ${links.lines} lines`);
  const group = await s.eval("return p.group();");
  const over = (await s.eval("return p.labelBoxes();")).map((l) => l.box)
      .concat(group === null ? [] : [group.box], [[box.x0, box.y0, box.x1, box.y1]]);
  const clear = heads.find(([x, y]) => over.every(([x0, y0, x1, y1]) =>
    x < x0 - 2 || x > x1 + 2 || y < y0 - 2 || y > y1 + 2));
  if (heads.length > 0) {
    assert.ok(clear !== undefined, "a head clear of the names");
    const colour = await s.pixel(clear[0], clear[1]);
    assert.ok(parseInt(colour.slice(1, 3), 16) > 150, `a head's pixel is ${colour}`);
  }
  await s.b.mouse("mouseMoved", 2, Math.round(2 * c.y) - 2);
  await s.settle();

  // the hub's panel: its 751 neighbours, the rows in view only, the most
  // linked first (c3, its parent, which links to it)
  await s.b.click(Math.round(c.x), Math.round(c.y));
  await s.settle();
  assert.strictEqual(await s.eval("return p.panel();"), hub, "the hub's panel");
  assert.strictEqual(await s.b.eval(`document.querySelector("#node-panel .filter").placeholder`),
                     "Filter 751 neighbours");
  const first = await rows(s);
  assert.ok(first.length > 5 && first.length < 40, `${first.length} rows made`);
  assert.deepStrictEqual(first[0], ["parent", "c3", "links to", "352 links"]);
  // scrolled to the end: the last rows made, no more
  await s.b.eval(`(() => { const r = document.querySelector("#node-panel .rows");
                           r.scrollTop = r.scrollHeight; })()`);
  await s.settle();
  const end = await rows(s);
  assert.ok(end.length < 40, `${end.length} rows made at the end`);
  // (the least linked, the highest number: the hub's last child)
  assert.deepStrictEqual(end[end.length - 1], ["child", "dep-399", "both", "2 links"]);

  // filtered: the 11 dep-17*, each both ways; a click centres one, one step
  await s.b.eval(`document.querySelector("#node-panel .filter").focus()`);
  await s.b.insertText("DEP-17");
  await s.settle();
  const found = await rows(s);
  assert.strictEqual(found.length, 11);
  assert.ok(found.every((r) => r[0] === "child" && r[2] === "both" && /^dep-17/.test(r[1])));
  assert.deepStrictEqual(found[0], ["child", "dep-170", "both", "3 links"], "the most linked");
  const steps = await s.eval("return p.steps();");
  const [x, y] = await row_centre(s, "dep-171");
  await s.b.click(x, y);
  await s.settle();
  await s.assertCentred(h.node("dep-171"), "a row clicked");
  assert.strictEqual(await s.eval("return p.steps();"), steps + 1, "one step");
  await s.b.screenshot(shot_file(a, "panel"));
  await s.b.key("Escape");
  await s.b.key("Backspace");
  await s.settle();
  await s.assertCentred(hub, "Back from the row centred");

  // by the keys alone: Enter on the graph, Down into the list, Enter
  await s.b.eval(`document.getElementById("disk").focus()`);
  await s.b.key("Enter");
  await s.settle();
  assert.strictEqual(await s.eval("return p.panel();"), hub, "Enter opens the centre's panel");
  assert.strictEqual(await s.b.eval("document.activeElement.className"), "filter");
  await s.b.key("ArrowDown");
  await s.b.key("ArrowDown");
  await s.b.key("End");
  await s.b.key("Home");
  await s.b.key("ArrowDown");
  await s.enter();
  const second = first[1][1];
  await s.assertCentred(h.node(second), "Enter on the second row");
  return s;
}

module.exports = {scenario_panel};
