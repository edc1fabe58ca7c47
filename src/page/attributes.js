// The attributes of --link-attr and --nodes as the page holds them: read
// from the data (src/write/page_attributes.h), each value's text and
// number, and what the page makes of them: a colour for every node by the
// graph file's --color-by rules (src/write/attribute_colors.h), a disc
// size by rank, the legend's lines, and the node or link of a base that
// an attribute's entry belongs to.
//
// An attribute: {name, links (whether it is a link attribute), type
// ("bool", "int", "double" or "string"), count (its entries), number
// (Float64Array, NaN for none), index (Uint32Array, 0 for none, else 1 +
// the place of the entry's text in texts), texts (null for bool and
// int) and met (bool and int: the distinct values in the order the input
// met them first; texts are in that order)}. A node attribute's entries are the nodes by the page's numbers
// (entry 0, node 0, has none); a link attribute's are the tree links by
// their nodes (entry v - 1 for node v's), then the non-tree links
// (entry numNodes - 1 + i for link i), as the data's directions.
import {component_color} from "./colors.js";
import {page_number} from "./reroot.js";
import {from_zigzag} from "./data_reader.js";

export const ATTRIBUTE_TYPES = ["bool", "int", "double", "string"];
// Categorical attributes: this many colours, then OTHER_COLOR; as the
// graph file's --color-by.
export const CATEGORY_COLORS = 12;
export const OTHER_COLOR = 0xb4b4b4;
// The largest disc of a size by an attribute, as a node of this many
// links has it (node_radius's largest).
const SIZE_LINKS_MAX = 800;

// Reads the attributes (flags bit 4) from the reader r (data_reader.js)
// for a graph of numNodes nodes with the parents parent and the non-tree
// links nonTree (read_graph's); returns their list. Throws an Error on
// data that does not fit.
export function read_attributes(r, numNodes, parent, nonTree) {
  const unsigned = () => r.unsigned();
  const decoder = new TextDecoder("utf-8", {ignoreBOM: true});
  const text = (length) => decoder.decode(r.take(length));
  // shared by every attribute: the page's own links, and their ends
  // grouped by node when first asked for (link_between)
  const links = {numNodes, parent, nonTree, ends: null};
  const list = [];
  for (let k = unsigned(); k > 0; --k) {
    const kind = r.bytes[r.at++];
    if (kind === undefined || kind >> 1 > 3) throw new Error("the page's data is damaged");
    const type = ATTRIBUTE_TYPES[kind >> 1];
    const onLinks = (kind & 1) === 1;
    const name = text(unsigned());
    const count = onLinks ? numNodes - 1 + nonTree.length / 2 : numNodes;
    const first = onLinks ? 0 : 1;
    const number = new Float64Array(count).fill(NaN);
    let index = null, texts = null, met = null;
    if (type === "bool" || type === "int") {
      for (let i = first; i < count; ++i) {
        const v = unsigned();
        if (v > 0) number[i] = from_zigzag(v - 1);
      }
      met = Array.from({length: unsigned()}, () => r.signed());
    } else {
      const distinct = unsigned();
      texts = text(unsigned()).split("\n");
      if (texts.length !== distinct + 1) throw new Error("the page's data is damaged");
      texts.pop();
      index = new Uint32Array(count);
      const numeric = type === "double";
      for (let i = first; i < count; ++i) {
        const v = unsigned();
        if (v > distinct) throw new Error("the page's data is damaged");
        index[i] = v;
        if (v > 0 && numeric) number[i] = Number(texts[v - 1]);
      }
    }
    list.push({name, links: onLinks, type, count, number, index, texts, met, linkSet: links,
               summary: null});
  }
  return list;
}

// The text of entry i of attribute a, or null when it has none.
export function value_text(a, i) {
  if (a.texts !== null) return a.index[i] === 0 ? null : a.texts[a.index[i] - 1];
  const v = a.number[i];
  if (Number.isNaN(v)) return null;
  return a.type === "bool" ? (v === 1 ? "true" : "false") : String(v);
}

// The distinct values of a and how often each is given: {id (Int32Array,
// each entry's value, -1 for none), values [{text, number, count,
// first}] (first: the value's place in the order the input met them),
// none (entries without one, node 0 and links to it left out),
// categorical, rank (Int32Array: each value's place in the colour order:
// by count, ties to the first met, or by number) and order (the values
// in that order)}. Made once.
export function attribute_summary(a) {
  if (a.summary !== null) return a.summary;
  const id = new Int32Array(a.count).fill(-1);
  const values = [];
  let none = 0;
  const byKey = new Map();
  const metAt = new Map((a.met || []).map((v, k) => [v, k]));
  const first = a.links ? 0 : 1;
  const root = a.links ? a.linkSet : null;
  for (let i = first; i < a.count; ++i) {
    const key = a.texts !== null ? a.index[i] : a.number[i];
    if (a.texts !== null ? key === 0 : Number.isNaN(key)) {
      // a link to node 0 is none of the data's
      if (root === null || i >= root.numNodes - 1 || root.parent[i + 1] !== 0) ++none;
      continue;
    }
    let k = byKey.get(key);
    if (k === undefined) {
      k = values.length;
      byKey.set(key, k);
      values.push({text: value_text(a, i), number: a.number[i], count: 0,
                   first: a.texts !== null ? key : metAt.get(key)});
    }
    ++values[k].count;
    id[i] = k;
  }
  const categorical = a.type === "string" || a.type === "bool" ||
      (a.type === "int" && values.length <= CATEGORY_COLORS);
  const order = Array.from(values.keys());
  if (categorical) {
    order.sort((x, y) => values[y].count - values[x].count || values[x].first - values[y].first);
  } else {
    order.sort((x, y) => values[x].number - values[y].number || x - y);
  }
  const rank = new Int32Array(values.length);
  order.forEach((k, r) => { rank[k] = r; });
  a.summary = {id, values, none, categorical, rank, order};
  return a.summary;
}

// The colour of each distinct value of a (by attribute_summary's ids).
export function value_colors(g, a) {
  const s = attribute_summary(a);
  const d = s.values.length, last = g.ramp.length - 1;
  return Uint32Array.from(s.rank, (r) => s.categorical
      ? (r < CATEGORY_COLORS ? component_color(g, r) : OTHER_COLOR)
      : g.ramp[d <= 1 ? 0 : Math.floor(r * last / (d - 1))]);
}

// Link entry of the page's own link between page nodes p and q (q p's
// parent or child in the page's tree, or a non-tree neighbour), the first
// one met; -1 when there is none.
export function link_between(linkSet, p, q) {
  const {numNodes: n, parent, nonTree} = linkSet;
  if (p === 0 || q === 0) return -1;
  if (parent[p] === q) return p - 1;
  if (parent[q] === p) return q - 1;
  if (linkSet.ends === null) {
    // every non-tree link at both its ends, grouped by the smaller end
    const m = nonTree.length / 2;
    const start = new Int32Array(n + 1);
    for (let i = 0; i < m; ++i) ++start[Math.min(nonTree[2 * i], nonTree[2 * i + 1]) + 1];
    for (let v = 0; v < n; ++v) start[v + 1] += start[v];
    const fill = start.slice(0, n), link = new Int32Array(m);
    for (let i = 0; i < m; ++i) link[fill[Math.min(nonTree[2 * i], nonTree[2 * i + 1])]++] = i;
    linkSet.ends = {start, link};
  }
  const {start, link} = linkSet.ends;
  const low = Math.min(p, q), high = Math.max(p, q);
  for (let j = start[low]; j < start[low + 1]; ++j) {
    const i = link[j];
    if (Math.max(nonTree[2 * i], nonTree[2 * i + 1]) === high) return n - 1 + i;
  }
  return -1;
}

// The entry of a that stands for each node of a base (graph and tree, the
// page's own or re-rooted): a node attribute's own, a link attribute's
// entry of the node's tree link to its parent; -1 for none (node 0, and
// a component's root under a link attribute).
export function node_entries(a, graph, tree) {
  const n = tree.numNodes;
  const out = new Int32Array(n).fill(-1);
  for (let u = 1; u < n; ++u) {
    const p = page_number(graph, u);
    if (!a.links) {
      out[u] = p;
    } else if (tree.parent[u] !== 0) {
      out[u] = link_between(a.linkSet, p, page_number(graph, tree.parent[u]));
    }
  }
  return out;
}

// Every node's colour of a base by attribute a: its entry's value's
// colour, rootColor where it has none.
export function attribute_node_colors(g, graph, tree, a) {
  const colors = value_colors(g, a);
  const {id} = attribute_summary(a);
  const entries = node_entries(a, graph, tree);
  return Uint32Array.from(entries, (e) => (e < 0 || id[e] < 0 ? g.rootColor : colors[id[e]]));
}

// Every node's disc size of a base by numeric attribute a, as a count of
// links for node_radius: by the rank of its value among the distinct ones,
// so that the smallest value has a disc of one link and the largest of
// SIZE_LINKS_MAX, on node_radius's logarithmic scale; one link for none.
export function attribute_sizes(a, graph, tree) {
  const s = attribute_summary(a);
  const byNumber = Array.from(s.values.keys()).sort((x, y) => s.values[x].number -
                                                               s.values[y].number);
  const place = new Int32Array(s.values.length);
  byNumber.forEach((k, r) => { place[k] = r; });
  const d = s.values.length;
  const entries = node_entries(a, graph, tree);
  return Float64Array.from(entries, (e) => (e < 0 || s.id[e] < 0 || d <= 1 ? 1
      : Math.exp(Math.log(SIZE_LINKS_MAX) * place[s.id[e]] / (d - 1))));
}

// Whether a can size the discs: an int or double.
export const numeric = (a) => a.type === "int" || a.type === "double";

// The legend of a colouring by a: {title, rows: [[colour, text]], more}.
// Categorical: the first colours' values with their counts, then the rest
// in one grey row; numeric: the ramp's colours at LEGEND_RAMP values from
// the least to the greatest; and a row of the entries without a value.
const LEGEND_RAMP = 6;
export function attribute_legend(g, a, format_number) {
  const s = attribute_summary(a);
  const colors = value_colors(g, a);
  const rows = [];
  const d = s.values.length;
  if (s.categorical) {
    for (let r = 0; r < Math.min(d, CATEGORY_COLORS); ++r) {
      const v = s.values[s.order[r]];
      rows.push([colors[s.order[r]], v.text + " (" + format_number(v.count) + ")"]);
    }
    if (d > CATEGORY_COLORS) {
      let rest = 0;
      for (let r = CATEGORY_COLORS; r < d; ++r) rest += s.values[s.order[r]].count;
      rows.push([OTHER_COLOR, format_number(d - CATEGORY_COLORS) + " other values (" +
                 format_number(rest) + ")"]);
    }
  } else {
    const shown = Math.min(d, LEGEND_RAMP);
    for (let i = 0; i < shown; ++i) {
      const r = shown <= 1 ? 0 : Math.round(i * (d - 1) / (shown - 1));
      rows.push([colors[s.order[r]], s.values[s.order[r]].text]);
    }
  }
  if (s.none > 0) rows.push([g.rootColor, "no value (" + format_number(s.none) + ")"]);
  const title = "Colour by " + a.name + (a.links ? " (a node by its link to its parent)" : "");
  const more = s.categorical ? "" : "by rank among " + format_number(d) + " values";
  return {title, rows, more};
}

// The attribute named name, but for case when none has it exactly; null
// when there is none.
export function attribute_named(list, name) {
  return list.find((a) => a.name === name) ||
      list.find((a) => a.name.toLowerCase() === name.toLowerCase()) || null;
}

// The page's nodes (by the page's numbers, in order) that an entry of a
// belongs to: a node attribute's node, a link's two ends (node 0 left
// out). f(p) is called for each, a node more than once when it has
// several.
export function entry_nodes(a, i, f) {
  if (!a.links) {
    f(i);
    return;
  }
  const {numNodes: n, parent, nonTree} = a.linkSet;
  if (i < n - 1) {
    f(i + 1);
    if (parent[i + 1] !== 0) f(parent[i + 1]);
  } else {
    const k = i - (n - 1);
    f(nonTree[2 * k]);
    f(nonTree[2 * k + 1]);
  }
}
