// The controls of a page with attributes: Size (s), which sizes the discs
// by each numeric attribute in turn and then by their links again, and the
// filter box (f), whose text (attribute_filter.js) and Enter show only
// what matches, a step of the history; an empty box and Enter show all
// again. Both stay hidden on a page without attributes.
import {numeric} from "./attributes.js";

// controls: {size, filter, note} (the button, the box, and where the
// filter's error is said); resized() is called once the discs are sized
// anew. Returns sizes() and filter() for the keys, sizeBy() (the
// attribute sizing, or null) and shown(), to be called whenever another
// view is shown: the box then holds its filter.
export function wire_attribute_controls(controls, g, navigation, resized) {
  const {size, filter, note} = controls;
  const sizers = [null, ...g.attributes.filter(numeric)];
  let sizing = 0;
  const any = g.attributes.length > 0;
  size.hidden = sizers.length === 1;
  filter.hidden = !any;
  const sizeText = () => {
    size.textContent = "Size: " + (sizing === 0 ? "links" : sizers[sizing].name);
  };
  const sizes = () => {
    if (sizers.length === 1) return;
    sizing = (sizing + 1) % sizers.length;
    sizeText();
    navigation.sizeBy(sizers[sizing]);
    resized();
  };
  size.addEventListener("click", sizes);
  sizeText();
  const say = (error) => {
    filter.setAttribute("aria-invalid", String(error !== ""));
    filter.title = error === "" ? "Show only what matches: NAME=VALUE, NAME=LOW..HIGH or NAME~TEXT"
        : error;
    note.textContent = error;
  };
  filter.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      event.preventDefault();
      say(navigation.filter(filter.value.trim()));
    } else if (event.key === "Escape") {
      event.preventDefault();
      filter.value = navigation.filterText();
      say("");
      filter.blur();
    }
  });
  say("");
  return {
    sizes,
    filter: () => {
      if (any) filter.focus();
    },
    sizeBy: () => sizers[sizing],
    shown() {
      if (document.activeElement !== filter) filter.value = navigation.filterText();
    },
  };
}
