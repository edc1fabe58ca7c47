// The controls of a page with attributes: Size (s), which sizes the discs
// by each numeric attribute in turn and then by their links again, a step
// of the history, and the
// filter box (f), whose text (attribute_filter.js) and Enter show only
// what matches, a step of the history; an empty box and Enter show all
// again. Both stay hidden on a page without attributes.
import {numeric} from "./attributes.js";

// controls: {size, filter, note} (the button, the box, and where the
// filter's error is said). Returns sizes() and filter() for the keys, and
// shown(), to be called whenever another view is shown: the box then holds
// its filter. The Size button follows the view shown.
export function wire_attribute_controls(controls, g, navigation) {
  const {size, filter, note} = controls;
  const sizers = [null, ...g.attributes.filter(numeric)];
  const any = g.attributes.length > 0;
  size.hidden = sizers.length === 1;
  filter.hidden = !any;
  const sizeText = () => {
    const a = navigation.sizing();
    size.textContent = "Size: " + (a === null ? "links" : a.name);
  };
  const sizes = () => {
    if (sizers.length === 1) return;
    navigation.size(sizers[(sizers.indexOf(navigation.sizing()) + 1) % sizers.length]);
  };
  size.addEventListener("click", sizes);
  sizeText();
  navigation.onChanged(sizeText);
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
    shown() {
      if (document.activeElement !== filter) filter.value = navigation.filterText();
    },
  };
}
