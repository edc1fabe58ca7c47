/*
 * Walks short link lists into a wtree and compares the nodes, links and tree links with lists
 * worked out by hand. The text goes through walked_tree, and the result is read either one
 * component at a time through component_of, numbered from 0 without the root, or whole, where node
 * 0 is the root and the components number on from 1. The same expectations then hold for walks
 * whose levels run on threads, and components walked ahead of their turn are held against the walk
 * in input order. The last test checks the printed report.
 */
#include "graph/wtree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/output.h"
#include "graph/level_walk.h"
#include "test_support.h"
#include "write/tree_report.h"

namespace {

using links_t = std::vector<std::pair<int32_t, int32_t>>;

// Keeps the two ends of each link in the order of t.links, so a comparison fails on a wrong order
// or direction as well as on a wrong set. The source is the node the link was taken from, not the
// first name on its line: the worked example's c,a comes out as {1, 3}, from a to c.
links_t links_of(const wtree& t) {
  links_t r;
  for (const wlink& l : t.links) r.emplace_back(l.source, l.destination);
  return r;
}

// Copies into an ordinary vector so that EXPECT_EQ can hold it against a literal list. The braces
// pick the constructor from two iterators, since iterators are no int32_t elements.
std::vector<int32_t> plain(const huge_unset_vector<int32_t>& v) { return {v.begin(), v.end()}; }

// Identifiers follow first appearance: a to e are 0 to 4. The last line closes the triangle a, b,
// c after the line of the second component, so input order and walk order differ.
const char kWorkedExample[] = "a,b\nb,c\nd,e\nc,a\n";

TEST(ComponentTree, BuildsTheWorkedExampleLinkByLink) {
  std::unique_ptr<wtree> merged = walked_tree(kWorkedExample);
  ASSERT_EQ(merged->components.size(), 2u);
  component_tree first = component_of(*merged, 0);
  EXPECT_EQ(first.nodes, (std::vector<int32_t>{0, 1, 2}));
  // All of a's links are taken before any of b's, so c,a from the last line comes second, ahead of
  // b,c. It also discovers c, which leaves b,c out of treeLinks.
  EXPECT_EQ(first.links, (links_t{{0, 1}, {0, 2}, {1, 2}}));
  EXPECT_EQ(first.treeLinks, (std::vector<int32_t>{0, 1}));
  component_tree second = component_of(*merged, 1);
  EXPECT_EQ(second.nodes, (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(second.links, (links_t{{0, 1}}));
  EXPECT_EQ(second.treeLinks, (std::vector<int32_t>{0}));
}

// The nodes are identifiers in the order the walk reaches them, the links are pairs of node
// numbers, and treeLinks are positions in links. The two tables number differently: kTreeCases
// from 0 within a component, kLevelCases from 1, with a link from root 0 opening each component.
struct tree_case {
  const char* what;
  const char* text;
  std::vector<int32_t> nodes;
  links_t links;
  std::vector<int32_t> treeLinks;
};

// In the fourth case a, b and c are 0, 1 and 2. Node a gives its loop, b and the loop again, then
// b gives c, so the links that discover a node are at positions 1 and 3. A self-loop or a repeat
// keeps its place in links but never enters treeLinks.
const tree_case kTreeCases[] = {
    {"repeats of the seed in both directions",
     "a,b\nb,a\na,b\n",
     {0, 1},
     {{0, 1}, {0, 1}, {0, 1}},
     {0}},
    {"self-loop away from the seed", "a,b\nb,b\n", {0, 1}, {{0, 1}, {1, 1}}, {0}},
    {"self-loop seed is one node", "a,a\n", {0}, {{0, 0}}, {}},
    {"self-loop seed grows as usual",
     "a,a\nb,a\na,a\nc,b\n",
     {0, 1, 2},
     {{0, 0}, {0, 1}, {0, 0}, {1, 2}},
     {1, 3}},
    {"links are gathered from the expanded node",
     "b,c\nd,b\nc,d\n",
     {0, 1, 2},
     {{0, 1}, {0, 2}, {1, 2}},
     {0, 1}},
};

TEST(ComponentTree, HandlesRepeatsAndSelfLoops) {
  for (const tree_case& c : kTreeCases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<wtree> merged = walked_tree(c.text);
    ASSERT_EQ(merged->components.size(), 1u);
    component_tree t = component_of(*merged, 0);
    EXPECT_EQ(t.nodes, c.nodes);
    EXPECT_EQ(t.links, c.links);
    EXPECT_EQ(t.treeLinks, c.treeLinks);
    // The root counts as a node, hence one more than the identifiers reached.
    EXPECT_EQ(merged->numNodes, static_cast<int32_t>(c.nodes.size()) + 1);
  }
}

// Identifiers here are x 0, y 1, a 2, b 3, z 4, c 5 and q 6. The component of x is walked to its
// end, z included, before the next unused line seeds a, so the interleaved lines give 0, 1, 4 and
// then 2, 3, 5.
TEST(ComponentTree, SeedsAreTakenInInputOrder) {
  std::unique_ptr<wtree> merged = walked_tree("x,y\na,b\ny,z\nb,c\nq,q\n");
  ASSERT_EQ(merged->components.size(), 3u);
  EXPECT_EQ(component_of(*merged, 0).nodes, (std::vector<int32_t>{0, 1, 4}));
  EXPECT_EQ(component_of(*merged, 1).nodes, (std::vector<int32_t>{2, 3, 5}));
  EXPECT_EQ(component_of(*merged, 2).nodes, (std::vector<int32_t>{6}));
}

TEST(MergedTree, HangsEveryComponentFromTheRoot) {
  const std::unique_ptr<wtree> tree = walked_tree(kWorkedExample);
  const wtree& merged = *tree;
  EXPECT_EQ(plain(merged.nodes), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(merged.numNodes, 6);
  EXPECT_EQ(links_of(merged), (links_t{{0, 1}, {1, 2}, {1, 3}, {2, 3}, {0, 4}, {4, 5}}));
  EXPECT_EQ(plain(merged.treeLinks), (std::vector<int32_t>{0, 1, 2, 4, 5}));
  ASSERT_EQ(merged.components.size(), 2u);
  const component_span& a = merged.components[0];
  const component_span& b = merged.components[1];
  // A span's links include its link from the root: three links of the triangle and that one make
  // 4, so the second span starts at link 4. Its first node is 4 because numbers 1 to 3 are taken.
  EXPECT_EQ((std::vector<int32_t>{a.firstNode, a.nodes, a.firstLink, a.links}),
            (std::vector<int32_t>{1, 3, 0, 4}));
  EXPECT_EQ((std::vector<int32_t>{b.firstNode, b.nodes, b.firstLink, b.links}),
            (std::vector<int32_t>{4, 2, 4, 2}));
}

// The fifth case shows numbers parting from identifiers: x is 2 and y is 3, but b reaches y first,
// so the nodes read 0, 1, 3, 2 and the link x,y comes out as {3, 4}, from y to x.
const tree_case kLevelCases[] = {
    // b (3) refers to z after c (4) and d (5) do in the input, and discovers
    // it all the same; d's list also discovers y.
    {"a node referred to by several nodes of its level goes to the first",
     "r,s\nr,b\nr,c\nr,d\nd,z\nc,z\nb,z\nd,y\n",
     {0, 1, 2, 3, 4, 5, 6},
     {{0, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {3, 6}, {4, 6}, {5, 6}, {5, 7}},
     {0, 1, 2, 3, 4, 5, 8}},
    {"repeats and self-loops inside a level",
     "a,b\nb,c\nb,c\nc,b\nc,c\nb,b\n",
     {0, 1, 2},
     {{0, 1}, {1, 2}, {2, 3}, {2, 3}, {2, 3}, {2, 2}, {3, 3}},
     {0, 1, 2}},
    {"a link within a level is taken by its lower number",
     "r,s\nr,a\nr,b\nb,a\n",
     {0, 1, 2, 3},
     {{0, 1}, {1, 2}, {1, 3}, {1, 4}, {3, 4}},
     {0, 1, 2, 3}},
    {"the seed is taken once from its source, its repeats each time",
     "a,b\nb,a\na,b\nb,c\n",
     {0, 1, 2},
     {{0, 1}, {1, 2}, {1, 2}, {1, 2}, {2, 3}},
     {0, 1, 4}},
    {"a self-loop seed is taken once, its repeat again",
     "a,a\na,b\na,a\nx,y\nb,y\n",
     {0, 1, 3, 2},
     {{0, 1}, {1, 1}, {1, 2}, {1, 1}, {2, 3}, {3, 4}},
     {0, 2, 4, 5}},
    {"each component numbers on from the last",
     "a,b\nc,d\nb,e\nd,f\ng,g\n",
     {0, 1, 4, 2, 3, 5, 6},
     {{0, 1}, {1, 2}, {2, 3}, {0, 4}, {4, 5}, {5, 6}, {0, 7}, {7, 7}},
     {0, 1, 2, 3, 4, 5, 6}},
};

TEST(MergedTree, LevelsOnThreadsGiveTheWalkOneNodeAfterTheOther) {
  // Every level on the threads (no entries needed), or only the larger;
  // chunks handed out in order, or from the last one back.
  level_walk two(2, 0), seven(7, 0, true), some(3, 3, true);
  // One expected result serves the null walk and the threaded ones, so neither the thread count
  // nor the order of the chunks may show in the numbering. The three level_walk objects serve
  // every case in turn, so nothing left from one tree may reach the next.
  for (const tree_case& c : kLevelCases) {
    for (level_walk* wide : {static_cast<level_walk*>(nullptr), &two, &seven, &some}) {
      SCOPED_TRACE(std::string(c.what) + (wide == nullptr ? ", one by one" : ", on threads"));
      std::unique_ptr<wtree> t = walked_tree(c.text, wide);
      EXPECT_EQ(plain(t->nodes), c.nodes);
      EXPECT_EQ(links_of(*t), c.links);
      EXPECT_EQ(plain(t->treeLinks), c.treeLinks);
      EXPECT_EQ(t->numNodes, static_cast<int32_t>(c.nodes.size()) + 1);
    }
  }
}

// Components walked ahead of their turn from their first lines' sources,
// the roots their turns would give them, end up as the walk in order makes
// them: the first and the last among them, in an order of their own.
TEST(MergedTree, ComponentsWalkedAheadAreMovedToTheirPlaces) {
  // Six components, with seeds a, c, f, g, j and l. The lists below name some of them or, in the
  // last one, all six; those not named are left for the walk in input order.
  const char text[] = "a,b\nc,d\nb,e\nf,f\ng,h\nd,i\nj,k\ne,a\nl,m\nm,n\nn,l\n";
  const std::unique_ptr<wtree> expected = walked_tree(text);
  for (const std::vector<std::string>& ahead : {std::vector<std::string>{"l", "c", "g", "a"},
                                                {"a"},
                                                {"l"},
                                                {"g", "j", "c", "l", "a", "f"}}) {
    SCOPED_TRACE(ahead.front() + " first of " + std::to_string(ahead.size()));
    const std::unique_ptr<wtree> t = walked_tree_ahead(text, ahead);
    EXPECT_EQ(plain(t->nodes), plain(expected->nodes));
    EXPECT_EQ(links_of(*t), links_of(*expected));
    EXPECT_EQ(plain(t->treeLinks), plain(expected->treeLinks));
    ASSERT_EQ(t->components.size(), expected->components.size());
    for (size_t c = 0; c < t->components.size(); ++c) {
      const component_span &a = t->components[c], &b = expected->components[c];
      // Moving a component has to shift firstNode and firstLink to its new place, while its sizes
      // and depths stay as they were walked.
      EXPECT_EQ(
          (std::vector<int64_t>{a.firstNode, a.nodes, a.firstLink, a.links, a.depth, a.depthSum}),
          (std::vector<int64_t>{b.firstNode, b.nodes, b.firstLink, b.links, b.depth, b.depthSum}))
          << "component " << c;
    }
  }
}

TEST(MergedTree, SmallestCases) {
  // With no input the root is still there, so numNodes is 1, not 0.
  std::unique_ptr<wtree> empty = walked_tree("");
  EXPECT_EQ(empty->numNodes, 1);
  EXPECT_TRUE(empty->links.empty());
  EXPECT_TRUE(empty->treeLinks.empty());

  std::unique_ptr<wtree> single = walked_tree("a,b\n");
  EXPECT_EQ(single->numNodes, 3);
  EXPECT_EQ(links_of(*single), (links_t{{0, 1}, {1, 2}}));
  EXPECT_EQ(plain(single->treeLinks), (std::vector<int32_t>{0, 1}));

  std::unique_ptr<wtree> looped = walked_tree("a,a\n");
  EXPECT_EQ(looped->numNodes, 2);
  EXPECT_EQ(links_of(*looped), (links_t{{0, 1}, {1, 1}}));
  EXPECT_EQ(plain(looped->treeLinks), (std::vector<int32_t>{0}));
}

// The report numbers each component from 0 and leaves out the links from the root. It counts every
// link, not just tree links: 3 of the 4 input links go to the first component, which leaves 1
// remaining, and the second takes that one.
TEST(TreeReport, PrintsEachComponentsLinksAndCounts) {
  std::string text, err;
  output out(&text);
  ASSERT_TRUE(walked_tree(kWorkedExample)->printTree(out, tree_report_options(), &err)) << err;
  EXPECT_EQ(text,
            "0 : 1\n0 : 2\n1 : 2\nLinks in Tree: 3\nNodes in Tree: 3\n"
            "Links remaining overall 1\n"
            "0 : 1\nLinks in Tree: 1\nNodes in Tree: 2\nLinks remaining overall 0\n");
}

}  // namespace
