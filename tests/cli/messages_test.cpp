// The bytes of names and separators in messages, through the executable:
// control bytes and bytes that are not UTF-8 are named (\t, \r, \n, \xHH),
// characters that hide or reorder text too (\uHHHH), a backslash doubled,
// and nothing reaches the terminal raw.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "run_tool.h"
#include "test_support.h"

namespace {

using std::string;

// Runs the tool on file names, separators and an option that hold control bytes, bytes that are
// not UTF-8 or backslashes, and compares its whole standard error with the text each should give.
// The files and the directory are made once, before the table, and shared by its cases. No case
// writes to them, so the cases do not depend on their order.
TEST(Messages, NamesAndSeparatorsAreShownByteForByte) {
  temp_dir d;
  const string& dir = d.path();
  write_file(dir + "/links.csv", "a,b\n");
  // 0xFF occurs nowhere in UTF-8. The file can be read and holds one blank line, so its name
  // reaches a warning and not a read error.
  write_file(dir + "/a\nb\t\xFF", "\n");
  // C2 9B is well-formed UTF-8 for U+009B, so a check for valid UTF-8 alone would let this control
  // through.
  mkdir((dir + "/\xC2\x9B").c_str(), 0700);
  const struct {
    const char* what;
    std::vector<string> args;
    string err;
  } cases[] = {
      {"an escape sequence and a carriage return in a file name",
       {dir + "/x\x1b[31mRED\r"},
       "spantree: cannot read '" + dir + "/x\\x1B[31mRED\\r': No such file or directory\n"},
      {"a line feed, a tab and a byte that is not UTF-8",
       {dir + "/a\nb\t\xFF"},
       "spantree: warning: '" + dir + "/a\\nb\\t\\xFF' holds only blank lines; 1 line skipped\n" +
           kNoLinksWarning},
      {"a C1 control",
       {dir + "/\xC2\x9B"},
       "spantree: cannot read '" + dir + "/\\xC2\\x9B': Is a directory\n"},
      {"UTF-8 as it is",
       {dir + "/caf\xC3\xA9"},
       "spantree: cannot read '" + dir + "/caf\xC3\xA9': No such file or directory\n"},
      {"a carriage return as the separator",
       {"-d", "\r", dir + "/links.csv"},
       "spantree: warning: no line of '" + dir +
           "/links.csv' has the separator '\\r'; 1 line skipped (see --separator)\n" +
           kNoLinksWarning},
      {"a backslash as the separator",
       {"-d", "\\", dir + "/links.csv"},
       "spantree: warning: no line of '" + dir +
           "/links.csv' has the separator '\\\\'; 1 line skipped (see --separator)\n" +
           kNoLinksWarning},
      {"a usage error",
       {"--\x1b[2J"},
       "spantree: unknown option '--\\x1B[2J'\nTry 'spantree --help'.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tool_run r = run_tool(tool_setup(c.args));
    EXPECT_EQ(r.err, c.err);
  }
}

// A bidi-aware terminal would show 'evil\u202Etxt.exe' as 'evilexe.txt'; the
// isolates, the zero-width characters, the byte-order mark and the line
// separator hide or move text as well. Each is named wherever a message
// quotes text from the command line: a file name, a separator, a root.
TEST(Messages, CharactersThatHideOrReorderTextAreNamed) {
  temp_dir d;
  const string& dir = d.path();
  write_file(dir + "/links.csv", "a,b\n");
  const struct {
    const char* bytes;
    const char* shown;
  } characters[] = {
      {"\xE2\x80\xAE", "\\u202E"}, {"\xE2\x81\xA6", "\\u2066"}, {"\xE2\x81\xA9", "\\u2069"},
      {"\xE2\x80\x8B", "\\u200B"}, {"\xEF\xBB\xBF", "\\uFEFF"}, {"\xE2\x80\xA8", "\\u2028"},
      {"\xE2\x80\x8F", "\\u200F"}, {"\xD8\x9C", "\\u061C"},
  };
  for (const auto& ch : characters) {
    SCOPED_TRACE(ch.shown);
    const string raw = string("evil") + ch.bytes + "txt.exe";
    const string shown = string("evil") + ch.shown + "txt.exe";
    const struct {
      const char* where;
      std::vector<string> args;
      int status;
      string err;
    } cases[] = {
        {"a file name",
         {dir + "/" + raw},
         1,
         "spantree: cannot read '" + dir + "/" + shown + "': No such file or directory\n"},
        {"a separator",
         {"-d", raw, dir + "/links.csv"},
         0,
         "spantree: warning: no line of '" + dir + "/links.csv' has the separator '" + shown +
             "'; 1 line skipped (see --separator)\n" + kNoLinksWarning},
        {"a root",
         {"--root", raw, dir + "/links.csv"},
         1,
         "spantree: --root '" + shown + "': no such name in the input\n"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.where);
      tool_run r = run_tool(tool_setup(c.args));
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.err, c.err);
    }
  }
}

}  // namespace
