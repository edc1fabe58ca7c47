// A node's neighbours: every node it shares a link with, each once, with
// the direction of their links in the input and the neighbour's own link
// count, the most linked first; the counts of a node's links by direction;
// and the filter of a list by name. Over the page's own graph and tree
// (read_graph, build_tree), whose links and directions a re-rooting keeps:
// nodes go in and come out by the page's numbers.
import {non_tree_against, tree_link_against} from "./graph.js";

// Bits of a neighbour's direction: the neighbour links to the node in the
// input (it is the source), is linked from it, or both (several links);
// 0 for the root's links to the components.
export const LINKS_TO = 1, LINKED_FROM = 2;

export function create_neighbours(g, tree) {
  const {start, list} = tree.nonTreeOf;
  let linkOf = null;  // the non-tree link of each entry of nonTreeOf's list

  // Entries in the order build_tree's grouping puts them: by link, source
  // end before destination end.
  function links_of_entries() {
    if (linkOf !== null) return linkOf;
    linkOf = new Int32Array(list.length);
    const fill = start.slice(0, g.numNodes);
    const ends = g.nonTree;
    for (let i = 0; i < ends.length / 2; ++i) {
      const s = ends[2 * i], d = ends[2 * i + 1];
      linkOf[fill[s]++] = i;
      if (d !== s) linkOf[fill[d]++] = i;
    }
    return linkOf;
  }

  // Calls f(v, bits, entry) for every link of u but self-loops: bits the
  // direction as seen from v, entry the link's as attributes.js numbers
  // links (node v's tree link v - 1, non-tree link i numNodes - 1 + i).
  function each_link(u, f) {
    const parent = tree.parent;
    if (u !== 0 && parent[u] !== 0) {
      f(parent[u], tree_link_against(g, u) ? LINKED_FROM : LINKS_TO, u - 1);
    }
    const {start: cs, list: kids} = tree.children;
    for (let j = cs[u]; j < cs[u + 1]; ++j) {
      const c = kids[j];
      f(c, u === 0 ? 0 : tree_link_against(g, c) ? LINKS_TO : LINKED_FROM, c - 1);
    }
    const of = links_of_entries();
    for (let j = start[u]; j < start[u + 1]; ++j) {
      const v = list[j];
      if (v === u) continue;
      const i = of[j];
      // u is the written source or destination; against: the input's source
      // was the written destination
      const fromSource = !non_tree_against(g, i);
      const uWasSource = (g.nonTree[2 * i] === u) === fromSource;
      f(v, uWasSource ? LINKED_FROM : LINKS_TO, g.numNodes - 1 + i);
    }
  }

  // u's neighbours, {node, dir, entry} as Int32Array, Uint8Array and
  // Int32Array (entry: of the first link between them, each_link's), by
  // their link counts (tree.links) from the most, then by number.
  function list_of(u) {
    const at = new Map();
    const nodes = [], bits = [], entries = [];
    each_link(u, (v, b, e) => {
      const k = at.get(v);
      if (k === undefined) {
        at.set(v, nodes.length);
        nodes.push(v);
        bits.push(b);
        entries.push(e);
      } else {
        bits[k] |= b;
      }
    });
    const links = tree.links;
    const order = Int32Array.from(nodes.keys());
    order.sort((a, b) => links[nodes[b]] - links[nodes[a]] || nodes[a] - nodes[b]);
    const node = new Int32Array(order.length), dir = new Uint8Array(order.length);
    const entry = new Int32Array(order.length);
    order.forEach((k, i) => {
      node[i] = nodes[k];
      dir[i] = bits[k];
      entry[i] = entries[k];
    });
    return {node, dir, entry};
  }

  // How u's input links run: into u (in), out of it (out); a self-loop is
  // both.
  function counts(u) {
    let into = 0, out = 0;
    each_link(u, (v, b) => {
      if (b === LINKS_TO) ++into;
      if (b === LINKED_FROM) ++out;
    });
    const loops = tree.links[u] - into - out;
    return {in: into + loops, out: out + loops};
  }

  return {list: list_of, counts};
}

// The places in list (list_of's) of the neighbours whose names (the
// page's, names[v]) hold text, but for case, in the list's order; all
// when text is empty. lowered caches the names lowered, one per list.
export function filter_neighbours(list, names, text, lowered) {
  const n = list.node.length;
  if (text === "") return Int32Array.from({length: n}, (_, i) => i);
  if (lowered.length !== n) {
    lowered.length = 0;
    for (let i = 0; i < n; ++i) lowered.push(names[list.node[i]].toLowerCase());
  }
  const t = text.toLowerCase();
  const out = [];
  for (let i = 0; i < n; ++i) if (lowered[i].includes(t)) out.push(i);
  return Int32Array.from(out);
}

// What a neighbour's direction bits say, from the neighbour's side.
export function direction_text(bits) {
  return bits === (LINKS_TO | LINKED_FROM) ? "both" : bits === LINKS_TO ? "links to"
      : bits === LINKED_FROM ? "linked from" : "root link";
}
