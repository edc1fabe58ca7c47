// Lines far longer than the read block, through the executable: a line of
// hundreds of megabytes is read whole, and under an address-space limit the
// line buffer grows without copying, and a line that does not fit ends the
// run with the usual message.
#include <gtest/gtest.h>

#include <string>

#include "oracle.h"
#include "run_tool.h"
#include "test_support.h"

namespace {

using std::string;

TEST(LongLines, ALineOfSeveralHundredMegabytes) {
  string line = "a," + string(300u << 20, 'x');
  temp_file f(line + "\n" + "b,a\n");
  tool_run r = run_tool(tool_setup({f.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, oracle_convert("a,x\nb,a\n"));
  RecordProperty("max_resident_kb", static_cast<int>(r.maxResidentKb));
}

// The sanitizers cannot start under such a limit.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(LongLines, ALineFitsInOneAndAHalfTimesItsLength) {
  // Grown by copying, the buffer of a 128 MiB line needed its old and its
  // new self side by side: 384 MiB.
  tool_setup setup;
  setup.input = string(128u << 20, 'x') + "\na,b\n";
  setup.addressSpaceLimit = 192L << 20;
  tool_run r = run_tool(setup);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, oracle_convert("a,b\n"));
}

TEST(LongLines, ALineBeyondTheMemoryIsReported) {
  tool_setup setup({"-"});
  setup.input = string(96u << 20, '\0');
  expect_out_of_memory(setup);
}
#endif

}  // namespace
