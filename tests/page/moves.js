// The moves scenario of browser_test.js: moves that come while the view is
// busy. Keys pressed in the frame after a centring has changed the scene
// (on a long chain pruned to a neighbourhood, and on the bundled example),
// keys held down during a centring, a frame that throws, and a fragment
// with a prune at every node of a long chain. After each: no page error,
// no animation left running, and the focus is the URL's node.
"use strict";

const assert = require("node:assert");
const {execFileSync} = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const {page_session, launch, sleep} = require("./session.js");

// The page of a chain of `links` links c0,c1 ... written into dir; the
// program numbers c(i) as node i + 1, each the parent of the next.
function chain_page(a, dir, links) {
  const csv = path.join(dir, `chain-${links}.csv`);
  const lines = Array.from({length: links}, (_, i) => `c${i},c${i + 1}\n`);
  fs.writeFileSync(csv, lines.join(""));
  const html = path.join(dir, `chain-${links}.html`);
  execFileSync(a.spantree, ["--html", "-o", html, csv]);
  return html;
}

// Opens file at fragment hash, afresh (from a blank page, so that only the
// fragment cannot make it a move within the page).
async function open_at(s, file, hash) {
  await s.b.open("about:blank");
  await s.b.open("file://" + file + hash);
  await s.eval("return 0;");
  await s.settle();
}

// The URL's centre, from its fragment.
async function url_node(s) {
  const m = /(?:^#|&)node=(\d+)$/.exec(await s.b.eval("location.hash"));
  assert.ok(m, "the URL names its centre");
  return Number(m[1]);
}

// The view at rest, where the URL says, and no page error.
async function assert_at_rest(s, what) {
  await s.settle();
  assert.deepStrictEqual(s.b.errors, [], `${what}: page errors`);
  assert.strictEqual(await s.eval("return p.animating();"), false, `${what}: the animation ended`);
  await s.assertCentred(await url_node(s), what);
}

// Waits in the page for the centring under way to end (10 s at most), then
// presses key in the first task after that, before the next frame: where
// the centring changed the scene, the new scene has not been drawn yet.
// Returns whether the centring had ended.
function key_at_end(s, key) {
  return s.eval(`return new Promise((resolve) => {
    const until = performance.now() + 10000;
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      const busy = p.animating();
      if (busy && performance.now() < until) {
        channel.port2.postMessage(0);
        return;
      }
      window.dispatchEvent(new KeyboardEvent("keydown", {key: ${JSON.stringify(key)}}));
      channel.port1.close();
      resolve(!busy);
    };
    channel.port2.postMessage(0);
  });`);
}

// A key pressed n times as fast as the browser takes them, as a key held
// down repeats, each during the centring the one before started.
async function held(s, key, n) {
  for (let i = 0; i < n; ++i) await s.b.key(key, "Key" + key.toUpperCase());
}

// p pressed in the frame a centring ends with a new scene, again and again;
// then held.
async function check_chain_neighbourhood(s, file) {
  await open_at(s, file, "#depth=2&node=5000");
  await s.assertCentred(5000, "opened at a neighbourhood");
  await s.b.key("p", "KeyP");
  for (let i = 0; i < 12; ++i) {
    assert.ok(await key_at_end(s, "p"), `p ${i + 2}: the centring before ended`);
  }
  await assert_at_rest(s, "p in the frame after each centring");
  assert.strictEqual(await url_node(s), 5000 - 13, "one level a press");
  await held(s, "p", 20);
  await assert_at_rest(s, "p held, pruned to a neighbourhood");
  assert.strictEqual(await url_node(s), 5000 - 33, "one level a press");
}

// p held: every press climbs a level; a frame that throws leaves no
// animation running.
async function check_chain_held(s, file) {
  await open_at(s, file, "#node=5000");
  await held(s, "p", 20);
  await assert_at_rest(s, "p held");
  assert.strictEqual(await url_node(s), 5000 - 20, "one level a press");

  // the next frame's drawing throws once
  await s.b.eval(`(() => {
    const arc = CanvasRenderingContext2D.prototype.arc;
    CanvasRenderingContext2D.prototype.arc = function () {
      CanvasRenderingContext2D.prototype.arc = arc;
      throw new Error("a frame that throws");
    };
  })()`);
  await s.b.key("p", "KeyP");
  await s.settle();
  assert.strictEqual(s.b.errors.length, 1, "the error reported once: " + s.b.errors.join("; "));
  assert.match(s.b.errors[0], /a frame that throws/);
  s.b.errors.length = 0;
  await assert_at_rest(s, "after a frame that threw");
  assert.strictEqual(await url_node(s), 5000 - 21, "the centring made");
}

// A prune at every node of the chain: w shows all again, and a search
// shows the node found and all above it.
async function check_chain_pruned(s, file, links) {
  const every = Array.from({length: links}, (_, i) => i + 1).join(",");
  await open_at(s, file, `#prune=${every}&node=0`);
  assert.strictEqual(await s.eval("return p.hidden();"), links + 1, "all but the root hidden");
  await s.b.key("w", "KeyW");
  await assert_at_rest(s, "w at the root");
  assert.strictEqual(await s.b.eval("location.hash"), "#node=0", "w: nothing pruned");
  assert.strictEqual(await s.eval("return p.hidden();"), 0, "w: nothing hidden");

  await open_at(s, file, `#prune=${every}&node=0`);
  const name = `c${links - 10}`, u = links - 9;
  assert.strictEqual(await s.eval(`return p.names(${u});`), name);
  await s.find(name);
  await assert_at_rest(s, "search and Enter");
  assert.strictEqual(await s.b.eval("location.hash"), `#node=${u}`,
                     "the one prune above the node found goes; those inside it were none");
  assert.strictEqual(await s.eval("return p.hidden();"), 0);
}

// On the example: 3, r, then Backspace or n in the frame after r's
// centring, which shows the root's neighbourhood.
async function check_example(a, s, dir) {
  const html = path.join(dir, "example.html");
  execFileSync(a.spantree, ["--html", "-o", html, a.example]);
  for (const key of ["Backspace", "n"]) {
    await open_at(s, html, "#node=1");
    await s.b.key("3", "Digit3");
    await assert_at_rest(s, "3");
    await s.b.key("r", "KeyR");
    assert.ok(await key_at_end(s, key), `${key}: r's centring ended`);
    // Back reaches the page some time later, as an event
    const want = key === "n" ? "#depth=3&node=0" : "#depth=3&node=1";
    for (let i = 0; i < 100 && await s.b.eval("location.hash") !== want; ++i) await sleep(50);
    await assert_at_rest(s, `${key} in the frame after r`);
    assert.strictEqual(await url_node(s), key === "n" ? 0 : 1, key);
  }
  // Backspace on the page's first step stays on the page
  await open_at(s, html, "#node=1");
  await s.b.key("Backspace");
  // Back would leave some time later: looked at for a second
  for (let i = 0; i < 20 && await s.b.eval("location.protocol") === "file:"; ++i) {
    await sleep(50);
  }
  assert.strictEqual(await s.b.eval("location.protocol + location.hash"), "file:#node=1",
                     "Backspace on the first step");
  await assert_at_rest(s, "Backspace on the first step");
}

async function scenario_moves(a, dir) {
  const b = await launch(a, dir);
  const s = new page_session(b);
  const chain = chain_page(a, dir, 100000);
  await check_chain_neighbourhood(s, chain);
  await check_chain_held(s, chain);
  await check_chain_pruned(s, chain_page(a, dir, 150000), 150000);
  await check_example(a, s, dir);
  return s;
}

module.exports = {scenario_moves};
