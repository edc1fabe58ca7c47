/*
 * Decides which type the text of an attribute's values can be written as. Each predicate tests one
 * value; fits() applies the one for a type already chosen, while type_inference runs them over
 * many values, drops a candidate at its first misfit and lets type() pick among those left. With
 * no type forced, none is spelled and accepted just as text is.
 */
#include "load/attribute_types.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The digits from *p on, at least one.
bool digits(std::string_view v, size_t* p) {
  size_t start = *p;
  while (*p < v.size() && digit(v[*p])) ++*p;
  return *p > start;
}

bool equal_ignoring_case(std::string_view value, std::string_view lower) {
  if (value.size() != lower.size()) return false;
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

bool is_boolean(std::string_view v) {
  return equal_ignoring_case(v, "true") || equal_ignoring_case(v, "false");
}

bool is_integer(std::string_view v) {
  size_t p = v.size() > 0 && v[0] == '-' ? 1 : 0;
  size_t start = p;
  if (!digits(v, &p) || p != v.size()) return false;
  if (v[start] == '0' && p - start > 1) return false;  // a leading zero, as in 007
  // Ten digits are enough for 2147483648 and keep n below 10^10, so the sum cannot overflow
  // however long the input is.
  if (p - start > 10) return false;
  int64_t n = 0;
  for (size_t i = start; i < p; ++i) n = n * 10 + (v[i] - '0');
  // start is 1 only after a minus sign, so -2147483648 passes and 2147483648 does not.
  return n <= (start == 1 ? int64_t{1} << 31 : (int64_t{1} << 31) - 1);
}

// LibSea's DOUBLE token, -?D+.D+([eE][+-]?D+)?, whose value neither
// overflows nor underflows, so that it reads back as the number written.
bool is_real(std::string_view v) {
  size_t p = v.size() > 0 && v[0] == '-' ? 1 : 0;
  if (!digits(v, &p) || p == v.size() || v[p++] != '.' || !digits(v, &p)) return false;
  if (p < v.size()) {
    if (v[p] != 'e' && v[p] != 'E') return false;
    ++p;
    if (p < v.size() && (v[p] == '+' || v[p] == '-')) ++p;
    if (!digits(v, &p) || p != v.size()) return false;
  }
  std::string text(v);
  // strtod sets errno on a range error but never clears it, so an old ERANGE would refuse a good
  // value.
  errno = 0;
  double d = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE || !std::isfinite(d)) return false;
  // A zero is read back as zero only when every digit of it is one.
  if (d == 0) {
    // Only the digits before the exponent count: "0.0e5" is a true zero, while "0.001e-400" holds
    // a 1 and is refused.
    for (char c : v.substr(0, v.find_first_of("eE"))) {
      if (digit(c) && c != '0') return false;
    }
  }
  return true;
}

}  // namespace

bool fits(attribute_type type, std::string_view value) {
  switch (type) {
    case attribute_type::boolean: return is_boolean(value);
    case attribute_type::integer: return is_integer(value);
    case attribute_type::real: return is_real(value);
    case attribute_type::none:
    case attribute_type::text: break;
  }
  return true;
}

// A flag once false stays false, so the order of the values does not matter.
void type_inference::see(std::string_view value) {
  if (boolean_) boolean_ = is_boolean(value);
  if (integer_) integer_ = is_integer(value);
  if (real_) real_ = is_real(value);
}

attribute_type type_inference::type() const {
  // No value is both integer and boolean, so once a value is seen at most one of the two flags is
  // left. An integer lacks the point that a real needs, so 7 and 7.5 together give text.
  if (integer_) return attribute_type::integer;  // also when nothing was seen
  if (boolean_) return attribute_type::boolean;
  if (real_) return attribute_type::real;
  return attribute_type::text;
}

attribute_type split_type_suffix(std::string_view* name) {
  static const struct {
    std::string_view suffix;
    attribute_type type;
  } kSuffixes[] = {{":bool", attribute_type::boolean},
                   {":int", attribute_type::integer},
                   {":double", attribute_type::real},
                   {":string", attribute_type::text}};
  for (const auto& s : kSuffixes) {
    // The size test comes first because the subtraction below would wrap for a name shorter than
    // the suffix.
    if (name->size() >= s.suffix.size() &&
        name->substr(name->size() - s.suffix.size()) == s.suffix) {
      name->remove_suffix(s.suffix.size());
      return s.type;
    }
  }
  return attribute_type::none;
}

std::string_view type_keyword(attribute_type type) {
  switch (type) {
    case attribute_type::boolean: return "bool";
    case attribute_type::integer: return "int";
    case attribute_type::real: return "double";
    case attribute_type::none:
    case attribute_type::text: break;
  }
  return "string";
}

std::string_view type_default(attribute_type type) {
  switch (type) {
    case attribute_type::boolean: return "|| false ||";
    case attribute_type::integer: return "|| 0 ||";
    case attribute_type::real: return "|| 0.0 ||";
    case attribute_type::none:
    case attribute_type::text: break;
  }
  return "|| \"\" ||";
}
