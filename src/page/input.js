// The pointer, touch, the wheel, the keys and the buttons, turned into the
// view's moves (view.js) and the navigation's steps (navigation.js).
//
// One pointer pressed and moved drags the focus; two pinch, zooming about
// their middle and moving with it. A click or tap on a node centres it, or,
// on the node at the centre, opens its panel; so does a long press on touch.
// A click with Shift prunes the node's subtree; Enter on the graph opens
// the centred node's panel. The keys are the
// visualiser's where it has them (KEYS); the help overlay lists them.

const CLICK_SLOP_PX = 4;
const TOUCH_SLOP_PX = 10;
const TOUCH_PICK_PX = 16;  // how far from a node a finger still picks it
const LONG_PRESS_MS = 500;

export function wire_input(canvas, view, navigation, panel) {
  const down = new Map();  // pointer id -> {x, y} of the pointers pressed
  let press = null;  // one pointer pressed: where, and whether it moved
  let pinch = null;  // two: their middle and distance

  const pick = (x, y, touch) => view.nodeAt(x, y, touch ? TOUCH_PICK_PX : CLICK_SLOP_PX);
  const open = (u) => {
    if (u >= 0) panel.open(u);
  };
  const middle = () => {
    const [a, b] = down.values();
    return {x: (a.x + b.x) / 2, y: (a.y + b.y) / 2, d: Math.hypot(a.x - b.x, a.y - b.y)};
  };
  const stopPress = () => {
    if (press && press.timer) clearTimeout(press.timer);
    press = null;
  };
  const startPress = (event, moved) => {
    const touch = event.pointerType !== "mouse";
    press = {x: event.offsetX, y: event.offsetY, last: view.toDisk(event.offsetX, event.offsetY),
             moved, dragged: moved, touch, timer: 0};
    if (touch && !moved) {
      press.timer = setTimeout(() => {
        if (!press || press.moved) return;
        press.moved = true;  // no tap after it
        open(pick(press.x, press.y, true));
      }, LONG_PRESS_MS);
    }
  };

  canvas.addEventListener("pointerdown", (event) => {
    canvas.setPointerCapture(event.pointerId);
    down.set(event.pointerId, {x: event.offsetX, y: event.offsetY});
    if (down.size === 1) {
      startPress(event, false);
    } else if (down.size === 2) {
      stopPress();
      pinch = middle();
    }
  });
  canvas.addEventListener("pointermove", (event) => {
    if (down.has(event.pointerId)) down.set(event.pointerId, {x: event.offsetX, y: event.offsetY});
    if (event.pointerType === "mouse") {
      view.pointerAt({x: event.offsetX, y: event.offsetY, clientX: event.clientX,
                      clientY: event.clientY});
    }
    if (pinch && down.size >= 2) {
      const now = middle();
      if (pinch.d > 0 && now.d > 0) view.zoomAt(now.x, now.y, now.d / pinch.d);
      view.drag(view.toDisk(pinch.x, pinch.y), view.toDisk(now.x, now.y));
      pinch = now;
      return;
    }
    if (!press || !down.has(event.pointerId)) return;
    // The view follows from the first move, so that the point grabbed stays
    // under the pointer; a press that stays within the slop is still a tap
    // or a click, and the view goes back to where it was when it ends so.
    const slop = press.touch ? TOUCH_SLOP_PX : CLICK_SLOP_PX;
    if (!press.moved && Math.hypot(event.offsetX - press.x, event.offsetY - press.y) > slop) {
      press.moved = true;
      canvas.classList.add("dragging");
    }
    const to = view.toDisk(event.offsetX, event.offsetY);
    press.dragged = true;
    view.drag(press.last, to);
    press.last = to;
  });
  const release = (event) => {
    if (!down.delete(event.pointerId)) return;
    if (pinch) {
      // the finger left keeps dragging, without a tap at its end
      pinch = null;
      view.whenDrawn(navigation.moved);
      if (down.size === 1) {
        const [id, at] = down.entries().next().value;
        startPress({pointerId: id, pointerType: "touch", offsetX: at.x, offsetY: at.y}, true);
      }
      return;
    }
    if (!press) return;
    const tap = !press.moved && event.type === "pointerup";
    const {touch, dragged} = press;
    if (tap && dragged) view.drag(press.last, view.toDisk(press.x, press.y));
    stopPress();
    canvas.classList.remove("dragging");
    // after the frame that shows where the drag ended
    if (dragged && !tap) view.whenDrawn(navigation.moved);
    if (!tap || view.openGroupAt(event.offsetX, event.offsetY)) return;
    const u = pick(event.offsetX, event.offsetY, touch);
    if (u < 0) return;
    if (event.shiftKey) {
      navigation.prune(u);
    } else if (view.isCentred(u)) {
      open(u);
    } else {
      navigation.centre(u);
    }
  };
  canvas.addEventListener("pointerup", release);
  canvas.addEventListener("pointercancel", release);
  canvas.addEventListener("pointerleave", (event) => {
    if (event.pointerType === "mouse" && !press) view.pointerAt(null);
  });
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  // Enter on the graph opens the centred node's panel, the keys in its list
  canvas.addEventListener("keydown", (event) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    panel.open(view.focus());
    panel.focusList();
  });
  canvas.addEventListener("wheel", (event) => {
    event.preventDefault();
    view.zoomBy(Math.exp(-event.deltaY * 0.0015));
  }, {passive: false});
}

// The keys: each [keys as the help shows them, what they do, the keys'
// values (KeyboardEvent.key), the action]. Actions are the navigation's
// moves and the controls' (wire_controls).
export const KEYS = [
  ["p", "the parent to the centre", ["p"], "parent"],
  ["Backspace, Shift+Backspace",
   "back and forward through the steps (as the browser's buttons; Backspace stays on the first)",
   ["Backspace"], "back"],
  ["r, Home", "the root to the centre, the zoom back at 1", ["r", "Home"], "root"],
  ["n", "narrow to the subtree at the centre (and the path to the root)", ["n"], "narrow"],
  ["w", "widen that subtree again", ["w"], "widen"],
  ["W", "widen toward the root: the subtree of the nearest ancestor that branches", ["W"],
   "widenTowardRoot"],
  ["1", "prune to the centre's children", [], ""],
  ["0 \u2013 9", "prune to that many levels below the centre", ["0", "1", "2", "3", "4", "5", "6",
                                                             "7", "8", "9"], "depth"],
  ["Shift+R", "lay the centre's component out from the centre, by the rule of the tree shown",
   ["R"], "reroot"],
  ["y, Y", "the next spanning tree, or the one before", ["y", "Y"], "tree"],
  [". or +", "zoom in", [".", "+", "="], "zoomIn"],
  [", or -", "zoom out", [",", "-"], "zoomOut"],
  ["/", "zoom back to 1", ["/"], "zoomReset"],
  ["t", "non-tree links", ["t", "T"], "nonTree"],
  ["c", "colour by component, by depth, or by each attribute", ["c", "C"], "colors"],
  ["s", "on a page with attributes: size the discs by the next numeric attribute", ["s", "S"],
   "sizes"],
  ["f", "on a page with attributes: the filter box", ["f", "F"], "filter"],
  ["?", "this help", ["?"], "help"],
  ["Enter", "on the graph: the centred node's panel, the keys in its list of neighbours",
   [], ""],
  ["Escape", "close the help, the node's panel, or the search", [], ""],
];

// The pointer and touch, as the help lists them.
export const GESTURES = [
  ["Click or tap a node", "bring it to the centre"],
  ["Click or tap the centred node, or press any node long",
   "its panel: the whole name, and Centre, Narrow, Prune, Lay out from here"],
  ["Shift+click a node", "prune its subtree"],
  ["Drag, or one finger", "move the focus"],
  ["Wheel, or two fingers", "zoom"],
];

// The controls at the top, as the help lists them.
export const CONTROLS = [
  ["Find a name", "the matches listed; Enter or Down centres the next, Shift+Enter or Up the " +
                  "one before, Escape clears"],
  ["Root, Parent, Back", "as r, p and Backspace"],
  ["Show all", "widen to the entire graph: nothing hidden"],
  ["Non-tree links, Colour", "as t and c"],
  ["Size, Filter", "on a page with attributes: as s; NAME=VALUE, NAME=LOW..HIGH or NAME~TEXT " +
                   "and Enter shows only the nodes (or links) that match, and the paths to them"],
  ["Find a name: NAME:VALUE", "the nodes whose attribute NAME has that value, or a link of " +
                              "theirs has"],
  ["Tree", "the spanning tree laid out, of those --tree gave: as y and Y"],
  ["PNG, SVG", "save the picture: the canvas as it is, or drawn again as SVG with its names"],
  ["The node's panel", "Centre, Narrow (n), Prune, Lay out from here (Shift+R): at that node; " +
                       "its neighbours listed, filtered by typing: a click or Enter centres one"],
  ["\u2630", "on a narrow window, the controls folded behind it"],
  ["Legend", "on a narrow window, what the colours and sizes tell and the counts, shown over " +
             "the disk until the next press"],
];

const ZOOM_STEP = 1.25;  // the visualiser's

// The buttons, and the keys that stand for them. controls: the buttons by
// name (home, parent, back, all, nonTree, colors, png, svg, help); actions:
// save(type), help(), sizes() and filter() besides the navigation's moves,
// colorModes (how many) and colorName(mode) (scene.js). The Colour button
// follows the view shown.
export function wire_controls(controls, view, navigation, panel, actions) {
  const nonTree = () => {
    controls.nonTree.setAttribute("aria-pressed", String(view.toggleNonTree()));
  };
  const colorsText = () => {
    controls.colors.textContent = "Colour: " + actions.colorName(navigation.colorMode());
  };
  const run = {
    parent: navigation.parent,
    back: navigation.back,
    root: navigation.root,
    narrow: () => navigation.narrow(),
    widen: navigation.widen,
    widenTowardRoot: navigation.widenTowardRoot,
    reroot: () => navigation.reroot(view.goal()),
    zoomIn: () => view.zoomBy(ZOOM_STEP),
    zoomOut: () => view.zoomBy(1 / ZOOM_STEP),
    zoomReset: view.zoomReset,
    nonTree,
    colors: () => navigation.color((navigation.colorMode() + 1) % actions.colorModes),
    help: actions.help,
    sizes: actions.sizes,
    filter: actions.filter,
  };
  const clicks = [["home", run.root], ["parent", run.parent], ["back", run.back],
                  ["all", navigation.widenAll], ["nonTree", nonTree], ["colors", run.colors],
                  ["png", () => actions.save("png")], ["svg", () => actions.save("svg")],
                  ["help", actions.help]];
  for (const [name, f] of clicks) controls[name].addEventListener("click", () => f());
  colorsText();
  navigation.onChanged(colorsText);
  const byKey = new Map();
  for (const [, , keys, action] of KEYS) for (const k of keys) byKey.set(k, action);
  window.addEventListener("keydown", (event) => {
    if (event.target instanceof HTMLInputElement || event.ctrlKey || event.metaKey ||
        event.altKey) {
      return;
    }
    const action = byKey.get(event.key);
    if (actions.helpShown() && action !== "help") return;
    if (action === "back" && event.shiftKey) {
      navigation.forward();
    } else if (action === "tree") {
      const count = navigation.treeNames.length;
      navigation.tree((navigation.treeShown() + (event.key === "Y" ? count - 1 : 1)) % count);
    } else if (action === "depth") {
      navigation.pruneToDepth(Number(event.key));
    } else if (action !== undefined) {
      run[action]();
    } else if (event.key === "Escape" && panel.shown() >= 0) {
      panel.close();
    } else {
      return;
    }
    event.preventDefault();
  });
}
