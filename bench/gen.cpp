// Writes a seeded synthetic edge list to standard output.
//
//   gen SHAPE LINKS [SEED] [--long-names]
//
// Shapes: powerlaw (heavy-tailed degrees: one giant component and many small
// ones, about 5 links per name), uniform (about 5 links per name), tiny
// (components of one or two links), chain (one path, lines shuffled), star
// (one name on every line). Every shape gets about 1% repeated links, half
// of them reversed, and 0.5% self-loops; lines come in random order.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
char* put_name(char* p, uint32_t id, bool longName) {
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: gen SHAPE LINKS [SEED] [--long-names]\n");
    return 2;
  }
  std::string shape = argv[1];
  uint64_t count = strtoull(argv[2], nullptr, 10);
  uint64_t seed = 1;
  bool longNames = false;
  for (int i = 3; i < argc; ++i) {
    if (strcmp(argv[i], "--long-names") == 0) {
      longNames = true;
    } else {
      seed = strtoull(argv[i], nullptr, 10);
    }
  }
  std::mt19937_64 rng(seed);
  std::vector<link> links = make_links(shape, count, rng);

  static char buffer[1 << 20];
  size_t used = 0;
  for (const link& l : links) {
    if (used > sizeof buffer - 256) {
      fwrite(buffer, 1, used, stdout);
      used = 0;
    }
    char* p = put_name(buffer + used, l.first, longNames);
    *p++ = ',';
    p = put_name(p, l.second, longNames);
    *p++ = '\n';
    used = static_cast<size_t>(p - buffer);
  }
  fwrite(buffer, 1, used, stdout);
  return fflush(stdout) == 0 ? 0 : 1;
}
