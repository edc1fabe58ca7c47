// --keep, --depth, --max-nodes and --max-links through the executable: the
// part kept is a graph file of its own, the same on every thread count, told
// by --stats and a warning; a cut that keeps everything changes no byte.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "graph_reader.h"
#include "run_tool.h"
#include "test_support.h"

namespace {

using std::string;

// A graph of one large component, hubs and a long tail, and many small
// ones, seeded.
string mixed_graph() {
  // The standard fixes the sequence of mt19937, and the remainder is taken directly rather than
  // through a distribution, whose results may differ between libraries, so two calls give the same
  // text.
  std::mt19937 rng(11);
  string text;
  for (int i = 1; i < 3000; ++i) {
    // The choice of hubs widens with i, from h0 alone up to i = 49 to h0 to h59 at i = 2999, so
    // low-numbered hubs can gather the most links.
    const int hub = static_cast<int>(rng() % static_cast<unsigned>(1 + i / 50));
    text += "h" + std::to_string(hub) + ",n" + std::to_string(i) + "\n";
    // Without these second links a node n would hang from one hub alone, and the hubs would stay
    // separate stars.
    if (i % 3 == 0) text += "n" + std::to_string(i) + ",n" + std::to_string(rng() % 3000) + "\n";
  }
  // These 400 components share no name with the links above: 100 have three nodes, such as s0a,
  // s0b and s0c, and 300 have two.
  for (int i = 0; i < 400; ++i) {
    text += "s" + std::to_string(i) + "a,s" + std::to_string(i) + "b\n";
    if (i % 4 == 0) text += "s" + std::to_string(i) + "b,s" + std::to_string(i) + "c\n";
  }
  return text;
}

std::vector<string> with(std::vector<string> args, const string& path) {
  args.push_back(path);
  return args;
}

TEST(KeepCli, ThePartIsAGraphFileOfItsOwnOnEveryThreadCount) {
  temp_file input(mixed_graph());
  // The last argument of a row steers the checks below: --report and --html end them early,
  // --color=depth picks the depth check, and with anything else last a $color is checked as
  // component colours.
  const std::vector<std::vector<string>> cuts = {
      {"--max-nodes", "500", "--labels", "--color=depth"},
      {"--root-by", "degree", "--keep", "3", "--depth", "2", "--color=component"},
      {"--root", "n77", "--keep", "1", "--depth", "2", "--labels"},
      {"--max-links", "700", "--keep", "50", "--report"},
      {"--parent-by", "degree", "--root-by", "degree", "--max-nodes", "400", "--labels"},
      {"--max-nodes", "300", "--html"},
      {"--parent-by", "degree", "--depth", "2", "--html"},
      // further trees grown over the part
      {"--tree", "bfs", "--tree", "bfs:degree:degree", "--depth", "2", "--color=depth"},
      {"--root-by", "degree", "--tree", "bfs", "--tree", "bfs:first", "--max-nodes", "300",
       "--html"},
  };
  for (const auto& args : cuts) {
    string what;
    for (const string& a : args) what += a + " ";
    SCOPED_TRACE(what);
    const tool_run one = run_tool(tool_setup(with(with(args, "-j1"), input.path())));
    ASSERT_EQ(one.status, 0) << one.err;
    for (const char* threads : {"-j2", "-j7"}) {
      const tool_run many = run_tool(tool_setup(with(with(args, threads), input.path())));
      EXPECT_EQ(many.status, 0);
      EXPECT_TRUE(many.out == one.out) << threads;
    }
    // The limits of a row must really cut something from mixed_graph, or there is no warning to
    // find.
    EXPECT_NE(one.err.find("spantree: warning: kept a part of the graph: dropped "), string::npos)
        << one.err;
    if (args.back() == "--report" || args.back() == "--html") continue;
    parsed_graph g;
    string err;
    // Parsing the one-thread output is enough, as the others were compared with it byte for byte.
    ASSERT_TRUE(read_graph_file(one.out, &g, &err)) << err;
    const graph_attribute* cut = g.attribute("$cut");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->type, "int");
    for (const graph_attribute& a : g.attributes) {
      if (a.name == "$color") {
        EXPECT_TRUE(check_colors(
            g, args.back() == "--color=depth" ? color_mode::depth : color_mode::component, &err))
            << err;
      }
    }
  }
}

TEST(KeepCli, AnEgoNetworkAndWhatStatsTell) {
  // alice's neighbours and theirs, of the larger component; the other dropped.
  temp_file input("alice,bob\nbob,carol\ncarol,dave\nalice,erin\nerin,carol\nx,y\ndave,dave\n");
  const tool_run r = run_tool(tool_setup(
      {"--root", "alice", "--keep", "1", "--depth", "1", "-r", "-l", "-s", input.path()}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Component 1: nodes 1 to 3 of the graph file\n"
            "\"alice\" : \"bob\"\n"
            "\"alice\" : \"erin\"\n"
            "Links in Tree: 2\nNodes in Tree: 3\nLinks remaining overall 0\n");
  const string err = r.err.substr(0, r.err.find("spantree: wall time"));
  // Lines, links, names and self-loops count the whole input, so dave's self-loop shows although
  // dave is dropped; components and depths describe the part kept. Depth 1 keeps alice, bob and
  // erin with 2 of the 7 links, and the mean depth is (0 + 1 + 1) / 3 = 0.67.
  EXPECT_EQ(err,
            "spantree: warning: kept a part of the graph: dropped 4 nodes, 5 links and 1 whole "
            "component\n"
            "spantree: lines: 7\nspantree: links: 7\nspantree: lines skipped: 0\n"
            "spantree: comment lines skipped: 0\nspantree: distinct names: 7\n"
            "spantree: nodes dropped: 4\nspantree: links dropped: 5\n"
            "spantree: components dropped: 1\nspantree: components: 1\n"
            "spantree: largest component: 3 nodes, 2 links\nspantree: tree links: 2\n"
            "spantree: non-tree links: 0\nspantree: deepest tree depth: 1\n"
            "spantree: mean tree depth: 0.67\nspantree: self-loops: 1\n");
}

TEST(KeepCli, ACutThatKeepsEverythingChangesNoByte) {
  temp_file input(mixed_graph());
  for (const char* extra : {"", "--labels", "--html"}) {
    std::vector<string> plain = {input.path()};
    // The empty entry stands for a run with no extra option and must not become an argument
    // itself.
    if (*extra != '\0') plain.push_back(extra);
    std::vector<string> all = plain;
    // The graph has at most 3960 nodes and 4498 links, well below these limits.
    all.insert(all.end(), {"--keep", "100000", "--depth", "100000", "--max-nodes", "100000",
                           "--max-links", "100000"});
    const tool_run a = run_tool(tool_setup(plain)), b = run_tool(tool_setup(all));
    EXPECT_EQ(b.status, 0);
    EXPECT_TRUE(a.out == b.out) << extra;
    EXPECT_EQ(b.err, "");
  }
}

}  // namespace
