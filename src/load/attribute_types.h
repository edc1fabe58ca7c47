// attribute_types: the value types of the attributes taken from the input
// (--link-attr): which type a value fits, the type all of an attribute's
// values fit, a type forced by a suffix on the attribute's name, and how
// each type is spelled in the graph file.
#pragma once

#include <string_view>

enum class attribute_type {
  none,     // not forced: inferred from the values
  boolean,  // true or false, in any case; written T and F
  integer,  // -?(0|[1-9][0-9]*) within 32 bits
  real,     // a finite decimal LibSea reads as a double: digits, '.', digits, exponent
  text,     // anything
};

// True when value (not empty) is a value of type; text takes every value.
bool fits(attribute_type type, std::string_view value);

// The narrowest type that every value seen fits: bool, then int, then
// double, else string; int when no value was seen.
class type_inference {
 public:
  void see(std::string_view value);
  // Takes in the values another inference saw.
  void merge(const type_inference& other) {
    boolean_ = boolean_ && other.boolean_;
    integer_ = integer_ && other.integer_;
    real_ = real_ && other.real_;
  }
  attribute_type type() const;

 private:
  bool boolean_ = true, integer_ = true, real_ = true;
};

// Splits a name such as "weight:double" into "weight" and the type it
// forces; a name without one of the suffixes :bool, :int, :double and
// :string is left whole and forces none.
attribute_type split_type_suffix(std::string_view* name);

// The type's keyword in the graph file ("bool", "int", "double",
// "string") and its default, the value a missing one reads as, in LibSea's
// default syntax ("|| false ||", "|| 0 ||", "|| 0.0 ||", "|| \"\" ||").
std::string_view type_keyword(attribute_type type);
std::string_view type_default(attribute_type type);
