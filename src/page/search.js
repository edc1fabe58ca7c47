// Finding nodes by name: the names as the page shows them (with their
// escapes), matched in the order a person looks for them.

// Returns find(query): the nodes whose names match, as an Int32Array, each
// once, in its first group of: the exact name, the name but for case,
// names that start with the query, that start with it but for case, that
// hold it anywhere but for case; each group in node order. The root
// (names[0] = "") never matches.
//
// The names are lowered once and joined into one text, in slices by
// find.prepare(ms) (it works for about ms milliseconds and says whether all
// is done), or all at once by the first search. A query that extends the
// one before looks only at the names that matched that one, since whatever
// holds the longer query holds the shorter. Another goes through the text:
// from one place of the query to the next (indexOf), or, for one
// character, which most names may hold, character by character, which
// costs the same however many match, and is faster than a call of indexOf
// for each when all the names match (doc/performance.md, "Figures behind
// the constants"). The groups are kept in a byte a node rather than in
// growing arrays.
export function create_name_search(names) {
  const n = names.length;
  const lower = new Array(n);
  lower[0] = "";
  // lowered name i is text[starts[i] .. starts[i + 1] - 2], then "\n"
  const starts = new Int32Array(n + 1);
  const chunks = [];
  let prepared = 1, text = null;
  const group = new Uint8Array(n);
  // the nodes that matched, in node order: two buffers, the last search's
  // read while the next one's are written
  const buffers = [new Int32Array(n), new Int32Array(n)];
  let last = null;  // {query, lowered, nodes: those that matched it}

  function prepare(ms) {
    const until = performance.now() + ms;
    while (prepared < n) {
      const end = Math.min(n, prepared + 32768);
      for (let i = prepared; i < end; ++i) {
        lower[i] = names[i].toLowerCase();
        starts[i + 1] = starts[i] + lower[i].length + 1;
      }
      chunks.push(lower.slice(prepared, end).join("\n") + "\n");
      prepared = end;
      if (performance.now() >= until) break;
    }
    if (prepared === n && text === null) {
      text = chunks.join("");
      chunks.length = 0;
    }
    return text !== null;
  }

  function find(query) {
    if (query === "" || query.includes("\n")) {
      last = null;
      return new Int32Array(0);
    }
    prepare(Infinity);
    const q = query.toLowerCase();
    const from = last !== null && query.startsWith(last.query) && q.startsWith(last.lowered)
        ? last.nodes : null;
    const nodes = from !== null && from.buffer === buffers[0].buffer ? buffers[1] : buffers[0];
    const sizes = [0, 0, 0, 0, 0, 0];  // by group, 1 to 5
    let k = 0;
    // The group of node i, whose lowered name holds the query at `at` (-1: nowhere).
    // A name with nothing to lower (most are, and are then their own lowered
    // string) starts with the query just where the query is lowered.
    // Otherwise, if the query holds a capital sigma (whose lowering depends
    // on what follows) or a dotted capital I (which lowers to two
    // characters), a name may start with it without its lowered form
    // starting with the lowered query; so then the names are looked at one
    // by one.
    const both = /[\u03a3\u0130]/.test(query);
    const add = (i, at) => {
      const name = names[i], low = lower[i];
      let g;
      if (at === 0 && low.length === q.length) {
        g = name === query ? 1 : 2;
      } else if (at === 0) {
        g = (name === low ? query === q : name.startsWith(query)) ? 3 : 4;
      } else if (both && name.startsWith(query)) {
        g = 3;
      } else if (at > 0) {
        g = 5;
      } else {
        return;
      }
      group[i] = g;
      ++sizes[g];
      nodes[k++] = i;
    };
    if (from !== null || both) {
      const count = from === null ? n - 1 : from.length;
      for (let j = 0; j < count; ++j) {
        const i = from === null ? j + 1 : from[j];
        add(i, lower[i].indexOf(q));
      }
    } else if (q.length === 1) {
      const m = q.length, q0 = q.charCodeAt(0);
      let i = 1;
      for (let p = 0, end = text.length - m; p <= end; ++p) {
        if (text.charCodeAt(p) !== q0) continue;
        let c = 1;
        while (c < m && text.charCodeAt(p + c) === q.charCodeAt(c)) ++c;
        if (c < m) continue;
        // no match spans two names: the query holds no "\n"
        while (starts[i + 1] <= p) ++i;
        add(i, p - starts[i]);
        p = starts[i + 1] - 1;  // on to the next name
      }
    } else {
      let i = 1;
      for (let p = text.indexOf(q); p >= 0; p = text.indexOf(q, starts[i + 1])) {
        while (starts[i + 1] <= p) ++i;
        add(i, p - starts[i]);
        if (i === n - 1) break;
      }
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
