// The pointer, the wheel and the keys, turned into the view's moves
// (view.js): a drag moves the focus, a click centres a node, the wheel
// zooms, and keys stand for the controls.
"use strict";

const CLICK_SLOP_PX = 4;

function wire_input(canvas, view) {
  let press = null;
  canvas.addEventListener("pointerdown", (event) => {
    canvas.setPointerCapture(event.pointerId);
    press = {x: event.offsetX, y: event.offsetY, last: view.toDisk(event.offsetX, event.offsetY),
             moved: false};
  });
  canvas.addEventListener("pointermove", (event) => {
    if (press) {
      if (Math.hypot(event.offsetX - press.x, event.offsetY - press.y) > CLICK_SLOP_PX) {
        press.moved = true;
        canvas.classList.add("dragging");
      }
      if (!press.moved) return;
      const to = view.toDisk(event.offsetX, event.offsetY);
      view.drag(press.last, to);
      press.last = to;
      return;
    }
    view.hoverAt(event.offsetX, event.offsetY, event.clientX, event.clientY);
  });
  const release = (event) => {
    if (!press) return;
    const click = !press.moved;
    press = null;
    canvas.classList.remove("dragging");
    if (click && event.type === "pointerup") {
      const u = view.nodeAt(event.offsetX, event.offsetY);
      if (u >= 0) view.centreOn(u);
    }
  };
  canvas.addEventListener("pointerup", release);
  canvas.addEventListener("pointercancel", release);
  canvas.addEventListener("pointerleave", () => {
    if (press) return;
    view.hoverAt(-1);
  });
  canvas.addEventListener("wheel", (event) => {
    event.preventDefault();
    view.zoomBy(Math.exp(-event.deltaY * 0.0015));
  }, {passive: false});

  window.addEventListener("keydown", (event) => {
    if (event.target instanceof HTMLInputElement || event.ctrlKey || event.metaKey || event.altKey) {
      return;
    }
    if (event.key === "Home" || event.key === "r" || event.key === "R") {
      view.home();
    } else if (event.key === "n" || event.key === "N") {
      view.toggleNonTree();
    } else if (event.key === "c" || event.key === "C") {
      view.toggleColors();
    } else {
      return;
    }
    event.preventDefault();
  });
}
