// The search box: typing shows the matches (search.js) and how many, with
// the first ten listed under the box; Enter or Down centres the next,
// Shift+Enter or Up the one before, a click on a listed match centres it,
// Escape clears. The list closes on Enter, on a pick, on a press outside
// the box and the list, and on Escape anywhere; typing, or a press in the
// box, opens it again. Every centring is a step of the navigation
// (navigation.js). The names searched are the page's own (g's), whatever
// is re-rooted; a match hidden is shown again to be centred. A query
// NAME:VALUE, NAME an attribute's, finds by the attribute's values
// (attribute_search.js).
import {format_number, level} from "./graph.js";
import {create_name_search} from "./search.js";
import {node_of_page} from "./reroot.js";
import {label_text} from "./labels.js";
import {find_by_attribute} from "./attribute_search.js";

const MATCHES_LISTED = 10;

export function wire_search(input, found, list, g, navigation) {
  const byName = create_name_search(g.names);
  const find = (query) => find_by_attribute(g.attributes, query) || byName(query);
  find.prepare = byName.prepare;
  let matches = [], at = -1;
  // the names lowered for the search while nobody types, 8 ms at a time
  const prepare = () => {
    if (!find.prepare(8)) setTimeout(prepare, 0);
  };
  setTimeout(prepare, 0);

  const count = () => {
    if (input.value === "") return "";
    if (matches.length === 0) return "no match";
    const many = format_number(matches.length);
    if (at < 0) return many + (matches.length === 1 ? " match" : " matches");
    return format_number(at + 1) + " of " + many;
  };

  // The ten listed: the first ten, or the ten round the current match.
  let open = false;
  const show = () => {
    found.textContent = count();
    list.replaceChildren();
    const first = at < 0 ? 0 : at - (at % MATCHES_LISTED);
    for (let i = first; i < Math.min(matches.length, first + MATCHES_LISTED); ++i) {
      const u = matches[i];
      const item = document.createElement("li");
      item.setAttribute("role", "option");
      item.dataset.index = String(i);
      if (i === at) {
        item.className = "current";
        item.setAttribute("aria-selected", "true");
      }
      const name = document.createElement("span");
      name.className = "name";
      name.textContent = label_text(g.names, u);
      const depth = document.createElement("span");
      depth.className = "depth";
      const {graph, tree} = navigation.base();
      depth.textContent = "depth " + format_number(level(tree, node_of_page(graph, u)));
      item.append(name, depth);
      list.append(item);
    }
    list.hidden = !open || list.children.length === 0;
  };
  const close = () => {
    open = false;
    list.hidden = true;
  };
  const reopen = () => {
    open = true;
    show();
  };

  const go = (i) => {
    at = i;
    open = false;
    show();
    navigation.centre(node_of_page(navigation.base().graph, matches[at]));
  };

  input.addEventListener("input", () => {
    matches = find(input.value);
    at = -1;
    reopen();
  });
  input.addEventListener("pointerdown", reopen);
  const document = input.ownerDocument;
  document.addEventListener("pointerdown", (event) => {
    if (!input.contains(event.target) && !list.contains(event.target)) close();
  });
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape") close();
  });
  input.addEventListener("keydown", (event) => {
    const forward = (event.key === "Enter" && !event.shiftKey) || event.key === "ArrowDown";
    const back = (event.key === "Enter" && event.shiftKey) || event.key === "ArrowUp";
    if (forward || back) {
      event.preventDefault();
      if (matches.length === 0) return;
      if (forward) {
        go((at + 1) % matches.length);
      } else {
        go(at <= 0 ? matches.length - 1 : at - 1);
      }
    } else if (event.key === "Escape") {
      event.preventDefault();
      if (input.value === "") {
        input.blur();
        return;
      }
      input.value = "";
      matches = find("");
      at = -1;
      show();
    }
  });
  // pointerdown rather than click: the box keeps its focus
  list.addEventListener("pointerdown", (event) => {
    const item = event.target.closest("li");
    if (!item) return;
    event.preventDefault();
    go(Number(item.dataset.index));
  });
}
