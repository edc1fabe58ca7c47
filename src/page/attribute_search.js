// The search box's NAME:VALUE: the nodes whose attribute NAME has a value
// that matches VALUE, or that end a link whose value does, in the order a
// person looks: the exact value, the value but for case, values that start
// with VALUE but for case, that hold it anywhere but for case; each group
// in node order, each node once, node 0 never.
import {attribute_named, entry_nodes, value_text} from "./attributes.js";

// The matches of query as an Int32Array of the page's nodes, or null when
// query is no NAME:VALUE of one of the attributes list.
export function find_by_attribute(list, query) {
  const colon = query.indexOf(":");
  if (colon <= 0) return null;
  const a = attribute_named(list, query.slice(0, colon));
  if (a === null) return null;
  const value = query.slice(colon + 1), lowered = value.toLowerCase();
  const n = a.links ? a.linkSet.numNodes : a.count;
  const group = new Uint8Array(n);  // the best group of each node, 1 to 4; 0: none
  const first = a.links ? 0 : 1;
  for (let i = first; i < a.count; ++i) {
    const text = value_text(a, i);
    if (text === null) continue;
    let g;
    if (text === value) {
      g = 1;
    } else {
      const low = text.toLowerCase();
      g = low === lowered ? 2 : low.startsWith(lowered) ? 3 : low.includes(lowered) ? 4 : 0;
    }
    if (g === 0) continue;
    entry_nodes(a, i, (p) => {
      if (p !== 0 && (group[p] === 0 || g < group[p])) group[p] = g;
    });
  }
  const out = [];
  for (let g = 1; g <= 4; ++g) for (let p = 1; p < n; ++p) if (group[p] === g) out.push(p);
  return Int32Array.from(out);
}
