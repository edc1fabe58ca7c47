// A small edge list shaped like a real graph with a hub: the hub sits deep
// under the input's first name, among many siblings that link to it too, so
// that it has more non-tree links than the page draws for one node; names
// for each group of the search; a 10 KB name and a right-to-left override;
// small components for the legend.
//
//   first - c1 - c2 - c3 - hub          the path down to the hub (depths 1 to 5)
//   c1 - far-K                          600 leaves beside the path
//   c3 - s-J, s-J - hub                 350 siblings of the hub, linked to it
//   hub - dep-I, dep-I - hub            400 children of the hub, each link twice
//                                       (as a package lists a dependency twice)
//   dep-I - s-(I % 350), I % 10 = 0     non-tree links of its children
"use strict";

const LONG_NAME = "long-" + "abcdefghij".repeat(1024);
const RLO_NAME = "evil\u202etxt.exe";

function hub_graph() {
  const lines = [["first", "c1"], ["c1", "c2"], ["c2", "c3"], ["c3", "hub"]];
  for (let k = 0; k < 600; ++k) lines.push(["c1", "far-" + k]);
  for (let j = 0; j < 350; ++j) lines.push(["c3", "s-" + j]);
  for (let j = 0; j < 350; ++j) lines.push(["s-" + j, "hub"]);
  for (let i = 0; i < 400; ++i) lines.push(["hub", "dep-" + i]);
  for (let i = 0; i < 400; ++i) lines.push(["dep-" + i, "hub"]);
  for (let i = 0; i < 400; i += 10) lines.push(["dep-" + i, "s-" + (i % 350)]);
  lines.push(["first", LONG_NAME], ["first", RLO_NAME]);
  // the search's groups for "dep-7": Dep-7 but for case, DEP-7x a prefix but
  // for case, x-dep-7 holds it
  lines.push(["Dep-7", "DEP-7x"], ["DEP-7x", "x-dep-7"]);
  lines.push(["solo-a", "solo-b"], ["tri-a", "tri-b"], ["tri-b", "tri-c"]);
  for (let i = 0; i < 20; ++i) lines.push(["ring-" + i, "ring-" + ((i + 1) % 20)]);
  return lines.map(([a, b]) => a + "," + b + "\n").join("");
}

// A graph with a hub of `children` children four levels under the input's
// first name: "big-hub" - "pkg-I"; pkg-I for I < 150 also links to 150 - I
// later children, so that the best linked are not the first in node order.
function big_hub_graph(children) {
  const lines = [["top", "a1"], ["a1", "a2"], ["a2", "a3"], ["a3", "big-hub"]];
  for (let k = 0; k < 40; ++k) lines.push(["a2", "side-" + k]);
  for (let i = 0; i < children; ++i) lines.push(["big-hub", "pkg-" + i]);
  for (let i = 0; i < 150; ++i) {
    for (let j = 1; j <= 150 - i; ++j) lines.push(["pkg-" + (children - 1 - i), "pkg-" + j * 17 % children]);
  }
  return lines.map(([a, b]) => a + "," + b + "\n").join("");
}

module.exports = {hub_graph, big_hub_graph, LONG_NAME, RLO_NAME};
