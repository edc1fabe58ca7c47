// What the page's script tests share: a seeded generator, trees numbered
// as the program numbers them, and hyperbolic distance.
"use strict";

// A seeded generator of numbers in [0, 1), so that failures repeat.
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 4294967296;
  };
}

// A tree of n nodes numbered breadth-first, as the program numbers them:
// parents[i - 1] is the parent of node i. Node v gets a few children, some
// many, and the last node made at least one while nodes are missing.
function random_tree(seed, n) {
  const next = random(seed);
  const parents = [];
  for (let v = 0, i = 1; i < n; ++v) {
    let k = v === 0 ? 5 : next() < 0.1 ? 12 : Math.floor(next() * 3);
    if (v === i - 1) k = Math.max(k, 1);
    for (let j = 0; j < k && i < n; ++j, ++i) parents.push(v);
  }
  return parents;
}

// The tree of build_tree (graph.js, loaded into p) for those parents.
function tree_of(p, parents) {
  const n = parents.length + 1;
  return p.build_tree({numNodes: n, parent: Int32Array.from([0, ...parents]),
                       nonTree: new Int32Array(0)});
}

// A hub of k children under node 1, numbered breadth-first: its children
// 2 .. k + 1, of which every 50th has three leaves of its own; child 2 + j
// for j < 40 has 40 - j non-tree links to later children, so that links
// rise against node order at first and then vary.
function hub_tree(p, k) {
  const parents = [0, ...new Array(k).fill(1)];
  for (let c = 2; c < k + 2; c += 50) parents.push(c, c, c);
  const ends = [];
  for (let j = 0; j < 40; ++j) {
    for (let i = 0; i < 40 - j; ++i) ends.push(2 + j, 2 + ((j * 41 + i * 7) % k));
  }
  return p.build_tree({numNodes: parents.length + 1, parent: Int32Array.from([0, ...parents]),
                       nonTree: Int32Array.from(ends)});
}

// Hyperbolic distance in the Poincare disk.
function distance(a, b) {
  const dx = a[0] - b[0], dy = a[1] - b[1];
  const den = (1 - a[0] * a[0] - a[1] * a[1]) * (1 - b[0] * b[0] - b[1] * b[1]);
  return Math.acosh(1 + 2 * (dx * dx + dy * dy) / den);
}

module.exports = {random, random_tree, tree_of, hub_tree, distance};
