// forest_numbering: the merged tree (graph/wtree.h) numbered and its links
// gathered by a spanning forest of its links other than the walk's, as the
// walk numbers and gathers by its own tree: each component level by level
// from its root, a level's nodes in the order of their parents' numbers,
// each parent's children in the input order of the links that join them to
// it; then every node, in that order, gathers its links not gathered yet
// in input order, each written from it to its other end. Whatever reads the
// walk's numbering (the cut of graph/keep.h, the tree report, the depth
// colours) then reads the forest's.
#pragma once

#include <cstdint>
#include <vector>

class link_pool;
class wtree;
struct link_origins;

// Numbers merged by the forest of the input links at positions taken in
// pool's links (weighted_links), each component hung from its first node;
// *origins is set to the input links of merged's links as gathered again
// (link_origins.h), and every tree link is the forest's. pool is the
// walk's, its lists still held; its node index is left at the new numbers,
// and its lists are taken for the origins' positions (takeLists()).
// The spans keep their places and sizes and take the forest's depths. On up
// to threads threads; the same for every count.
void number_by_forest(const std::vector<uint32_t>& taken, int threads, link_pool* pool,
                      wtree* merged, link_origins* origins);
