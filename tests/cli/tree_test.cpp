// --tree through the executable: the rules that ask for the walk's own tree
// write what the options they stand for write, a file with several trees
// opens as every reader of it must, and what cannot be grown fails with
// nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graph_reader.h"
#include "run_tool.h"
#include "test_support.h"

namespace {

using std::string;

// Two components, a hub, a repeated link and a self-loop.
const char kLinks[] = "a,b,4\nb,c,1\nc,a,2\nc,d,7\nd,d,1\nb,c,9\nx,y,3\ny,z,\nc,e,5\n";

TEST(Tree, AFirstRuleWritesWhatItsOptionsWrite) {
  temp_file f(kLinks);
  const struct {
    std::vector<string> tree, options;
  } cases[] = {
      {{"--tree", "bfs"}, {}},
      {{"--tree", "bfs:first:first"}, {}},
      {{"--tree", "bfs:degree:degree"}, {"--root-by", "degree", "--parent-by", "degree"}},
      {{"--tree", "bfs:=d"}, {"--root", "d"}},
      {{"--root", "d", "--tree", "bfs"}, {"--root", "d"}},
      {{"--root-by", "degree", "--tree", "bfs:first"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tree[1]);
    for (const std::vector<string>& more :
         {std::vector<string>{"-l", "--color=depth"}, std::vector<string>{"-r", "-l"},
          std::vector<string>{"-a", "3=w", "-s"}}) {
      std::vector<string> with = c.tree, without = c.options;
      for (std::vector<string>* args : {&with, &without}) {
        args->insert(args->end(), more.begin(), more.end());
        args->push_back(f.path());
      }
      tool_run a = run_tool(tool_setup(with)), b = run_tool(tool_setup(without));
      EXPECT_EQ(a.status, 0) << a.err;
      EXPECT_EQ(a.out, b.out);
      const size_t time = a.err.find("spantree: wall time");
      EXPECT_EQ(a.err.substr(0, time), b.err.substr(0, b.err.find("spantree: wall time")));
    }
  }
}

TEST(Tree, SeveralTreesAreListedAndCounted) {
  temp_file f(kLinks);
  tool_run r =
      run_tool(tool_setup({"-l", "-a", "3=w", "--color=component", "-s", "--tree", "bfs", "--tree",
                           "bfs:degree", "--tree", "max:w", "--tree", "min:w", f.path()}));
  ASSERT_EQ(r.status, 0) << r.err;
  parsed_graph g;
  string err;
  ASSERT_TRUE(read_graph_file(r.out, &g, &err)) << err;
  std::vector<string> names;
  for (const graph_qualifier& q : g.qualifiers) {
    names.push_back(q.name);
    EXPECT_EQ(q.attributes[1].first, "$tree_link");
  }
  EXPECT_EQ(names, (std::vector<string>{"$sample_spanning_tree", "$bfs_degree_first", "$max_w",
                                        "$min_w"}));
  EXPECT_EQ(g.attributes[g.qualifiers[3].attributes[1].second].name, "$tree_link_4");
  // Every link and node has its colour, the links written for the trees too.
  EXPECT_TRUE(check_colors(g, color_mode::component, &err)) << err;
  // max: 9 + 7 + 5 + 4 and 3 (y,z has no value), from a down to d and e at
  // depth 3; min: 1 + 2 + 5 + 7 and 3.
  EXPECT_NE(r.err.find("spantree: tree 3 (max:w): deepest depth 3, mean depth 1.50, weight 28\n"),
            string::npos)
      << r.err;
  EXPECT_NE(r.err.find(", weight 18\n"), string::npos) << r.err;
  EXPECT_NE(r.err.find("spantree: tree 2 (bfs:degree): deepest depth 1, mean depth 0.75\n"),
            string::npos)
      << r.err;
}

// A max or min tree given first numbers the nodes: level by level along
// it, so that the cut, the depth colours and --stats follow it. Here the
// breadth-first tree would hang c and b from a at depth 1; the maximum
// one takes b,c and a,c, and hangs b and d from c.
TEST(Tree, AWeightedFirstTreeIsTheOneTheReadersFollow) {
  temp_file f("a,b,1\na,c,5\nb,c,9\nc,d,2\nb,d,\n");
  const struct {
    std::vector<string> args;
    std::vector<string> names;  // by node number
    const char* stats;          // in --stats
  } cases[] = {
      {{"--tree", "max:w"}, {"a", "c", "b", "d"}, "deepest tree depth: 2\n"},
      {{"--tree", "max:w", "--tree", "bfs"}, {"a", "c", "b", "d"}, "mean tree depth: 1.25\n"},
      {{"--tree", "max:w", "--max-nodes", "3"}, {"a", "c", "b"}, "tree 1 (max:w): weight 16\n"},
      {{"--tree", "min:w", "--root", "d"}, {"d", "c", "a", "b"}, "tree 1 (min:w): weight 8\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + std::to_string(c.args.size()));
    std::vector<string> args = {"-l", "-a", "3=w", "-s", "--color=depth"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(f.path());
    tool_run r = run_tool(tool_setup(args));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(c.stats), string::npos) << r.err;
    parsed_graph g;
    string err;
    ASSERT_TRUE(read_graph_file(r.out, &g, &err)) << err;
    std::vector<string> names;
    for (const auto& v : g.attribute("$name")->nodeValues) {
      names.push_back(v.second.substr(1, v.second.size() - 2));
    }
    EXPECT_EQ(names, c.names);
    EXPECT_TRUE(check_colors(g, color_mode::depth, &err)) << err;
  }
  // The report lists the links as the maximum tree gathers them: c, the
  // second node, before b.
  tool_run r = run_tool(tool_setup({"-l", "-r", "-a", "3=w", "--tree", "max:w", f.path()}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Component 1: nodes 1 to 4 of the graph file\n\"a\" : \"b\"\n\"a\" : \"c\"\n"
            "\"c\" : \"b\"\n\"c\" : \"d\"\n\"b\" : \"d\"\nLinks in Tree: 5\nNodes in Tree: 4\n"
            "Links remaining overall 0\n");
}

// A cut with several trees: the first tree cuts the part as alone, and
// every further tree spans the nodes kept and the links between them, a
// root named but not kept given way to the rule for roots. Each case's
// last tree is told by its links, "parent>child" in the order of the
// children's numbers (">a" a root link).
TEST(Tree, FurtherTreesOfACutSpanThePartKept) {
  temp_file f(kLinks);
  const struct {
    std::vector<string> args;
    std::vector<string> names;  // by node number
    const char* stats;          // in --stats
    const char* last;
  } cases[] = {
      // d is kept, e and x's component are not; max takes b,c (9), c,d (7)
      // and a,b (4), not c,e (5)
      {{"--tree", "bfs", "--tree", "max:w", "--max-nodes", "4"},
       {"a", "b", "c", "d"},
       "tree 2 (max:w): deepest depth 3, mean depth 1.50, weight 20\n",
       ">a a>b b>c c>d"},
      // e was cut: its component grows from its first name
      {{"--tree", "bfs", "--tree", "bfs:=e", "--depth", "1"},
       {"a", "b", "c", "x", "y"},
       "tree 2 (bfs:=e): deepest depth 1, mean depth 0.60\n",
       ">a a>b a>c >x x>y"},
      {{"--root-by", "degree", "--tree", "bfs", "--tree", "bfs:first", "--keep", "1"},
       {"c", "b", "a", "d", "e"},
       "tree 2 (bfs:first): deepest depth 2, mean depth 1.20\n",
       "a>c a>b >a c>d c>e"},
      // z's component is dropped whole
      {{"--tree", "min:w", "--tree", "bfs:=z:degree", "--max-links", "5"},
       {"a", "c", "b"},
       "tree 2 (bfs:=z:degree): deepest depth 1, mean depth 0.67\n",
       ">a a>c a>b"},
      {{"--tree", "bfs", "--tree", "bfs:=d", "--tree", "max:w", "--max-nodes", "6"},
       {"a", "b", "c", "d", "e", "x"},
       "tree 2 (bfs:=d): deepest depth 2, mean depth 1.17\n",
       ">a a>b b>c c>d c>e >x"},
  };
  for (const auto& c : cases) {
    // The cut is the case's last two words: without the further trees, it
    // is the cut alone.
    std::vector<string> args = {"-l", "-a", "3=w", "-s"};
    std::vector<string> alone = args;
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.last);
    const auto firstTree = std::find(c.args.begin(), c.args.end(), "--tree");
    alone.insert(alone.end(), c.args.begin(), firstTree + 2);
    alone.insert(alone.end(), c.args.end() - 2, c.args.end());
    for (std::vector<string>* a : {&args, &alone}) a->push_back(f.path());
    tool_run r = run_tool(tool_setup(args)), one = run_tool(tool_setup(alone));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_NE(r.err.find(c.stats), string::npos) << r.err;
    parsed_graph g, first;
    string err;
    ASSERT_TRUE(read_graph_file(r.out, &g, &err)) << err;
    ASSERT_TRUE(read_graph_file(one.out, &first, &err)) << err;
    std::vector<string> names{""};
    for (const auto& v : g.attribute("$name")->nodeValues) {
      names.push_back(v.second.substr(1, v.second.size() - 2));
    }
    EXPECT_EQ(std::vector<string>(names.begin() + 1, names.end()), c.names);
    // The first tree and the node numbers are those of the cut alone.
    EXPECT_EQ(g.attribute("$name")->nodeValues, first.attribute("$name")->nodeValues);
    EXPECT_EQ(g.attribute("$tree_link")->linkValues, first.attribute("$tree_link")->linkValues);
    EXPECT_EQ(g.attribute("$cut")->nodeValues, first.attribute("$cut")->nodeValues);
    std::vector<string> parents(names.size());
    const graph_qualifier& q = g.qualifiers.back();
    for (const auto& v : g.attributes[q.attributes[1].second].linkValues) {
      const auto& l = g.links[static_cast<size_t>(v.first)];
      parents[static_cast<size_t>(l.second)] = names[static_cast<size_t>(l.first)];
    }
    string last;
    for (size_t n = 1; n < names.size(); ++n) {
      last += (n > 1 ? " " : "") + parents[n] + ">" + names[n];
    }
    EXPECT_EQ(last, c.last);
  }
}

TEST(Tree, TreesThatCannotBeGrownWriteNothing) {
  temp_file f("a,b,x,1.5\nb,c,y,2.5\nx,y,z,1.0\n");
  temp_dir d;
  const string target = d.path() + "/g.graph";
  const struct {
    std::vector<string> args;
    const char* message;
  } cases[] = {
      {{"--tree", "bfs", "--tree", "max:w"},
       "spantree: --tree 'max:w': no --link-attr column gives the attribute 'w'\n"},
      {{"-r", "--tree", "min:w"},
       "spantree: --tree 'min:w': no --link-attr column gives the attribute 'w'\n"},
      {{"-a", "3=s", "--tree", "max:s", "--tree", "bfs"},
       "spantree: --tree 'max:s': the attribute $s is string, not a number\n"},
      {{"-a", "3=s", "--tree", "bfs", "--tree", "min:s"},
       "spantree: --tree 'min:s': the attribute $s is string, not a number\n"},
      {{"-a", "4=r", "--tree", "bfs", "--tree", "bfs:=q"},
       "spantree: --tree 'bfs:=q': no such name in the input\n"},
      {{"-a", "4=r", "--tree", "bfs:first", "--tree", "bfs", "--root", "a", "--root", "c"},
       "spantree: --root 'a' and --root 'c' are in one component\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<string> args = c.args;
    args.insert(args.end(), {"-o", target, f.path()});
    tool_run r = run_tool(tool_setup(args));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(d.entries(), std::vector<string>{});
  }
}

}  // namespace
