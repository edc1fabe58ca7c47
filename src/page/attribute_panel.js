// The attributes in the node's panel: the node's own, one line each, and
// the values of the link to each neighbour in its list. Values only ever
// go in as text. Nodes and links by the page's numbers (attributes.js).
import {value_text} from "./attributes.js";

// The element of page node p's attributes, "NAME value" a line (a value
// it lacks shown as "none"); null when the page has no node attribute.
export function node_attribute_element(document, list, p) {
  const own = list.filter((a) => !a.links);
  if (own.length === 0 || p === 0) return null;
  const box = document.createElement("dl");
  box.className = "attributes";
  for (const a of own) {
    const name = document.createElement("dt");
    name.textContent = a.name;
    const value = document.createElement("dd");
    const text = value_text(a, p);
    value.textContent = text === null ? "none" : text;
    if (text === null) value.className = "none";
    box.append(name, value);
  }
  return box;
}

// The link attributes' values of link entry e as one line, "NAME=value"
// each joined by " \u00b7 " (those it lacks left out); "" when the page
// has no link attribute or the link no value.
export function link_values_text(list, e) {
  if (e < 0) return "";
  const parts = [];
  for (const a of list) {
    if (!a.links) continue;
    const text = value_text(a, e);
    if (text !== null) parts.push(a.name + "=" + text);
  }
  return parts.join(" \u00b7 ");
}
