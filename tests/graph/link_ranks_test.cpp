#include "graph/link_ranks.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "graph/level_walk.h"
#include "graph/link_origins.h"
#include "graph/link_pool.h"
#include "graph/wtree.h"
#include "load/loader.h"
#include "load/name_shards.h"
#include "test_support.h"

namespace {

using adjacency = std::vector<std::vector<int32_t>>;

// Loads text, walks it (with wide for the levels when given; with
// lastFirst, the component of the last name walked first from that name and
// then put in its place, as a --root does) and returns every node's links
// in input order: from the input, by the node numbers of the walk, and as
// the ranks of the merged tree's links place them (-1 where no link lands,
// twice where two do); and checks every link's origin.
void both_orders(const std::string& text, level_walk* wide, adjacency* fromInput,
                 adjacency* fromRanks, bool lastFirst = false) {
  link_pool pool;
  name_shards names;
  load_counts counts;
  std::string err;
  if (!load_csv_file(string_source(text), load_settings(), &pool, &names, &counts, &err)) {
    throw std::runtime_error(err);
  }
  pool.buildIndex(static_cast<int32_t>(names.size()));
  wtree merged;
  if (lastFirst) merged.walkTree(&pool, static_cast<int32_t>(names.size()) - 1, wide);
  while (!pool.empty()) merged.walkTree(&pool, pool.nextSeed().source, wide);
  merged.mergeTrees(lastFirst ? 1 : 0);
  link_ranks ranks = rank_links(pool, merged);
  // Into the storage of the pool's lists, as a run finds them: what they
  // held must not show through.
  const link_origins origins = find_link_origins(pool, merged, pool.takeLists());

  const size_t n = static_cast<size_t>(merged.numNodes);
  // The numbers the tree gives, which a component put in its place after
  // the walk has changed.
  std::vector<int32_t> number(merged.nodes.size());
  for (size_t i = 0; i < merged.nodes.size(); ++i) {
    number[static_cast<size_t>(merged.nodes[i])] = static_cast<int32_t>(i + 1);
  }
  // Every input link the origin of one merged link, the ends of which are
  // its own, turned around where the origin says so.
  ASSERT_EQ(origins.position.size(), merged.links.size());
  ASSERT_EQ(origins.reversed.size(), merged.links.size());
  std::vector<int> found(pool.links.size(), 0);
  for (size_t j = 0; j < merged.links.size(); ++j) {
    const wlink& m = merged.links[j];
    if (m.source == 0) {
      EXPECT_EQ(origins.position[j], 0u) << "root link " << j;
      EXPECT_FALSE(origins.reversed[j]) << "root link " << j;
      continue;
    }
    const uint32_t i = origins.position[j];
    ASSERT_LT(i, pool.links.size()) << "link " << j;
    ++found[i];
    const wlink& l = pool.links[i];
    int32_t a = number[static_cast<size_t>(l.source)],
            b = number[static_cast<size_t>(l.destination)];
    if (origins.reversed[j]) std::swap(a, b);
    EXPECT_EQ(std::make_pair(m.source, m.destination), std::make_pair(a, b)) << "link " << j;
    EXPECT_FALSE(a == b && origins.reversed[j]) << "self-loop " << j;
  }
  EXPECT_EQ(found, std::vector<int>(pool.links.size(), 1));

  fromInput->assign(n, {});
  for (const wlink& l : pool.links) {
    int32_t a = number[static_cast<size_t>(l.source)],
            b = number[static_cast<size_t>(l.destination)];
    (*fromInput)[static_cast<size_t>(a)].push_back(b);
    if (a != b) (*fromInput)[static_cast<size_t>(b)].push_back(a);
  }
  fromRanks->assign(n, {});
  for (size_t v = 0; v < n; ++v) (*fromRanks)[v].assign((*fromInput)[v].size(), -1);
  auto place = [&](int32_t v, uint32_t rank, int32_t other) {
    std::vector<int32_t>& list = (*fromRanks)[static_cast<size_t>(v)];
    if (rank >= list.size()) {
      list.push_back(-2);  // a rank past the node's links: the lists differ
    } else {
      list[rank] = list[rank] == -1 ? other : -3;
    }
  };
  ASSERT_EQ(ranks.atSource.size(), merged.links.size());
  ASSERT_EQ(ranks.atDestination.size(), merged.links.size());
  for (size_t j = 0; j < merged.links.size(); ++j) {
    const wlink& l = merged.links[j];
    if (l.source == 0) continue;  // a root link
    place(l.source, ranks.atSource[j], l.destination);
    if (l.destination != l.source) {
      place(l.destination, ranks.atDestination[j], l.source);
    } else {
      EXPECT_EQ(ranks.atDestination[j], ranks.atSource[j]) << "self-loop at " << l.source;
    }
  }
}

TEST(LinkRanks, PlaceEveryLinkAndFindItsOriginWhereTheInputHasIt) {
  // A worked case: at a, a-b comes before c-a; at c, b-c before c-a; the
  // repeats of a-b and the loop f-f each have a place of their own.
  adjacency fromInput, fromRanks;
  both_orders("a,b\nb,c\nd,e\nc,a\nb,a\nf,f\nf,g\na,b\n", nullptr, &fromInput, &fromRanks);
  EXPECT_EQ(fromInput[1], (std::vector<int32_t>{2, 3, 2, 2}));  // a: b, c, b, b
  EXPECT_EQ(fromRanks, fromInput);

  // Random graphs with many repeats and self-loops, walked one node after the
  // other and with the levels on threads, chunks taken in order or from the
  // last one back.
  level_walk two(2, 0), three(3, 2, true);
  std::mt19937 rng(20);
  for (int round = 0; round < 60; ++round) {
    const int names = 2 + round % 25, links = 1 + static_cast<int>(rng() % 80);
    std::string text;
    for (int i = 0; i < links; ++i) {
      int a = static_cast<int>(rng() % static_cast<unsigned>(names));
      int b = rng() % 6 == 0 ? a : static_cast<int>(rng() % static_cast<unsigned>(names));
      text += "n" + std::to_string(a) + ",n" + std::to_string(b) + "\n";
    }
    for (level_walk* wide : {static_cast<level_walk*>(nullptr), &two, &three}) {
      for (bool lastFirst : {false, true}) {
        SCOPED_TRACE(text + (wide == nullptr ? "one by one" : "on threads") +
                     (lastFirst ? ", the last name's component walked first" : ""));
        both_orders(text, wide, &fromInput, &fromRanks, lastFirst);
        EXPECT_EQ(fromRanks, fromInput);
      }
    }
  }
}

}  // namespace
