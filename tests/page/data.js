// The page's data for the script tests: made by hand in the grammar of
// src/write/page.h, or by the program from an edge list.
"use strict";

const {spawnSync} = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");

// The input order's numbers when the input had the links in the order of
// the data: tree links, then non-tree links.
function data_order(parents, nonTree) {
  const seen = new Array(parents.length + 1).fill(0);
  const numbers = [];
  let gatherer = -1, rank = 0;
  const link = (g, other) => {
    const r = seen[g]++;
    numbers.push(g === gatherer ? r - rank - 1 : r);
    if (other !== g) numbers.push(seen[other]++);
    gatherer = g;
    rank = r;
  };
  parents.forEach((q, i) => q !== 0 && link(q, i + 1));
  gatherer = -1;
  for (const [s, d] of nonTree) link(s, d);
  return numbers;
}

// The data for parents, non-tree links, the input order and names, with
// small colour tables. The input order is given as its numbers, or else
// made as if the links came in the order of the data.
function encode({parents, nonTree = [], names, order, flags = 0, hues = [0x111111, 0x222222],
                 ramp = [0xa, 0xb, 0xc]}) {
  const bytes = [..."SPT1"].map((c) => c.charCodeAt(0));
  const u32 = (v) => bytes.push(v & 0xff, (v >>> 8) & 0xff, (v >>> 16) & 0xff, v >>> 24);
  const varint = (v) => {
    for (; v >= 128; v = Math.floor(v / 128)) bytes.push((v % 128) | 0x80);
    bytes.push(v);
  };
  const signed = (v) => varint(v >= 0 ? 2 * v : -2 * v - 1);
  u32(parents.length + 1);
  u32(nonTree.length);
  u32(flags);
  u32(0x808080);
  u32(hues.length);
  hues.forEach(u32);
  u32(ramp.length);
  ramp.forEach(u32);
  let previous = 0;
  for (const q of parents) {
    signed(q - previous);
    previous = q;
  }
  let source = 0;
  for (const [s, d] of nonTree) {
    signed(s - source);
    signed(d - s);
    source = s;
  }
  (order || data_order(parents, nonTree)).forEach(varint);
  for (const name of names) bytes.push(...Buffer.from(name + "\n"));
  return new Uint8Array(bytes);
}

// The program's path, which tests/CMakeLists.txt hands over in
// SPANTREE_BINARY; undefined when the tests run without it.
const SPANTREE = process.env.SPANTREE_BINARY;

// Runs the program with --html and args on the edge list text, in a
// temporary directory of its own. Returns {status, stderr, data}: data, the
// page's inflated data, when it succeeded.
function program_page(text, args = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "spantree-data-"));
  try {
    const csv = path.join(dir, "in.csv"), html = path.join(dir, "page.html");
    fs.writeFileSync(csv, text);
    const run = spawnSync(SPANTREE, ["--html", ...args, "-o", html, csv], {encoding: "utf8"});
    if (run.error) throw run.error;
    if (run.status !== 0) return {status: run.status, stderr: run.stderr};
    const page = fs.readFileSync(html, "utf8");
    const open = 'type="application/octet-stream">';
    const from = page.indexOf(open) + open.length;
    const base64 = page.slice(from, page.indexOf("</script>", from));
    return {status: 0, stderr: run.stderr,
            data: new Uint8Array(zlib.inflateSync(Buffer.from(base64, "base64")))};
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

module.exports = {data_order, encode, SPANTREE, program_page};
