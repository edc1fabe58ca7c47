// The help overlay: every gesture (GESTURES), control (CONTROLS) and key
// (KEYS) of the page in one box, and how to open the same graph in the
// visualiser. A modal
// dialog: the keys of the page wait while it is open, Escape or its button
// closes it, and the focus goes back where it was.
import {CONTROLS, GESTURES, KEYS} from "./input.js";

const WALRUS_STEPS = "In Walrus: the same spantree command with -l --color=depth instead " +
    "of --html, then File \u2192 Open, Color Scheme \u2192 RGB in its three colour menus, " +
    "Node Label \u2192 name, Rendering \u2192 Start.";

// With one tree, the rows of the tree control and its keys are left out.
export function create_help(dialog, trees = 1) {
  const shown = (action) => trees > 1 || action !== "tree";
  const table = (caption, rows) => {
    const t = document.createElement("table");
    const c = document.createElement("caption");
    c.textContent = caption;
    t.append(c);
    for (const [what, does] of rows) {
      const tr = document.createElement("tr");
      const th = document.createElement("th");
      th.scope = "row";
      th.textContent = what;
      const td = document.createElement("td");
      td.textContent = does;
      tr.append(th, td);
      t.append(tr);
    }
    return t;
  };
  const title = document.createElement("h2");
  title.id = "help-title";
  title.textContent = "Keys and gestures";
  const close = document.createElement("button");
  close.type = "button";
  close.className = "close";
  close.textContent = "\u00d7";
  close.setAttribute("aria-label", "Close the help");
  close.addEventListener("click", () => dialog.close());
  const walrus = document.createElement("p");
  walrus.className = "walrus";
  walrus.textContent = WALRUS_STEPS;
  dialog.setAttribute("aria-labelledby", "help-title");
  const controls = CONTROLS.filter(([what]) => shown(what === "Tree" ? "tree" : ""));
  const keys = KEYS.filter((k) => shown(k[3])).map(([what, does]) => [what, does]);
  dialog.append(close, title, table("Mouse and touch", GESTURES), table("Controls", controls),
                table("Keys", keys), walrus);
  return {
    shown: () => dialog.open,
    toggle() {
      if (dialog.open) {
        dialog.close();
      } else {
        dialog.showModal();
        close.focus();
      }
    },
  };
}
