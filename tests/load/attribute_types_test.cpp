/*
 * Checks the rules that give an attribute its type and the words LibSea has for it. fits judges
 * the text of one value against one type, type_inference gathers values through see and then
 * settles on a type for them all, and split_type_suffix reads a type that the user forces by name.
 */
#include "load/attribute_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The spelling decides as well as the value. An int must fit 32 bits and have no plus sign or
// leading zero; a real needs digits on both sides of its point, so 1e5 and "5." are neither.
// Leading zeros do not bar a real: 007 fails, 007.5 fits. No value here fits two of boolean,
// integer and real, while text takes them all.
TEST(AttributeTypes, EachValueFitsTheTypesItsTextAllows) {
  const struct {
    const char* value;
    bool boolean, integer, real;
  } kCases[] = {
      {"true", true, false, false},
      {"FALSE", true, false, false},
      {"tRuE", true, false, false},
      {"T", false, false, false},
      {"yes", false, false, false},
      {"0", false, true, false},
      {"-0", false, true, false},
      {"42", false, true, false},
      {"-2147483648", false, true, false},
      {"2147483647", false, true, false},
      {"2147483648", false, false, false},
      {"-2147483649", false, false, false},
      {"99999999999999999999", false, false, false},
      {"007", false, false, false},
      {"+1", false, false, false},
      {"1e5", false, false, false},
      {"1.5", false, false, true},
      {"-0.25", false, false, true},
      {"0.0", false, false, true},
      {"1.0e-3", false, false, true},
      {"2.5E+10", false, false, true},
      {"007.5", false, false, true},
      {".5", false, false, false},
      {"5.", false, false, false},
      {"+1.5", false, false, false},
      {"1.5f", false, false, false},
      {"1.5e", false, false, false},
      {"1.0e400", false, false, false},   // overflows
      {"1.0e-400", false, false, false},  // reads back as 0
      {"0.0e-400", false, false, true},
      {"nan", false, false, false},
      {"inf", false, false, false},
      {"1.5 ", false, false, false},
      {"x", false, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(fits(attribute_type::boolean, c.value), c.boolean);
    EXPECT_EQ(fits(attribute_type::integer, c.value), c.integer);
    EXPECT_EQ(fits(attribute_type::real, c.value), c.real);
    EXPECT_TRUE(fits(attribute_type::text, c.value));
  }
}

// As the three narrow types do not overlap, a column that mixes them, such as true and 1, falls
// back to text. With no values at all the answer is integer.
TEST(AttributeTypes, InferenceTakesTheNarrowestTypeOfEveryValue) {
  const struct {
    std::vector<std::string> values;
    attribute_type type;
  } kCases[] = {
      {{}, attribute_type::integer},
      {{"1", "-1", "0"}, attribute_type::integer},
      {{"true", "False"}, attribute_type::boolean},
      {{"1.5", "2.0"}, attribute_type::real},
      {{"1.5", "2"}, attribute_type::text},  // 2 is no double in LibSea's form
      {{"1", "007"}, attribute_type::text},
      {{"true", "1"}, attribute_type::text},
      {{"1", "2147483648"}, attribute_type::text},
  };
  for (const auto& c : kCases) {
    // The guess builds up over its calls to see, so each case needs a new one.
    type_inference guess;
    for (const std::string& v : c.values) guess.see(v);
    EXPECT_EQ(guess.type(), c.type) << ::testing::PrintToString(c.values);
  }
}

// The last colon alone is looked at, and it is cut off when a type's keyword follows: "a:b:int"
// keeps "a:b", while "time:12" stays whole.
TEST(AttributeTypes, ASuffixForcesAType) {
  const struct {
    const char* given;
    const char* name;
    attribute_type type;
  } kCases[] = {
      {"weight:double", "weight", attribute_type::real},
      {"rel:int", "rel", attribute_type::integer},
      {"ok:bool", "ok", attribute_type::boolean},
      {"id:string", "id", attribute_type::text},
      {"a:b:int", "a:b", attribute_type::integer},
      {"time:12", "time:12", attribute_type::none},
      {"weight", "weight", attribute_type::none},
      {":int", "", attribute_type::integer},
  };
  for (const auto& c : kCases) {
    // The view is shortened in place; the text it points into stays as it was.
    std::string_view name = c.given;
    EXPECT_EQ(split_type_suffix(&name), c.type) << c.given;
    EXPECT_EQ(name, c.name);
  }
}

// A default comes with its || marks, and the string's with its quotes as well.
TEST(AttributeTypes, KeywordsAndDefaultsAreLibSeas) {
  EXPECT_EQ(type_keyword(attribute_type::boolean), "bool");
  EXPECT_EQ(type_keyword(attribute_type::integer), "int");
  EXPECT_EQ(type_keyword(attribute_type::real), "double");
  EXPECT_EQ(type_keyword(attribute_type::text), "string");
  EXPECT_EQ(type_default(attribute_type::boolean), "|| false ||");
  EXPECT_EQ(type_default(attribute_type::integer), "|| 0 ||");
  EXPECT_EQ(type_default(attribute_type::real), "|| 0.0 ||");
  EXPECT_EQ(type_default(attribute_type::text), "|| \"\" ||");
}

}  // namespace
