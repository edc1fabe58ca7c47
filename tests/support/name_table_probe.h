// name_table_probe: what the tests read inside a name table, from its slots
// and key, so that the table itself keeps no counter for them.
#pragma once

#include <cstdint>

#include "load/name_table.h"

struct name_table_probe {
  // The key that seed gives, the same in every run (a table built with it
  // still draws a random key when it rekeys).
  static name_hash seeded(uint64_t seed);
  // The most occupied slots between a name's home slot and the slot it sits
  // in, under the current key: no lookup of a known name passes over more.
  static uint64_t longestProbe(const name_table& t);
  // How many times t has drawn a new key.
  static int rekeys(const name_table& t) { return t.rekeys_; }
};
