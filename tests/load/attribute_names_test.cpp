/*
 * Checks how a name becomes an identifier fit for LibSea, and which identifiers are spantree's
 * own.
 */
#include "load/attribute_names.h"

#include <gtest/gtest.h>

namespace {

// Each byte outside letters, digits and '_' becomes one '_', so a two-byte letter gives two. A
// leading digit gets a '_' before it.
TEST(AttributeNames, NamesBecomeLibSeaIdentifiers) {
  const struct {
    const char* name;
    const char* identifier;
  } kCases[] = {
      {"weight", "weight"},
      {"Weight_2", "Weight_2"},
      {"2nd hop", "_2nd_hop"},
      {"a-b.c", "a_b_c"},
      {"_x", "_x"},
      {"", "_"},
      {"caf\xC3\xA9", "caf__"},
      {"$x", "_x"},
      {"9", "_9"},
  };
  for (const auto& c : kCases) EXPECT_EQ(libsea_identifier(c.name), c.identifier) << c.name;
}

// tree_link_ is reserved with digits after it, not bare; case matters.
TEST(AttributeNames, SpantreesOwnIdentifiersAreReserved) {
  for (const char* own :
       {"root", "tree_link", "tree_link_0", "tree_link_12", "name", "color", "reversed", "cut"}) {
    EXPECT_TRUE(reserved_identifier(own)) << own;
  }
  for (const char* free :
       {"tree_link_", "tree_link_x", "tree_links", "Root", "colour", "names", "cut_", "_name"}) {
    EXPECT_FALSE(reserved_identifier(free)) << free;
  }
}

}  // namespace
