// --color through the executable: the $color attribute on the bundled
// example, on the empty graph, and its place among the other attributes.
#include <gtest/gtest.h>

#include <string>

#include "graph_reader.h"
#include "oracle.h"
#include "run_tool.h"
#include "test_support.h"
#include "write/palette.h"

namespace {

using std::string;

// The $color block of a graph file, from its leading ",\n" to its closing
// brace; empty when there is none.
string color_block(const string& graph) {
  size_t start = graph.find(",\n\t\t{\n\t\t\t@name=$color;");
  if (start == string::npos) return "";
  return graph.substr(start, graph.find("\n\t\t}", start) + 4 - start);
}

// The value line of id in the list that begins at from.
string value_line(const string& graph, const string& list, int id) {
  size_t from = graph.find(list, graph.find("@name=$color;"));
  size_t at = graph.find("{ @id=" + std::to_string(id) + ";", from);
  return graph.substr(at, graph.find('\n', at) - at);
}

string node_value(const string& graph, int id) { return value_line(graph, "@nodeValues", id); }
string link_value(const string& graph, int id) { return value_line(graph, "@linkValues", id); }
string value(int id, uint32_t color) {
  return "{ @id=" + std::to_string(id) + "; @value=" + std::to_string(color) + "; },";
}

TEST(Color, BundledExampleInBothModesWithAndWithoutLabels) {
  const struct {
    const char* fixture;
    std::vector<string> args;
    color_mode mode;
    bool labels;
  } cases[] = {
      {"network-component.graph", {"--color=component"}, color_mode::component, false},
      {"network-depth.graph", {"--color=depth"}, color_mode::depth, false},
      {"network-labels-component.graph",
       {"--color=component", "--labels"},
       color_mode::component,
       true},
      {"network-labels-depth.graph", {"-l", "--color", "depth"}, color_mode::depth, true},
  };
  const string plain = read_file(EXAMPLES_DIR "/network.graph");
  const string labelled = run_tool(tool_setup({"--labels", EXAMPLES_DIR "/network.csv"})).out;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const string expected = read_file(string(EXAMPLES_DIR "/") + c.fixture);
    std::vector<string> args = c.args;
    args.push_back(EXAMPLES_DIR "/network.csv");
    tool_run r = run_tool(tool_setup(args));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);

    // The fixture is the file without colours plus a block whose values
    // follow from the file's own tree.
    string block = color_block(expected);
    ASSERT_FALSE(block.empty());
    string without = expected;
    without.erase(without.find(block), block.size());
    EXPECT_EQ(without, c.labels ? labelled : plain);
    EXPECT_EQ(block, color_block(read_file(
                         EXAMPLES_DIR "/network-" +
                         string(c.mode == color_mode::depth ? "depth" : "component") + ".graph")));
    parsed_graph g;
    string err;
    ASSERT_TRUE(read_graph_file(expected, &g, &err)) << err;
    EXPECT_TRUE(check_colors(g, c.mode, &err)) << err;
  }
}

TEST(Color, BundledExampleValuesWorkedByHand) {
  // Components: core and hosts (nodes 1-18, four levels), lab 19-22,
  // backup 23-25, iot 26-29. Link 0 hangs the first from the root; link 1
  // is its seed, core-fra1 -> core-ams1.
  const string component = read_file(EXAMPLES_DIR "/network-component.graph");
  EXPECT_EQ(node_value(component, 0), value(0, 0x808080));
  EXPECT_EQ(node_value(component, 18), value(18, kComponentHues[0]));
  EXPECT_EQ(node_value(component, 19), value(19, kComponentHues[158]));
  EXPECT_EQ(node_value(component, 23), value(23, kComponentHues[60]));
  EXPECT_EQ(node_value(component, 27), value(27, kComponentHues[218]));
  EXPECT_EQ(link_value(component, 0), value(0, 0x808080));
  EXPECT_EQ(link_value(component, 1), value(1, kComponentHues[0]));

  // Depth 1 to 4 at ramp positions 0, 85, 170 and 255.
  const string depth = read_file(EXAMPLES_DIR "/network-depth.graph");
  EXPECT_EQ(node_value(depth, 1), value(1, kDepthRamp[0]));      // core-fra1
  EXPECT_EQ(node_value(depth, 2), value(2, kDepthRamp[85]));     // core-ams1
  EXPECT_EQ(node_value(depth, 8), value(8, kDepthRamp[170]));    // host-1042
  EXPECT_EQ(node_value(depth, 13), value(13, kDepthRamp[255]));  // host-2001
  EXPECT_EQ(node_value(depth, 25), value(25, kDepthRamp[170]));  // backup-offsite
  EXPECT_EQ(link_value(depth, 1), value(1, kDepthRamp[85]));     // to core-ams1
}

TEST(Color, EmptyGraphHasTheRootValueAndAnEmptyLinkList) {
  temp_file f("");
  const string block =
      ",\n\t\t{\n\t\t\t@name=$color;\n\t\t\t@type=int;\n\t\t\t@default=;\n"
      "\t\t\t@nodeValues=[\n\t\t\t\t{ @id=0; @value=8421504; }\n\t\t\t];\n"
      "\t\t\t@linkValues=[\n\t\t\t];\n\t\t\t@pathValues=;\n\t\t}";
  const string tail = "\n\t];\n\t@qualifiers";
  for (const char* mode : {"--color=component", "--color=depth"}) {
    SCOPED_TRACE(mode);
    tool_run r = run_tool(tool_setup({mode, f.path()}));
    EXPECT_EQ(r.status, 0);
    string expected = oracle_convert("");
    expected.insert(expected.find(tail), block);
    EXPECT_EQ(r.out, expected);

    tool_run labelled = run_tool(tool_setup({"--labels", mode, f.path()}));
    EXPECT_EQ(labelled.status, 0);
    EXPECT_NE(labelled.out.find("\t\t\t@nodeValues=[\n\t\t\t];\n\t\t\t@linkValues=;\n"
                                "\t\t\t@pathValues=;\n\t\t}" +
                                block + tail),
              string::npos);
    parsed_graph g;
    string err;
    ASSERT_TRUE(read_graph_file(labelled.out, &g, &err)) << err;
  }
}

TEST(Color, ThreeComponentsAndAPathOfKnownDepth) {
  // a-b-c-d-e is a path of depths 1-5 (nodes 1-5), x-y a pair (6, 7), z a
  // self-loop (8); the links: 0->a a->b b->c c->d d->e 0->x x->y 0->z z->z.
  temp_file f("a,b\nd,e\nx,y\nc,d\nz,z\nb,c\n");
  tool_run depth = run_tool(tool_setup({"--color=depth", f.path()}));
  tool_run component = run_tool(tool_setup({"--color=component", f.path()}));
  ASSERT_EQ(depth.status, 0);
  ASSERT_EQ(component.status, 0);
  const uint32_t* r = kDepthRamp;
  const uint32_t depthNodes[] = {kRootColor, r[0], r[63], r[127], r[191],
                                 r[255],     r[0], r[63], r[0]};
  const uint32_t depthLinks[] = {kRootColor, r[63], r[127],     r[191], r[255],
                                 kRootColor, r[63], kRootColor, r[0]};
  const uint32_t a = kComponentHues[0], b = kComponentHues[158], c = kComponentHues[60];
  const uint32_t componentNodes[] = {kRootColor, a, a, a, a, a, b, b, c};
  const uint32_t componentLinks[] = {kRootColor, a, a, a, a, kRootColor, b, kRootColor, c};
  for (int i = 0; i < 8; ++i) {  // the last value ends without a comma
    EXPECT_EQ(node_value(depth.out, i), value(i, depthNodes[i]));
    EXPECT_EQ(link_value(depth.out, i), value(i, depthLinks[i]));
    EXPECT_EQ(node_value(component.out, i), value(i, componentNodes[i]));
    EXPECT_EQ(link_value(component.out, i), value(i, componentLinks[i]));
  }
  EXPECT_EQ(node_value(depth.out, 8), "{ @id=8; @value=" + std::to_string(r[0]) + "; }");
  EXPECT_EQ(link_value(component.out, 8), "{ @id=8; @value=" + std::to_string(c) + "; }");
}

}  // namespace
