// name_table: hands out dense input identifiers 0, 1, 2, ... to distinct
// names (exact byte strings) in order of first appearance.
//
// Open addressing with linear probing over 16-byte slots, four to a cache
// line. A name of up to 11 bytes lives inside its slot, so a hit on a short
// name reads one cache line; a longer name is copied once into an arena, and
// its slot keeps 24 bits of its hash, so that probing past it rarely
// touches the arena. Lookups can be prepared with prefetch() a batch ahead,
// which hides most of the cache misses of a table of millions of names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "huge_pages.h"

class name_table {
 public:
  // keepNames: also remember every name by identifier, for name().
  explicit name_table(bool keepNames = false);

  static uint64_t hash(std::string_view name) {
    // Two independent chains, over the even and the odd words, so that long
    // names hash at twice the speed of one chain; the last nine to sixteen
    // bytes go in as two overlapping words, eight or fewer as one. Every
    // step is a bijection of the word, so no class of names collapses to
    // one hash.
    const char* p = name.data();
    size_t n = name.size();
    uint64_t even = 0x9e3779b97f4a7c15ULL ^ n, odd = 0xa0761d6478bd642fULL;
    for (; n > 16; p += 16, n -= 16) {
      even = step(even, load(p, 8));
      odd = step(odd, load(p + 8, 8));
    }
    uint64_t h;
    if (n > 8) {
      h = step(even, load(p, 8)) ^ step(odd, load(p + n - 8, 8)) * 0xe7037ed1a0b428dbULL;
    } else {
      h = step(even, n > 0 ? load(p, n) : 0);
    }
    // The final mix of MurmurHash3: every input bit reaches the low bits
    // that pick the slot.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
  }
  void prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }
  // The second step, once the slot has arrived: a long name found in its
  // home slot has its text prefetched from the arena.
  void prefetchText(uint64_t hash) const {
    const slot& s = slots_[hash & mask_];
    if (s.length == kFar && s.tag() == tag_of(hash)) __builtin_prefetch(s.far());
  }

  // The identifier of name, hash being hash(name); a new name takes the next
  // identifier. Returns -1, and adds nothing, when a new name would make
  // more than limit names.
  int64_t intern(std::string_view name, uint64_t hash, int64_t limit);

  int64_t size() const { return count_; }
  // Only when constructed with keepNames.
  std::string_view name(int32_t id) const { return named_[static_cast<size_t>(id)]; }

 private:
  static constexpr uint8_t kInline = 11;
  static constexpr uint8_t kFar = 0xff;
  // A long name in the arena: its hash and length, then its bytes.
  struct long_name {
    uint64_t hash;
    uint64_t length;
    const char* text() const { return reinterpret_cast<const char*>(this + 1); }
  };
  struct slot {
    uint32_t idPlusOne;  // 0: empty
    uint8_t length;      // the length when at most kInline, else kFar
    // A short name, or for a long one a 3-byte hash tag and then (at offset
    // 8 of the slot) the address of its record.
    char bytes[kInline];

    uint32_t tag() const {
      uint32_t t = 0;
      memcpy(&t, bytes, 3);
      return t;
    }
    const long_name* far() const {
      const long_name* r;
      memcpy(&r, bytes + 3, sizeof r);
      return r;
    }
  };
  static_assert(sizeof(slot) == 16, "four slots per cache line");

  static uint32_t tag_of(uint64_t hash) { return static_cast<uint32_t>(hash >> 40); }
  static uint64_t load(const char* p, size_t n) {
    uint64_t v = 0;
    memcpy(&v, p, n);
    return v;
  }
  static uint64_t step(uint64_t h, uint64_t word) {
    h = (h ^ word) * 0x2127599bf4325c37ULL;
    return h ^ (h >> 29);
  }
  bool matches(const slot& s, std::string_view name, uint64_t hash) const;
  // Room for size bytes in the arena, at an address aligned to align (a
  // power of two, at most 64).
  char* allocate(size_t size, size_t align);
  void grow();

  huge_vector<slot> slots_;
  uint64_t mask_ = 0;
  int64_t count_ = 0;
  bool keepNames_;
  std::vector<std::string_view> named_;
  std::vector<std::unique_ptr<char[]>> arena_;
  char* free_ = nullptr;
  size_t freeLeft_ = 0;
};
