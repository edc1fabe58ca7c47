// The trail: the focus's ancestors in a corner, root > ... > parent >
// focus, each but the focus a button that centres it. A deep focus shows
// the root and its nearest TRAIL_ANCESTORS, the rest as an ellipsis. Nodes
// are the base's shown (base() gives its graph and tree: scene.js).
import {format_number} from "./graph.js";
import {cut_text} from "./labels.js";

const TRAIL_ANCESTORS = 5;
const TRAIL_NAME_CHARS = 24;

export function create_trail(element, base, navigation) {
  element.addEventListener("click", (event) => {
    const button = event.target.closest("button");
    if (button) navigation.centre(Number(button.dataset.node));
  });
  // Shows the trail of node u.
  return function show(u) {
    const {graph: g, tree} = base();
    const up = [];
    for (let a = u; a !== 0 && up.length <= TRAIL_ANCESTORS; a = tree.parent[a]) up.push(a);
    const hidden = tree.depth[u] - up.length;  // ancestors between the root and up's last
    const items = [0];
    if (hidden > 0) items.push(-1);
    items.push(...up.reverse());
    element.replaceChildren();
    items.forEach((a, i) => {
      if (i > 0) {
        const sep = document.createElement("span");
        sep.className = "sep";
        sep.textContent = "\u203a";
        sep.setAttribute("aria-hidden", "true");
        element.append(sep);
      }
      let item;
      if (a === -1) {
        item = document.createElement("span");
        item.className = "gap";
        item.textContent = "\u2026";
        item.title = format_number(hidden) + " more";
      } else if (a === u) {
        item = document.createElement("span");
        item.className = "focus";
      } else {
        item = document.createElement("button");
        item.type = "button";
        item.dataset.node = String(a);
      }
      if (a >= 0) item.textContent = a === 0 ? "root" : cut_text(g.names[a], TRAIL_NAME_CHARS);
      element.append(item);
    });
  };
}
