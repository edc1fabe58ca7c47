// The pool's index against what its lists are: every identifier's other
// ends in input order, a self-loop once and a repeated link each time, on
// any number of threads.
#include "graph/link_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Lists of none to three other ends and longer ones side by side: a shuffled
// path, stars of 1 to 5 leaves, a lone self-loop, a self-loop beside one
// link, a link given twice, an identifier on no line (the last one), and one
// link repeated `repeats` times. Without the repeats the links are fewer
// than the identifiers, and the entries keep the lists' first ends; with 800
// they do not, and the index is built in parts on 8 threads. Shuffled, so
// that the ends of a list fall in different parts' stretches of the links.
int32_t fill(link_pool* pool, std::mt19937& rng, int repeats) {
  int32_t next = 0;
  for (int32_t i = 0; i + 1 < 40; ++i) pool->links.emplace_back(next + i, next + i + 1);
  next += 40;
  for (int32_t leaves = 1; leaves <= 5; ++leaves) {
    for (int32_t i = 1; i <= leaves; ++i) pool->links.emplace_back(next, next + i);
    next += leaves + 1;
  }
  pool->links.emplace_back(next, next);
  pool->links.emplace_back(next + 1, next + 1);
  pool->links.emplace_back(next + 2, next + 1);
  pool->links.emplace_back(next + 3, next + 4);
  pool->links.emplace_back(next + 4, next + 3);
  next += 5;
  for (int i = 0; i < repeats; ++i) pool->links.emplace_back(next, next + 1);
  next += 2;
  std::shuffle(pool->links.begin(), pool->links.end(), rng);
  return next + 1;
}

TEST(LinkPool, ListsHoldEveryOtherEndInInputOrderOnAnyThreadCount) {
  for (int repeats : {0, 800}) {
    for (int threads : {1, 2, 8}) {
      SCOPED_TRACE(std::to_string(repeats) + " repeats, " + std::to_string(threads) + " threads");
      std::mt19937 rng(static_cast<unsigned>(threads));
      link_pool pool;
      const int32_t n = fill(&pool, rng, repeats);
      std::vector<std::vector<int32_t>> expected(static_cast<size_t>(n));
      for (const wlink& l : pool.links) {
        expected[static_cast<size_t>(l.source)].push_back(l.destination);
        if (l.destination != l.source)
          expected[static_cast<size_t>(l.destination)].push_back(l.source);
      }
      pool.buildIndex(n, threads);
      ASSERT_EQ(pool.identifiers(), n);
      for (int32_t id = 0; id < n; ++id) {
        const std::vector<int32_t>& want = expected[static_cast<size_t>(id)];
        ASSERT_EQ(pool.degree(id), want.size()) << "identifier " << id;
        std::vector<int32_t> list;
        pool.eachOther(id, [&list](int32_t other) { list.push_back(other); });
        EXPECT_EQ(list, want) << "identifier " << id;
        EXPECT_EQ(pool.nodeIndex(id), -1);
      }
    }
  }
}

}  // namespace
