// Makes doc/page.png, the README's picture of the page: the bundled example
// in headless Chromium, non-tree links shown, one node hovered.
//
//   node doc/screenshot.js SPANTREE_BINARY
"use strict";

const {execFileSync} = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const {browser} = require("../tests/page/chromium.js");

async function main() {
  const root = path.join(__dirname, "..");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "spantree-screenshot-"));
  const html = path.join(dir, "network.html");
  execFileSync(process.argv[2], ["--html", "-o", html, path.join(root, "examples", "network.csv")]);
  const b = await browser.launch(dir, {width: 900, height: 640});
  try {
    await b.open("file://" + html);
    const nodes = await b.eval("window.spantreePage.then((p) => p.nodes())");
    const names = await b.eval(`window.spantreePage.then((p) =>
                                  ${JSON.stringify(nodes.map((d) => d.node))}.map(p.names))`);
    const hovered = nodes[names.indexOf("core-fra1")];
    await b.eval(`document.getElementById("nontree").click()`);
    await b.mouse("mouseMoved", Math.round(hovered.x), Math.round(hovered.y));
    await b.eval("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
    await b.screenshot(path.join(root, "doc", "page.png"));
    if (b.errors.length > 0) throw new Error(b.errors.join("; "));
  } finally {
    await b.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
