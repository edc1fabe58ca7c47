// --root, --root-by and --parent-by through the executable: which node each
// tree grows from and what every node hangs from, shown by the tree report,
// the graph file and the depths of --stats, and the errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph_reader.h"
#include "run_tool.h"
#include "test_support.h"

namespace {

using std::string;

// The tree links of a --report --labels run, component after component:
// "a>b a>c | x>y" for a tree of a, b and c and one of x and y.
string tree_of(const string& report) {
  string trees;
  size_t at = 0;
  while (at < report.size()) {
    size_t end = report.find('\n', at);
    string line = report.substr(at, end - at);
    at = end + 1;
    if (line.rfind("Component ", 0) == 0 && !trees.empty()) trees += " |";
    if (line.empty() || line[0] != '"') continue;
    size_t middle = line.find("\" : \"");
    trees +=
        " " + line.substr(1, middle - 1) + ">" + line.substr(middle + 5, line.size() - middle - 6);
  }
  return trees.empty() ? trees : trees.substr(1);
}

// The two depth lines of --stats.
string depths_of(const string& err) {
  size_t from = err.find("spantree: deepest tree depth: ");
  size_t to = err.find("spantree: self-loops");
  return from == string::npos || to == string::npos ? "" : err.substr(from, to - from);
}

TEST(Root, EachCaseGrowsItsTreesFromTheirRoots) {
  const struct {
    const char* what;
    const char* text;
    std::vector<string> args;
    const char* links;  // every link of the report, tree links and others
    const char* depths;
  } cases[] = {
      {"a star given leaf first, by the first name",
       "l1,hub\nl2,hub\nhub,l3\n",
       {},
       "l1>hub hub>l2 hub>l3",
       "2\nspantree: mean tree depth: 1.25\n"},
      {"a star given leaf first, by degree",
       "l1,hub\nl2,hub\nhub,l3\n",
       {"--root-by", "degree"},
       "hub>l1 hub>l2 hub>l3",
       "1\nspantree: mean tree depth: 0.75\n"},
      {"a path from one end, its three middle nodes tied: the first named",
       "a,b\nb,c\nc,d\nd,e\n",
       {"--root-by=degree"},
       "b>a b>c c>d d>e",
       "3\nspantree: mean tree depth: 1.40\n"},
      {"a path rooted in the middle",
       "a,b\nb,c\nc,d\nd,e\n",
       {"--root", "c"},
       "c>b c>d b>a d>e",
       "2\nspantree: mean tree depth: 1.20\n"},
      {"a tie between two hubs goes to the one named first in the input",
       "a,c\nc,b\nb,d\nb,e\nc,f\n",
       {"--root-by", "degree"},
       "c>a c>b c>f b>d b>e",
       "2\nspantree: mean tree depth: 1.17\n"},
      // s: a self-loop (once) and one link, 2; r: a repeated link (each
      // time) and one more, 3.
      {"a self-loop counts once, a repeat each time",
       "s,s\ns,a\nr,b\nr,b\nr,a\n",
       {"--root-by", "degree"},
       "r>b r>b r>a a>s s>s",
       "2\nspantree: mean tree depth: 1.00\n"},
      {"two components, one --root each, given in the other order",
       "a,b\nb,c\nx,y\ny,z\n",
       {"--root", "y", "--root", "c"},
       "c>b b>a | y>x y>z",
       "2\nspantree: mean tree depth: 0.83\n"},
      {"a --root in one component, the degree rule in the others",
       "a,b\nb,c\nb,d\nx,y\ny,z\n",
       {"--root-by", "degree", "--root", "z"},
       "b>a b>c b>d | z>y y>x",
       "2\nspantree: mean tree depth: 0.86\n"},
      {"a --root that is only ever a destination, given twice",
       "p,q\nq,r\n",
       {"--root", "r", "--root", "r"},
       "r>q q>p",
       "2\nspantree: mean tree depth: 1.00\n"},
      {"a --root is the name as written, escapes and all",
       "t\\tu,v\nv,w\n",
       {"--root", "t\\tu", "--root-by", "first"},
       "t\\\\tu>v v>w",
       "2\nspantree: mean tree depth: 1.00\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temp_file f(c.text);
    for (const char* threads : {"1", "3"}) {
      std::vector<string> args = c.args;
      for (const char* a : {"-r", "-l", "-s", "-j"}) args.push_back(a);
      args.push_back(threads);
      args.push_back(f.path());
      tool_run r = run_tool(tool_setup(args));
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(tree_of(r.out), c.links);
      EXPECT_EQ(depths_of(r.err), string("spantree: deepest tree depth: ") + c.depths);
    }
  }
}

TEST(Root, RootedGraphFilesKeepTheirColoursAndTreeWhole) {
  // The depth colours follow the chosen root: node 1 is c, alone at the top.
  temp_file f("a,b\nb,c\nc,d\nd,e\n");
  tool_run r = run_tool(tool_setup({"--root", "c", "--color=depth", "-l", f.path()}));
  ASSERT_EQ(r.status, 0) << r.err;
  parsed_graph g;
  string err;
  ASSERT_TRUE(read_graph_file(r.out, &g, &err)) << err;
  EXPECT_TRUE(check_colors(g, color_mode::depth, &err)) << err;
  EXPECT_NE(r.out.find("{ @id=1; @value=\"c\"; }"), string::npos);
  EXPECT_NE(r.out.find("\t\t{ @source=0; @destination=1; },\n"
                       "\t\t{ @source=1; @destination=2; },\n"
                       "\t\t{ @source=1; @destination=3; },\n"),
            string::npos);
}

TEST(Root, EveryOutputFollowsTheParentRule) {
  // d is reached from b first, but c has the most links; the rules part,
  // and e, d come out of c in the order of its lines.
  temp_file f("a,b\na,c\nb,d\nc,e\nc,d\nc,f\nd,g\ne,g\nb,b\nc,e\n");
  const std::vector<std::vector<string>> outputs = {
      {"-l"}, {"--color=depth"}, {"--color=component", "-l"}, {"-r", "-l"}, {"--html"}, {"-r"}};
  auto run = [&](std::vector<string> args, const char* threads) {
    args.insert(args.end(), {"-s", "-j", threads, f.path()});
    tool_run r = run_tool(tool_setup(args));
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  };
  for (const std::vector<string>& output : outputs) {
    SCOPED_TRACE(output[0]);
    std::vector<string> first = output, degree = output;
    first.insert(first.end(), {"--parent-by", "first"});
    degree.insert(degree.end(), {"--parent-by", "degree"});
    const tool_run plain = run(output, "1"), byFirst = run(first, "1");
    const tool_run byDegree = run(degree, "1"), onThreads = run(degree, "3");
    EXPECT_EQ(byFirst.out, plain.out);
    EXPECT_EQ(onThreads.out, byDegree.out);
    EXPECT_NE(byDegree.out, plain.out);
    // Every node keeps its depth.
    EXPECT_EQ(depths_of(byDegree.err), depths_of(plain.err));
    EXPECT_NE(depths_of(plain.err), "");
    if (output[0].rfind("--color", 0) == 0) {
      parsed_graph g;
      string err;
      ASSERT_TRUE(read_graph_file(byDegree.out, &g, &err)) << err;
      color_mode mode = output[0] == "--color=depth" ? color_mode::depth : color_mode::component;
      EXPECT_TRUE(check_colors(g, mode, &err)) << err;
    }
  }
}

TEST(Root, RefusedRootsWriteNothing) {
  temp_file f("a,b\nb,c\nx,y\nt\tu,a\n");
  temp_dir d;
  const string target = d.path() + "/g.graph";
  const struct {
    std::vector<string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--root", "q"}, 1, "spantree: --root 'q': no such name in the input\n"},
      // A name on a skipped line only, and -d's escape, which names do not
      // take.
      {{"--root", "#c", "-c", "#"}, 1, "spantree: --root '#c': no such name in the input\n"},
      // Messages show a backslash as \\, so that they name the exact bytes.
      {{"--root", "t\\tu"}, 1, "spantree: --root 't\\\\tu': no such name in the input\n"},
      {{"--root", "x", "--root", "c", "--root", "a"},
       1,
       "spantree: --root 'c' and --root 'a' are in one component\n"},
      {{"--root", "a", "--root-by", "degree", "--root", "b"},
       1,
       "spantree: --root 'a' and --root 'b' are in one component\n"},
      {{"--root="}, 2, "spantree: the --root name must not be empty\nTry 'spantree --help'.\n"},
      {{"--root-by", "hub"},
       2,
       "spantree: option '--root-by' takes 'first' or 'degree', not 'hub'\n"
       "Try 'spantree --help'.\n"},
      {{"--parent-by", "hub"},
       2,
       "spantree: option '--parent-by' takes 'first' or 'degree', not 'hub'\n"
       "Try 'spantree --help'.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    for (bool toFile : {false, true}) {
      std::vector<string> args = c.args;
      if (toFile) {
        args.push_back("-o");
        args.push_back(target);
      }
      args.push_back(f.path());
      tool_run r = run_tool(tool_setup(args));
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.err, c.message);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(d.entries(), std::vector<string>{});
    }
  }
}

TEST(Root, HelpNamesTheOptions) {
  tool_run help = run_tool(tool_setup({"--help"}));
  for (const char* option : {"--root NAME", "--root-by RULE", "--parent-by RULE", "degree"}) {
    EXPECT_NE(help.out.find(option), string::npos) << option;
  }
}

}  // namespace
