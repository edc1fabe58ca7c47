// link_union: the connected components of a link pool's identifiers that
// no tree has taken yet, found by a union-find over the links, or over
// their lists once most links are taken, on several threads at once. Each component is named by its
// lowest identifier, which, identifiers being given in order of first appearance, is the source of
// its first link.
#pragma once

#include <cstdint>

#include "graph/link_pool.h"

// Sets lowest[i], for every identifier i of pool without a node number, to
// the lowest identifier of i's component, on up to threads threads (a
// numbered one gets the lowest of its own component, or itself). lowest has room for
// pool.identifiers() entries.
void find_lowest_of_components(const link_pool& pool, int threads, int32_t* lowest);
