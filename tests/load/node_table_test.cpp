/*
 * Checks how read_node_tables turns tables of node rows into attribute columns, and which warnings
 * or error it hands back. Except for one test that leaves the names empty, a small link list is
 * loaded first, because rows are matched against names already held in a name_shards. The
 * table-driven tests go through read_tables, which gathers the outcome in one struct, and compare
 * columns through values_of. Messages are compared word for word, so a change of wording in the
 * reader must be repeated here.
 */
#include "load/node_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/link_pool.h"
#include "load/loader.h"
#include "load/name_shards.h"
#include "test_support.h"

namespace {

using std::string;

// The names a, b, c, d (identifiers 0 to 3) and the tables read by rules.
struct tables_read {
  bool ok;
  string err;
  std::vector<string> warnings;
  std::unique_ptr<attribute_columns> values;
};

// Loads the links a,b and c,d, then reads the texts as tables against those four names. The taken
// list holds attribute names already in use elsewhere; a small stretchBytes cuts even a short
// table into many pieces.
tables_read read_tables(const std::vector<string>& texts, line_rules rules = line_rules(),
                        const std::vector<string>& taken = {}, int threads = 1,
                        size_t stretchBytes = tuning().blockBytes) {
  link_pool pool;
  name_shards names;
  load_counts counts;
  tables_read r;
  EXPECT_TRUE(
      load_csv_file(string_source("a,b\nc,d\n"), load_settings(), &pool, &names, &counts, &r.err));
  std::vector<input_source> sources;
  for (size_t i = 0; i < texts.size(); ++i) {
    sources.push_back(string_source(texts[i]));
    // The quotes are part of the name, since messages print it as it stands: the first text is
    // reported as 't1'.
    sources.back().name = "'t" + std::to_string(i + 1) + "'";
  }
  r.ok = read_node_tables(input_list(std::move(sources)), rules, names, taken, &r.values,
                          &r.warnings, &r.err, threads, stretchBytes);
  return r;
}

// Attribute k's value of every identifier, "-" for none.
std::vector<string> values_of(const attribute_columns& v, size_t k) {
  std::vector<string> out;
  for (size_t id = 0; id < 4; ++id) {
    // Presence is tested before the value is read, so an empty cell and a missing row both come
    // out as "-". A column with a width above 0 holds numbers; otherwise its value is text.
    if (!v.has(k, id)) {
      out.push_back("-");
    } else if (v[k].width > 0) {
      out.push_back(std::to_string(v[k].number(id)));
    } else {
      out.emplace_back(v.text(k, id));
    }
  }
  return out;
}

// Covers the layout of a table: the first column names the node, whatever its header says, and the
// other columns become attributes.
TEST(NodeTable, RowsGiveTheirNodesValuesByTheHeadersColumns) {
  const struct {
    const char* what;
    std::vector<string> tables;
    bool whitespace;
    // Attribute names after mapping. In the last case "rank:string" loses its suffix, the empty
    // third header becomes col3, counting the name column as 1, and "2 x" becomes _2_x.
    std::vector<string> identifiers;
    // The outer index is the attribute, in order of tables and then of columns; the inner one is
    // the node, a to d. A row "c,net,3" therefore fills the third place of two lists.
    std::vector<std::vector<string>> values;
    std::vector<string> warnings;
  } kCases[] = {
      {"rows in any order, a row with fewer cells, an empty cell",
       {"name,section,size\nc,net,3\na,libs\nb,,7\n"},
       false,
       {"section", "size"},
       {{"libs", "-", "net", "-"}, {"-", "7", "3", "-"}},
       {}},
      {"comments, blank lines, a byte-order mark and CR LF",
       {"\xEF\xBB\xBF# about\r\n\r\npkg,sec\r\n \t\r\nd,x y\r\n#a,no\r\n"},
       false,
       {"sec"},
       {{"-", "-", "-", "x y"}},
       {}},
      {"runs of blanks",
       {"  name   rank\n a 1\n\tb\t\t2  \n"},
       true,
       {"rank"},
       {{"1", "2", "-", "-"}},
       {}},
      {"names on no link and a name twice, warned once each per table",
       {"n,v\nx,1\na,2\ny,3\nz,4\nw,5\na,6\n", "n,u\nq,1\nb,2\nb,3\n"},
       false,
       {"v", "u"},
       {{"2", "-", "-", "-"}, {"-", "2", "-", "-"}},
       {"'t1': 4 rows name a node that no link holds, not added (first 'x', 'y', 'z')",
        "'t1': 1 row names a node again; its first row is kept",
        "'t2': 1 row names a node that no link holds, not added ('q')",
        "'t2': 1 row names a node again; its first row is kept"}},
      {"a type suffix, an empty column name, a name mapped",
       {"n,rank:string,,2 x\na,1,2,3\n"},
       false,
       {"rank", "col3", "_2_x"},
       {{"1", "-", "-", "-"}, {"2", "-", "-", "-"}, {"3", "-", "-", "-"}},
       {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    line_rules rules;
    rules.comment = "#";
    rules.whitespace = c.whitespace;
    tables_read r = read_tables(c.tables, rules);
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.warnings, c.warnings);
    // Stops the case on a wrong count, because the loop below indexes the columns by the expected
    // ones.
    ASSERT_EQ(r.values->size(), c.identifiers.size());
    for (size_t k = 0; k < c.identifiers.size(); ++k) {
      EXPECT_EQ((*r.values)[k].identifier, c.identifiers[k]);
      EXPECT_EQ(values_of(*r.values, k), c.values[k]) << k;
    }
  }
  // Without a type suffix the type follows from the values: x makes a text column and 1 an integer
  // one. The second table's attribute comes after the first table's, at index 1.
  tables_read typed = read_tables({"n,s\na,x\n", "n,rank\nb,1\n"});
  ASSERT_TRUE(typed.ok);
  EXPECT_EQ((*typed.values)[0].type, attribute_type::text);
  EXPECT_EQ((*typed.values)[1].type, attribute_type::integer);
}

// On threads the rows are read in stretches of a few bytes, in any order:
// each node still takes its first row, the first bad value in input order
// fails the run with its line, and the warning names the first unknown
// names in input order, whatever the stretches and threads.
TEST(NodeTable, RowsReadInStretchesOnThreadsKeepInputOrder) {
  const struct {
    const char* what;
    string table;
    // Only the table's last attribute is compared, so with the header n,u,v these are the values
    // of v.
    std::vector<string> values;  // of a, b, c, d
    std::vector<string> warnings;
    const char* err;
  } kCases[] = {
      {"a node's first row wins over later ones in later stretches",
       "n,v\nd,1\nb,2\nd,3\na,4\nb,5\nd,6\nb,7\na,8\n",
       {"4", "2", "-", "1"},
       {"'t1': 5 rows name a node again; its first row is kept"},
       ""},
      {"unknown names quoted in input order, comments and blank lines between",
       "# c\nn,v\nx1,1\n\nx2,2\n# y0\nc,3\nx3,4\nx4,5\n\r\nx5,6",
       {"-", "-", "3", "-"},
       {"'t1': 5 rows name a node that no link holds, not added (first 'x1', 'x2', 'x3')"},
       ""},
      {"the first bad value in input order, not in order of nodes",
       "n,v:int\nzz,q\nd,1\nc,x\n\n#\nb,y\na,z\n",
       {},
       {},
       "'t1' line 4: 'x' is not an int, as $v must be"},
      {"a bad value in a row not kept, then one in the last line, without a line feed",
       "n,u,v:int\r\nb,1,2\r\nb,2,x\r\n# z\r\na,3,4\r\nc,,5\r\nd,3,y",
       {},
       {},
       "'t1' line 7: 'y' is not an int, as $v must be"},
      {"a row with fewer cells and CR LF line ends across stretches",
       "n,u,v\r\na\r\nb,1\r\nc,2,3\r\nd,,4\r\n",
       {"-", "-", "3", "4"},
       {},
       ""},
  };
  for (const auto& c : kCases) {
    // Stretches of 1 and 6 bytes are shorter than many rows, so their limits fall inside lines.
    for (size_t stretch : {size_t{1}, size_t{6}, size_t{20}, tuning().blockBytes}) {
      for (int threads : {1, 2, 7}) {
        SCOPED_TRACE(string(c.what) + ", stretches of " + std::to_string(stretch) + " bytes, " +
                     std::to_string(threads) + " threads");
        line_rules rules;
        rules.comment = "#";
        tables_read r = read_tables({c.table}, rules, {}, threads, stretch);
        EXPECT_EQ(r.err, c.err);
        // A failing case expects no values or warnings, so the error text is all there is to
        // compare.
        if (!r.ok) continue;
        EXPECT_EQ(r.warnings, c.warnings);
        EXPECT_EQ(values_of(*r.values, r.values->size() - 1), c.values);
      }
    }
  }
}

// The rows of a table are looked up some thousands at a time: rows of one
// name, rows of unknown names and a bad value far apart in a long table
// are still taken in input order, in one stretch or in many.
TEST(NodeTable, ALongTableKeepsItsRowsInInputOrder) {
  constexpr int kNames = 10000;
  string links, table = "name,rank:int\n";
  for (int i = 0; i < kNames; i += 2) {
    links += "n" + std::to_string(i) + ",n" + std::to_string(i + 1) + "\n";
  }
  for (int i = 0; i < kNames; ++i) {
    table += "n" + std::to_string(i) + "," + std::to_string(i) + "\n";
    // Follows n999, n1999 and so on to n9999, which gives the 10 unknown rows of the warning.
    if (i % 1000 == 999) table += "unknown" + std::to_string(i) + ",1\n";
  }
  // Repeats n0, n3 up to n9999, 3334 rows in all. Their value -1 differs from every first value,
  // so a later row that won would show.
  for (int i = 0; i < kNames; i += 3) table += "n" + std::to_string(i) + ",-1\n";
  link_pool pool;
  name_shards names;
  load_counts counts;
  string err;
  ASSERT_TRUE(load_csv_file(string_source(links), load_settings(), &pool, &names, &counts, &err));
  for (size_t stretch : {tuning().blockBytes, size_t{100}}) {
    SCOPED_TRACE("stretches of " + std::to_string(stretch) + " bytes");
    auto read = [&](const string& text, std::unique_ptr<attribute_columns>* values,
                    std::vector<string>* warnings) {
      std::vector<input_source> sources;
      sources.push_back(string_source(text));
      sources.back().name = "'t'";
      return read_node_tables(input_list(std::move(sources)), line_rules(), names, {}, values,
                              warnings, &err, 3, stretch);
    };
    std::unique_ptr<attribute_columns> values;
    std::vector<string> warnings;
    ASSERT_TRUE(read(table, &values, &warnings)) << err;
    for (int i = 0; i < kNames; ++i) {
      const int64_t id = names.find("n" + std::to_string(i));
      ASSERT_TRUE(values->has(0, static_cast<size_t>(id))) << i;
      EXPECT_EQ((*values)[0].number(static_cast<size_t>(id)), i);
    }
    EXPECT_EQ(warnings,
              (std::vector<string>{"'t': 10 rows name a node that no link holds, not added (first "
                                   "'unknown999', 'unknown1999', 'unknown2999')",
                                   "'t': 3334 rows name a node again; its first row is kept"}));
    // A bad value on line 9002 (the header, 9000 rows and 8 unknown rows
    // before it), after two windows of lookups.
    string bad = table;
    // The line feeds on both sides make the search match a whole row. Before it stand the header,
    // n0 to n8991 and the unknown rows after n999 to n7999: 1 + 8992 + 8 = 9001 lines.
    const string row = "\nn8992,8992\n";
    bad.replace(bad.find(row), row.size(), "\nn8992,x\n");
    EXPECT_FALSE(read(bad, &values, &warnings));
    EXPECT_EQ(err, "'t' line 9002: 'x' is not an int, as $rank must be");
  }
}

// A run without a name (an empty edge list) reads its tables all the same:
// every row names no node.
TEST(NodeTable, NoNamesAtAllTakeNoRows) {
  name_shards names;
  for (int threads : {1, 3}) {
    // Built anew for each thread count, because the list is moved into the reader.
    std::vector<input_source> sources;
    sources.push_back(string_source("n,v\na,1\nb,2\n"));
    sources.back().name = "'t'";
    std::unique_ptr<attribute_columns> values;
    std::vector<string> warnings;
    string err;
    ASSERT_TRUE(read_node_tables(input_list(std::move(sources)), line_rules(), names, {}, &values,
                                 &warnings, &err, threads))
        << err;
    EXPECT_EQ(
        warnings,
        (std::vector<string>{"'t': 2 rows name a node that no link holds, not added ('a', 'b')"}));
    // The column exists even though no row filled it; only its count of entries is 0.
    ASSERT_EQ(values->size(), 1u);
    EXPECT_EQ((*values)[0].entries, 0u);
  }
}

// Attribute names must be unique after mapping, across tables and the taken list: "a b" and "a-b"
// clash as a_b. In the last case 007 is refused as an int, while the bad value of the unknown zz
// is passed over.
TEST(NodeTable, NamesTakenAndValuesNotOfTheirTypeFailTheRun) {
  const struct {
    std::vector<string> tables;
    std::vector<string> taken;
    const char* err;
  } kCases[] = {
      {{"n,color\na,1\n"},
       {},
       "'t1' line 1: the column 'color' names the attribute $color, which spantree writes itself"},
      {{"n,rel\n"},
       {"rel"},
       "'t1' line 1: the column 'rel' names the attribute $rel, which a --link-attr names too"},
      {{"#\nn,section\n", "n,x,section\n"},
       {},
       "'t1' line 2 and 't2' line 1 both name the attribute $section"},
      {{"n,a b,a-b\n"}, {}, "'t1' line 1: two columns name the attribute $a_b"},
      {{"n,size:int\nzz,x\nb,1\nc,007\n"},
       {},
       "'t1' line 4: '007' is not an int, as $size must be"},
  };
  string wide = "n";
  // Makes w0 to w59, 60 attributes, which with the four taken names reach the limit of 64 exactly.
  // Adding w60 makes 65 and must fail.
  for (int i = 0; i < 60; ++i) wide += ",w" + std::to_string(i);
  const std::vector<string> fourLinks = {"l1", "l2", "l3", "l4"};
  EXPECT_TRUE(read_tables({wide + "\n"}, line_rules(), fourLinks).ok);
  tables_read tooMany = read_tables({wide + ",w60\n"}, line_rules(), fourLinks);
  EXPECT_FALSE(tooMany.ok);
  EXPECT_EQ(tooMany.err, "'t1' line 1: more than 64 attributes from --link-attr and --nodes");
  for (const auto& c : kCases) {
    line_rules rules;
    rules.comment = "#";
    tables_read r = read_tables(c.tables, rules, c.taken);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
