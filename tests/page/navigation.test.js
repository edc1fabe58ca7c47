// The page's moves as steps of its history: what the URL says after each,
// on a window of fakes.js and a view that puts where it is told at the
// centre (a drag, there, is the focus set and then navigation.moved, as the
// page calls it after the frame that shows the drag's end).
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const {load_page} = require("./load.js");
const {encode} = require("./data.js");
const {fake_window} = require("./fakes.js");

const p = load_page("graph.js", "reroot.js", "navigation.js");

// 1 ── 2 ── 4, 5     6 ── 7
// └─── 3
// non-tree: 1-3, 2-5, 3-4, 5-5, 7-7
//
// and a further tree, a max one (trees.js): 3 ── 1 ── 2 ── 5, 3 ── 4 (the
// link 3-4), 7 ── 6
const g = {...p.read_graph(encode({parents: [0, 1, 1, 2, 2, 0, 6],
                                   nonTree: [[1, 3], [2, 5], [3, 4], [5, 5], [7, 7]],
                                   names: ["a", "b", "c", "d", "e", "f", "g"]})),
           trees: [{name: "bfs", kind: null, places: null},
                   {name: "max:w", kind: 2, places: Uint8Array.from([2, 1, 0, 2, 1, 1, 0])}]};
const tree = p.build_tree(g);

// The same graph with the node attributes kind (a string: x for the odd
// nodes, y for the even ones) and w (an int, the node's number), opening
// coloured by attribute colorBy (-1: by component).
const attributed = (colorBy = -1) => {
  const text = (t) => [t.length, ...Buffer.from(t)];
  const bytes = [2, 6, ...text("kind"), 2, ...text("x\ny\n"), 1, 2, 1, 2, 1, 2, 1,
                 2, ...text("w"), ...[1, 2, 3, 4, 5, 6, 7].map((v) => 2 * v + 1),
                 7, ...[1, 2, 3, 4, 5, 6, 7].map((v) => 2 * v)];
  const graph = p.read_graph(encode({parents: [0, 1, 1, 2, 2, 0, 6],
                                     nonTree: [[1, 3], [2, 5], [3, 4], [5, 5], [7, 7]],
                                     names: ["a", "b", "c", "d", "e", "f", "g"],
                                     attributes: bytes, colorBy}));
  return {graph, tree: p.build_tree(graph)};
};

// The navigation on a window at hash, with a view that records what it is
// asked; view.drag(u) moves the focus to u (the base's number).
function navigation_at(hash, {graph = g, graphTree = tree} = {}) {
  const win = fake_window(hash);
  const view = {
    focused: -1, zoomResets: 0, shows: 0, mode: -1,
    colorMode: () => view.mode,
    setColors(mode) {
      view.mode = mode;
    },
    show(scene, u) {
      ++view.shows;
      view.focused = u;
    },
    centreOn(u, done = null) {
      view.focused = u;
      if (done) done();
    },
    focus: () => view.focused,
    goal: () => view.focused,
    zoomReset: () => ++view.zoomResets,
  };
  const failures = [];
  const nav = p.create_navigation(win, graph, graphTree, (scene, u, mode) => {
    view.show(scene, u);
    view.mode = mode;
    return view;
  }, (error) => failures.push(error));
  view.drag = (u) => {
    view.focused = u;
    nav.moved();
  };
  return {win, view, nav, failures};
}

// The base's number of the page's node q.
const of = (nav, q) => p.node_of_page(nav.base().graph, q);

test("each move leaves the URL naming the view it shows, a step or none", () => {
  const cases = [
    // [what, hash at the start, the moves, the hash after, entries of the
    //  history, the view's centre when it is not the URL's node]
    ["a centring is a step", "", (n) => n.centre(4), "#node=4", 2],
    ["the view shown again is no step", "#node=4", (n) => n.centre(4), "#node=4", 1],
    ["a drag moves the URL's centre, without a step", "#node=1", (n, v) => v.drag(4),
     "#node=4", 1],
    ["a drag under a depth leaves the depth's centre", "#depth=1&node=2", (n, v) => v.drag(4),
     "#depth=1&node=2", 1, 4],
    ["a drag under a narrowing follows the focus", "#narrow=2&node=2", (n, v) => v.drag(4),
     "#narrow=2&node=4", 1],
    ["a drag with subtrees pruned follows the focus", "#prune=3&node=1", (n, v) => v.drag(5),
     "#prune=3&node=5", 1],
    ["the parent", "#node=4", (n) => n.parent(), "#node=2", 2],
    ["the parent of the root: nothing", "#node=0", (n) => n.parent(), "#node=0", 1],
    ["the root", "#prune=3&node=4", (n) => n.root(), "#prune=3&node=0", 2],
    ["narrowed at the focus", "#node=2", (n) => n.narrow(), "#narrow=2&node=2", 2],
    ["widened back", "#narrow=2&node=2", (n) => n.widen(), "#node=2", 2],
    ["a subtree pruned that holds the focus: its parent centred", "#node=4",
     (n) => n.prune(2), "#prune=2&node=1", 2],
    ["a subtree pruned elsewhere: the focus stays", "#node=4", (n) => n.prune(3),
     "#prune=3&node=4", 2],
    ["the root is not pruned", "#node=4", (n) => n.prune(0), "#node=4", 1],
    ["pruned to a depth", "#node=2", (n) => n.pruneToDepth(1), "#depth=1&node=2", 2],
    ["everything shown", "#narrow=2&prune=4&depth=1&node=2", (n) => n.widenAll(), "#node=2", 2],
    ["a hidden node centred is shown", "#prune=2&node=1", (n) => n.centre(4), "#node=4", 2],
    ["Back", "#node=1", (n) => { n.centre(4); n.back(); }, "#node=1", 2],
    ["Back and Forward", "#node=1", (n) => { n.centre(4); n.back(); n.forward(); }, "#node=4",
     2],
    ["laid out from a node", "#node=4", (n) => n.reroot(4), "#root=4&node=4", 2],
    ["laid out from a component's first node: its own tree again", "#root=4&node=4",
     (n) => n.reroot(of(n, 1)), "#node=1", 2],
    ["laid out from the first node of a component never re-rooted", "#node=4",
     (n) => n.reroot(6), "#node=6", 2],
    ["laid out in another component: the first one's root kept", "#root=4&node=4",
     (n) => n.reroot(7), "#root=4,7&node=7", 2],
    ["laid out again in the same component: one root for it", "#root=4&node=4",
     (n) => n.reroot(of(n, 5)), "#root=5&node=5", 2],
    ["the root is laid out from no node", "#node=0", (n) => n.reroot(0), "#node=0", 1],
    // from 5, the page's 1 .. 5 are 3, 2, 5, 4, 1, and 1 is 3's parent
    ["re-rooted, a node centred is named by the page's number", "#root=5&node=5",
     (n) => n.centre(of(n, 3)), "#root=5&node=3", 2],
    ["re-rooted, a drag names the page's number", "#root=5&node=5",
     (n, v) => v.drag(of(n, 3)), "#root=5&node=3", 1],
    ["re-rooted, the parent is the new tree's", "#root=5&node=3",
     (n) => n.parent(), "#root=5&node=1", 2],
    ["re-rooted, a prune names the page's number", "#root=5&node=5",
     (n) => n.prune(of(n, 2)), "#root=5&prune=2&node=5", 2],
    ["re-rooted, a prune over the focus centres its parent", "#root=5&node=3",
     (n) => n.prune(of(n, 1)), "#root=5&prune=1&node=2", 2],
    ["another tree: a step, the focus kept", "#node=4", (n) => n.tree(1), "#tree=1&node=4", 2],
    ["back to the first tree", "#tree=1&node=4", (n) => n.tree(0), "#node=4", 2],
    ["the tree shown is no step", "#tree=1&node=4", (n) => n.tree(1), "#tree=1&node=4", 1],
    ["a tree that is not there", "#node=4", (n) => n.tree(2), "#node=4", 1],
    ["another tree shows all, as written", "#root=4&narrow=4&prune=5&node=4", (n) => n.tree(1),
     "#tree=1&node=4", 2],
    ["a fragment with no such tree is not read", "#tree=2&node=4", () => {}, "#tree=2&node=4",
     1, 1],
    ["the parent in a further tree is its own", "#tree=1&node=1", (n) => n.parent(),
     "#tree=1&node=3", 2],
    ["laid out in a further tree: the tree kept", "#tree=1&node=5", (n) => n.reroot(of(n, 5)),
     "#tree=1&root=5&node=5", 2],
    ["hung again from 5, the path to the old root turned: 2 under 5", "#tree=1&root=5&node=2",
     (n) => n.parent(), "#tree=1&root=5&node=5", 2],
    ["laid out from a further tree's own root: that tree again", "#tree=1&root=5&node=5",
     (n) => n.reroot(of(n, 3)), "#tree=1&node=3", 2],
    ["laid out in a further tree from the first tree's root", "#tree=1&node=1",
     (n) => n.reroot(of(n, 1)), "#tree=1&root=1&node=1", 2],
  ];
  for (const [what, hash, moves, after, entries, centre] of cases) {
    const {win, view, nav, failures} = navigation_at(hash);
    moves(nav, view);
    assert.strictEqual(win.location.hash, after, what);
    assert.strictEqual(win.entries.length, entries, what + ": the history's entries");
    assert.deepStrictEqual(failures, [], what);
    // the view shows the URL's centre, in the base's numbers
    const node = centre ?? Number(after.slice(after.indexOf("node=") + 5));
    assert.strictEqual(view.focus(), of(nav, node), what + ": the view's centre");
  }
});

test("colours and sizes are steps kept in the URL by name, and carried by every move", () => {
  const sizeW = (n) => n.size(n.base().graph.attributes[1]);
  const cases = [
    // [what, the page's opening attribute, hash at the start, the moves,
    //  the hash after, entries, the colour mode shown, the attribute sizing]
    ["by depth: a step", -1, "#node=4", (n) => n.color(1), "#color=depth&node=4", 2, 1, null],
    ["by an attribute, by its name", -1, "#node=4", (n) => n.color(3), "#color-by=w&node=4", 2,
     3, null],
    ["the opening colours again: left out", -1, "#color=depth&node=4", (n) => n.color(0),
     "#node=4", 2, 0, null],
    ["the colours shown: no step", -1, "#color=depth&node=4", (n) => n.color(1),
     "#color=depth&node=4", 1, 1, null],
    ["Back brings the colours back", -1, "#node=4", (n) => { n.color(2); n.back(); },
     "#node=4", 2, 0, null],
    ["opened coloured by kind: by component is written", 0, "#node=4", (n) => n.color(0),
     "#color=component&node=4", 2, 0, null],
    ["opened coloured by kind, which is left out", 0, "#color-by=kind&node=4", () => {},
     "#color-by=kind&node=4", 1, 2, null],
    ["sized by w: a step", -1, "#node=4", sizeW, "#size=w&node=4", 2, 0, "w"],
    ["sized by links again", -1, "#size=w&node=4", (n) => n.size(null), "#node=4", 2, 0, null],
    ["both kept by a centring, a narrowing and a drag", -1, "#size=w&color-by=kind&node=4",
     (n, v) => { n.centre(2); n.narrow(); v.drag(5); },
     "#size=w&color-by=kind&narrow=2&node=5", 3, 2, "w"],
    ["both kept by another tree", -1, "#size=w&color=depth&node=4", (n) => n.tree(1),
     "#tree=1&size=w&color=depth&node=4", 2, 1, "w"],
    ["both kept by a re-rooting", -1, "#size=w&color=depth&node=4", (n) => n.reroot(4),
     "#size=w&color=depth&root=4&node=4", 2, 1, "w"],
    ["unknown names passed over", -1, "#size=kind&color-by=none&color=red&node=4", () => {},
     "#size=kind&color-by=none&color=red&node=4", 1, 0, null],
  ];
  for (const [what, colorBy, hash, moves, after, entries, mode, sizing] of cases) {
    const {graph, tree: graphTree} = attributed(colorBy);
    graph.trees = g.trees;
    const {win, view, nav, failures} = navigation_at(hash, {graph, graphTree});
    moves(nav, view);
    assert.strictEqual(win.location.hash, after, what);
    assert.strictEqual(win.entries.length, entries, what + ": the history's entries");
    assert.deepStrictEqual(failures, [], what);
    assert.strictEqual(view.mode, mode, what + ": the colours shown");
    assert.strictEqual(nav.colorMode(), mode, what);
    assert.strictEqual(nav.sizing()?.name ?? null, sizing, what + ": the sizes");
  }
});

test("the root button also puts the zoom back; another base or scene is told", () => {
  const {nav, view} = navigation_at("#node=4");
  const told = [];
  nav.onChanged((base, scene) => told.push([base === nav.base(), scene.hidden]));
  nav.root();
  assert.strictEqual(view.zoomResets, 1);
  assert.deepStrictEqual(told, [], "a centring in the scene shown changes no scene");
  nav.prune(2);
  nav.reroot(6);
  assert.deepStrictEqual(told, [[true, 3], [true, 0]]);
});
