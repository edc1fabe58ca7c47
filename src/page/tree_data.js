// The section of the page's data that carries the spanning trees of
// --tree after the first (src/write/page_trees.h): their names, and each
// node's parent in each told by the place of its link to it among the
// node's links (trees.js takes the places), read only when the tree is
// first shown.

// How a tree after the first is re-rooted, its kind: a bfs tree walked
// again by its parent rule (0 the first rule, TREE_BFS_DEGREE the degree
// rule), a max or min one (TREE_WEIGHTED) hung again from the new root.
import {data_reader} from "./data_reader.js";

export const TREE_BFS_DEGREE = 1, TREE_WEIGHTED = 2;

// Reads the section of trees from the reader r (data_reader.js). Returns
// trees, trees[k] = {name, kind, places} (the first tree's kind and places
// null; places, the bytes of tree k's places, read by tree_places).
export function read_trees(r) {
  const unsigned = () => r.unsigned();
  const count = unsigned();
  if (count < 2) throw new Error("the page's data is damaged (fewer than two trees)");
  const trees = [];
  const decoder = new TextDecoder("utf-8");
  const take = () => r.take(unsigned());
  for (let k = 0; k < count; ++k) {
    trees.push({name: decoder.decode(take()), kind: null, places: null});
  }
  for (let k = 1; k < count; ++k) {
    const kind = unsigned();
    if (kind > TREE_WEIGHTED) throw new Error("the page's data is damaged (a tree of no kind)");
    trees[k].kind = kind;
    trees[k].places = take();
  }
  return trees;
}

// Calls f(v, place) for nodes v = 1 .. numNodes-1 in turn, with the
// places of a tree (read_trees'). Throws an Error when they are not one a
// node.
export function tree_places(places, numNodes, f) {
  const r = new data_reader(
      places, 0, () => new Error("the page's data is damaged (a tree's places are cut short)"));
  for (let v = 1; v < numNodes; ++v) f(v, r.unsigned());
  if (r.at !== places.length) {
    throw new Error("the page's data is damaged (a tree has places left over)");
  }
}
