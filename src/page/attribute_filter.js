// The filter by an attribute: its text, as typed and as the URL holds it,
// NAME=VALUE (the value's text, or for a number an equal number),
// NAME=LOW..HIGH (a number from LOW to HIGH, either side left out for no
// bound) or NAME~TEXT (a value that holds TEXT but for case); and the
// nodes of a base it shows: the nodes whose value matches, or the ends of
// the links whose value does, and the paths from them to the root, as a
// narrowing shows the path back.
import {attribute_named, entry_nodes, numeric, value_text} from "./attributes.js";
import {node_of_page} from "./reroot.js";

// {attribute, test(i)} for text over the attributes list, or {error}.
export function parse_filter(text, list) {
  const m = /^([^=~]+)([=~])(.*)$/s.exec(text);
  if (m === null) return {error: "a filter is NAME=VALUE, NAME=LOW..HIGH or NAME~TEXT"};
  const a = attribute_named(list, m[1].trim());
  if (a === null) return {error: "no attribute is named " + m[1].trim()};
  const value = m[3];
  if (m[2] === "~") {
    const t = value.toLowerCase();
    return {attribute: a, test: (i) => {
      const v = value_text(a, i);
      return v !== null && v.toLowerCase().includes(t);
    }};
  }
  const range = /^\s*(-?[0-9.eE+-]*)\s*\.\.\s*(-?[0-9.eE+-]*)\s*$/.exec(value);
  if (range !== null && numeric(a)) {
    const low = range[1] === "" ? -Infinity : Number(range[1]);
    const high = range[2] === "" ? Infinity : Number(range[2]);
    if (Number.isNaN(low) || Number.isNaN(high)) return {error: "a range is LOW..HIGH, numbers"};
    return {attribute: a, test: (i) => a.number[i] >= low && a.number[i] <= high};
  }
  const number = numeric(a) && value.trim() !== "" ? Number(value) : NaN;
  return {attribute: a, test: (i) => {
    if (!Number.isNaN(number) && a.number[i] === number) return true;
    return value_text(a, i) === value;
  }};
}

// The nodes of a base (graph, tree) that filter f shows: 1 for each node
// whose entry matches or that ends a link whose entry does, and for their
// ancestors; the root always.
export function filter_mask(f, graph, tree) {
  const a = f.attribute;
  const keep = new Uint8Array(tree.numNodes);
  const first = a.links ? 0 : 1;
  const mark = (p) => {
    for (let u = node_of_page(graph, p); u !== 0 && keep[u] === 0; u = tree.parent[u]) keep[u] = 1;
  };
  for (let i = first; i < a.count; ++i) if (f.test(i)) entry_nodes(a, i, mark);
  keep[0] = 1;
  return keep;
}
