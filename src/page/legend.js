// The legend: what the colours and sizes mean. By component, the largest
// components with their colours and sizes; by depth, the ramp's colours at
// a few depths (a component's root at 0), numbered, of the tree shown
// (base() gives its graph and tree: scene.js); by an attribute, its
// values (attributes.js); and what a disc's size tells.
import {format_number} from "./graph.js";
import {component_color, css_color, level_color} from "./colors.js";
import {attribute_legend} from "./attributes.js";

const LEGEND_COMPONENTS = 5;
const LEGEND_DEPTHS = 6;

// The components largest first (ties in order), at most count of them.
function largest_components(tree, count) {
  const order = Array.from(tree.componentNodes.keys());
  order.sort((a, b) => tree.componentNodes[b] - tree.componentNodes[a] || a - b);
  return order.slice(0, count);
}

// The depths the legend shows: all from 0 to deepest when few, else the
// first LEGEND_FIRST and the rest of LEGEND_DEPTHS spread evenly on to
// deepest.
const LEGEND_FIRST = 4;
function legend_depths(deepest) {
  if (deepest < LEGEND_DEPTHS) return Array.from({length: deepest + 1}, (_, i) => i);
  const out = Array.from({length: LEGEND_FIRST}, (_, i) => i);
  const more = LEGEND_DEPTHS - LEGEND_FIRST;
  for (let i = 1; i <= more; ++i) {
    const d = LEGEND_FIRST - 1 + Math.round(i * (deepest - LEGEND_FIRST + 1) / more);
    if (out[out.length - 1] !== d) out.push(d);
  }
  return out;
}

export function create_legend(element, base) {
  const row = (color, text) => {
    const item = document.createElement("li");
    const swatch = document.createElement("span");
    swatch.className = "swatch";
    swatch.style.background = css_color(color);
    const label = document.createElement("span");
    label.textContent = text;
    item.append(swatch, label);
    return item;
  };
  // Shows the legend of colour mode mode (scene.js), and that the discs
  // are sized by the attribute sizeBy (null: by their links).
  return function show(mode, sizeBy = null) {
    const {graph: g, tree} = base();
    const title = document.createElement("div");
    title.className = "title";
    const list = document.createElement("ul");
    const parts = [title, list];
    if (mode >= 2) {
      const l = attribute_legend(g, g.attributes[mode - 2], format_number);
      title.textContent = l.title;
      for (const [color, text] of l.rows) list.append(row(color, text));
      if (l.more !== "") {
        const more = document.createElement("div");
        more.className = "more";
        more.textContent = l.more;
        parts.push(more);
      }
    } else if (mode === 1) {
      title.textContent = "Colour by depth";
      const deepest = tree.deepest - 1;
      for (const d of legend_depths(deepest)) {
        list.append(row(level_color(g, d, deepest), "depth " + format_number(d)));
      }
    } else {
      const n = tree.componentNodes.length;
      title.textContent = "Colour by component" + (n === 1 ? " (one component)" : "");
      const total = tree.numNodes - 1;
      for (const k of largest_components(tree, LEGEND_COMPONENTS)) {
        const size = tree.componentNodes[k];
        const share = (100 * size / total).toFixed(size === total ? 0 : 1);
        list.append(row(component_color(g, k), format_number(size) + " nodes (" + share + "%)"));
      }
      if (n > LEGEND_COMPONENTS) {
        const more = document.createElement("div");
        more.className = "more";
        more.textContent = "and " + format_number(n - LEGEND_COMPONENTS) + " smaller components";
        parts.push(more);
      }
    }
    const sizes = document.createElement("div");
    sizes.className = "more";
    sizes.textContent = sizeBy === null ? "A disc's size tells its node's links"
        : "A disc's size tells its " + sizeBy.name + ", by rank";
    parts.push(sizes);
    element.replaceChildren(...parts);
    element.hidden = tree.numNodes <= 1;
  };
}
