// spanning_trees: the graph file's spanning trees after the first (see
// graph/forest_links.h): tree K's links as the attribute $tree_link_K, and
// its qualifier of type $spanning_tree, named after its rule, that aliases
// $root (every tree's root is node 0) and $tree_link_K.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class output;
struct list_format;
struct grown_tree;

// The list of tree-link values "{ @id=P; @value=T; }" of the positions
// positions[0 .. count - 1], one a line, formatted as how says.
void put_tree_link_values(output& out, const int32_t* positions, size_t count,
                          const list_format& how);

// The definitions $tree_link_2, $tree_link_3, ... of trees, each begun by
// ",\n" as the optional ones of graph_file.cpp are.
void put_tree_link_attributes(output& out, const std::vector<grown_tree>& trees,
                              const list_format& how);

// The qualifiers of trees, each begun by ",\n", for their attributes
// numbered from firstAttribute on.
void put_tree_qualifiers(output& out, const std::vector<grown_tree>& trees, size_t firstAttribute);
