// name_table: hands out dense input identifiers 0, 1, 2, ... to distinct
// names (exact byte strings) in order of first appearance.
//
// Open addressing with linear probing over 16-byte slots, four to a cache
// line. A name of up to 11 bytes lives inside its slot, so a hit on a short
// name reads one cache line; a longer name is copied once into an arena, and
// its slot keeps 24 bits of its hash, so that probing past it rarely
// touches the arena, whose blocks are huge pages once it is large. Lookups
// can be prepared with prefetch() some lookups ahead, which hides most of
// the cache misses of a table of millions of names.
//
// The hash is keyed per table by a random key, so that no input can be
// chosen to collide; should a lookup still pass over more than kProbeBound
// slots, the table draws a new key and rebuilds itself. Identifiers depend
// only on the order of first appearance, never on the key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "base/huge_pages.h"

// A keyed hash of names: a copy of a name_table's key. Every byte reaches
// the result: 16-byte blocks each go through a keyed 64 x 64 -> 128-bit
// multiply, and the last 16 (or fewer) bytes and the length through one
// more, folded by another.
class name_hash {
 public:
  uint64_t operator()(std::string_view name) const {
    const char* p = name.data();
    size_t n = name.size();
    uint64_t chain = key_[0] ^ n;
    uint64_t a, b;
    if (n <= 16) {
      if (n >= 8) {
        a = load(p, 8);
        b = load(p + n - 8, 8);
      } else if (n >= 4) {
        a = load(p, 4);
        b = load(p + n - 4, 4);
      } else if (n > 0) {
        a = uint64_t{static_cast<uint8_t>(p[0])} << 16 |
            uint64_t{static_cast<uint8_t>(p[n / 2])} << 8 | static_cast<uint8_t>(p[n - 1]);
        b = 0;
      } else {
        a = b = 0;
      }
    } else {
      const char* end = p + n;
      for (; end - p > 16; p += 16) chain = fold(load(p, 8) ^ key_[1], load(p + 8, 8) ^ chain);
      a = load(end - 16, 8);
      b = load(end - 8, 8);
    }
    unsigned __int128 m = static_cast<unsigned __int128>(a ^ key_[1]) * (b ^ chain);
    return fold(static_cast<uint64_t>(m) ^ key_[2] ^ name.size(),
                static_cast<uint64_t>(m >> 64) ^ key_[3]);
  }

 private:
  friend class name_table;
  friend struct name_table_probe;  // tests/support: a key from a seed
  static uint64_t load(const char* p, size_t n) {
    uint64_t v = 0;
    memcpy(&v, p, n);
    return v;
  }
  // The two halves of the 128-bit product, folded into one word.
  static uint64_t fold(uint64_t a, uint64_t b) {
    unsigned __int128 m = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(m) ^ static_cast<uint64_t>(m >> 64);
  }

  uint64_t key_[4] = {};
};

class name_table {
 public:
  // keepNames: also remember every name by identifier, for name(). The key
  // comes from the system's random source.
  explicit name_table(bool keepNames = false);
  // A copy of key (another table's hasher()); a rekey draws a random one.
  name_table(bool keepNames, const name_hash& key);

  // A lookup that passes over more than this many occupied slots draws a
  // new key. Random hashes stay far below it: in 124 tables of 64 K to 16 M
  // random names filled to the load that doubles them (one half), the
  // longest probe was 73 slots; it grows with the logarithm of the size
  // (extrapolated, about 100 at 2^31 names), and each further slot is about
  // 1.2 times less likely (linear probing at load one half), so chance does
  // not reach 256. A flood of colliding names costs at most 256 slots per
  // lookup until it is broken up.
  static constexpr uint64_t kProbeBound = 256;

  // This table's hash of name, under its current key.
  uint64_t hash(std::string_view name) const { return hasher_(name); }
  // A copy of the current key, for threads that hash names ahead of the
  // lookups while the table may draw a new key.
  const name_hash& hasher() const { return hasher_; }
  void prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }
  // The second step, once the slot has arrived: a long name found in the
  // cache line of its home slot, at home or past it, has its text
  // prefetched from the arena. A short name, which its slot holds, needs
  // nothing more.
  void prefetchText(std::string_view name, uint64_t hash) const {
    if (name.size() <= kInline) return;
    const uint32_t tag = tag_of(hash);
    for (uint64_t i = hash & mask_;; ++i) {
      const slot& s = slots_[i];
      if (s.idPlusOne == 0) return;
      if (s.length == kFar && s.tag() == tag) {
        __builtin_prefetch(s.far());
        return;
      }
      if (i % kSlotsPerLine == kSlotsPerLine - 1) return;
    }
  }

  // The identifier of name, hash being hash(name); a new name takes the next
  // identifier. Returns -1, and adds nothing, when a new name would make
  // more than limit names. A hash computed before a rekey (by a thread ahead)
  // still gives the right identifier: once the key has changed, a name not
  // found under the hash it came with is looked up again under the current
  // key before it counts as new.
  int64_t intern(std::string_view name, uint64_t hash, int64_t limit);

  // The identifier of name, or -1 when it is not in the table.
  int64_t find(std::string_view name) const;

  int64_t size() const { return count_; }
  // Only when constructed with keepNames.
  std::string_view name(int32_t id) const { return named_[static_cast<size_t>(id)]; }

 private:
  // tests/support: the longest probe and the rekeys, read from the slots.
  friend struct name_table_probe;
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
    long_name* far() const {
      long_name* r;
      memcpy(&r, bytes + 3, sizeof r);
      return r;
    }
  };
  static_assert(sizeof(slot) == 16, "four slots per cache line");
  static constexpr uint64_t kSlotsPerLine = 4;

  static uint32_t tag_of(uint64_t hash) { return static_cast<uint32_t>(hash >> 40); }
  bool matches(const slot& s, std::string_view name, uint64_t hash) const;
  // Room for size bytes in the arena, at an address aligned to align (a
  // power of two, at most 64).
  char* allocate(size_t size, size_t align);
  // The first free slot from hash's home slot on.
  uint64_t place(uint64_t hash);
  // Moves every name into a table of size slots; with rehash, under a key
  // that has just changed.
  void rebuild(uint64_t size, bool rehash);

  name_hash hasher_;
  huge_vector<slot> slots_;
  uint64_t mask_ = 0;
  int64_t count_ = 0;
  int rekeys_ = 0;  // the keys drawn since the first
  bool keepNames_;
  std::vector<std::string_view> named_;
  std::vector<std::unique_ptr<char[]>> arena_;
  std::vector<huge_block> hugeArena_;  // once arena_ has kPlainBlocks
  char* free_ = nullptr;
  size_t freeLeft_ = 0;
};
