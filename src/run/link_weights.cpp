/*
 * Turns one numeric link attribute into sort keys and totals. find_weight gives the index k that
 * the other two take, and it lets through only integer and real columns, so both treat whatever is
 * not integer as real. Links are addressed by input position throughout.
 */
#include "run/link_weights.h"

#include <charconv>

#include "base/parallel.h"
#include "graph/spanning_forest.h"
#include "load/attribute_columns.h"
#include "load/attribute_names.h"

namespace {

double real_value(std::string_view text) {
  // from_chars leaves d alone when it cannot convert the text, so the result is then 0.
  double d = 0;
  std::from_chars(text.data(), text.data() + text.size(), d);
  return d;
}

}  // namespace

bool find_weight(const tree_rule& rule, const attribute_columns* linkValues, size_t* k,
                 std::string* err) {
  const std::string id = libsea_identifier(rule.attribute);
  // A null linkValues skips the loop and ends in the message for a missing column.
  for (size_t i = 0; linkValues != nullptr && i < linkValues->size(); ++i) {
    const attribute_columns::attribute& a = (*linkValues)[i];
    if (a.identifier != id) continue;
    if (a.type != attribute_type::integer && a.type != attribute_type::real) {
      *err = "--tree '" + rule.given + "': the attribute $" + id + " is " +
             std::string(type_keyword(a.type)) + ", not a number";
      return false;
    }
    *k = i;
    return true;
  }
  *err = "--tree '" + rule.given + "': no --link-attr column gives the attribute '" +
         rule.attribute + "'";
  return false;
}

huge_unset_vector<uint64_t> link_order(const attribute_columns& values, size_t k, bool maximum,
                                       size_t inputLinks, int threads,
                                       const std::vector<uint32_t>* held) {
  const bool integer = values[k].type == attribute_type::integer;
  // With held, order[i] belongs to link held[i], not to link i: for held = {4, 9}, order has two
  // entries and order[1] is link 9's.
  huge_unset_vector<uint64_t> order(held != nullptr ? held->size() : inputLinks);
  run_parallel(threads, [&](int part) {
    size_t lo, hi;
    // Each part writes only its own range of order, so the threads need no lock.
    split_range(order.size(), threads, part, &lo, &hi);
    for (size_t i = lo; i < hi; ++i) {
      const size_t link = held != nullptr ? (*held)[i] : i;
      if (!values.has(k, link)) {
        order[i] = kNoValue;
      } else if (integer) {
        order[i] = int_order(values[k].number(link), maximum);
      } else {
        order[i] = real_order(real_value(values.text(k, link)), maximum);
      }
    }
  });
  return order;
}

tree_weight weigh(const std::vector<uint32_t>& taken, const attribute_columns& values, size_t k) {
  tree_weight w;
  w.weighted = true;
  w.integer = values[k].type == attribute_type::integer;
  for (uint32_t input : taken) {
    // A link without a value can still be in the tree; it adds nothing to the total.
    if (!values.has(k, input)) continue;
    if (w.integer) {
      w.intWeight += values[k].number(input);
    } else {
      w.weight += real_value(values.text(k, input));
    }
  }
  // The sum is kept in integers and converted once, so intWeight stays exact where a double would
  // round, as at 2^53 + 1.
  if (w.integer) w.weight = static_cast<double>(w.intWeight);
  return w;
}
