// The real loader and walk against the plain transcription in oracle.cpp, on
// many seeded random edge lists and on the bundled example.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "oracle.h"
#include "test_support.h"

namespace {

using std::string;

// The test makes a shape from seed % 4, so the values must stay 0 to 3 and a new shape needs a new
// divisor.
enum class shape { mixed, pairs, chain, star };

// Draws from rng, so two calls for one node can differ. The caller therefore makes each label once
// and reuses it for every mention.
string name_of(int i, std::mt19937& rng) {
  // Mostly short names, some beyond the length kept inline in the name table.
  string n = "n" + std::to_string(i);
  if (rng() % 8 == 0) n += string(30, 'x');
  return n;
}

string random_edge_list(shape s, std::mt19937& rng) {
  int names = 2 + static_cast<int>(rng() % 120);
  std::vector<std::pair<int, int>> links;
  switch (s) {
    case shape::mixed:
      // The count may be 0, which puts the empty input among the cases.
      for (int i = 0, m = static_cast<int>(rng() % 250); i < m; ++i) {
        links.emplace_back(static_cast<int>(rng() % static_cast<unsigned>(names)),
                           static_cast<int>(rng() % static_cast<unsigned>(names)));
      }
      break;
    case shape::pairs:
      // One pair in three, on average, becomes a self-loop, a component of one node. With an odd
      // count the last name gets no link and so never appears in the text.
      for (int i = 0; i + 1 < names; i += 2) links.emplace_back(i, rng() % 3 ? i + 1 : i);
      break;
    case shape::chain:
      for (int i = 0; i + 1 < names; ++i) links.emplace_back(i, i + 1);
      break;
    case shape::star:
      for (int i = 1; i < names; ++i) links.emplace_back(rng() % 2 ? 0 : i, 0);
      break;
  }
  // Repeats in both directions and self-loops, then shuffled lines.
  for (size_t i = 0, extra = links.size() / 4; i < extra && !links.empty(); ++i) {
    // Taken as a copy, because push_back below may move the vector's elements.
    auto l = links[rng() % links.size()];
    if (rng() % 2) std::swap(l.first, l.second);
    if (rng() % 3 == 0) l.second = l.first;
    links.push_back(l);
  }
  std::shuffle(links.begin(), links.end(), rng);

  std::vector<string> label(static_cast<size_t>(names));
  for (int i = 0; i < names; ++i) label[static_cast<size_t>(i)] = name_of(i, rng);
  string text;
  for (const auto& l : links) {
    text += label[static_cast<size_t>(l.first)] + "," + label[static_cast<size_t>(l.second)];
    switch (rng() % 10) {
      case 0: text += "\r\n"; break;
      case 1: text += "\r"; break;  // an ordinary byte: glues this line to the next
      case 2: text += "\n\n"; break;
      case 3: text += "\nnoseparator\n,x\n"; break;
      default: text += "\n";
    }
  }
  // Half of the texts lose their last byte, so that a final line without its newline is covered.
  if (rng() % 2 && !text.empty()) text.pop_back();
  return text;
}

// Compares the trees before the bytes, so that a difference is reported at its component first.
// The chunk size goes to the real loader only and must not change the result.
void expect_same_trees(const string& text, size_t chunk) {
  auto fast = fast_components(text, chunk);
  std::vector<oracle_tree> slow = oracle_components(oracle_load(text));
  // Must hold before the loop, which indexes both lists by the oracle's count.
  ASSERT_EQ(fast->trees.size(), slow.size());
  for (size_t t = 0; t < slow.size(); ++t) {
    SCOPED_TRACE("component " + std::to_string(t));
    const wtree& f = *fast->trees[t];
    std::vector<oracle_link> links;
    for (const wlink& l : f.links) links.emplace_back(l.source, l.destination);
    ASSERT_EQ(f.nodes, slow[t].nodes);
    ASSERT_EQ(links, slow[t].links);
    ASSERT_EQ(f.treeLinks, slow[t].treeLinks);
    ASSERT_EQ(f.numNodes, slow[t].numNodes);
  }
  ASSERT_EQ(fast_convert(text, chunk), oracle_convert(text));
}

TEST(Differential, RandomEdgeListsGiveTheOraclesTreesAndBytes) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    // Each seed has its own generator, so a failing case does not depend on the ones before it.
    std::mt19937 rng(seed);
    shape s = static_cast<shape>(seed % 4);
    string text = random_edge_list(s, rng);
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Chunks of 1 to 64 bytes make many lines and names cross from one chunk to the next.
    expect_same_trees(text, 1 + rng() % 64);
    // A failed ASSERT leaves only the helper it is in, so the loop has to be stopped here.
    if (HasFatalFailure()) return;
  }
}

TEST(Differential, BundledExampleMatchesTheOracleAndItsGraphFile) {
  string text = read_file(EXAMPLES_DIR "/network.csv");
  ASSERT_FALSE(text.empty());
  expect_same_trees(text, 1 << 20);
  // Ties the oracle itself to the stored file, which the comparison of the two implementations
  // alone would not do.
  EXPECT_EQ(oracle_convert(text), read_file(EXAMPLES_DIR "/network.graph"));
}

}  // namespace
