/*
 * Loads small CSV graphs into a merged tree and checks the colours that node_colors and link_color
 * give them. Some tests compare the colour vectors with palette entries worked out by hand. Others
 * write the graph with those colours, parse the bytes with read_graph_file and let check_colors
 * judge the result against the tree. The last test feeds that parser and checker damaged files,
 * because the random test proves something only if they can fail.
 */
#include "write/node_colors.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/output.h"
#include "graph/wtree.h"
#include "graph_reader.h"
#include "test_support.h"
#include "write/graph_file.h"
#include "write/palette.h"

namespace {

using std::string;

// The merged tree of text, through the real loader and walk.
struct merged_graph {
  // merged is bound to *tree, and members are initialised in declaration order, so tree must stay
  // declared before merged.
  explicit merged_graph(const string& text) : tree(walked_tree(text)), merged(*tree) {}
  string write(color_mode mode, size_t bufferSize = output::kDefaultBuffer) const {
    // The options hold only a pointer to this vector, so it has to live until outputWalrusFormat
    // returns.
    std::vector<uint32_t> colors = node_colors(merged, mode);
    string bytes, err;
    output out(&bytes, bufferSize);
    graph_file_options how;
    how.colors = &colors;
    EXPECT_TRUE(merged.outputWalrusFormat(out, how, &err)) << err;
    return bytes;
  }
  std::unique_ptr<wtree> tree;
  const wtree& merged;
};

// A path of five nodes a-b-c-d-e (depths 1 to 5; after the seed line its
// links come out of order), a pair x-y and a lone self-loop z: final nodes
// a..e 1-5, x 6, y 7, z 8.
const string kThreeComponents = "a,b\nd,e\nx,y\nc,d\nz,z\nb,c\n";

TEST(NodeColors, ComponentsAndDepthsOfAKnownGraph) {
  merged_graph g(kThreeComponents);
  ASSERT_EQ(g.merged.numNodes, 9);
  // Component k takes the top 8 bits of the low 32 bits of k * 2654435769. Component 0 gives 0,
  // component 1 gives 158 and component 2 wraps round to 60.
  const uint32_t first = kComponentHues[0], second = kComponentHues[158],
                 third = kComponentHues[60];  // (2 * 2654435769) mod 2^32 >> 24
  EXPECT_EQ(node_colors(g.merged, color_mode::component),
            (std::vector<uint32_t>{kRootColor, first, first, first, first, first, second, second,
                                   third}));
  // The deepest level is 5: depths 1..5 at ramp positions 0, 63, 127, 191, 255.
  const uint32_t* r = kDepthRamp;
  // The deepest level is taken over the whole graph, not per component: y is the deepest node of
  // its own pair but at depth 2 of 5 gets (2 - 1) * 255 / 4 = 63, not 255.
  EXPECT_EQ(
      node_colors(g.merged, color_mode::depth),
      (std::vector<uint32_t>{kRootColor, r[0], r[63], r[127], r[191], r[255], r[0], r[63], r[0]}));
  EXPECT_TRUE(node_colors(g.merged, color_mode::none).empty());
}

TEST(NodeColors, LinksTakeTheColourOfTheirDestination) {
  // Links of the merged tree: 0->a, a->b, b->c, c->d, d->e, 0->x, x->y, 0->z, z->z.
  merged_graph g(kThreeComponents);
  std::vector<uint32_t> colors = node_colors(g.merged, color_mode::depth);
  std::vector<uint32_t> links;
  for (const wlink& l : g.merged.links)
    links.push_back(link_color(colors, l.source, l.destination));
  const uint32_t* r = kDepthRamp;
  // Links that leave the root are the exception: 0->a, 0->x and 0->z are root grey, not the colour
  // of a, x or z. The self-loop z->z has a real source and so takes z's own r[0]. The comparison
  // is by position, so it also fixes the order of the links.
  EXPECT_EQ(links, (std::vector<uint32_t>{kRootColor, r[63], r[127], r[191], r[255], kRootColor,
                                          r[63], kRootColor, r[0]}));
}

// Both nodes sit at depth 1, so the deepest level is 1 and scaling by deepest - 1 would divide by
// zero. The expected answer is entry 0.
TEST(NodeColors, OneLevelUsesTheStartOfTheRamp) {
  merged_graph g("a,a\nb,b\n");
  EXPECT_EQ(node_colors(g.merged, color_mode::depth),
            (std::vector<uint32_t>{kRootColor, kDepthRamp[0], kDepthRamp[0]}));
}

TEST(NodeColors, WrittenColoursFollowTheTreeOnRandomGraphs) {
  // The fixed seed makes a failing round repeat with the same build.
  std::mt19937 rng(20261222);
  for (int round = 0; round < 60; ++round) {
    string text;
    uint64_t names = 2 + rng() % 300;
    // m is drawn once, from 0 to 399, so some rounds may have no links at all. Few names with many
    // links give repeated links and self-loops.
    for (uint64_t i = 0, m = rng() % 400; i < m; ++i) {
      text += "n" + std::to_string(rng() % names) + ",n" + std::to_string(rng() % names) + "\n";
    }
    merged_graph g(text);
    for (color_mode mode : {color_mode::component, color_mode::depth}) {
      SCOPED_TRACE(text);
      string bytes = g.write(mode);
      // The smallest buffer splits the output at other places; the bytes must not depend on where
      // it is split.
      EXPECT_EQ(g.write(mode, output::kMinBuffer), bytes);
      parsed_graph parsed;
      string err;
      ASSERT_TRUE(read_graph_file(bytes, &parsed, &err)) << err;
      EXPECT_TRUE(check_colors(parsed, mode, &err)) << err;
    }
  }
}

TEST(NodeColors, TheCheckCatchesWrongColoursAndBrokenFiles) {
  merged_graph g(kThreeComponents);
  const string good = g.write(color_mode::depth);
  // Edits a copy, so good stays intact for the other cases, and changes only the first match. If
  // from is absent, the expectation reports it before replace throws on npos.
  auto replaced = [&good](const string& from, const string& to) {
    string bytes = good;
    size_t at = bytes.find(from);
    EXPECT_NE(at, string::npos) << from;
    return bytes.replace(at, from.size(), to);
  };
  // Link 2 is b->c; c is at depth 3 of 5, hence ramp entry 127. The text must match the written
  // line to the tab, or replaced finds nothing.
  const string link2 = "\t\t\t\t{ @id=2; @value=" + std::to_string(kDepthRamp[127]) + "; },\n";
  // parses tells which stage must object: false means read_graph_file refuses the file, true means
  // it reads and check_colors decides.
  const struct {
    const char* what;
    string bytes;
    color_mode mode;
    bool parses;
  } cases[] = {
      {"as written", good, color_mode::depth, true},
      {"the other mode", good, color_mode::component, true},
      {"a link of the wrong colour", replaced(link2, "\t\t\t\t{ @id=2; @value=1; },\n"),
       color_mode::depth, true},
      {"a link value missing", replaced(link2, ""), color_mode::depth, true},
      {"a comma missing", replaced(link2, "\t\t\t\t{ @id=2; @value=1; }\n"), color_mode::depth,
       false},
      {"a value not an int", replaced(link2, "\t\t\t\t{ @id=2; @value=T; },\n"), color_mode::depth,
       false},
      {"a qualifier naming a missing attribute", replaced("@attribute=1;", "@attribute=4;"),
       color_mode::depth, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    parsed_graph parsed;
    string err;
    ASSERT_EQ(read_graph_file(c.bytes, &parsed, &err), c.parses) << err;
    if (c.parses) {
      // Both parts are needed: the second case has the good bytes but is checked in the wrong
      // mode, so it must be rejected too.
      bool right = c.bytes == good && c.mode == color_mode::depth;
      EXPECT_EQ(check_colors(parsed, c.mode, &err), right) << err;
    }
  }
}

}  // namespace
