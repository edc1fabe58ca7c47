// link_ranks: where each link of the merged tree stands in the input, seen
// from its ends. A link's rank at a node is the number of the node's input
// links that come before it (a self-loop counts once at its node): its
// place in the node's list of the link pool. With both ranks of every link
// a reader can take each node's links in input order, as the walk does,
// without the input; the page re-roots a component with them.
#pragma once

#include <cstdint>

#include "base/huge_pages.h"

class link_pool;
class wtree;

struct link_ranks {
  // Per link of the merged tree, by its position in `links`: its rank at
  // its source and at its destination (for a self-loop the same rank twice,
  // for a root link 0 twice).
  huge_vector<uint32_t> atSource;
  huge_vector<uint32_t> atDestination;
  // Per link, 1 when it is written against its input direction (its
  // source is the input's destination), else 0 (a root link: 0).
  huge_vector<uint8_t> againstInput;
};

// The ranks and directions of merged's links. Precondition: every component of pool has
// been walked into merged, or merged is a part of such a walk as keep_part
// (graph/keep.h) cuts it, which holds every input link between its nodes
// and ranks them among themselves; and pool still holds its links
// (release() has not been called). Time in proportion to the links and
// nodes.
link_ranks rank_links(const link_pool& pool, const wtree& merged);
