// The executable end to end: bytes on standard output, messages on standard
// error and the exit status.
#include <gtest/gtest.h>

#include <string>

#include "oracle.h"
#include "run_tool.h"
#include "test_support.h"

namespace {

using std::string;

const string kExample = "a,b\nb,c\nd,e\nc,a\n";

TEST(Cli, WritesTheGraphFileOfTheInput) {
  temp_file f(kExample);
  tool_run r = run_tool({{f.path()}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, oracle_convert(kExample));
}

TEST(Cli, EmptyFileGivesTheOneNodeGraph) {
  temp_file f("");
  tool_run r = run_tool({{f.path()}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kNoLinksWarning);
  EXPECT_EQ(r.out, oracle_convert(""));
}

TEST(Cli, BundledExample) {
  tool_run r = run_tool({{EXAMPLES_DIR "/network.csv"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, read_file(EXAMPLES_DIR "/network.graph"));
}

}  // namespace
