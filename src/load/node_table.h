// node_table: node attributes from the tables of --nodes. A table's first
// line that is neither blank nor a comment names its columns; in every
// other line the first column is a node's name and each further column
// the value of that column's attribute. Lines are split at every
// separator (or at runs of blanks with whitespace), comments and blank
// lines skipped, a UTF-8 byte-order mark and CR line ends dropped, by the
// edge list's rules.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/tuning.h"
#include "input/input_list.h"
#include "load/attribute_columns.h"
#include "load/line_rules.h"

class name_shards;

// Reads every table of tables in turn into *out, one attribute per column
// after the first in the order of the tables and their columns, with
// values by input identifier of names (their types as attribute_columns
// gives them). A row whose name no link holds is not added, nor is any row
// of a name after its first: each table with such rows adds a warning to
// *warnings (without "spantree: warning: "). A row with fewer columns
// gives the missing ones no value. Returns false with *err set to the
// message: a table that cannot be read, a column name that is one of
// spantree's own, or one of taken (the link attributes'), or one of an
// earlier column (the two files named), or a value not of the type its
// column forces. The rows are read, and the values typed, on up to threads
// threads, the rows in stretches of about stretchBytes (node_rows.h).
bool read_node_tables(const input_list& tables, const line_rules& rules, const name_shards& names,
                      const std::vector<std::string>& taken,
                      std::unique_ptr<attribute_columns>* out, std::vector<std::string>* warnings,
                      std::string* err, int threads = 1, size_t stretchBytes = tuning().blockBytes);
