/*
 * Maps each distinct byte string to a dense identifier through a table of slots whose count is a
 * power of two, so that mask_ can wrap a probe. intern() walks from a hash's home slot to a match
 * or an empty slot; only a new name goes on to grow() and allocate(). Arena blocks stay put when
 * grow() moves the slots, so record pointers and the views in named_ remain valid.
 */
#include "name_table.h"

#include <cstring>

namespace {

constexpr size_t kInitialSlots = 1024;
constexpr size_t kArenaBlock = size_t{1} << 20;

// Equality of two byte strings of the same length n <= 24, by a few
// overlapping word loads that never read past either end.
bool same_short(const char* a, const char* b, size_t n) {
  auto word = [](const char* p) {
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
  };
  if (n >= 8) {
    // For n = 11 the two loads cover bytes 0-7 and 3-10; above 16 they leave a gap, which the load
    // at 8 fills.
    uint64_t diff = (word(a) ^ word(b)) | (word(a + n - 8) ^ word(b + n - 8));
    if (n > 16) diff |= word(a + 8) ^ word(b + 8);
    return diff == 0;
  }
  if (n >= 4) {
    uint32_t x, y, u, v;
    memcpy(&x, a, 4);
    memcpy(&y, b, 4);
    memcpy(&u, a + n - 4, 4);
    memcpy(&v, b + n - 4, 4);
    return ((x ^ y) | (u ^ v)) == 0;
  }
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

name_table::name_table(bool keepNames)
    : slots_(kInitialSlots), mask_(kInitialSlots - 1), keepNames_(keepNames) {}

bool name_table::matches(const slot& s, std::string_view name, uint64_t hash) const {
  if (name.size() <= kInline) {
    // A long name's slot fails the length test, as kFar exceeds kInline. The caller must rule out
    // empty slots first.
    return s.length == name.size() && same_short(s.bytes, name.data(), name.size());
  }
  if (s.length != kFar || s.tag() != tag_of(hash)) return false;
  const long_name* r = s.far();
  return r->length == name.size() && memcmp(r->text(), name.data(), name.size()) == 0;
}

int64_t name_table::intern(std::string_view name, uint64_t hash, int64_t limit) {
  // Ends because at least half the slots are empty.
  for (uint64_t i = hash & mask_;; i = (i + 1) & mask_) {
    slot& s = slots_[i];
    if (s.idPlusOne == 0) break;
    if (matches(s, name, hash)) return s.idPlusOne - 1;
  }
  // Tested before growing, so a refusal changes nothing, while known names are still found at the
  // limit.
  if (count_ >= limit) return -1;
  // With 1024 slots the 512th name still fits (1024 > 1024 is false); the 513th doubles the table.
  if (static_cast<uint64_t>(count_ + 1) * 2 > mask_ + 1) grow();

  // Probed afresh, since grow() may have changed both mask_ and the slots.
  uint64_t i = hash & mask_;
  while (slots_[i].idPlusOne != 0) i = (i + 1) & mask_;
  slot& s = slots_[i];
  s.idPlusOne = static_cast<uint32_t>(count_ + 1);
  if (name.size() <= kInline) {
    s.length = static_cast<uint8_t>(name.size());
    memcpy(s.bytes, name.data(), name.size());
    if (keepNames_) {
      // The view needs an arena copy: s.bytes moves when the table grows.
      char* copy = allocate(name.size(), 1);
      memcpy(copy, name.data(), name.size());
      named_.emplace_back(copy, name.size());
    }
  } else {
    long_name head{hash, name.size()};
    // A cache line of its own, when it fits in one: a hit then costs one
    // miss in the arena, which prefetchText() starts early.
    char* r = allocate(sizeof head + name.size(), 64);
    memcpy(r, &head, sizeof head);
    memcpy(r + sizeof head, name.data(), name.size());
    s.length = kFar;
    uint32_t tag = tag_of(hash);
    memcpy(s.bytes, &tag, 3);
    memcpy(s.bytes + 3, &r, sizeof r);
    if (keepNames_) named_.emplace_back(r + sizeof head, name.size());
  }
  return count_++;
}

char* name_table::allocate(size_t size, size_t align) {
  static char empty[8];
  if (size == 0) return empty;
  // new[] aligns to 16 only: blocks are over-allocated by 64 and used from
  // their first 64-byte boundary.
  auto aligned = [](char* p, size_t a) {
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<char*>((at + a - 1) & ~(uintptr_t{a} - 1));
  };
  // A block of its own leaves the current block's free space in use.
  if (size > kArenaBlock / 4) {
    arena_.emplace_back(new char[size + 64]);
    return aligned(arena_.back().get(), 64);
  }
  // With free_ 70 bytes past a 64-byte boundary and align 64, skip is 58.
  size_t skip = free_ == nullptr ? 0 : static_cast<size_t>(aligned(free_, align) - free_);
  if (free_ == nullptr || freeLeft_ < skip + size) {
    arena_.emplace_back(new char[kArenaBlock + 64]);
    free_ = aligned(arena_.back().get(), 64);
    freeLeft_ = kArenaBlock;
    skip = 0;
  }
  char* p = free_ + skip;
  free_ = p + size;
  freeLeft_ -= skip + size;
  return p;
}

void name_table::grow() {
  uint64_t size = (mask_ + 1) * 2;
  huge_vector<slot> old(size);
  // After the swap old holds the filled slots and slots_ the larger table.
  old.swap(slots_);
  uint64_t oldSize = mask_ + 1;
  mask_ = size - 1;
  constexpr uint64_t kAhead = 16;  // long names' hashes are read from the arena
  for (uint64_t j = 0; j < oldSize; ++j) {
    if (j + kAhead < oldSize && old[j + kAhead].length == kFar)
      __builtin_prefetch(old[j + kAhead].far());
    const slot& s = old[j];
    if (s.idPlusOne == 0) continue;
    // Short names are hashed again, as their slots store no hash.
    uint64_t h = s.length <= kInline ? hash(std::string_view(s.bytes, s.length)) : s.far()->hash;
    uint64_t i = h & mask_;
    while (slots_[i].idPlusOne != 0) i = (i + 1) & mask_;
    slots_[i] = s;
  }
}
