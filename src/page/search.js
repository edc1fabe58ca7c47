// Finding nodes by name.
"use strict";

// The nodes named exactly query, then those whose name starts with it, each
// group in node order; the root, which has no name, never matches.
function find_names(names, query) {
  if (query === "") return [];
  const exact = [], prefix = [];
  for (let i = 1; i < names.length; ++i) {
    const name = names[i];
    if (name.startsWith(query)) (name.length === query.length ? exact : prefix).push(i);
  }
  return exact.concat(prefix);
}
