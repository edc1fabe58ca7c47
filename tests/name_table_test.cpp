#include "name_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int64_t intern(name_table& t, const std::string& name, int64_t limit = 1 << 30) {
  return t.intern(name, name_table::hash(name), limit);
}

TEST(NameTable, NumbersNamesInOrderOfFirstAppearanceThroughGrowth) {
  name_table t;
  for (int i = 0; i < 100000; ++i) ASSERT_EQ(intern(t, "n" + std::to_string(i)), i);
  for (int i = 99999; i >= 0; --i) ASSERT_EQ(intern(t, "n" + std::to_string(i)), i);
  EXPECT_EQ(t.size(), 100000);
}

TEST(NameTable, TellsApartNamesAroundTheInlineLength) {
  // Short names live in their slot, long ones in the arena: names that agree
  // on a long prefix, differ in length by one, or hold zero bytes must stay
  // distinct on both sides of the boundary.
  std::vector<std::string> names = {"", std::string(1, '\0'), std::string(2, '\0')};
  for (size_t n : {3u, 4u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 16u, 17u, 24u, 25u, 40u, 300u}) {
    names.push_back(std::string(n, 'a'));
    names.push_back(std::string(n - 1, 'a') + "b");
    names.push_back(std::string(n, '\0'));
  }
  name_table t(true);
  for (size_t i = 0; i < names.size(); ++i) ASSERT_EQ(intern(t, names[i]), int64_t(i)) << i;
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(intern(t, names[i]), int64_t(i)) << i;
    EXPECT_EQ(t.name(int32_t(i)), names[i]) << i;
  }
}

TEST(NameTable, RefusesANewNameBeyondTheLimitButFindsKnownOnes) {
  name_table t;
  EXPECT_EQ(intern(t, "a", 2), 0);
  EXPECT_EQ(intern(t, "b", 2), 1);
  EXPECT_EQ(intern(t, "c", 2), -1);
  EXPECT_EQ(intern(t, "a", 2), 0);
  EXPECT_EQ(t.size(), 2);
}

}  // namespace
