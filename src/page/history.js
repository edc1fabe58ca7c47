// The view as a URL fragment, and the view's history as the browser's: every
// step (a centring, a narrowing, a widening, a pruning, a re-rooting) is one
// entry, so that Back and Forward go through them and a reload or a copied
// URL shows the same view.
//
// The fragment: keys joined by "&", each "key=value", values numbers or
// lists of numbers joined by ",":
//   tree=K         the tree shown, 0 for the first (left out), of those
//                  --tree gave (trees.js)
//   size=NAME      the discs sized by the numeric attribute NAME; by their
//                  links when left out
//   color=MODE     the nodes coloured by "component" or by "depth", or
//   color-by=NAME  by the attribute NAME; left out for the colours the
//                  page opens in (color-by wins where both are given)
//   root=R,...     components walked again from these nodes (reroot.js)
//   narrow=N,...   the nodes narrowed to, the last one counting
//   prune=N,...    the nodes whose subtrees are hidden
//   filter=TEXT    the filter by an attribute (attribute_filter.js), its
//                  text %-escaped; a view without one has no filter field
//   depth=K        levels shown below the centred node
//   node=N         the centred node (0, the root, included)
// applied in that order, whatever their order in the text; all but node may
// be left out. Attributes go by their names (but for case when none has
// the name exactly, attribute_named), so that a link outlives a page
// written again with its columns in another order; a name no attribute
// (or no numeric one, for size) has, or a mode of another name, is passed
// over. Numbers are those of the page's own file (the graph file
// written without re-rooting). A fragment without node, with a number that
// is no node (or the root where a component's node is asked), with a value
// that is no number or a key twice cannot be read and is ignored; keys of
// other names are passed over. A prune listed twice counts once, and a
// narrowing twice in a row once.

import {attribute_named, numeric} from "./attributes.js";

const VIEW_LISTS = ["root", "narrow", "prune"];
export const COLOR_MODES = ["component", "depth"];

// What a fragment's colours and sizes are read against: the page's
// attributes (attributes.js) and the colours it opens in, {color: MODE} or
// {colorBy: NAME}.
export const PLAIN_STYLES = Object.freeze({attributes: [], opening: {color: "component"}});

// The view of fragment text (with or without its "#") on a graph of
// numNodes nodes and numTrees trees, read against styles (PLAIN_STYLES'
// kind): {tree, root, narrow, prune, depth, node} and, where given, filter,
// size, and color or colorBy (each attribute by its own name), or null
// when it cannot be read.
export function parse_fragment(text, numNodes, numTrees = 1, styles = PLAIN_STYLES) {
  const body = text.startsWith("#") ? text.slice(1) : text;
  const values = new Map();
  for (const part of body.split("&")) {
    const equals = part.indexOf("=");
    if (equals < 0) continue;
    let key, value;
    try {
      key = decodeURIComponent(part.slice(0, equals));
      value = decodeURIComponent(part.slice(equals + 1));
    } catch (error) {
      return null;  // a malformed %-escape
    }
    if (values.has(key)) return null;
    values.set(key, value);
  }
  // a list of numbers, each at least low and below numNodes
  const numbers = (text, low) => {
    const list = text.split(",");
    for (const item of list) if (!/^[0-9]{1,10}$/.test(item)) return null;
    const out = list.map(Number);
    return out.every((v) => v >= low && v < numNodes) ? out : null;
  };
  if (!values.has("node")) return null;
  const node = numbers(values.get("node"), 0);
  if (node === null || node.length !== 1) return null;
  const view = {tree: 0, root: [], narrow: [], prune: [], depth: null, node: node[0]};
  if (values.has("tree")) {
    const k = values.get("tree");
    if (!/^[0-9]{1,9}$/.test(k) || Number(k) >= numTrees) return null;
    view.tree = Number(k);
  }
  for (const key of VIEW_LISTS) {
    if (!values.has(key)) continue;
    const list = numbers(values.get(key), 1);
    if (list === null) return null;
    // as the page writes them: each prune once, no narrowing twice in a
    // row (prunes inside others go where the tree is known, navigation.js)
    if (key === "narrow") {
      view.narrow = list.filter((u, i) => i === 0 || list[i - 1] !== u);
    } else if (key === "prune") {
      view.prune = [...new Set(list)];
    } else {
      view[key] = list;
    }
  }
  if (values.has("filter") && values.get("filter") !== "") view.filter = values.get("filter");
  Object.assign(view, read_styles(values, styles));
  if (values.has("depth")) {
    const depth = values.get("depth");
    if (!/^[0-9]{1,9}$/.test(depth)) return null;
    view.depth = Number(depth);
  }
  return view;
}

// The size and colour fields of the fragment's values.
function read_styles(values, {attributes, opening}) {
  const out = {};
  if (values.has("size")) {
    const a = attribute_named(attributes, values.get("size"));
    if (a !== null && numeric(a)) out.size = a.name;
  }
  const by = values.has("color-by") ? attribute_named(attributes, values.get("color-by")) : null;
  if (by !== null) {
    if (by.name !== opening.colorBy) out.colorBy = by.name;
  } else if (COLOR_MODES.includes(values.get("color")) && values.get("color") !== opening.color) {
    out.color = values.get("color");
  }
  return out;
}

// The fragment of a view, without its "#": keys in the order they apply.
export function format_fragment(view) {
  const parts = view.tree > 0 ? ["tree=" + view.tree] : [];
  if (view.size) parts.push("size=" + encodeURIComponent(view.size));
  if (view.colorBy) parts.push("color-by=" + encodeURIComponent(view.colorBy));
  else if (view.color) parts.push("color=" + view.color);
  for (const key of VIEW_LISTS) {
    if (view[key].length > 0) parts.push(key + "=" + view[key].join(","));
  }
  if (view.filter) parts.push("filter=" + encodeURIComponent(view.filter));
  if (view.depth !== null) parts.push("depth=" + view.depth);
  parts.push("node=" + view.node);
  return parts.join("&");
}

// The view at the start (win.location's fragment when it can be read, else
// start), and the history from there on win (a window: its location,
// history and events) for a graph of numNodes nodes and numTrees trees,
// read against styles (parse_fragment's). show(view) is called when Back, Forward or an
// edited fragment brings another view; the page's first entry, without a
// fragment, brings start back. A fragment that cannot be read changes
// nothing.
//   view       the view shown now
//   step(v)    v as the next step (nothing when it is the view shown);
//              returns whether it was one
//   replace(v) v in place of the view shown, as when a drag has moved the
//              centre: no step
//   back(), forward()   as the browser's buttons, but back on the page's
//              first entry stays there
export function create_history(win, numNodes, start, show, numTrees = 1, styles = PLAIN_STYLES) {
  const read = () => (win.location.hash === "" ? start
      : parse_fragment(win.location.hash, numNodes, numTrees, styles));
  let current = read() || start;
  let currentText = format_fragment(current);  // its fragment, made once
  const become = (view, text) => {
    current = view;
    currentText = text;
  };
  // Which of the page's entries this is, 0 for the first, kept in each
  // entry's state: Back from the first stays on the page.
  const entry = () => {
    const state = win.history.state;
    return state !== null && typeof state === "object" && Number.isInteger(state.entry)
        ? state.entry : -1;
  };
  let at = entry();
  if (at < 0) {
    at = 0;
    win.history.replaceState({entry: 0}, "");
  }
  const follow = () => {
    // a fragment edited by hand is a new entry, after the one shown
    if (entry() < 0) win.history.replaceState({entry: at + 1}, "");
    at = entry();
    const view = read();
    if (view === null) return;
    const text = format_fragment(view);
    if (text === currentText) return;
    become(view, text);
    show(view);
  };
  // A fragment navigation fires both; the second finds the view shown.
  win.addEventListener("popstate", follow);
  win.addEventListener("hashchange", follow);
  return {
    get view() {
      return current;
    },
    step(view) {
      const fragment = format_fragment(view);
      if (fragment === currentText) return false;
      become(view, fragment);
      win.history.pushState({entry: ++at}, "", "#" + fragment);
      return true;
    },
    replace(view) {
      const fragment = format_fragment(view);
      if (fragment === currentText) return;
      become(view, fragment);
      win.history.replaceState({entry: at}, "", "#" + fragment);
    },
    back() {
      if (at > 0) win.history.back();
    },
    forward: () => win.history.forward(),
  };
}
