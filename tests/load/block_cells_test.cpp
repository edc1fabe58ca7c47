/*
 * Checks how the cells of the wanted columns are taken out of a link's line. split_line finds the
 * two names, and cell_keeper is given those views along with the line; begin, keep for the link
 * and finish then leave one string per wanted column, each cell ended by a line feed, and the line
 * numbers beside them. split_cells and first_cell cut a line without looking for names.
 */
#include "load/block_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using std::string;

// Works on its own copy of the rules. The source may be given a later column than the destination.
line_rules with_fields(line_rules rules, int source, int destination) {
  rules.sourceField = source;
  rules.destinationField = destination;
  return rules;
}

// The order asked for is the order of byColumn: {4, 3, 4} on "a,b,c,d" gives d, c and d again. A
// column the line does not have gives an empty cell instead of none, so that the cells of each
// column stay in step with the lines.
TEST(BlockCells, CellsAreTheLinesColumnsSplitAtEverySeparator) {
  const struct {
    const char* what;
    line_rules rules;
    const char* line;
    std::vector<string> cells;
  } kCases[] = {
      {"columns in any order, one twice",
       cell_rules(",", false, {4, 3, 4}),
       "a,b,c,d",
       {"d", "c", "d"}},
      {"a missing column and an empty one", cell_rules(",", false, {3, 5}), "a,b,,d", {"", ""}},
      {"a separator of two bytes", cell_rules("::", false, {3}), "a::b::c:d::e", {"c:d"}},
      {"a name column", cell_rules("|", false, {1, 3}), "1|11537|-1", {"1", "-1"}},
      {"runs of blanks, blanks at the ends",
       cell_rules(",", true, {3, 4}),
       " \ta  b\t\tc ",
       {"c", ""}},
      {"bytes kept as given", cell_rules("\t", false, {3}), "a\tb\t \"x\\y\" ", {" \"x\\y\" "}},
      // Found from the end of the names: each way a line can end after them.
      {"the line ends with the names", cell_rules(",", false, {3, 4}), "a,b", {"", ""}},
      {"an empty last column", cell_rules(",", false, {4, 3}), "a,b,", {"", ""}},
      {"blanks after the names only", cell_rules(",", true, {3}), "a b \t ", {""}},
      {"names given by --fields, a column between them",
       with_fields(cell_rules(",", false, {3, 5}), 4, 2),
       "a,b,c,d,e,f",
       {"c", "e"}},
      {"names given by --fields, the source last",
       with_fields(cell_rules(";", false, {4}), 3, 1),
       "s;x;d;w",
       {"w"}},
      {"names given by --fields, blanks between columns",
       with_fields(cell_rules(",", true, {1, 4}), 3, 2),
       " n  d s\t w ",
       {"n", "w"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string_view source, destination;
    // Has to come before keep, which takes the views of both names set here.
    ASSERT_EQ(split_line(c.line, c.rules, &source, &destination), line_kind::link);
    block_cells out;
    cell_keeper keeper(c.rules);
    keeper.begin(&out);
    keeper.keep(c.line, source, destination, 7, &out);
    keeper.finish(&out);
    ASSERT_EQ(out.byColumn.size(), c.cells.size());
    for (size_t k = 0; k < c.cells.size(); ++k) EXPECT_EQ(out.byColumn[k], c.cells[k] + "\n");
    // The 7 passed to keep comes back as the link's line number.
    EXPECT_EQ(out.lines, std::vector<uint32_t>{7});
  }
  EXPECT_EQ(split_cells("src,dst,,w", cell_rules(",", false, {1})),
            (std::vector<std::string_view>{"src", "dst", "", "w"}));
  // Into a list that held cells before: they go.
  std::vector<std::string_view> cells = {"old", "cells", "here"};
  split_cells("  x \ty", cell_rules(",", true, {1}), &cells);
  EXPECT_EQ(cells, (std::vector<std::string_view>{"x", "y"}));
  // The first cell as the split gives it.
  EXPECT_EQ(first_cell("  x \ty", cell_rules(",", true, {1})), "x");
  EXPECT_EQ(first_cell("a::b", cell_rules("::", false, {1})), "a");
  EXPECT_EQ(first_cell(",b", cell_rules(",", false, {1})), "");
  EXPECT_EQ(first_cell("alone", cell_rules(",", false, {1})), "alone");
}

}  // namespace
