// The pointer, touch, the wheel, the keys and the buttons, turned into the
// view's moves (view.js) and the navigation's steps (navigation.js).
//
// One pointer pressed and moved drags the focus; two pinch, zooming about
// their middle and moving with it. A click or tap on a node centres it, or,
// on the node at the centre, opens its panel; so does a long press on touch.
"use strict";

const CLICK_SLOP_PX = 4;
const TOUCH_SLOP_PX = 10;
const TOUCH_PICK_PX = 16;  // how far from a node a finger still picks it
const LONG_PRESS_MS = 500;

function wire_input(canvas, view, navigation, panel) {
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
             moved, touch, timer: 0};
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
    const slop = press.touch ? TOUCH_SLOP_PX : CLICK_SLOP_PX;
    if (Math.hypot(event.offsetX - press.x, event.offsetY - press.y) > slop) {
      press.moved = true;
      canvas.classList.add("dragging");
    }
    if (!press.moved) return;
    const to = view.toDisk(event.offsetX, event.offsetY);
    view.drag(press.last, to);
    press.last = to;
  });
  const release = (event) => {
    if (!down.delete(event.pointerId)) return;
    if (pinch) {
      // the finger left keeps dragging, without a tap at its end
      pinch = null;
      if (down.size === 1) {
        const [id, at] = down.entries().next().value;
        startPress({pointerId: id, pointerType: "touch", offsetX: at.x, offsetY: at.y}, true);
      }
      return;
    }
    if (!press) return;
    const tap = !press.moved && event.type === "pointerup";
    const touch = press.touch;
    stopPress();
    canvas.classList.remove("dragging");
    if (!tap) return;
    const u = pick(event.offsetX, event.offsetY, touch);
    if (u < 0) return;
    if (view.isCentred(u)) {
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
  canvas.addEventListener("wheel", (event) => {
    event.preventDefault();
    view.zoomBy(Math.exp(-event.deltaY * 0.0015));
  }, {passive: false});
}

// The buttons, and the keys that stand for them.
function wire_controls(controls, view, navigation, panel, legend) {
  const nonTree = () => {
    controls.nonTree.setAttribute("aria-pressed", String(view.toggleNonTree()));
  };
  const colorsText = (byDepth) => {
    controls.colors.textContent = byDepth ? "Colour: depth" : "Colour: component";
    legend(byDepth);
  };
  const colors = () => colorsText(view.toggleColors());
  controls.home.addEventListener("click", navigation.root);
  controls.nonTree.addEventListener("click", nonTree);
  controls.colors.addEventListener("click", colors);
  colorsText(view.state.byDepth);
  window.addEventListener("keydown", (event) => {
    if (event.target instanceof HTMLInputElement || event.ctrlKey || event.metaKey || event.altKey) {
      return;
    }
    if (event.key === "Home" || event.key === "r" || event.key === "R") {
      navigation.root();
    } else if (event.key === "n" || event.key === "N") {
      nonTree();
    } else if (event.key === "c" || event.key === "C") {
      colors();
    } else if (event.key === "Escape" && panel.shown() >= 0) {
      panel.close();
    } else {
      return;
    }
    event.preventDefault();
  });
}
