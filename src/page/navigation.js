// The centrings a person asks for (a click or tap on a node, a search's
// Enter or pick, the trail, Root) as the steps of a history, oldest
// first, each the node it brought to the centre. A drag or the wheel is
// no step.
"use strict";

function create_navigation(view) {
  const steps = [];
  return {
    // Brings node u to the centre, animated.
    centre(u) {
      steps.push({node: u});
      view.centreOn(u);
    },
    // The root at the centre and the zoom back at 1, at once.
    root() {
      steps.push({node: 0});
      view.home();
    },
    steps: () => steps.map((s) => ({...s})),
  };
}
