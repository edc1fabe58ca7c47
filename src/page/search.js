// Finding nodes by name: the names as the page shows them (with their
// escapes), matched in the order a person looks for them.
"use strict";

// Returns find(query): the nodes whose names match, as an Int32Array, each
// once, in its first group of: the exact name, the name but for case,
// names that start with the query, that start with it but for case, that
// hold it anywhere but for case; each group in node order. The root
// (names[0] = "") never matches.
//
// The names are lowered once, in slices by find.prepare(ms) (it lowers for
// about ms milliseconds and says whether all are done), or all at once by
// the first search. A query that extends the one before looks only at the
// nodes that matched that one: whatever starts with or holds the longer
// query does so with the shorter. The groups are kept in a byte a node
// rather than in growing arrays, which made a query that every one of 2 M
// names matches take twice as long.
function create_name_search(names) {
  const n = names.length;
  const lower = new Array(n);
  let lowered = 1;
  const group = new Uint8Array(n);
  // the nodes that matched, in node order: two buffers, the last search's
  // read while the next one's are written
  const buffers = [new Int32Array(n), new Int32Array(n)];
  let last = null;  // {query, lowered, nodes: those that matched it (a buffer's start)}

  function prepare(ms) {
    const until = performance.now() + ms;
    while (lowered < n) {
      const end = Math.min(n, lowered + 8192);
      for (let i = lowered; i < end; ++i) lower[i] = names[i].toLowerCase();
      lowered = end;
      if (performance.now() >= until) break;
    }
    return lowered === n;
  }

  function find(query) {
    if (query === "") {
      last = null;
      return new Int32Array(0);
    }
    prepare(Infinity);
    const q = query.toLowerCase();
    // A name that starts with the query starts with its lowered form too,
    // unless the query holds a capital sigma (whose lowering depends on
    // what follows) or a dotted capital I (which lowers to two characters):
    // then the names are checked for both.
    const both = /[\u03a3\u0130]/.test(query);
    const from = last !== null && query.startsWith(last.query) && q.startsWith(last.lowered)
        ? last.nodes : null;
    const count = from === null ? n - 1 : from.length;
    const nodes = from !== null && from.buffer === buffers[0].buffer ? buffers[1] : buffers[0];
    const sizes = [0, 0, 0, 0, 0, 0];  // by group, 1 to 5
    let k = 0;
    for (let j = 0; j < count; ++j) {
      const i = from === null ? j + 1 : from[j];
      const name = names[i], low = lower[i];
      const at = low.indexOf(q);
      if (at < 0 && !(both && name.startsWith(query))) continue;
      const g = name === query ? 1 : low === q ? 2 : name.startsWith(query) ? 3 : at === 0 ? 4 : 5;
      group[i] = g;
      ++sizes[g];
      nodes[k++] = i;
    }
    const matches = nodes.subarray(0, k);
    last = {query, lowered: q, nodes: matches};
    const at = [0, 0];
    for (let g = 2; g <= 5; ++g) at[g] = at[g - 1] + sizes[g - 1];
    const out = new Int32Array(k);
    for (const i of matches) out[at[group[i]]++] = i;
    return out;
  }
  find.prepare = prepare;
  return find;
}
