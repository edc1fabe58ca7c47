/*
 * Reads a name table's slots and key directly, to give tests a repeatable hash key and the longest
 * distance of a name from its home slot.
 */
#include "name_table_probe.h"

#include <algorithm>
#include <string_view>

name_hash name_table_probe::seeded(uint64_t seed) {
  // splitmix64, one word after another.
  name_hash h;
  for (uint64_t& word : h.key_) {
    uint64_t z = seed += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    word = z ^ (z >> 31);
  }
  return h;
}

uint64_t name_table_probe::longestProbe(const name_table& t) {
  uint64_t longest = 0;
  for (uint64_t i = 0; i <= t.mask_; ++i) {
    const name_table::slot& s = t.slots_[i];
    if (s.idPlusOne == 0) continue;
    // Far slots have their hash stored; for the others it is computed again from the bytes.
    const uint64_t hash =
        s.length == name_table::kFar ? s.far()->hash : t.hash(std::string_view(s.bytes, s.length));
    // The mask handles wrapping round: with 8 slots, home 6 and place 1 give (1 - 6) & 7 = 3.
    longest = std::max(longest, (i - (hash & t.mask_)) & t.mask_);
  }
  return longest;
}
