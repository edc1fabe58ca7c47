// What the page says about one node: the hover box beside the pointer (a
// name cut to fit a box of bounded size), the node's panel, pinned in a
// corner, with the whole name to read and copy and the node's actions, and
// the line a screen reader announces when a node comes to the centre.
// Names only ever go in as text, each in an element of its own that
// isolates its direction. Nodes are the base's shown (base() gives its
// graph and tree: scene.js).
import {format_number, level} from "./graph.js";
import {cut_text} from "./labels.js";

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

// links: what paint_node_links drew for u, or null.
export function create_hover_box(box, base) {
  function move(px, py) {
    const x = Math.min(px + 14, window.innerWidth - box.offsetWidth - 4);
    const y = Math.min(py + 14, window.innerHeight - box.offsetHeight - 4);
    box.style.left = Math.max(0, x) + "px";
    box.style.top = Math.max(0, y) + "px";
  }
  function show(u, px, py, links) {
    const {graph, tree} = base();
    box.replaceChildren(name_element(graph, u, "name", HOVER_NAME_CHARS));
    const facts = document.createElement("div");
    facts.textContent = links_text(tree, u);
    box.append(facts);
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
// than the root but the first.
export function create_node_panel(panel, base, actions) {
  let shown = -1, opener = null;
  const close = () => {
    if (shown < 0) return;
    shown = -1;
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
    const lines = [closer, name_element(graph, u, "name", 0), facts, more];
    // by the program's numbers, which a re-rooted graph keeps in original
    const cut = graph.cut.get(graph.original ? graph.original[u] : u);
    if (cut !== undefined) lines.push(cut_element(u, cut));
    panel.replaceChildren(...lines, row);
    panel.hidden = false;
  }
  return {open, close, shown: () => shown};
}
