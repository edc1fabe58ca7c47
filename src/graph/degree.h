// degree: the degree rule, which of several nodes prefers the one with the
// most links (link_pool::degree: a repeated link counted each time, a
// self-loop once) and, of those with as many, the one first in an order the
// caller gives: for the roots of --root-by degree, the lowest identifier;
// for the parents of --parent-by degree, the lowest node number.
//
// A node's standing by the rule is one number, the larger the better, so
// that a best can be kept by one comparison or by one atomic maximum when
// several threads look at the nodes of one set.
#pragma once

#include <cstdint>

#include "graph/link_pool.h"

using degree_standing = uint64_t;

// The standing of a node of links links at place in the caller's order
// (the lower the place, the better on a tie).
inline degree_standing standing_of(uint32_t links, uint32_t place) {
  return uint64_t{links} << 32 | (UINT32_MAX - place);
}

// The standing of identifier id of pool, its place in the order being
// place.
inline degree_standing standing_of(const link_pool& pool, int32_t id, uint32_t place) {
  return standing_of(pool.degree(id), place);
}

// The place in the caller's order of the node a standing is of.
inline uint32_t place_of(degree_standing s) { return UINT32_MAX - static_cast<uint32_t>(s); }

// Raises *best to s where s is better, with other threads doing the same on
// *best at once.
void raise_standing(degree_standing* best, degree_standing s);
