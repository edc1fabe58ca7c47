// The legend: what the colours mean. By component, the largest components
// with their colours and sizes; by depth, the ramp's colours at a few
// depths, numbered, of the tree shown (base() gives its graph and tree:
// scene.js).
import {format_number} from "./graph.js";
import {component_color, css_color, depth_color} from "./colors.js";

const LEGEND_COMPONENTS = 5;
const LEGEND_DEPTHS = 6;

// The components largest first (ties in order), at most count of them.
function largest_components(tree, count) {
  const order = Array.from(tree.componentNodes.keys());
  order.sort((a, b) => tree.componentNodes[b] - tree.componentNodes[a] || a - b);
  return order.slice(0, count);
}

// The depths the legend shows: all from 1 to deepest when few, else
// LEGEND_DEPTHS of them from 1 to deepest, evenly spread.
function legend_depths(deepest) {
  if (deepest <= LEGEND_DEPTHS) return Array.from({length: deepest}, (_, i) => i + 1);
  const out = [];
  for (let i = 0; i < LEGEND_DEPTHS; ++i) {
    const d = 1 + Math.round(i * (deepest - 1) / (LEGEND_DEPTHS - 1));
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
  // Shows the legend of the colouring by depth, or else by component.
  return function show(byDepth) {
    const {graph: g, tree} = base();
    const title = document.createElement("div");
    title.className = "title";
    const list = document.createElement("ul");
    const parts = [title, list];
    if (byDepth) {
      title.textContent = "Colour by depth";
      for (const d of legend_depths(tree.deepest)) {
        list.append(row(depth_color(g, d, tree.deepest), "depth " + format_number(d)));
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
    element.replaceChildren(...parts);
    element.hidden = tree.numNodes <= 1;
  };
}
