#include "load/name_table.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/random.h>

namespace {

// A new table's slots (16 KiB), so that the table of a small input stays
// small; it doubles from there whenever it is half full.
constexpr size_t kInitialSlots = 1024;
// The arena's first blocks are of kArenaBlock bytes on ordinary pages, so
// that the table of a small input stays small; from kPlainBlocks on they
// are huge pages of their own, as the long names of a large input are
// read at random, and huge pages spare their lookups a TLB miss each: long
// names loaded faster on one thread and as fast on all of them
// (doc/performance.md, "Figures behind the constants").
constexpr size_t kArenaBlock = size_t{1} << 20;
constexpr size_t kPlainBlocks = 4;

// Equality of two byte strings of the same length n <= 24, by a few
// overlapping word loads that never read past either end.
bool same_short(const char* a, const char* b, size_t n) {
  auto word = [](const char* p) {
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
  };
  if (n >= 8) {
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

// Four key words from seed (splitmix64).
void spread_seed(uint64_t seed, uint64_t key[4]) {
  for (int i = 0; i < 4; ++i) {
    uint64_t z = seed += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    key[i] = z ^ (z >> 31);
  }
}

// A new random key in place of key.
void draw_key(uint64_t key[4]) {
  ssize_t got;
  do {
    got = getrandom(key, 4 * sizeof key[0], 0);
  } while (got < 0 && errno == EINTR);
  if (got == 4 * sizeof key[0]) return;
  // Without getrandom (an old kernel, a seccomp filter), the clock, the
  // stack's address and the previous key still give each run and each rekey
  // a key of its own.
  uint64_t clock =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  spread_seed(clock ^ reinterpret_cast<uintptr_t>(&got) ^ key[0] ^ key[3], key);
}

}  // namespace

name_table::name_table(bool keepNames)
    : slots_(kInitialSlots), mask_(kInitialSlots - 1), keepNames_(keepNames) {
  draw_key(hasher_.key_);
}

name_table::name_table(bool keepNames, const name_hash& key)
    : hasher_(key), slots_(kInitialSlots), mask_(kInitialSlots - 1), keepNames_(keepNames) {}

bool name_table::matches(const slot& s, std::string_view name, uint64_t hash) const {
  if (name.size() <= kInline) {
    return s.length == name.size() && same_short(s.bytes, name.data(), name.size());
  }
  if (s.length != kFar || s.tag() != tag_of(hash)) return false;
  const long_name* r = s.far();
  return r->length == name.size() && memcmp(r->text(), name.data(), name.size()) == 0;
}

int64_t name_table::find(std::string_view name) const {
  // Every name sits where a probe under the current key finds it.
  const uint64_t h = hash(name);
  for (uint64_t i = h & mask_;; i = (i + 1) & mask_) {
    const slot& s = slots_[i];
    if (s.idPlusOne == 0) return -1;
    if (matches(s, name, h)) return s.idPlusOne - 1;
  }
}

int64_t name_table::intern(std::string_view name, uint64_t hash, int64_t limit) {
  uint64_t i = hash & mask_;
  for (uint64_t probe = 0;; ++probe, i = (i + 1) & mask_) {
    const slot& s = slots_[i];
    if (s.idPlusOne == 0) break;
    if (matches(s, name, hash)) return s.idPlusOne - 1;
    if (probe == kProbeBound) {
      // A hash from before the last rekey says nothing about this key.
      if (rekeys_ == 0 || this->hash(name) == hash) {
        draw_key(hasher_.key_);
        ++rekeys_;
        rebuild(mask_ + 1, true);
      }
      return intern(name, this->hash(name), limit);
    }
  }
  if (rekeys_ != 0) {
    uint64_t current = this->hash(name);
    if (current != hash) return intern(name, current, limit);
  }
  if (count_ >= limit) return -1;
  if (static_cast<uint64_t>(count_ + 1) * 2 > mask_ + 1) rebuild((mask_ + 1) * 2, false);

  slot& s = slots_[place(hash)];
  s.idPlusOne = static_cast<uint32_t>(count_ + 1);
  if (name.size() <= kInline) {
    s.length = static_cast<uint8_t>(name.size());
    memcpy(s.bytes, name.data(), name.size());
    if (keepNames_) {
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
  auto aligned = [](char* p, size_t a) {
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<char*>((at + a - 1) & ~(uintptr_t{a} - 1));
  };
  // new[] aligns to 16 only: its blocks are over-allocated by 64 and used
  // from their first 64-byte boundary. A huge block starts on one.
  auto block = [this, &aligned](size_t bytes) {
    arena_.emplace_back(new char[bytes + 64]);
    return aligned(arena_.back().get(), 64);
  };
  if (size > kArenaBlock / 4) return block(size);
  size_t skip = free_ == nullptr ? 0 : static_cast<size_t>(aligned(free_, align) - free_);
  if (free_ == nullptr || freeLeft_ < skip + size) {
    if (arena_.size() < kPlainBlocks) {
      free_ = block(kArenaBlock);
      freeLeft_ = kArenaBlock;
    } else {
      free_ = hugeArena_.emplace_back().data();
      freeLeft_ = huge_block::kSize;
    }
    skip = 0;
  }
  char* p = free_ + skip;
  free_ = p + size;
  freeLeft_ -= skip + size;
  return p;
}

uint64_t name_table::place(uint64_t hash) {
  uint64_t i = hash & mask_;
  while (slots_[i].idPlusOne != 0) i = (i + 1) & mask_;
  return i;
}

void name_table::rebuild(uint64_t size, bool rehash) {
  huge_vector<slot> old(size);
  old.swap(slots_);
  uint64_t oldSize = mask_ + 1;
  mask_ = size - 1;
  // Long names' hashes are read from the arena, their records prefetched
  // this many slots ahead: moving long names got faster up to 32 slots and
  // hardly at all beyond (doc/performance.md, "Figures behind the
  // constants").
  constexpr uint64_t kAhead = 32;
  for (uint64_t j = 0; j < oldSize; ++j) {
    if (j + kAhead < oldSize && old[j + kAhead].length == kFar)
      __builtin_prefetch(old[j + kAhead].far());
    slot s = old[j];
    if (s.idPlusOne == 0) continue;
    uint64_t h;
    if (s.length <= kInline) {
      h = hash(std::string_view(s.bytes, s.length));
    } else {
      long_name* r = s.far();
      if (rehash) {
        r->hash = hash(std::string_view(r->text(), r->length));
        uint32_t tag = tag_of(r->hash);
        memcpy(s.bytes, &tag, 3);
      }
      h = r->hash;
    }
    slots_[place(h)] = s;
  }
}
