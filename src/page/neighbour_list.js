// The node's panel's list of neighbours (neighbours.js): a filter box over
// a scrolled list that makes only the rows in view, so that 100,000
// neighbours scroll as smoothly as ten. Each row: what the neighbour is in
// the tree shown (parent, child, non-tree), its name, the direction of its
// links to the node in the input, its link count and the values of the
// link's attributes (the first link's, where there are several). The kind is a mark:
// \u2191 the parent, \u2193 a child, \u2194 a non-tree neighbour. A click or tap on a
// row, or Enter on the current one, centres it; Up, Down, Page Up, Page
// Down, Home and End move the current row, Down from the filter box enters
// the list.
import {format_number} from "./graph.js";
import {label_text} from "./labels.js";
import {direction_text, filter_neighbours} from "./neighbours.js";

const SPARE_ROWS = 4;  // made above and below what is in view
const KIND_MARKS = ["\u2191", "\u2193", "\u2194"];
const KIND_NAMES = ["parent", "child", "non-tree"];

// rowPx: a row's height; kind(v): 0 (parent), 1 (child) or 2 (non-tree); names: the page's;
// links(v); values(entry), the text of a link's attribute values (list.entry's);
// centre(v) centres v. Returns the list's element, and focus() to put the
// keyboard on the filter box.
export function create_neighbour_list(document, list, rowPx,
                                      {kind, names, links, centre, values = () => ""}) {
  const box = document.createElement("div");
  box.className = "neighbours";
  const filter = document.createElement("input");
  filter.type = "search";
  filter.className = "filter";
  filter.autocomplete = "off";
  filter.spellcheck = false;
  const n = list.node.length;
  filter.placeholder = "Filter " + format_number(n) + (n === 1 ? " neighbour" : " neighbours");
  filter.setAttribute("aria-label", "Filter the neighbours by name");
  const found = document.createElement("div");
  found.className = "found";
  const rows = document.createElement("div");
  rows.className = "rows";
  rows.tabIndex = 0;
  rows.setAttribute("role", "listbox");
  rows.setAttribute("aria-label", "Neighbours");
  rows.scrollTop = 0;
  const spacer = document.createElement("div");
  spacer.className = "spacer";
  rows.append(spacer);
  box.append(filter, found, rows);

  const lowered = [];
  let shown = filter_neighbours(list, names, "", lowered);  // places in list
  let current = -1;  // a place in shown
  const made = [];  // row elements, reused: made[k] shows shown[first + k]
  let first = 0;

  function row(k) {
    while (made.length <= k) {
      const r = document.createElement("div");
      r.className = "row";
      r.id = "neighbour-row-" + made.length;
      r.setAttribute("role", "option");
      r.style.height = rowPx + "px";
      const parts = ["kind", "name", "dir", "values", "links"].map((c) => {
        const e = document.createElement("span");
        e.className = c;
        return e;
      });
      r.append(...parts);
      rows.append(r);
      made.push(r);
    }
    return made[k];
  }

  // Makes the rows in view, and hides the rest of those made.
  function render() {
    spacer.style.height = shown.length * rowPx + "px";
    const height = rows.clientHeight || 10 * rowPx;
    first = Math.max(0, Math.floor(rows.scrollTop / rowPx) - SPARE_ROWS);
    const last = Math.min(shown.length, Math.ceil((rows.scrollTop + height) / rowPx) + SPARE_ROWS);
    let k = 0;
    for (let i = first; i < last; ++i, ++k) {
      const r = row(k), at = shown[i], v = list.node[at];
      r.hidden = false;
      r.style.top = i * rowPx + "px";
      r.dataset.index = String(i);
      const [mark, name, dir, linkValues, count] = r.children;
      const what = kind(v);
      mark.textContent = KIND_MARKS[what];
      mark.title = KIND_NAMES[what];
      mark.setAttribute("aria-label", KIND_NAMES[what]);
      name.textContent = label_text(names, v);
      dir.textContent = direction_text(list.dir[at]);
      linkValues.textContent = list.entry === undefined ? "" : values(list.entry[at]);
      const l = links(v);
      count.textContent = format_number(l) + (l === 1 ? " link" : " links");
      const here = i === current;
      r.className = here ? "row current" : "row";
      r.setAttribute("aria-selected", here ? "true" : "false");
      if (here) rows.setAttribute("aria-activedescendant", r.id);
    }
    for (; k < made.length; ++k) made[k].hidden = true;
    found.textContent = filter.value === "" ? ""
        : shown.length === 0 ? "no match" : format_number(shown.length) + " of " + format_number(n);
  }

  let pending = false;
  const request = () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      render();
    });
  };

  // Makes place i of shown the current row and scrolls it into view.
  function move(i) {
    if (shown.length === 0) return;
    current = Math.max(0, Math.min(shown.length - 1, i));
    const top = current * rowPx, height = rows.clientHeight || 10 * rowPx;
    if (top < rows.scrollTop) rows.scrollTop = top;
    if (top + rowPx > rows.scrollTop + height) rows.scrollTop = top + rowPx - height;
    render();
  }
  const pick = (i) => {
    if (i < 0 || i >= shown.length) return;
    current = i;
    render();
    centre(list.node[shown[i]]);
  };

  filter.addEventListener("input", () => {
    shown = filter_neighbours(list, names, filter.value, lowered);
    current = -1;
    rows.scrollTop = 0;
    render();
  });
  filter.addEventListener("keydown", (event) => {
    if (event.key === "ArrowDown") {
      event.preventDefault();
      rows.focus();
      move(current < 0 ? 0 : current);
    } else if (event.key === "Enter") {
      event.preventDefault();
      pick(current < 0 ? 0 : current);
    }
  });
  rows.addEventListener("keydown", (event) => {
    const page = Math.max(1, Math.floor((rows.clientHeight || 10 * rowPx) / rowPx) - 1);
    const to = {ArrowDown: current + 1, ArrowUp: current - 1, PageDown: current + page,
                PageUp: current - page, Home: 0, End: shown.length - 1}[event.key];
    // the list's keys are its own, not the page's (Home: the root)
    if (to !== undefined || event.key === "Enter") event.stopPropagation();
    if (to !== undefined) {
      event.preventDefault();
      if (event.key === "ArrowUp" && current <= 0) {
        filter.focus();
        return;
      }
      move(to);
    } else if (event.key === "Enter") {
      event.preventDefault();
      pick(current);
    }
  });
  rows.addEventListener("click", (event) => {
    const r = event.target.closest(".row");
    if (r) pick(Number(r.dataset.index));
  });
  rows.addEventListener("scroll", request);
  render();
  return {element: box, render, focus: () => filter.focus()};
}
