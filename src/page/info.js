// What the page says about one node: the hover box beside the pointer (a
// name cut to fit a box of bounded size), the node's panel, pinned in a
// corner, with the whole name to read and copy and the node's actions, and
// the line a screen reader announces when a node comes to the centre.
// Names only ever go in as text, each in an element of its own that
// isolates its direction. Nodes are the base's shown (base() gives its
// graph and tree: scene.js); neighbours is create_neighbours's over the
// page's own graph, whose numbers page_number gives.
import {format_number, level} from "./graph.js";
import {cut_text} from "./labels.js";
import {node_of_page, page_number} from "./reroot.js";
import {create_neighbour_list} from "./neighbour_list.js";
import {link_values_text, node_attribute_element} from "./attribute_panel.js";

const HOVER_NAME_CHARS = 160;

function links_text(tree, u) {
  const k = tree.links[u];
  return (u === 0 ? "" : "depth " + format_number(level(tree, u)) + " \u00b7 ") + format_number(k) +
      (k === 1 ? " link" : " links");
}

function name_element(g, u, className, max) {
  const name = document.createElement("div");
  name.className = className;
  name.textContent = u === 0 ? "root" : max > 0 ? cut_text(g.names[u], max) : g.names[u];
  return name;
}

// The centred node as a sentence: its name, depth and links.
export function announce_text(g, tree, u) {
  if (u === 0) {
    const c = tree.counts.components;
    return "root, " + format_number(c) + (c === 1 ? " component" : " components");
  }
  const k = tree.links[u];
  return g.names[u] + ", depth " + format_number(level(tree, u)) + ", " + format_number(k) +
      (k === 1 ? " link" : " links");
}

// The line of a node that lost tree children when the program kept a part
// of the graph (node 0: components), apart from the children it has.
function cut_element(u, cut) {
  const line = document.createElement("div");
  line.className = "cut";
  line.textContent = format_number(cut) + " cut: " +
      (u === 0 ? (cut === 1 ? "a component" : "components") : cut === 1 ? "a child" : "children") +
      " not kept in this part of the graph";
  return line;
}

// u's links (u not the root) by direction in the input and by kind in the
// tree shown: two lines, "in I · out O" and "tree T · non-tree N" (a
// self-loop counts in and out, and as one non-tree link).
function link_count_lines(graph, tree, neighbours, u) {
  const f = format_number;
  const c = neighbours.counts(page_number(graph, u));
  const kids = tree.children.start[u + 1] - tree.children.start[u];
  const treeLinks = kids + (tree.parent[u] !== 0 ? 1 : 0);
  return ["in " + f(c.in) + " \u00b7 out " + f(c.out),
          "tree " + f(treeLinks) + " \u00b7 non-tree " + f(tree.links[u] - treeLinks)];
}

// Where a box of w x h goes beside the point (x, y) in a window of
// width x height: clear of the disc of radius reach round it, in the
// first corner (below right, below left, above right, above left) where it
// fits whole, else the one it overflows least; [left, top].
export function place_box(x, y, reach, w, h, width, height) {
  const d = reach / Math.SQRT2 + 2;
  let best = null, bestOver = Infinity;
  for (const [sx, sy] of [[1, 1], [-1, 1], [1, -1], [-1, -1]]) {
    const left = sx > 0 ? x + d : x - d - w, top = sy > 0 ? y + d : y - d - h;
    const over = Math.max(0, -left) + Math.max(0, left + w - width) + Math.max(0, -top) +
        Math.max(0, top + h - height);
    if (over < bestOver) {
      best = [left, top];
      bestOver = over;
    }
    if (over === 0) break;
  }
  return [Math.max(0, Math.min(best[0], width - w)), Math.max(0, Math.min(best[1], height - h))];
}

// links: what paint_node_links drew for u, or null; the box goes beside
// the node, clear of the stubs and their counts that links planned round
// it (links.x, links.y, links.reach), else beside the pointer.
export function create_hover_box(box, base, neighbours) {
  let at = null;  // the node's {x, y, reach}, or null: the box follows the pointer
  function move(px, py) {
    const w = box.offsetWidth, h = box.offsetHeight;
    const [left, top] = at === null
        ? place_box(px, py, 14 * Math.SQRT2, w, h, window.innerWidth - 4, window.innerHeight - 4)
        : place_box(at.x, at.y, at.reach, w, h, window.innerWidth - 4, window.innerHeight - 4);
    box.style.left = left + "px";
    box.style.top = top + "px";
  }
  function show(u, px, py, links) {
    const {graph, tree} = base();
    box.replaceChildren(name_element(graph, u, "name", HOVER_NAME_CHARS));
    const facts = document.createElement("div");
    facts.textContent = links_text(tree, u);
    box.append(facts);
    if (u !== 0) {
      for (const line of link_count_lines(graph, tree, neighbours, u)) {
        const e = document.createElement("div");
        e.className = "counts";
        e.textContent = line;
        box.append(e);
      }
    }
    at = links === null ? null : {x: links.x, y: links.y, reach: links.reach};
    if (links !== null && links.more > 0) {
      const more = document.createElement("div");
      more.className = "more";
      more.textContent = format_number(links.total - links.more) + " non-tree links drawn, and " +
          format_number(links.more) + " more";
      box.append(more);
    }
    box.hidden = false;
    move(px, py);
  }
  return {show, move, hide: () => { box.hidden = true; }};
}

// actions: the panel's buttons, [label, key, f(u)] each, for nodes other
// than the root but the first; centre(u) centres u as a step of history.
// Under them the list of u's neighbours (neighbour_list.js).
export function create_node_panel(panel, base, actions, neighbours, centre) {
  let shown = -1, opener = null, list = null;
  const close = () => {
    if (shown < 0) return;
    shown = -1;
    list = null;
    panel.hidden = true;
    // the focus back where it was, if the panel had it
    if (panel.contains(document.activeElement) && opener !== null) opener.focus();
  };
  const button = (label, className, f) => {
    const b = document.createElement("button");
    b.type = "button";
    b.className = className;
    b.textContent = label;
    b.addEventListener("click", f);
    return b;
  };
  // the neighbours of u, by the page's numbers, seen in the tree shown
  function neighbour_list(graph, tree, u) {
    const names = neighbours.names;
    const ofPage = (v) => node_of_page(graph, v);
    const kind = (v) => {
      const w = ofPage(v);
      return tree.parent[u] === w && u !== 0 ? 0 : tree.parent[w] === u ? 1 : 2;
    };
    const coarse = typeof window.matchMedia === "function" &&
        window.matchMedia("(pointer: coarse)").matches;
    return create_neighbour_list(document, neighbours.list(page_number(graph, u)), coarse ? 44 : 24,
                                 {kind, names, links: (v) => tree.links[ofPage(v)],
                                  centre: (v) => centre(ofPage(v)),
                                  values: (e) => link_values_text(graph.attributes, e)});
  }
  function open(u) {
    const {graph, tree} = base();
    shown = u;
    opener = document.activeElement;
    const closer = button("\u00d7", "close", close);
    closer.setAttribute("aria-label", "Close");
    const facts = document.createElement("div");
    facts.textContent = links_text(tree, u);
    const kids = tree.children.start[u + 1] - tree.children.start[u];
    const more = document.createElement("div");
    more.textContent = format_number(kids) + (kids === 1 ? " child" : " children") + " \u00b7 " +
        format_number(tree.nonTreeOf.start[u + 1] - tree.nonTreeOf.start[u]) + " non-tree";
    const lines = [closer, name_element(graph, u, "name", 0), facts, more];
    if (u !== 0) {
      const [directions] = link_count_lines(graph, tree, neighbours, u);
      const e = document.createElement("div");
      e.textContent = directions;
      lines.push(e);
    }
    const own = node_attribute_element(document, graph.attributes, page_number(graph, u));
    if (own !== null) lines.push(own);
    const row = document.createElement("div");
    row.className = "actions";
    actions.forEach(([label, key, f], i) => {
      if (u === 0 && i > 0) return;
      const b = button(label, "", () => {
        close();
        f(u);
      });
      if (key !== "") b.title = label + " (" + key + ")";
      row.append(b);
    });
    // by the program's numbers, which a re-rooted graph keeps in original
    const cut = graph.cut.get(graph.original ? graph.original[u] : u);
    if (cut !== undefined) lines.push(cut_element(u, cut));
    list = neighbour_list(graph, tree, u);
    panel.replaceChildren(...lines, row, list.element);
    panel.hidden = false;
    list.render();
  }
  // focusList: the keyboard to the open panel's list of neighbours
  const focusList = () => {
    if (list !== null) list.focus();
  };
  return {open, close, shown: () => shown, focusList};
}
