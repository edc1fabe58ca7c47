// Finding nodes by name: the names as the page shows them (with their
// escapes), matched in the order a person looks for them.
"use strict";

// Returns find(query): the nodes whose names match, each once, in its first
// group of: the exact name, the name but for case, names that start with
// the query, that start with it but for case, that hold it anywhere but
// for case; each group in node order. The root (names[0] = "") never
// matches. Names are lowered on the first search, once. A query that
// extends the one before only looks at the nodes that matched that one:
// whatever starts with or holds the longer query does so with the shorter.
function create_name_search(names) {
  let lower = null;
  let last = null;  // {query, lowered, candidates: the nodes that matched it, in node order}
  function find(query) {
    if (query === "") {
      last = null;
      return [];
    }
    if (lower === null) lower = names.map((name) => name.toLowerCase());
    const q = query.toLowerCase();
    const groups = [[], [], [], [], []];
    const candidates = [];
    const look = (i) => {
      const name = names[i], low = lower[i];
      let group;
      if (name === query) {
        group = 0;
      } else if (low === q) {
        group = 1;
      } else if (name.startsWith(query)) {
        group = 2;
      } else if (low.startsWith(q)) {
        group = 3;
      } else if (low.includes(q)) {
        group = 4;
      } else {
        return;
      }
      groups[group].push(i);
      candidates.push(i);
    };
    // A name that starts with the query starts with its lowered form only
    // mostly (a final sigma lowers otherwise at the end), so both are checked.
    if (last !== null && query.startsWith(last.query) && q.startsWith(last.lowered)) {
      for (const i of last.candidates) look(i);
    } else {
      for (let i = 1; i < names.length; ++i) look(i);
    }
    last = {query, lowered: q, candidates};
    return groups[0].concat(groups[1], groups[2], groups[3], groups[4]);
  }
  return find;
}
