// Writes a seeded synthetic edge list to standard output.
//
//   gen SHAPE LINKS [SEED] [--long-names] [--random-names]
//
// Graph shapes: powerlaw (heavy-tailed degrees: one giant component and many
// small ones, about 5 links per name), uniform (about 5 links per name), tiny
// (components of one or two links), chain (one path, lines shuffled), star
// (one name on every line). Every graph shape gets about 1% repeated links,
// half of them reversed, and 0.5% self-loops; lines come in random order.
// Their names are numbers scrambled and written in base 36 (about 6 bytes),
// or with --long-names about 45 bytes.
//
// Name shapes, whose names differ in only a few bytes: every line joins the
// next two names, in order. accounts (`account_00000000_eu`, 24 bytes),
// minutes (every minute from `2024-01-01T00:00:00Z` on, 20 bytes; 22320
// links are one month), genes (versioned transcript ids from
// `ENST00000400000.1` on, two versions each, 17 bytes), flood (8-byte names
// whose hashes under the name table's former unkeyed hash all share their
// low 32 bits).
//
// --random-names: every name replaced by random letters and digits of the
// same length, for a baseline of the same lengths.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using link = std::pair<uint32_t, uint32_t>;

std::vector<link> make_links(const std::string& shape, uint64_t count, std::mt19937_64& rng) {
  std::vector<link> links;
  links.reserve(count);
  auto uniform = [&](uint64_t n) { return static_cast<uint32_t>(rng() % n); };
  if (shape == "powerlaw") {
    uint64_t names = count / 7 + 2;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Node i is drawn with a density that falls like a power of i; one link
    // in fifty joins two fresh names beyond the giant component's range.
    uint64_t fresh = names;
    while (links.size() < count) {
      if (rng() % 50 == 0) {
        links.emplace_back(static_cast<uint32_t>(fresh), static_cast<uint32_t>(fresh + 1));
        fresh += 2;
        continue;
      }
      auto draw = [&] {
        return static_cast<uint32_t>(static_cast<double>(names) * std::pow(u(rng), 2.5));
      };
      links.emplace_back(draw(), draw());
    }
  } else if (shape == "uniform") {
    uint64_t names = count / 5 + 2;
    while (links.size() < count) links.emplace_back(uniform(names), uniform(names));
  } else if (shape == "tiny") {
    uint32_t next = 0;
    while (links.size() < count) {
      links.emplace_back(next, next + 1);
      if (rng() % 2 && links.size() < count) links.emplace_back(next + 1, next + 2);
      next += 3;
    }
  } else if (shape == "chain") {
    for (uint32_t i = 0; links.size() < count; ++i) links.emplace_back(i, i + 1);
  } else if (shape == "star") {
    for (uint32_t i = 1; links.size() < count; ++i) {
      links.emplace_back(rng() % 2 ? link(0, i) : link(i, 0));
    }
  } else {
    fprintf(stderr, "gen: unknown shape '%s'\n", shape.c_str());
    exit(2);
  }
  for (uint64_t i = 0, extra = count / 100; i < extra; ++i) {
    link l = links[uniform(links.size())];
    if (i % 2) std::swap(l.first, l.second);
    links[uniform(links.size())] = l;
  }
  for (uint64_t i = 0, loops = count / 200; i < loops; ++i) {
    uint32_t n = links[uniform(links.size())].first;
    links[uniform(links.size())] = link(n, n);
  }
  for (uint64_t i = links.size() - 1; i > 0; --i) std::swap(links[i], links[uniform(i + 1)]);
  return links;
}

// Names look random rather than numbered in order: the identifier is
// scrambled by an odd multiplier before it is written in base 36.
char* put_scrambled(char* p, uint32_t id, bool longName) {
  uint64_t scrambled = (static_cast<uint64_t>(id) * 0x9E3779B1u) & 0xffffffffu;
  if (longName) {
    memcpy(p, "as-registry.example.net/node-", 29);
    p += 29;
  }
  *p++ = 'n';
  p = std::to_chars(p, p + 16, scrambled, 36).ptr;
  if (longName) {
    p = std::to_chars(p, p + 16, scrambled ^ 0x5bd1e995u, 16).ptr;
  }
  return p;
}

uint64_t unshift(uint64_t y, int s) {
  uint64_t x = y;
  for (int i = s; i < 64; i += s) x = y ^ (x >> s);
  return x;
}

uint64_t inverse(uint64_t odd) {
  uint64_t v = odd;  // right in 3 bits; each step doubles them
  for (int i = 0; i < 5; ++i) v *= 2 - odd * v;
  return v;
}

// The name table's former hash of an 8-byte name w was
//   h = (w ^ 0x9e3779b97f4a7c1d) * 0x2127599bf4325c37, h ^= h >> 29,
// then MurmurHash3's final mix; every step is invertible, so the name with a
// chosen hash comes from running it backwards.
uint64_t former_hash_preimage(uint64_t hash) {
  uint64_t h = unshift(hash, 33);
  h = unshift(h * inverse(0xc4ceb9fe1a85ec53ULL), 33);
  h = unshift(h * inverse(0xff51afd7ed558ccdULL), 33);
  h = unshift(h, 29) * inverse(0x2127599bf4325c37ULL);
  return h ^ 0x9e3779b97f4a7c1dULL;
}

// Flood names, in order: those of the hashes k << 32 | 0x6a09e667, k = 0,
// 1, ..., that hold no comma, line feed or carriage return.
class flood_names {
 public:
  const char* operator[](uint32_t id) {
    while (names_.size() <= id) {
      uint64_t w = former_hash_preimage(next_++ << 32 | 0x6a09e667u);
      char name[8];
      memcpy(name, &w, 8);
      if (memchr(name, ',', 8) == nullptr && memchr(name, '\n', 8) == nullptr &&
          memchr(name, '\r', 8) == nullptr) {
        names_.push_back(w);
      }
    }
    return reinterpret_cast<const char*>(&names_[id]);
  }

 private:
  std::vector<uint64_t> names_;
  uint64_t next_ = 0;
};

enum class naming { scrambled, scrambledLong, accounts, minutes, genes, flood };

// Writes the name of id at p and returns its end.
char* put_name(char* p, uint32_t id, naming style, flood_names* flood) {
  switch (style) {
    case naming::scrambled: return put_scrambled(p, id, false);
    case naming::scrambledLong: return put_scrambled(p, id, true);
    case naming::accounts: return p + snprintf(p, 32, "account_%08u_eu", id);
    case naming::minutes: {
      time_t at = 1704067200 + time_t{60} * id;  // 2024-01-01T00:00:00Z
      struct tm t;
      gmtime_r(&at, &t);
      return p + strftime(p, 32, "%Y-%m-%dT%H:%M:00Z", &t);
    }
    case naming::genes: return p + snprintf(p, 32, "ENST%011u.%u", 400000 + id / 2, 1 + id % 2);
    case naming::flood: memcpy(p, (*flood)[id], 8); return p + 8;
  }
  return p;
}

// Overwrites [p, end) with letters and digits drawn from (seed, id) alone,
// so that every appearance of a name gets the same replacement.
void randomize(char* p, char* end, uint32_t id, uint64_t seed) {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  uint64_t state = seed * 0x9E3779B97F4A7C15ULL ^ id;
  for (; p < end; ++p) {
    uint64_t z = state += 0x9E3779B97F4A7C15ULL;  // splitmix64
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    *p = digits[(z ^ (z >> 31)) % 62];
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: gen SHAPE LINKS [SEED] [--long-names] [--random-names]\n");
    return 2;
  }
  std::string shape = argv[1];
  uint64_t count = strtoull(argv[2], nullptr, 10);
  uint64_t seed = 1;
  bool longNames = false, randomNames = false;
  for (int i = 3; i < argc; ++i) {
    if (strcmp(argv[i], "--long-names") == 0) {
      longNames = true;
    } else if (strcmp(argv[i], "--random-names") == 0) {
      randomNames = true;
    } else {
      seed = strtoull(argv[i], nullptr, 10);
    }
  }
  const struct {
    const char* shape;
    naming style;
  } nameShapes[] = {{"accounts", naming::accounts},
                    {"minutes", naming::minutes},
                    {"genes", naming::genes},
                    {"flood", naming::flood}};
  naming style = longNames ? naming::scrambledLong : naming::scrambled;
  bool nameShape = false;
  for (const auto& n : nameShapes) {
    if (shape == n.shape) style = n.style, nameShape = true;
  }
  std::vector<link> links;
  std::mt19937_64 rng(seed);
  if (nameShape) {
    for (uint32_t i = 0; links.size() < count; i += 2) links.emplace_back(i, i + 1);
  } else {
    links = make_links(shape, count, rng);
  }
  flood_names flood;

  static char buffer[1 << 20];
  size_t used = 0;
  for (const link& l : links) {
    if (used > sizeof buffer - 256) {
      fwrite(buffer, 1, used, stdout);
      used = 0;
    }
    char* p = buffer + used;
    for (int end = 0; end < 2; ++end) {
      uint32_t id = end == 0 ? l.first : l.second;
      char* name = p;
      p = put_name(p, id, style, &flood);
      if (randomNames) randomize(name, p, id, seed);
      *p++ = end == 0 ? ',' : '\n';
    }
    used = static_cast<size_t>(p - buffer);
  }
  fwrite(buffer, 1, used, stdout);
  return fflush(stdout) == 0 ? 0 : 1;
}
