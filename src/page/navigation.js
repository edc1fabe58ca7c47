// The page's moves, each a step of its history (history.js): centring a
// node (a click or tap, a search's Enter or pick, the trail, the parent,
// Root), narrowing, widening, pruning (visibility.js) and re-rooting
// (reroot.js), filtering by an attribute (attribute_filter.js),
// switching trees (trees.js), and the choice of the colours and of what
// sizes the discs: each a choice of what is shown, as the tree is, kept in
// the URL and undone by Back. A step is a view in the page's own numbers;
// showing one takes its base (the page's own tree, one of its further
// trees, or the one re-rooted last, kept) and
// its scene (scene.js), and moves the view there: a centring within the
// scene shown animates, another scene appears at once. A drag or the wheel
// is no step. Nodes go in and out by the numbers of the base shown.
import {input_order_reader, node_of_page, page_number} from "./reroot.js";
import {SHOW_ALL, ancestor_or_self, lone_prunes, narrow_to, prune_subtree, prune_to_depth, reveal,
        shown_ancestor, shown_view, widen_subtree, widen_toward_root} from "./visibility.js";
import {COLOR_MODES, create_history, format_fragment} from "./history.js";
import {numeric} from "./attributes.js";
import {create_base, create_scene} from "./scene.js";
import {start_node} from "./graph.js";
import {filter_mask, parse_filter} from "./attribute_filter.js";
import {create_tree_bases, reroot_first} from "./trees.js";

// win: the window (its location, history and events); g, tree: the page's
// graph and build_tree(g); open_view(scene, centre, mode): makes the view,
// with scene shown in colour mode mode (scene.js) and node centre at the
// centre, and returns it; failed(error):
// a view could not be made (a re-rooting on damaged data). onChanged(f)
// has f(base, scene) called whenever another base or scene, or other
// colours, are shown.
export function create_navigation(win, g, tree, open_view, failed) {
  const start = {tree: 0, root: [], narrow: [], prune: [], depth: null,
                 node: start_node(g, tree)};
  const own = create_base(g, tree);
  let rerooted = null;  // {key, base} of the last re-rooting, its roots joined by ","
  let filtered = null;  // {base, text, keep} of the last filter made
  let read = null, order = null;  // the input order, as it is read
  let view = null;
  let steps = 0;
  // what is shown: its view (the page's numbers), base, what it hides and
  // its centre (the base's numbers), scene, and keys that tell scenes apart
  let shown = null;
  const changed = [];

  function inputOrder() {
    if (order === null) {
      if (read === null) read = input_order_reader(g, tree);
      order = read(Infinity);
    }
    return order;
  }

  const trees = create_tree_bases(g, tree, inputOrder);

  // The base of tree k with roots' components laid out from them, its
  // discs sized by the attribute sizing (null: by their links).
  function baseOf(k, roots, sizing) {
    let b = own;
    if (k > 0) {
      b = trees.base(k, roots);
    } else if (roots.length > 0) {
      const key = roots.join(",");
      if (rerooted === null || rerooted.key !== key) {
        const r = reroot_first(g, tree, inputOrder, roots);
        rerooted = {key, base: create_base(r.graph, r.tree)};
      }
      b = rerooted.base;
    }
    b.sizeBy(sizing);
    return b;
  }

  // The colours: a view's colour mode (0 by component, 1 by depth, 2 + k
  // by attribute k) from its color or colorBy, the page's opening mode
  // where it has neither, and the fields of a mode, none for that one.
  const openMode = g.colorBy >= 0 ? 2 + g.colorBy : g.depthFirst ? 1 : 0;
  const colorFields = (mode) => (mode === openMode ? {}
      : mode >= 2 ? {colorBy: g.attributes[mode - 2].name} : {color: COLOR_MODES[mode]});
  const styles = {attributes: g.attributes, opening: openMode >= 2
      ? {colorBy: g.attributes[openMode - 2].name} : {color: COLOR_MODES[openMode]}};
  const modeOf = (v) => {
    const k = v.colorBy ? g.attributes.findIndex((a) => a.name === v.colorBy) : -1;
    return k >= 0 ? 2 + k : v.color ? COLOR_MODES.indexOf(v.color) : openMode;
  };
  const sizingOf = (v) =>
    (v.size ? g.attributes.find((a) => a.name === v.size && numeric(a)) ?? null : null);
  // v's colour and size fields, to carry into another view
  const styleOf = (v) => {
    const out = {};
    for (const key of ["size", "color", "colorBy"]) if (v[key]) out[key] = v[key];
    return out;
  };
  const withStyle = (v, style) => {
    const out = {...v};
    for (const key of ["size", "color", "colorBy"]) delete out[key];
    return Object.assign(out, style);
  };

  // The keys of what v hides: of its base, sizes and hiding, and of its
  // scene (with a depth, the scene follows the centre); the colours are
  // the view's, not the scene's.
  const hideKey = (v) => format_fragment({...withStyle(v, v.size ? {size: v.size} : {}), node: 0});
  const sceneKey = (v) => hideKey(v) + (v.depth === null ? "" : "@" + v.node);

  // What showing v takes: its base, hiding and centre (a hidden node's
  // nearest ancestor shown), and the view as it is shown. Throws when the
  // base cannot be made.
  function resolve(v) {
    const sizing = sizingOf(v);
    if (v.size && sizing === null) {
      v = {...v};
      delete v.size;
    }
    const base = baseOf(v.tree, v.root, sizing);
    const of = (p) => node_of_page(base.graph, p);
    // a fragment's prunes as the page writes them
    const prune = lone_prunes(base.tree, v.prune.map(of));
    if (prune.length < v.prune.length) {
      v = {...v, prune: prune.map((u) => page_number(base.graph, u))};
    }
    // a filter that cannot be read (a fragment's) is left out
    let keep = null;
    if (v.filter) {
      if (filtered === null || filtered.base !== base || filtered.text !== v.filter) {
        const f = parse_filter(v.filter, g.attributes);
        filtered = {base, text: v.filter,
                    keep: f.error === undefined ? filter_mask(f, base.graph, base.tree) : null};
      }
      keep = filtered.keep;
      if (keep === null) {
        v = {...v};
        delete v.filter;
      }
    }
    const hide = {narrow: v.narrow.map(of), prune, depth: v.depth};
    if (keep !== null) Object.assign(hide, {filter: v.filter, keep});
    let centre = of(v.node);
    let seen = null;
    if (shown === null || base !== shown.base || hideKey(v) !== shown.hideKey ||
        (v.depth !== null && centre !== shown.centre) || !is_shown(shown.scene, centre)) {
      seen = shown_view(base.tree, hide, centre);
      if (!seen.all && seen.local[centre] < 0) {
        centre = shown_ancestor(base.tree, seen, centre);
        if (v.depth !== null) seen = shown_view(base.tree, hide, centre);
      }
    }
    const final = {...v, node: page_number(base.graph, centre)};
    return {view: final, base, hide, centre, seen, hideKey: hideKey(final), key: sceneKey(final)};
  }

  const is_shown = (scene, u) => scene.local === null || scene.local[u] >= 0;

  // Shows what resolve gave; a centring in the scene shown animates (with
  // a depth, in the scene shown, and the new one then appears).
  function apply(r, animate) {
    const mode = modeOf(r.view);
    const switchTo = () => {
      const scene = create_scene(r.base, r.seen);
      shown = {...r, scene, seen: null};
      if (view === null) {
        view = open_view(scene, r.centre, mode);
      } else {
        view.show(scene, r.centre);
        view.setColors(mode);
      }
      for (const f of changed) f(r.base, scene);
    };
    // the scene kept: the new colours at once, and told
    const recolor = () => {
      if (view.colorMode() === mode) return;
      view.setColors(mode);
      for (const f of changed) f(shown.base, shown.scene);
    };
    if (shown !== null && r.key === shown.key) {
      shown = {...shown, view: r.view, centre: r.centre};
      recolor();
      if (animate) {
        view.centreOn(r.centre);
      } else {
        view.show(shown.scene, r.centre);
      }
    } else if (animate && r.base === shown.base && r.hideKey === shown.hideKey &&
               is_shown(shown.scene, r.centre)) {
      recolor();
      view.centreOn(r.centre, switchTo);
    } else {
      switchTo();
    }
  }

  // Shows v, from Back or Forward, a fragment edited or the page's start.
  function show(v, animate) {
    let r;
    try {
      r = resolve(v);
    } catch (error) {
      failed(error);
      if (shown === null) r = resolve(start);
      else return;
    }
    apply(r, animate);
  }

  // v as the next step, then shown.
  function step(v) {
    let r;
    try {
      r = resolve(v);
    } catch (error) {
      failed(error);
      return;
    }
    if (history.step(r.view)) ++steps;
    apply(r, true);
  }

  const history = create_history(win, g.numNodes, start, (v) => show(v, true),
                                 trees.names.length, styles);
  show(history.view, false);

  // The view of the base shown with hide and centre (the base's numbers).
  const viewOf = (hide, centre) => {
    const page = (u) => page_number(shown.base.graph, u);
    const v = {tree: shown.view.tree, root: shown.view.root, narrow: hide.narrow.map(page),
               prune: hide.prune.map(page), depth: hide.depth, node: page(centre),
               ...styleOf(shown.view)};
    if (hide.filter) v.filter = hide.filter;
    return v;
  };
  // where the view is going: a move during a centring starts from its end
  const focus = () => view.goal();
  const baseTree = () => shown.base.tree;

  return {
    onChanged: (f) => changed.push(f),
    // the base shown: its graph and tree
    base: () => shown.base,
    scene: () => shown.scene,
    steps: () => steps,
    // Brings node u to the centre, shown again if hidden.
    centre: (u) => step(viewOf(reveal(baseTree(), shown.hide, u), u)),
    parent() {
      const u = focus();
      if (u !== 0) step(viewOf(shown.hide, baseTree().parent[u]));
    },
    // The root at the centre, the zoom back at 1.
    root() {
      view.zoomReset();
      step(viewOf(shown.hide, 0));
    },
    // Narrow To Subtree, at node u (the focus unless given).
    narrow(u = focus()) {
      step(viewOf(narrow_to(shown.hide, u), u));
    },
    widen: () => step(viewOf(widen_subtree(baseTree(), shown.hide, focus()), focus())),
    widenTowardRoot: () => step(viewOf(widen_toward_root(baseTree(), shown.hide, focus()),
                                       focus())),
    widenAll: () => step(viewOf(SHOW_ALL, focus())),
    // Prune Subtree at node u; a centre inside it goes to u's parent.
    prune(u) {
      if (u === 0) return;
      const f = focus();
      step(viewOf(prune_subtree(baseTree(), shown.hide, u),
                  ancestor_or_self(baseTree(), u, f) ? baseTree().parent[u] : f));
    },
    pruneToDepth: (k) => step(viewOf(prune_to_depth(shown.hide, k), focus())),
    // Lays out u's component from u by the rule of the tree shown: its
    // root; back to the tree as written for the component's root there.
    reroot(u) {
      if (u === 0) return;
      const k = shown.view.tree;
      const p = page_number(shown.base.graph, u);
      const roots = shown.view.root.filter((r) => tree.component[r] !== tree.component[p]);
      if (!trees.isRoot(k, p)) roots.push(p);
      const v = {tree: k, root: roots.sort((a, b) => a - b), narrow: [], prune: [], depth: null,
                 node: p, ...styleOf(shown.view)};
      if (shown.view.filter) v.filter = shown.view.filter;
      step(v);
    },
    // Shows only what the filter of text shows (none: text empty), the
    // centre kept where it is shown; returns the filter's error, or "".
    filter(text) {
      const hide = {...shown.hide};
      delete hide.filter;
      delete hide.keep;
      if (text !== "") {
        const f = parse_filter(text, g.attributes);
        if (f.error !== undefined) return f.error;
        hide.filter = text;
      }
      step(viewOf(hide, focus()));
      return "";
    },
    // the filter of the view shown, "" for none
    filterText: () => shown.view.filter || "",
    // Sizes the discs by numeric attribute a (null: by their links), the
    // view shown laid out again; and the attribute sizing them.
    size(a) {
      const style = styleOf(shown.view);
      delete style.size;
      if (a !== null) style.size = a.name;
      step(withStyle(viewOf(shown.hide, focus()), style));
    },
    sizing: () => sizingOf(shown.view),
    // Colours the nodes in colour mode mode (scene.js); and the mode shown.
    color(mode) {
      const style = styleOf(shown.view);
      delete style.color;
      delete style.colorBy;
      step(withStyle(viewOf(shown.hide, focus()), {...style, ...colorFields(mode)}));
    },
    colorMode: () => modeOf(shown.view),
    back: () => history.back(),
    forward: () => history.forward(),
    // After a drag: the URL follows the centre (not with a depth, whose
    // centre is the depth's).
    moved() {
      if (shown.view.depth !== null) return;
      const v = viewOf(shown.hide, focus());
      shown = {...shown, view: v, centre: focus()};
      history.replace(v);
    },
    // The trees' names, the first's first, and the one shown.
    treeNames: trees.names,
    treeShown: () => shown.view.tree,
    // Shows tree k (0 the first) as written, the focus kept at the centre
    // and the filter kept.
    tree(k) {
      if (k === shown.view.tree || k < 0 || k >= trees.names.length) return;
      const v = {tree: k, root: [], narrow: [], prune: [], depth: null,
                 node: page_number(shown.base.graph, focus()), ...styleOf(shown.view)};
      if (shown.view.filter) v.filter = shown.view.filter;
      step(v);
    },
    orderReady: () => order !== null,
    // Reads the input order for about ms milliseconds while nobody acts;
    // returns whether it is all read.
    prepare(ms) {
      if (order === null) {
        if (read === null) read = input_order_reader(g, tree);
        order = read(ms);
      }
      return order !== null;
    },
  };
}
