// --link-attr and --nodes through the executable: link attributes named
// by number and by the header, on every thread count, node attributes
// from a compressed table, and every error with its exact message and
// status, nothing written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compressor.h"
#include "graph_reader.h"
#include "run_tool.h"
#include "test_support.h"
#include "write/palette.h"

namespace {

using std::string;

// The (id, value) list of the link or node values of the attribute named
// name in the graph file text.
std::vector<std::pair<int64_t, string>> values_of(const string& text, const string& name,
                                                  bool nodes) {
  // A text that cannot be parsed is recorded as a failure, and the lookup then goes on with
  // whatever g holds.
  parsed_graph g;
  string err;
  EXPECT_TRUE(read_graph_file(text, &g, &err)) << err;
  // A missing attribute is a failure of its own, so that a test expecting an empty list cannot
  // pass by mistake. ADD_FAILURE is used because GoogleTest's fatal assertions work only in
  // functions that return void.
  const graph_attribute* a = g.attribute(name);
  if (a == nullptr) {
    ADD_FAILURE() << "no attribute " << name;
    return {};
  }
  return nodes ? a->nodeValues : a->linkValues;
}

std::vector<std::pair<int64_t, string>> link_values(const string& text, const string& name) {
  return values_of(text, name, false);
}

TEST(LinkAttr, ColumnsByNumberAndByHeaderNameOnEveryThreadCount) {
  temp_dir d;
  // AS relationships: provider|customer|-1, peers|0; a comment and a line
  // without the column.
  write_file(d.path() + "/rel.txt", "# as-rel\n1|11537|-1\n11537|2|0\n2|1|-1|x\n3|1\n1|11537|0\n");
  // An empty field gives its link no value. The links are 1 a-b, 2 a-c (from the line c,a) and 3
  // b-c, so weight is missing on 3 and kind on 2.
  write_file(d.path() + "/h.csv", "from,to,weight,kind\na,b,0.5,x\nb,c,,y\nc,a,2.25,\n");
  // The same lists are expected from one thread and from four, so the way the input is divided
  // must not change link numbers or values.
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    tool_run r = run_tool(
        tool_setup({"-j", threads, "-d", "|", "-c", "#", "-a", "3=rel", d.path() + "/rel.txt"}));
    ASSERT_EQ(r.status, 0) << r.err;
    // Neither the line without a third column nor the one with a fourth gives a warning. The
    // second 1|11537 is a link of its own, number 4 with value 0, while link 3, from 3|1, has no
    // value and is left out of the list.
    EXPECT_EQ(r.err, "");
    // Nodes 1 (1), 2 (11537), 3 (2), 4 (3): 1's links in input order,
    // 2|1 and 3|1 against it, then 11537|2.
    EXPECT_EQ(link_values(r.out, "$rel"),
              (std::vector<std::pair<int64_t, string>>{{1, "-1"}, {2, "-1"}, {4, "0"}, {5, "0"}}));
    EXPECT_EQ(link_values(r.out, "$reversed"),
              (std::vector<std::pair<int64_t, string>>{{2, "T"}, {3, "T"}}));
    r = run_tool(
        tool_setup({"-j", threads, "--header", "-a", "weight", "-a", "4=k", d.path() + "/h.csv"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(link_values(r.out, "$weight"),
              (std::vector<std::pair<int64_t, string>>{{1, "0.5"}, {2, "2.25"}}));
    // The name after = replaces the header's "kind". Text values are written in quotes, and the
    // numbers of $weight above without them.
    EXPECT_EQ(link_values(r.out, "$k"),
              (std::vector<std::pair<int64_t, string>>{{1, "\"x\""}, {3, "\"y\""}}));
  }
}

TEST(NodeTable, ACompressedTableGivesNodeValuesAndWarnings) {
  temp_dir d;
  write_file(d.path() + "/deps.csv", "libc6,gcc\napt,libc6\n");
  // The first line names the columns. ghost appears in no link and apt has two rows, one case for
  // each of the two warnings.
  write_file(d.path() + "/nodes.csv.gz",
             compress(compression::gzip,
                      "package,section,size\napt,admin,4\nlibc6,libs,13\n"
                      "ghost,x,1\napt,again,5\n"));
  // -a may name a column that also holds an end of the link: column 2 is the destination here, so
  // $dep repeats the destination's name.
  tool_run r = run_tool(
      tool_setup({"--nodes", d.path() + "/nodes.csv.gz", "-a", "2=dep", d.path() + "/deps.csv"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const string table = "spantree: warning: '" + d.path() + "/nodes.csv.gz': ";
  // Each kind of problem gets one line with a count, and the run still ends with status 0.
  EXPECT_EQ(r.err, table + "1 row names a node that no link holds, not added ('ghost')\n" + table +
                       "1 row names a node again; its first row is kept\n");
  // Nodes 1 libc6, 2 gcc, 3 apt.
  EXPECT_EQ(values_of(r.out, "$section", true),
            (std::vector<std::pair<int64_t, string>>{{1, "\"libs\""}, {3, "\"admin\""}}));
  // apt keeps the 4 of its first row, not the 5 of its second, and gcc, which has no row, gets no
  // value.
  EXPECT_EQ(values_of(r.out, "$size", true),
            (std::vector<std::pair<int64_t, string>>{{1, "13"}, {3, "4"}}));
  EXPECT_EQ(link_values(r.out, "$dep"),
            (std::vector<std::pair<int64_t, string>>{{1, "\"gcc\""}, {2, "\"libc6\""}}));
}

TEST(ColorBy, LinkAndNodeAttributesColourNodesAndLinks) {
  temp_dir d;
  write_file(d.path() + "/rel.txt", "1|2|-1\n2|3|0\n3|1|-1\n4|1\n");
  // The table has a header line and uses the same separator as the edge list. t1 occurs twice and
  // t2 once, so t1 takes the first colour; node 4 has no row and stays grey.
  write_file(d.path() + "/nodes.txt", "as|tier\n1|t1\n3|t2\n2|t1\n");
  tool_run r = run_tool(tool_setup({"-d", "|", "-a", "3=rel", "--nodes", d.path() + "/nodes.txt",
                                    "--color-by", "rel", d.path() + "/rel.txt"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // Nodes 1 (1), 2 (2), 3 (3), 4 (4); links 0 root, 1 1-2 (-1), 2 1-3 (-1),
  // 3 1-4 (none), 4 2-3 (0). -1 is the more frequent value.
  const string grey = std::to_string(kRootColor), first = std::to_string(component_color(0)),
               second = std::to_string(component_color(1));
  using values = std::vector<std::pair<int64_t, string>>;
  EXPECT_EQ(values_of(r.out, "$color", false),
            (values{{0, grey}, {1, first}, {2, first}, {3, grey}, {4, second}}));
  // With a link attribute, the expected colour of a node is that of the link that leads to it from
  // the root's side: nodes 2 and 3 hang from 1 by links of value -1, and node 4 by one without a
  // value.
  EXPECT_EQ(values_of(r.out, "$color", true),
            (values{{0, grey}, {1, grey}, {2, first}, {3, first}, {4, grey}}));
  r = run_tool(tool_setup({"-d", "|", "-a", "3=rel", "--nodes", d.path() + "/nodes.txt",
                           "--color-by", "tier", d.path() + "/rel.txt"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(values_of(r.out, "$color", true),
            (values{{0, grey}, {1, first}, {2, first}, {3, second}, {4, grey}}));
  // With a node attribute it is the other way round: a link has the colour of the node it leads
  // to. Link 2 runs from 1 to 3 and takes the colour of t2, though its input line was 3|1.
  EXPECT_EQ(values_of(r.out, "$color", false),
            (values{{0, grey}, {1, first}, {2, second}, {3, grey}, {4, second}}));
}

TEST(LinkAttr, APartKeptKeepsItsLinksValues) {
  temp_dir d;
  // Two components, a to e and x to z. The line a,c puts c at depth 1, so --depth 1 cuts off d, e
  // and z.
  write_file(d.path() + "/l.csv", "a,b,1\nb,c,2\nc,d,3\nd,e,4\na,c,5\nx,y,6\ny,z,7\n");
  // The rows name d, which both cuts drop, and y, which only --max-nodes 3 drops. A value must go
  // with its node, and Y must follow y to its number in the smaller graph, 5.
  write_file(d.path() + "/n.csv", "n,k\ny,Y\nd,D\n");
  using values = std::vector<std::pair<int64_t, string>>;
  const struct {
    std::vector<string> keep;
    values links, nodes;
  } kCases[] = {
      // a, b, c of the first component and x, y of the second: the links
      // a-b, a-c, b-c and x-y.
      {{"--depth", "1"}, {{1, "1"}, {2, "5"}, {3, "2"}, {5, "6"}}, {{5, "\"Y\""}}},
      // a, b, c alone.
      {{"--max-nodes", "3"}, {{1, "1"}, {2, "5"}, {3, "2"}}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keep[0]);
    std::vector<string> args = c.keep;
    for (const string& a :
         {string("-a"), string("3"), string("--nodes"), d.path() + "/n.csv", d.path() + "/l.csv"}) {
      // The same attribute options and input follow each cut, so the cases differ only in what is
      // kept.
      args.push_back(a);
    }
    tool_run r = run_tool(tool_setup(args));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(link_values(r.out, "$col3"), c.links);
    EXPECT_EQ(values_of(r.out, "$k", true), c.nodes);
  }
}

TEST(LinkAttr, ErrorsAreReportedWithTheirStatusAndNothingIsWritten) {
  temp_dir d;
  const string csv = d.path() + "/h.csv";
  write_file(csv, "from,to,w,color\na,b,1,x\nb,c,x1,y\n");
  const string n1 = d.path() + "/n1.csv", n2 = d.path() + "/n2.csv";
  write_file(n1, "n,kind\na,x\n");
  write_file(n2, "n,w,kind:int\na,1,z\n");
  const string out = d.path() + "/out.graph";
  const string usage = "Try 'spantree --help'.\n";
  // Status 2 goes with a command line that is wrong in itself and ends with the usage hint. Status
  // 1 goes with errors that show only once names are matched with the inputs or the files are
  // read, and has no hint. A plain "3" without a header is named col3, which is why it clashes
  // with "4=col3".
  const struct {
    std::vector<string> args;
    int status;
    string err;
  } kCases[] = {
      {{"-a", "w", csv}, 2, "spantree: --link-attr 'w': a column by name needs --header\n" + usage},
      {{"-a", "3", "-a", "4=col3", csv},
       2,
       "spantree: --link-attr '3' and --link-attr '4=col3' both name the attribute $col3\n" +
           usage},
      {{"-a", "3=reversed", csv},
       2,
       "spantree: --link-attr '3=reversed' names the attribute $reversed, which spantree writes "
       "itself\n" +
           usage},
      {{"-a", "3=", csv},
       2,
       "spantree: --link-attr '3=': the column and the name must not be empty\n" + usage},
      {{"--header", "-a", "hops", csv},
       1,
       "spantree: '" + csv + "' line 1: the header has no column 'hops' (--link-attr 'hops')\n"},
      {{"--header", "-a", "4", csv},
       1,
       "spantree: '" + csv +
           "' line 1: --link-attr '4' names the attribute $color, which spantree writes itself\n"},
      {{"--header", "-a", "w:int", csv},
       1,
       "spantree: '" + csv + "' line 3: 'x1' is not an int, as $w must be\n"},
      {{"-a", "3", "--color-by", "w", "--html", csv},
       1,
       "spantree: --color-by 'w': no --link-attr or --nodes column gives that attribute\n"},
      {{"--nodes", n1, "--nodes", n2, csv},
       1,
       "spantree: '" + n1 + "' line 1 and '" + n2 + "' line 1 both name the attribute $kind\n"},
      {{"-a", "3=w", "--nodes", n2, csv},
       1,
       "spantree: '" + n2 +
           "' line 1: the column 'w' names the attribute $w, which a --link-attr names too\n"},
      {{"--nodes", n2, csv},
       1,
       "spantree: '" + n2 + "' line 2: 'z' is not an int, as $kind must be\n"},
      {{"--nodes", d.path() + "/none.csv", csv},
       1,
       "spantree: cannot read '" + d.path() + "/none.csv': No such file or directory\n"},
      {{"-a", "3", "--color-by", "col3", "--color=depth", csv},
       2,
       "spantree: --color-by and --color cannot be used together\n" + usage},
      {{"-a", "3", "--color-by", "col3", "-r", csv},
       2,
       "spantree: --color-by and --report cannot be used together\n" + usage},
      {{"-a", "3", "--color-by", "w", csv},
       1,
       "spantree: --color-by 'w': no --link-attr or --nodes column gives that attribute\n"},
      {{"-a", "3=w:double", csv},
       1,
       "spantree: '" + csv + "' line 1: 'w' is not a double, as $w must be\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // The output goes to a file in the same directory as the inputs, so that anything a failed run
    // left behind would show up in the listing below.
    std::vector<string> args = {"-o", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    tool_run r = run_tool(tool_setup(args));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    // Just the three input files: neither out.graph nor a temporary file may remain.
    EXPECT_EQ(d.entries(), (std::vector<string>{"h.csv", "n1.csv", "n2.csv"}));
  }
}

}  // namespace
