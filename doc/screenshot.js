// Makes the pictures of the page (README, doc/page.md) in headless Chromium:
// doc/page.png, the bundled example with non-tree links shown and one node
// hovered; doc/page-hub.png, Debian's package dependencies (DEPS_CSV, as
// bench/debian-deps makes them: "package,dependency" a line) centred on the
// hub python3, or without DEPS_CSV a generated graph shaped like them,
// centred on its hub with the hub hovered and non-tree links shown.
//
//   node doc/screenshot.js SPANTREE_BINARY [DEPS_CSV]
"use strict";

const {execFileSync} = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const {browser} = require("../tests/page/chromium.js");
const {random} = require("../tests/page/trees.js");


// Packages and what they depend on, "package,dependency" a line: about 900
// packages, most depending on libc6 and a few libraries, the python3-
// ones on python3, which makes python3 a hub some levels under the first.
function package_graph() {
  const next = random(2026);
  const pick = (list) => list[Math.floor(next() * list.length)];
  const words = ["alpha", "argon", "atlas", "basil", "cairo", "cedar", "coral", "delta", "ember",
                 "fern", "flint", "gamma", "grove", "helix", "indigo", "juniper", "kelp", "lumen",
                 "maple", "nova", "onyx", "orbit", "pixel", "quartz", "raven", "sable", "tango",
                 "umber", "vapor", "willow", "xenon", "yarrow", "zephyr"];
  const libs = ["libc6", "libgcc-s1", "libstdc++6", "zlib1g", "libssl3", "libzstd1", "liblzma5",
                "libffi8", "libexpat1", "libsqlite3-0", "libglib2.0-0", "libxml2", "libcurl4"];
  const lines = [["0ad", "0ad-data"], ["0ad", "libc6"], ["0ad", "libsdl2-2.0-0"],
                 ["libsdl2-2.0-0", "libc6"], ["libsdl2-2.0-0", "python3-minimal"],
                 ["python3-minimal", "python3"], ["python3", "libpython3-stdlib"],
                 ["libpython3-stdlib", "libc6"], ["python3", "libc6"]];
  for (const lib of libs.slice(1)) lines.push([lib, "libc6"]);
  const names = new Set();
  for (let i = 0; i < 900; ++i) {
    const kind = next();
    const base = pick(words) + (next() < 0.5 ? "" : "-" + pick(words));
    const name = kind < 0.45 ? "python3-" + base
        : kind < 0.6 ? "lib" + base + Math.floor(1 + next() * 9)
        : kind < 0.7 ? "node-" + base : base + (next() < 0.3 ? "-utils" : "");
    if (names.has(name)) continue;
    names.add(name);
    if (name.startsWith("python3-")) lines.push([name, "python3"]);
    if (next() < 0.85) lines.push([name, "libc6"]);
    for (let k = Math.floor(next() * 3); k > 0; --k) lines.push([name, pick(libs)]);
    if (next() < 0.2 && names.size > 1) lines.push([name, pick(Array.from(names))]);
  }
  lines.push(["fonts-dejavu", "fonts-dejavu-core"], ["tzdata", "debconf"]);
  return lines.map(([a, b]) => a + "," + b + "\n").join("");
}

const settle = "new Promise((r) => setTimeout(() => requestAnimationFrame(() => " +
               "requestAnimationFrame(r)), 500))";

async function shoot(b, html, file, setup) {
  await b.open("file://" + html);
  await b.eval("window.spantreePage.then(() => 0)");
  await setup();
  await b.eval(settle);
  await b.screenshot(file);
  if (b.errors.length > 0) throw new Error(b.errors.join("; "));
}

async function main() {
  const root = path.join(__dirname, "..");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "spantree-screenshot-"));
  const example = path.join(dir, "network.html");
  execFileSync(process.argv[2], ["--html", "-o", example, path.join(root, "examples", "network.csv")]);
  const deps = process.argv[3];
  const packages = deps || path.join(dir, "packages.csv"), hub = path.join(dir, "packages.html");
  if (!deps) fs.writeFileSync(packages, package_graph());
  execFileSync(process.argv[2], [...(deps ? ["--root-by", "degree", "--parent-by", "degree"] : []),
                                 "--html", "-o", hub, packages]);
  const b = await browser.launch(dir, {width: 900, height: 640});
  try {
    await shoot(b, example, path.join(root, "doc", "page.png"), async () => {
      const nodes = await b.eval("window.spantreePage.then((p) => p.nodes())");
      const names = await b.eval(`window.spantreePage.then((p) =>
                                    ${JSON.stringify(nodes.map((d) => d.node))}.map(p.names))`);
      const hovered = nodes[names.indexOf("core-fra1")];
      await b.eval(`document.getElementById("nontree").click()`);
      await b.mouse("mouseMoved", Math.round(hovered.x), Math.round(hovered.y));
    });
    await shoot(b, hub, path.join(root, "doc", "page-hub.png"), async () => {
      await b.eval(`document.getElementById("search").focus()`);
      await b.insertText("python3");
      await b.key("Enter");
      await b.key("Escape");  // the list of matches closed, python3 still centred
      await b.eval(`document.activeElement.blur()`);
      if (deps) return;  // its children, their names and the badge of those not drawn
      await b.eval(`document.getElementById("nontree").click()`);
      await b.eval(settle);
      await b.mouse("mouseMoved", 450, 320);
    });
  } finally {
    await b.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
