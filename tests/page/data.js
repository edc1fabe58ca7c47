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
  const n = parents.length + 1;
  const seen = new Array(n).fill(0);
  const atParent = [], atChild = [], ends = Array.from({length: n}, () => []);
  parents.forEach((q, k) => {
    if (q === 0) return;
    atParent[k + 1] = seen[q]++;
    atChild[k + 1] = seen[k + 1]++;
  });
  for (const [s, d] of nonTree) {
    ends[s].push([d, seen[s]++]);
    if (d !== s) ends[d].push([s, seen[d]++]);
  }
  // node by node: [rank, kind], kinds 0 (to a node below), 1 (to a child),
  // 2 (a non-tree link gathered there)
  const numbers = [];
  for (let v = 1; v < n; ++v) {
    const links = [];
    if (parents[v - 1] !== 0) links.push([atChild[v], 0]);
    parents.forEach((q, k) => q === v && links.push([atParent[k + 1], 1]));
    for (const [o, r] of ends[v]) links.push([r, o >= v ? 2 : 0]);
    let kind = 0, rank = 0;
    for (const [r, k] of links.slice(0, -1)) {
      numbers.push(k !== 0 && k === kind ? r - rank - 1 : r);
      [kind, rank] = [k, r];
    }
  }
  return numbers;
}

// The data for parents, non-tree links, the input order, the cut, the start
// node, the directions (against: a truth per link, as src/write/page.h orders
// them), the title and names, with small colour tables. The input order is
// given as its numbers, or else made as if the links came in the order of the
// data. attributes, when given, are the bytes of the attributes
// (src/write/page_attributes.h), and colorBy the place of the one the page
// opens coloured by.
function encode({parents, nonTree = [], names, order, flags = 0, hues = [0x111111, 0x222222],
                 ramp = [0xa, 0xb, 0xc], cut = null, start = 0, against = null, title = "t",
                 attributes = null, colorBy = -1}) {
  const bytes = [..."SPT1"].map((c) => c.charCodeAt(0));
  const u32 = (v) => bytes.push(v & 0xff, (v >>> 8) & 0xff, (v >>> 16) & 0xff, v >>> 24);
  const varint = (v) => {
    for (; v >= 128; v = Math.floor(v / 128)) bytes.push((v % 128) | 0x80);
    bytes.push(v);
  };
  const signed = (v) => varint(v >= 0 ? 2 * v : -2 * v - 1);
  u32(parents.length + 1);
  u32(nonTree.length);
  u32(flags | (cut !== null ? 4 : 0) | (start > 0 ? 8 : 0) | (attributes !== null ? 16 : 0) |
      (colorBy >= 0 ? 64 : 0));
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
  const at = bytes.length;
  (order || data_order(parents, nonTree)).forEach(varint);
  const orderBytes = bytes.splice(at);
  varint(orderBytes.length);
  bytes.push(...orderBytes);
  if (cut !== null) {
    // [node, children] pairs, ascending by node
    varint(cut.length);
    let node = 0;
    for (const [v, k] of cut) {
      varint(v - node);
      varint(k);
      node = v;
    }
  }
  if (start > 0) varint(start);
  // the directions: the bits of against, [tree links of nodes 1 .. n-1,
  // then non-tree links], none set unless given
  const bits = against || [];
  const numLinks = parents.length + nonTree.length;
  for (let k = 0; k < numLinks; k += 8) {
    let b = 0;
    for (let j = 0; j < 8 && k + j < numLinks; ++j) b |= bits[k + j] ? 1 << j : 0;
    bytes.push(b);
  }
  if (attributes !== null) bytes.push(...attributes);
  if (colorBy >= 0) varint(colorBy);
  const titleBytes = Buffer.from(title);
  varint(titleBytes.length);
  bytes.push(...titleBytes);
  for (const name of names) bytes.push(...Buffer.from(name + "\n"));
  return new Uint8Array(bytes);
}

// The program's path, which tests/CMakeLists.txt hands over in
// SPANTREE_BINARY; undefined when the tests run without it.
const SPANTREE = process.env.SPANTREE_BINARY;

// Runs the program with --html and args on the edge list text, in a
// temporary directory of its own. Returns {status, stderr, data, html}:
// data, the page's inflated data, and html, the page, when it succeeded.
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
    return {status: 0, stderr: run.stderr, html: page,
            data: new Uint8Array(zlib.inflateSync(Buffer.from(base64, "base64")))};
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// Each node's parent by name ("" under the root), from a graph's arrays.
function parents_by_name(g) {
  const m = new Map();
  for (let i = 1; i < g.numNodes; ++i) {
    m.set(g.names[i], g.parent[i] === 0 ? "" : g.names[g.parent[i]]);
  }
  return m;
}

// Random edge lists of names n0, n1 ...: 2 to maxNames + 1 names in
// blocks of eight that few links cross (so that there are several
// components), 1 to maxLinks links, a link in six repeated (half of them
// reversed) and one in eight a self-loop. Returns the links as pairs of
// names.
function random_edge_list(rng, maxNames, maxLinks) {
  const names = 2 + rng(maxNames), count = 1 + rng(maxLinks), links = [];
  while (links.length < count) {
    const a = rng(names);
    if (links.length > 0 && rng(6) === 0) {
      const [s, d] = links[rng(links.length)];
      links.push(rng(2) ? [d, s] : [s, d]);
    } else if (rng(8) === 0) {
      links.push([a, a]);
    } else {
      const b = rng(10) === 0 ? rng(names) : Math.min(names - 1, (a & ~7) + rng(8));
      links.push([a, b]);
    }
  }
  return links.map(([a, b]) => ["n" + a, "n" + b]);
}

module.exports = {data_order, encode, SPANTREE, program_page, parents_by_name, random_edge_list};
