// link_origins: the input link that each link of the merged tree was, and
// whether the tree writes it against its input direction: what the link
// attributes from the input (load/attribute_columns.h) are looked up by.
#pragma once

#include <cstdint>
#include <vector>

#include "base/huge_pages.h"

class link_pool;
class wtree;

struct link_origins {
  // Per link of the merged tree, by its position in `links`: the position
  // of its input link in the pool (0 for a root link, which has none), and
  // whether its source is the input link's destination (never for a
  // self-loop or a root link).
  huge_vector<uint32_t> position;
  std::vector<bool> reversed;
};

// The origins of merged's links. Precondition as for rank_links()
// (link_ranks.h): every component of pool walked into merged, and pool
// still holding its links. The positions are written into room's storage
// when it holds them all, whatever it holds (link_pool::takeLists(): pages
// mapped already), or into fresh storage. Time in proportion to the links
// and nodes.
link_origins find_link_origins(const link_pool& pool, const wtree& merged,
                               huge_vector<uint32_t> room);

// The input identifier of the destination of each of merged's links, for
// follow_cut(), taken before the cut.
huge_vector<int32_t> destination_ids(const wtree& merged);

// Keeps the origins of the links that a cut (graph/keep.h) kept, in their
// order: those whose destination it kept. before is destination_ids() of
// the tree before the cut, cut the tree after it; identifiers the input's.
void follow_cut(link_origins* origins, const huge_vector<int32_t>& before, const wtree& cut,
                int64_t identifiers);
