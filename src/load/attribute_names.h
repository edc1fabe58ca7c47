// attribute_names: an attribute's name as the graph file writes it, a LibSea
// identifier, and the identifiers the graph file uses for its own
// attributes, which an attribute from the input may not take.
#pragma once

#include <string>
#include <string_view>

// The identifier of name, without its '$': letters, digits and underscores
// kept, every other byte an underscore, and an underscore before a leading
// digit ("2nd hop" is "_2nd_hop"; the empty name is "_").
std::string libsea_identifier(std::string_view name);

// True for the identifiers spantree writes for attributes of its own: root,
// tree_link and tree_link_N, name, color, reversed, cut.
bool reserved_identifier(std::string_view identifier);
