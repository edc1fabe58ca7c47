#include "name_table.h"

#include <cstring>

namespace {

constexpr size_t kInitialSlots = 1024;
constexpr size_t kArenaBlock = size_t{1} << 20;

uint64_t load_word(const char* p, size_t n) {
  uint64_t v = 0;
  memcpy(&v, p, n);
  return v;
}

uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

}  // namespace

name_table::name_table(bool keepNames)
    : slots_(new slot[kInitialSlots]()), mask_(kInitialSlots - 1), keepNames_(keepNames) {}

uint64_t name_table::hash(std::string_view name) {
  const char* p = name.data();
  size_t n = name.size();
  uint64_t h = 0x9e3779b97f4a7c15ULL ^ n;
  for (; n >= 8; p += 8, n -= 8) {
    h = (h ^ load_word(p, 8)) * 0x2127599bf4325c37ULL;
    h ^= h >> 29;
  }
  if (n > 0) h = (h ^ load_word(p, n)) * 0x2127599bf4325c37ULL;
  return mix(h);
}

bool name_table::matches(const slot& s, std::string_view name, uint64_t hash) const {
  if (name.size() <= kInline) {
    return s.length == name.size() && memcmp(s.bytes, name.data(), name.size()) == 0;
  }
  return s.length == kInline + 1 && s.far.hash == hash && s.far.length == name.size() &&
         memcmp(s.far.text, name.data(), name.size()) == 0;
}

int64_t name_table::intern(std::string_view name, uint64_t hash, int64_t limit) {
  for (uint64_t i = hash & mask_;; i = (i + 1) & mask_) {
    slot& s = slots_[i];
    if (s.idPlusOne == 0) break;
    if (matches(s, name, hash)) return s.idPlusOne - 1;
  }
  if (count_ >= limit) return -1;
  if (static_cast<uint64_t>(count_ + 1) * 2 > mask_ + 1) grow();

  uint64_t i = hash & mask_;
  while (slots_[i].idPlusOne != 0) i = (i + 1) & mask_;
  slot& s = slots_[i];
  s.idPlusOne = static_cast<uint32_t>(count_ + 1);
  if (name.size() <= kInline) {
    s.length = static_cast<uint32_t>(name.size());
    memcpy(s.bytes, name.data(), name.size());
    if (keepNames_) named_.emplace_back(store(name), name.size());
  } else {
    s.length = kInline + 1;
    s.far.hash = hash;
    s.far.text = store(name);
    s.far.length = name.size();
    if (keepNames_) named_.emplace_back(s.far.text, name.size());
  }
  return count_++;
}

const char* name_table::store(std::string_view name) {
  if (name.empty()) return "";
  if (name.size() > kArenaBlock / 4) {
    arena_.emplace_back(new char[name.size()]);
    memcpy(arena_.back().get(), name.data(), name.size());
    return arena_.back().get();
  }
  if (freeLeft_ < name.size()) {
    arena_.emplace_back(new char[kArenaBlock]);
    free_ = arena_.back().get();
    freeLeft_ = kArenaBlock;
  }
  char* p = free_;
  memcpy(p, name.data(), name.size());
  free_ += name.size();
  freeLeft_ -= name.size();
  return p;
}

void name_table::grow() {
  uint64_t size = (mask_ + 1) * 2;
  std::unique_ptr<slot[]> old(new slot[size]());
  old.swap(slots_);
  uint64_t oldSize = mask_ + 1;
  mask_ = size - 1;
  for (uint64_t j = 0; j < oldSize; ++j) {
    const slot& s = old[j];
    if (s.idPlusOne == 0) continue;
    uint64_t h = s.length <= kInline ? hash(std::string_view(s.bytes, s.length)) : s.far.hash;
    uint64_t i = h & mask_;
    while (slots_[i].idPlusOne != 0) i = (i + 1) & mask_;
    slots_[i] = s;
  }
}
