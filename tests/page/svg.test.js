// The SVG of a frame: what the painting functions draw onto svg.js's
// context, as SVG elements.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {load_page} = require("./load.js");

const p = load_page("hyperbolic.js", "colors.js", "labels.js", "paint.js", "svg.js");

// A context whose texts are 7 px a character wide.
const NAMESPACE = "http://www.w3.org/2000/svg";
const context = () => p.create_svg_context(300, 200, (font, text) => 7 * text.length, NAMESPACE);
const body = (c) => c.toString().split("\n").slice(2, -2);

test("paths: lines, arcs as the canvas draws them, rectangles", () => {
  const cases = [
    // [what, calls, the path's d]
    ["a line", (c) => { c.moveTo(1, 2); c.lineTo(3.456, 4); }, "M1 2L3.46 4"],
    ["a whole circle, in two halves",
     (c) => { c.moveTo(15, 10); c.arc(10, 10, 5, 0, 2 * Math.PI); },
     "M15 10A5 5 0 0 1 5 10A5 5 0 0 1 15 10"],
    ["a quarter, clockwise on the screen", (c) => c.arc(0, 0, 10, 0, Math.PI / 2),
     "M10 0A10 10 0 0 1 0 10"],
    ["the other three quarters", (c) => c.arc(0, 0, 10, 0, Math.PI / 2, true),
     "M10 0A10 10 0 1 0 0 10"],
    ["a line to where the arc starts",
     (c) => { c.moveTo(0, 0); c.arc(0, 0, 10, Math.PI, 0, true); },
     "M0 0L-10 0A10 10 0 0 0 10 0"],
    ["an arc of nothing", (c) => c.arc(0, 0, 10, 1, 1), "M5.4 8.41"],
    ["a rectangle", (c) => c.rect(1, 2, 3, 4), "M1 2h3v4h-3Z"],
  ];
  for (const [what, calls, d] of cases) {
    const c = context();
    c.beginPath();
    calls(c);
    c.strokeStyle = "#abcdef";
    c.lineWidth = 2;
    c.stroke();
    const path = `<path d="${d}" fill="none" stroke="#abcdef" stroke-width="2"/>`;
    assert.deepStrictEqual(body(c), [path], what);
  }
});

test("colours, opacity and texts with their halo", () => {
  const c = context();
  c.fillStyle = "rgba(10, 20, 30, 0.5)";
  c.globalAlpha = 0.5;
  c.fillRect(0, 0, 300, 200);
  c.globalAlpha = 1;
  c.font = "12px system-ui, sans-serif";
  c.textAlign = "left";
  c.textBaseline = "middle";
  c.strokeStyle = "#000000";
  c.lineWidth = 3;
  c.fillStyle = "#ffffff";
  const name = "<b>&\"x\u0001\ud800";
  c.strokeText(name, 5, 6);
  c.fillText(name, 5, 6);
  c.textAlign = "right";
  c.fillText("7", 8, 9);
  c.strokeText("alone", 1, 1);
  assert.strictEqual(c.measureText("abc").width, 21);
  const text = 'style="font: 12px system-ui, sans-serif"';
  assert.deepStrictEqual(body(c), [
    '<rect x="0" y="0" width="300" height="200" fill="rgb(10,20,30)" fill-opacity="0.25"/>',
    `<text x="5" y="6" ${text} text-anchor="start" dominant-baseline="central" fill="#ffffff" ` +
        'stroke="#000000" stroke-width="3" stroke-linejoin="round" paint-order="stroke">' +
        "&#60;b&#62;&#38;&#34;x\ufffd\ufffd</text>",
    `<text x="8" y="9" ${text} text-anchor="end" dominant-baseline="central" ` +
        'fill="#ffffff">7</text>',
    `<text x="1" y="1" ${text} text-anchor="end" dominant-baseline="central" fill="none" ` +
        'stroke="#000000" stroke-width="3" stroke-linejoin="round">alone</text>',
  ]);
  assert.ok(c.toString().startsWith('<?xml version="1.0" encoding="UTF-8"?>\n' +
      `<svg xmlns="${NAMESPACE}" width="300" height="200" viewBox="0 0 300 200">\n`));
  assert.match(c.toString(), /\n<\/svg>\n$/);
});

test("the nodes and names of a frame, as paint.js and labels.js draw them", () => {
  // three drawn nodes of two colours, one under a pixel
  const walk = {drawn: 3, node: Int32Array.of(0, 1, 2), x: [150, 60, 250], y: [100, 100, 40],
                r: [20, 8, 0.5], cx: 150, cy: 100, radius: 96};
  const c = context();
  p.paint_disk(c, walk, 300, 200);
  p.paint_nodes(c, walk, Uint32Array.of(0x808080, 0x112233, 0x112233), -1);
  const placed = p.paint_labels(c, walk, ["", "first", "second"], 300, 200, [], -1);
  const fills = body(c).filter((e) => e.startsWith("<path") && !e.includes('fill="none"'));
  const starts = fills.map((e) => (e.match(/[M]/g) || []).length);
  assert.deepStrictEqual(starts, [1, 1, 2], "the disk, then a path a colour, a start a node");
  assert.deepStrictEqual(placed, ["root", "first"], "a name beside nodes of 3 px or more");
  const texts = body(c).filter((e) => e.startsWith("<text")).map((e) => />([^<]*)</.exec(e)[1]);
  assert.deepStrictEqual(texts, placed);
});
