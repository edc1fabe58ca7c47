// What the page says about one node: the hover box beside the pointer (a
// name cut to fit a box of bounded size) and the node's panel, pinned in a
// corner, with the whole name to read and copy. Names only ever go in as
// text, each in an element of its own that isolates its direction.
"use strict";

const HOVER_NAME_CHARS = 160;

function links_text(tree, u) {
  const k = tree.links[u];
  return "depth " + format_number(tree.depth[u]) + " \u00b7 " + format_number(k) +
      (k === 1 ? " link" : " links");
}

function name_element(g, u, className, max) {
  const name = document.createElement("div");
  name.className = className;
  name.textContent = u === 0 ? "root" : max > 0 ? cut_text(g.names[u], max) : g.names[u];
  return name;
}

// links: what paint_node_links drew for u, or null.
function create_hover_box(box, g, tree) {
  function move(px, py) {
    const x = Math.min(px + 14, window.innerWidth - box.offsetWidth - 4);
    const y = Math.min(py + 14, window.innerHeight - box.offsetHeight - 4);
    box.style.left = Math.max(0, x) + "px";
    box.style.top = Math.max(0, y) + "px";
  }
  function show(u, px, py, links) {
    box.replaceChildren(name_element(g, u, "name", HOVER_NAME_CHARS));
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

function create_node_panel(panel, g, tree) {
  let shown = -1;
  const close = () => {
    shown = -1;
    panel.hidden = true;
  };
  function open(u) {
    shown = u;
    const button = document.createElement("button");
    button.type = "button";
    button.className = "close";
    button.setAttribute("aria-label", "Close");
    button.textContent = "\u00d7";
    button.addEventListener("click", close);
    const facts = document.createElement("div");
    facts.textContent = links_text(tree, u);
    const kids = tree.children.start[u + 1] - tree.children.start[u];
    const more = document.createElement("div");
    more.textContent = format_number(kids) + (kids === 1 ? " child" : " children") + " \u00b7 " +
        format_number(tree.nonTreeOf.start[u + 1] - tree.nonTreeOf.start[u]) + " non-tree";
    panel.replaceChildren(button, name_element(g, u, "name", 0), facts, more);
    panel.hidden = false;
  }
  return {open, close, shown: () => shown};
}
