// attributes: the graph file's attributes taken from the input, each one
// definition after spantree's own: its type, its default (the value of a
// link without one), and every value given, defaults included, listed by
// link number; then $reversed, true for the links that the file writes
// against their input direction; then the node attributes, listed by node
// number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/huge_pages.h"

class attribute_columns;
class output;
class side_task;
struct link_origins;
struct wlink;

// How the value lists are formatted: in chunks of chunkLines lines on up
// to threads threads (write/chunk_writer.h).
struct list_format {
  int threads = 1;
  size_t chunkLines = 1;
};

// What the writer needs of them: the links' values by input link, and
// each written link's input link; the nodes' values by input identifier,
// and each node's identifier (wtree::nodes). Either may be null. When
// originsFound is given, the origins are found meanwhile by that task,
// which the writer waits for before it reads them.
struct input_attributes {
  const attribute_columns* links = nullptr;
  const link_origins* origins = nullptr;
  const attribute_columns* nodes = nullptr;
  const huge_unset_vector<int32_t>* nodeIds = nullptr;
  side_task* originsFound = nullptr;
};

// Puts every definition, each begun by ",\n" as the optional ones of
// graph_file.cpp are, for the written links links[0 .. count - 1]; lists
// are formatted as how says.
void put_input_attributes(output& out, const input_attributes& attributes, const wlink* links,
                          size_t count, const list_format& how);

// How many definitions put_input_attributes puts.
size_t input_attribute_count(const input_attributes& attributes);
