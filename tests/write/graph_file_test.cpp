/*
 * Compares the graph file with expected text byte for byte. The unchanging parts are constants,
 * and graph_file sets the counts, links and tree links between them. Three tests run the whole
 * pipeline through fast_convert; the other two build a tree with walked_tree and call
 * outputWalrusFormat themselves, to choose the buffer size or a descriptor that fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/output.h"
#include "graph/wtree.h"
#include "test_support.h"
#include "write/graph_file.h"

namespace {

const std::string kHead = "Graph\n{\n\t### metadata ###\n\t@name=;\n\t@description=;\n";
const std::string kMiddle =
    "\t@numPaths=0;\n\t@numPathLinks=0;\n\n\t### structural data ###\n\t@links=[\n";
// Node 0 alone carries $root. The text ends inside the open list of $tree_link values, which the
// tree links fill.
const std::string kAttributes =
    "\t];\n\t@paths=;\n\n\t### attribute data ###\n\t@enumerations=;\n"
    "\t@attributeDefinitions=[\n\t\t{\n\t\t\t@name=$root;\n\t\t\t@type=bool;\n"
    "\t\t\t@default=|| false ||;\n\t\t\t@nodeValues=[ { @id=0; @value=T; } ];\n"
    "\t\t\t@linkValues=;\n\t\t\t@pathValues=;\n\t\t},\n\t\t{\n\t\t\t@name=$tree_link;\n"
    "\t\t\t@type=bool;\n\t\t\t@default=|| false ||;\n\t\t\t@nodeValues=;\n\t\t\t@linkValues=[\n";
// The qualifier names attributes by position: 0 is $root and 1 is $tree_link, in the order
// kAttributes defines them.
const std::string kTail =
    "\t\t\t];\n\t\t\t@pathValues=;\n\t\t}\n\t];\n\t@qualifiers=[\n\t\t{\n"
    "\t\t\t@type=$spanning_tree;\n\t\t\t@name=$sample_spanning_tree;\n\t\t\t@description=;\n"
    "\t\t\t@attributes=[\n\t\t\t\t{ @attribute=0; @alias=$root; },\n"
    "\t\t\t\t{ @attribute=1; @alias=$tree_link; }\n\t\t\t];\n\t\t}\n\t];\n\n"
    "\t### visualization hints ###\n\t@filters=;\n\t@selectors=;\n\t@displays=;\n"
    "\t@presentations=;\n\n\t### interface hints ###\n\t@presentationMenus=;\n"
    "\t@displayMenus=;\n\t@selectorMenus=;\n\t@filterMenus=;\n\t@attributeMenus=;\n}\n";

// The pieces are joined as they are, so each brings its own tabs, commas and final newline.
std::string graph_file(const std::string& counts, const std::string& links,
                       const std::string& treeLinks) {
  return kHead + counts + kMiddle + links + kAttributes + treeLinks + kTail;
}

// Node 0 is the added root, a, b, c are 1, 2, 3 and d, e are 4, 5. Two root links and four input
// links make 6. The line "c,a" is written from 1 to 3, the way the walk met it, and link 3,
// between b and c, closes the cycle and so is missing from the tree links.
TEST(GraphFile, WorkedExampleByteForByte) {
  EXPECT_EQ(fast_convert("a,b\nb,c\nd,e\nc,a\n"), graph_file("\t@numNodes=6;\n\t@numLinks=6;\n",
                                                             "\t\t{ @source=0; @destination=1; },\n"
                                                             "\t\t{ @source=1; @destination=2; },\n"
                                                             "\t\t{ @source=1; @destination=3; },\n"
                                                             "\t\t{ @source=2; @destination=3; },\n"
                                                             "\t\t{ @source=0; @destination=4; },\n"
                                                             "\t\t{ @source=4; @destination=5; }\n",
                                                             "\t\t\t\t{ @id=0; @value=T; },\n"
                                                             "\t\t\t\t{ @id=1; @value=T; },\n"
                                                             "\t\t\t\t{ @id=2; @value=T; },\n"
                                                             "\t\t\t\t{ @id=4; @value=T; },\n"
                                                             "\t\t\t\t{ @id=5; @value=T; }\n"));
}

TEST(GraphFile, EmptyInputGivesTheOneNodeGraph) {
  std::string bytes = fast_convert("");
  EXPECT_EQ(bytes, graph_file("\t@numNodes=1;\n\t@numLinks=0;\n", "", ""));
  // The bytes already equal the expected text, so this count also guards the constants above.
  size_t lines = 0;
  for (char c : bytes) lines += c == '\n';
  EXPECT_EQ(lines, 61u);
}

// Link 0 joins the root to a, and link 1 is the loop from 1 to 1, which reaches no new node and is
// no tree link.
TEST(GraphFile, SelfLoopSeedHasOneTreeLinkWithoutComma) {
  EXPECT_EQ(fast_convert("a,a\n"), graph_file("\t@numNodes=2;\n\t@numLinks=2;\n",
                                              "\t\t{ @source=0; @destination=1; },\n"
                                              "\t\t{ @source=1; @destination=1; }\n",
                                              "\t\t\t\t{ @id=0; @value=T; }\n"));
}

TEST(GraphFile, SameBytesThroughATinyBuffer) {
  std::unique_ptr<wtree> merged = walked_tree("a,b\nb,c\nd,e\nc,a\nf,f\n");
  std::string big, tiny, err;
  // The fixed text alone exceeds 256 bytes, so the tiny buffer must be emptied several times along
  // the way.
  output bigOut(&big), tinyOut(&tiny, 256);
  ASSERT_TRUE(merged->outputWalrusFormat(bigOut, graph_file_options(), &err));
  ASSERT_TRUE(merged->outputWalrusFormat(tinyOut, graph_file_options(), &err));
  EXPECT_EQ(tiny, big);
}

TEST(GraphFile, ReportsAFailedWrite) {
  std::unique_ptr<wtree> merged = walked_tree("a,b\n");
  // Writes to descriptor -1 fail with EBADF. The test never flushes, so the writer itself has to
  // attempt the write and report it.
  output out(-1);
  std::string err;
  EXPECT_FALSE(merged->outputWalrusFormat(out, graph_file_options(), &err));
  EXPECT_EQ(err, "cannot write output: Bad file descriptor");
}

}  // namespace
