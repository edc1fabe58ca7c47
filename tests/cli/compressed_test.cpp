// Compressed input through the executable, with fixtures made by the
// command-line tools: gzip, zstd, xz and bzip2 files and pipes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "oracle.h"
#include "run_tool.h"
#include "test_support.h"

namespace {

using std::string;

const string kLinks = "a,b\nb,c\nd,e\nc,a\n";
const string kMore = "e,f\nb,x\n";

struct tool {
  const char* name;
  const char* compress;  // a shell command from standard input to standard output
};
const tool kTools[] = {
    {"gzip", "gzip -c"}, {"zstd", "zstd -q -c"}, {"xz", "xz -c"}, {"bzip2", "bzip2 -c"}};

// The bytes of text compressed by command, run by the shell in dir.
string packed(const temp_dir& dir, const char* command, const string& text) {
  string in = dir.path() + "/in", out = dir.path() + "/out";
  write_file(in, text);
  string line = string(command) + " < '" + in + "' > '" + out + "'";
  if (std::system(line.c_str()) != 0) throw std::runtime_error("failed: " + line);
  return read_file(out);
}

// Runs spantree on the file as FILE and, through a pipe, as standard input.
std::vector<tool_run> run_both_ways(const string& path) {
  tool_setup piped({"-"});
  piped.wrapper = {"sh", "-c", "cat \"$0\" | \"$@\"", path};
  return {run_tool({{path}}), run_tool(piped)};
}

TEST(CliCompressed, EachFormatThroughFileAndPipeWhateverItsName) {
  temp_dir d;
  for (const tool& t : kTools) {
    SCOPED_TRACE(t.name);
    // No suffix: the name is neither needed nor trusted.
    string path = d.path() + "/links.csv";
    write_file(path, packed(d, t.compress, kLinks));
    for (const tool_run& r : run_both_ways(path)) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, oracle_convert(kLinks));
    }
    // Streams one after another, as the tool itself writes them.
    write_file(path, packed(d, t.compress, kLinks) + packed(d, t.compress, kMore));
    for (const tool_run& r : run_both_ways(path)) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, oracle_convert(kLinks + kMore));
    }
  }
}

TEST(CliCompressed, TextNamedLikeACompressedFileIsText) {
  temp_dir d;
  const string text = "BZh9,x\n\x1f\x8b,y\nx,y\n";
  string path = d.path() + "/links.csv.gz";
  write_file(path, text);
  for (const tool_run& r : run_both_ways(path)) {
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, oracle_convert(text));
  }
}

TEST(CliCompressed, DamagedDataFailsAndWritesNothing) {
  temp_dir d;
  string path = d.path() + "/links.csv";
  for (const tool& t : kTools) {
    SCOPED_TRACE(t.name);
    string whole = packed(d, t.compress, kLinks);
    write_file(path, whole.substr(0, whole.size() - 1));
    const string cut = string(t.name) + " data: unexpected end of compressed data\n";
    std::vector<tool_run> runs = run_both_ways(path);
    EXPECT_EQ(runs[0].err, "spantree: cannot read '" + path + "': " + cut);
    EXPECT_EQ(runs[1].err, "spantree: cannot read standard input: " + cut);
    for (const tool_run& r : runs) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
    }
  }

  struct {
    string bytes, err;
  } cases[] = {
      {packed(d, "gzip -c", kLinks) + string(100, '\0'), ""},
      {packed(d, "gzip -c", kLinks) + "junk",
       "gzip data: trailing garbage after the compressed data"},
      {packed(d, "bzip2 -c", kLinks) + "junk",
       "bzip2 data: trailing garbage after the compressed data"},
      {packed(d, "zstd -q -c --long=28", kLinks),
       "zstd data: the frame needs a window larger than 128 MiB, the most zstd decodes by default "
       "(zstd -d --memory=2048MB reads it)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    write_file(path, c.bytes);
    tool_run r = run_tool({{path}});
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(r.err, c.err.empty() ? "" : "spantree: cannot read '" + path + "': " + c.err + "\n");
    EXPECT_EQ(r.out, c.err.empty() ? oracle_convert(kLinks) : "");
  }
}

}  // namespace
