/*
 * Covers the path from a --link-attr argument to the value a link can be asked for. Arguments are
 * parsed into options, the options are checked for clashes among themselves and then against a
 * header, and the outcome is a list of named columns. The value tests start from such a list:
 * beginInput for each input, its cells in input order through append or appendValue, then finish
 * with the number of links, and after that the types, widths and values are read. Blocks are cut
 * by split_lines, so the values follow the same lines as the links.
 */
#include "load/attribute_columns.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

#include <string>
#include <vector>

#include "load/block_split.h"
#include "load/header_line.h"
#include "load/name_table.h"
#include "test_support.h"

namespace {

using std::string;

// An argument is a column, then perhaps "=name", then perhaps ":type". A plain number sets column
// and leaves columnName empty; any other text is a column's name and leaves column at 0, which is
// how "03" is taken. The first '=' ends the column, so "a=b=c" asks for column a under the name
// "b=c".
TEST(AttributeColumns, OptionArgumentsGiveColumnNameAndType) {
  const struct {
    const char* arg;
    int column;
    const char* columnName;
    const char* name;
    attribute_type forced;
  } kCases[] = {
      {"3", 3, "", "", attribute_type::none},
      {"3=rel", 3, "", "rel", attribute_type::none},
      {"3=rel:int", 3, "", "rel", attribute_type::integer},
      {"3:double", 3, "", "", attribute_type::real},
      {"weight", 0, "weight", "", attribute_type::none},
      {"weight:double", 0, "weight", "", attribute_type::real},
      {"weight=w", 0, "weight", "w", attribute_type::none},
      {"03", 0, "03", "", attribute_type::none},
      {"a=b=c", 0, "a", "b=c", attribute_type::none},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arg);
    link_attribute_option s;
    string err;
    ASSERT_TRUE(parse_link_attribute(c.arg, &s, &err)) << err;
    EXPECT_EQ(s.column, c.column);
    EXPECT_EQ(s.columnName, c.columnName);
    EXPECT_EQ(s.name, c.name);
    EXPECT_EQ(s.forced, c.forced);
  }
  // A type suffix does not stand in for a column or a name: without their ":int", ":int" has no
  // column and "3=:int" has an empty name after its '='. The message quotes the argument whole,
  // suffix included.
  for (const char* bad : {"", "=x", "3=", ":int", "3=:int"}) {
    link_attribute_option s;
    string err;
    EXPECT_FALSE(parse_link_attribute(bad, &s, &err)) << bad;
    EXPECT_EQ(err, "--link-attr '" + string(bad) + "': the column and the name must not be empty");
  }
}

// Keeps the order of args, since messages name the earlier option first. A failed parse is
// reported here, but its option stays in the list.
std::vector<link_attribute_option> options_of(std::vector<string> args) {
  std::vector<link_attribute_option> options;
  for (const string& a : args) {
    string err;
    EXPECT_TRUE(parse_link_attribute(a, &options.emplace_back(), &err)) << err;
  }
  return options;
}

// Without a header an unnamed column is called "col" and its number, so "3" collides with
// "4=col3". Names are compared as the identifiers they turn into: "a b" and "a-b" differ as text
// but both give a_b. An empty message means no clash.
TEST(AttributeColumns, TheCommandLineAloneShowsSomeClashes) {
  const struct {
    std::vector<string> args;
    bool header;
    const char* message;
  } kCases[] = {
      {{"3", "4=w"}, false, ""},
      {{"3", "4=col3"},
       false,
       "--link-attr '3' and --link-attr '4=col3' both name the attribute $col3"},
      {{"3=a b", "4=a-b"},
       true,
       "--link-attr '3=a b' and --link-attr '4=a-b' both name the attribute $a_b"},
      {{"3=color"},
       false,
       "--link-attr '3=color' names the attribute $color, which spantree writes itself"},
      {{"3=tree_link_2:int"},
       false,
       "--link-attr '3=tree_link_2:int' names the attribute $tree_link_2, which spantree "
       "writes itself"},
      {{"3", "4"}, true, ""},  // the header names them
      {{"weight"}, false, "--link-attr 'weight': a column by name needs --header"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(check_attribute_names(options_of(c.args), c.header), c.message);
  }
  // Columns 3 to 67 get the names col3 to col67, all different, so that the count alone can be
  // refused. Without the last one there are 64, which is still allowed.
  std::vector<string> many;
  for (int i = 1; i <= 65; ++i) many.push_back(std::to_string(i + 2));
  EXPECT_EQ(check_attribute_names(options_of(many), false), "at most 64 --link-attr may be given");
  many.pop_back();
  EXPECT_EQ(check_attribute_names(options_of(many), false), "");
}

// What the option says goes before what the header says: "weight:int" overrides the header's
// ":double", and "4=r:string" the name rel. A bare "3" takes both name and type from
// "weight:double". Column 7 lies past the five header cells and falls back to col7. Clashes are
// looked for again, because a name such as $name for column 5 comes to light here.
TEST(AttributeColumns, TheHeaderNamesColumnsAndAttributes) {
  const std::vector<std::string_view> header = {"src", "dst", "weight:double", "rel", "name"};
  const struct {
    std::vector<string> args;
    const char* message;
    std::vector<named_column> columns;
  } kCases[] = {
      {{"rel", "3", "4=r:string", "7"},
       "",
       {{4, "rel", attribute_type::none},
        {3, "weight", attribute_type::real},
        {4, "r", attribute_type::text},
        {7, "col7", attribute_type::none}}},
      {{"weight:int"}, "", {{3, "weight", attribute_type::integer}}},
      {{"hops"}, "'x' line 2: the header has no column 'hops' (--link-attr 'hops')", {}},
      {{"5"},
       "'x' line 2: --link-attr '5' names the attribute $name, which spantree writes itself",
       {}},
      {{"rel", "4"},
       "'x' line 2: --link-attr 'rel' and --link-attr '4' both name the attribute $rel",
       {}},
  };
  for (const auto& c : kCases) {
    std::vector<named_column> columns;
    EXPECT_EQ(name_columns(options_of(c.args), &header, "'x' line 2", &columns), c.message);
    // Cases that expect a message give no columns, so there is nothing further to compare.
    if (*c.message != '\0') continue;
    ASSERT_EQ(columns.size(), c.columns.size());
    for (size_t k = 0; k < columns.size(); ++k) {
      EXPECT_EQ(columns[k].column, c.columns[k].column);
      EXPECT_EQ(columns[k].identifier, c.columns[k].identifier);
      EXPECT_EQ(columns[k].forced, c.columns[k].forced);
    }
  }
}

// The blocks of text, split by rules as the loader splits them, appended
// in order to values.
bool append_blocks(const std::vector<string>& blocks, const line_rules& rules,
                   attribute_columns* values, string* err) {
  // The table serves for its hasher alone, which split_lines needs; no name is put into it.
  name_table table;
  const name_hash& hash = table.hasher();
  // Counts the lines of the blocks before this one. Lines are numbered from 1 within a block, and
  // append needs this offset to name a line of the whole input. It starts at 0 in each call, so
  // one call must hold one input's blocks from its start.
  uint64_t lines = 0;
  for (const string& text : blocks) {
    split_block b;
    split_lines(text, rules, hash, 0, &b);
    if (!values->append(b, lines, err)) return false;
    lines += b.counts.lines;
  }
  return true;
}

// The links are, in order, the blank line (0), a to b (1), b to c (2), c to d (3) and, from the
// second input, d to e (4). Link 0 has no third or fourth column, link 2 has both empty and link 4
// lacks the fourth, so the first column has values at 1, 3 and 4 and the second at 1 and 3.
TEST(AttributeColumns, ValuesFollowTheLinksInInputOrderWithoutTheHeader) {
  // Split at the first tab, a blank line gives a link, before the header.
  line_rules rules = cell_rules("\t", false, {3, 4});
  rules.sourceField = rules.destinationField = 0;
  rules.header = true;
  attribute_columns values({{3, "w", attribute_type::none}, {4, "s", attribute_type::none}});
  values.beginInput("'x'", true);
  string err;
  ASSERT_TRUE(append_blocks({" \t \nsrc\tdst\tw\ts\na\tb\t1\tx\n", "b\tc\t\t\nc\td\t-3\ty z\n"},
                            rules, &values, &err))
      << err;
  // The next input's first line is a link.
  values.beginInput("'y'", false);
  // rules.header is still true here; it is the false given to beginInput that keeps this line's 0
  // as a value instead of dropping it as a header's cell.
  ASSERT_TRUE(append_blocks({"d\te\t0"}, rules, &values, &err)) << err;
  values.finish(5);
  EXPECT_EQ(values[0].type, attribute_type::integer);
  EXPECT_EQ(values[1].type, attribute_type::text);
  // values counts the links that have a value, not all five links.
  EXPECT_EQ(values[0].values, 3u);
  EXPECT_EQ(values[1].values, 2u);
  const bool has0[] = {false, true, false, true, true};
  const int32_t number0[] = {0, 1, 0, -3, 0};
  const bool has1[] = {false, true, false, true, false};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(values.has(0, i), has0[i]);
    // A link without a value has no number to compare; the 0 in number0 merely fills its place.
    if (has0[i]) {
      EXPECT_EQ(values[0].number(i), number0[i]);
    }
    EXPECT_EQ(values.has(1, i), has1[i]);
  }
  EXPECT_EQ(values.text(1, 1), "x");
  EXPECT_EQ(values.text(1, 3), "y z");
  EXPECT_EQ(values.distinct(0), 3u);
  EXPECT_EQ(values.distinct(1), 2u);
}

TEST(AttributeColumns, AValueNotOfItsForcedTypeFailsWithItsLine) {
  line_rules rules = cell_rules(",", false, {3});
  rules.header = true;
  rules.comment = "#";
  // The header's cell is not an int, and is no value.
  attribute_columns values({{3, "rel", attribute_type::integer}});
  values.beginInput("'x.csv'", true);
  string err;
  EXPECT_FALSE(
      append_blocks({"#c\nsrc,dst,rel\na,b,1\n", "\nb,c,\nc,d,007\n"}, rules, &values, &err));
  EXPECT_EQ(err, "'x.csv' line 6: '007' is not an int, as $rel must be");
}

TEST(AttributeColumns, TheHeaderIsReadAheadAndItsBytesReadAgain) {
  const string text = "\xEF\xBB\xBF# note\n \r\nfrom,to,w\r\na,b,1\n";
  line_rules rules = cell_rules(",", false, {3});
  rules.comment = "#";
  // One byte at a time cuts the byte-order mark apart, five bytes end inside the comment, and the
  // last size gives the whole text in one read.
  for (size_t chunk : {size_t{1}, size_t{5}, size_t{1} << 20}) {
    SCOPED_TRACE(chunk);
    input_source in = string_source(text, chunk);
    string line, err;
    uint64_t number = 0;
    ASSERT_TRUE(read_header_line(&in, rules, &line, &number, &err)) << err;
    EXPECT_EQ(line, "from,to,w");
    EXPECT_EQ(number, 3u);
    string again;
    // Smaller than what was read ahead to reach the header, so those bytes have to be handed out
    // over several reads.
    char buffer[7];
    for (ssize_t n; (n = in.read(buffer, sizeof buffer, &err)) > 0;) {
      again.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(again, text);
  }
  // An input without a header is no error: the call succeeds, and clears the line and the number,
  // which are set beforehand to show it.
  input_source none = string_source("# only\n\n");
  string line = "x", err;
  uint64_t number = 9;
  ASSERT_TRUE(read_header_line(&none, rules, &line, &number, &err));
  EXPECT_EQ(line, "");
  EXPECT_EQ(number, 0u);
  input_source failing = string_source("a,b\n", 1 << 20, 0);
  EXPECT_FALSE(read_header_line(&failing, rules, &line, &number, &err));
  EXPECT_EQ(err, "cannot read 'text': Input/output error");
}

}  // namespace

namespace {

// One value sets the width of its whole column: beside -129, which does not fit -128 to 127, the
// 5s take 2 bytes as well, and 70000 makes it 4. Booleans are kept as 1 and 0 in one byte.
// Distinct values are counted by value and not by spelling, so true, FALSE and True make 2.
TEST(AttributeColumns, IntsTakeTheFewestBytesThatHoldEveryValue) {
  const struct {
    const char* text;
    size_t width;
    std::vector<int32_t> numbers;
    size_t distinct;
  } kCases[] = {
      {"a,b,-1\na,b,127\na,b,-128\na,b,-1\n", 1, {-1, 127, -128, -1}, 3},
      {"a,b,-129\na,b,5\na,b,5\n", 2, {-129, 5, 5}, 2},
      {"a,b,32767\na,b,-32768\n", 2, {32767, -32768}, 2},
      {"a,b,70000\na,b,-1\na,b,-2147483648\n", 4, {70000, -1, INT32_MIN}, 3},
      {"a,b,true\na,b,FALSE\na,b,True\n", 1, {1, 0, 1}, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    attribute_columns values({{3, "v", attribute_type::none}});
    values.beginInput("'x'", false);
    string err;
    ASSERT_TRUE(append_blocks({c.text}, cell_rules(",", false, {3}), &values, &err)) << err;
    values.finish(c.numbers.size());
    EXPECT_EQ(values[0].width, c.width);
    for (size_t i = 0; i < c.numbers.size(); ++i) EXPECT_EQ(values[0].number(i), c.numbers[i]);
    EXPECT_EQ(values.distinct(0), c.distinct);
  }
}

}  // namespace

namespace {

// Over a megabyte of cells is cut into stretches for the threads, whose
// ends share words of the bitmap of values present.
TEST(AttributeColumns, ValuesFinishedOnThreadsAreThoseOfOneThread) {
  // The fixed seed gives the same cells in each run.
  std::mt19937 rng(7);
  std::vector<string> cells(1500000);
  // About a fifth of the cells are empty; the others run from -300 to 299, too wide for one byte.
  // The cast comes before the subtraction, which would wrap around in unsigned arithmetic.
  for (string& c : cells)
    c = rng() % 5 == 0 ? "" : std::to_string(static_cast<int>(rng() % 600) - 300);
  for (const char* kind : {"int", "string"}) {
    SCOPED_TRACE(kind);
    // A single cell that is no number turns the whole column into strings. The change stays in
    // cells, so the "int" round has to come first.
    if (*kind == 's') cells[777] = "x";
    attribute_columns one({{3, "v", attribute_type::none}});
    attribute_columns many({{3, "v", attribute_type::none}});
    // Empty cells are appended too, which keeps cell i at link i.
    for (const string& c : cells) {
      one.appendValue(0, c);
      many.appendValue(0, c);
    }
    one.finish(cells.size());
    many.finish(cells.size(), 7);
    EXPECT_EQ(many[0].type, one[0].type);
    EXPECT_EQ(many[0].width, *kind == 'i' ? 2u : 0u);
    EXPECT_EQ(many[0].values, one[0].values);
    // Differences are counted and checked once, so that a fault does not print a failure for each
    // of 1.5 million cells.
    size_t differ = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      bool has = many.has(0, i);
      if (has != !cells[i].empty()) ++differ;
      if (has && *kind == 'i' && many[0].number(i) != std::stoi(cells[i])) ++differ;
      if (has && *kind == 's' && many.text(0, i) != cells[i]) ++differ;
    }
    EXPECT_EQ(differ, 0u);
  }
}

}  // namespace
