// Times interning the names of an edge list with our name_table against
// Debian-packaged hash tables, on the same line splitting.
//
//   spantree_name_table_bench FILE
//
// Every table maps a view of the name to its identifier; the views of new
// names point into an arena, as in the loader. Prints the best of three
// runs per table and checks that all of them count the same names.
#include <absl/container/flat_hash_map.h>
#include <tsl/robin_map.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "load/name_table.h"

namespace {

// Our keyed hash, under one key for the whole run.
struct our_hash {
  size_t operator()(std::string_view s) const {
    static const name_table keyed;
    return keyed.hash(s);
  }
};

// Copies new names once, like the loader's arena.
class arena {
 public:
  std::string_view keep(std::string_view s) {
    if (left_ < s.size()) {
      blocks_.emplace_back(new char[std::max<size_t>(s.size(), 1 << 20)]);
      free_ = blocks_.back().get();
      left_ = std::max<size_t>(s.size(), 1 << 20);
    }
    memcpy(free_, s.data(), s.size());
    std::string_view kept(free_, s.size());
    free_ += s.size();
    left_ -= s.size();
    return kept;
  }

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  size_t left_ = 0;
};

// Calls f(source, destination) for every line with a comma not at its start.
template <class F>
void for_each_link(const std::string& text, F&& f) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* lf = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = lf != nullptr ? lf : end;
    const char* lineEnd = lf != nullptr && stop > p && stop[-1] == '\r' ? stop - 1 : stop;
    const char* comma = static_cast<const char*>(memchr(p, ',', static_cast<size_t>(lineEnd - p)));
    if (comma != nullptr && comma != p) {
      f(std::string_view(p, static_cast<size_t>(comma - p)),
        std::string_view(comma + 1, static_cast<size_t>(lineEnd - comma - 1)));
    }
    p = stop + 1;
  }
}

template <class Map>
int64_t with_map(const std::string& text) {
  Map ids;
  arena names;
  auto intern = [&](std::string_view name) {
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    int32_t id = static_cast<int32_t>(ids.size());
    ids.emplace(names.keep(name), id);
    return id;
  };
  for_each_link(text, [&](std::string_view s, std::string_view d) {
    intern(s);
    intern(d);
  });
  return static_cast<int64_t>(ids.size());
}

int64_t ours_plain(const std::string& text) {
  name_table t;
  for_each_link(text, [&](std::string_view s, std::string_view d) {
    t.intern(s, t.hash(s), INT32_MAX);
    t.intern(d, t.hash(d), INT32_MAX);
  });
  return t.size();
}

// As the loader does: hash a batch of lines ahead and prefetch their slots,
// then, before the lookups, the arena records of the long names found there.
int64_t ours_batched(const std::string& text) {
  constexpr int kBatch = 16;
  name_table t;
  std::string_view names[2 * kBatch];
  uint64_t hashes[2 * kBatch];
  int held = 0;
  auto flush = [&] {
    for (int i = 0; i < held; ++i) t.prefetchText(hashes[i]);
    for (int i = 0; i < held; ++i) t.intern(names[i], hashes[i], INT32_MAX);
    held = 0;
  };
  for_each_link(text, [&](std::string_view s, std::string_view d) {
    for (std::string_view n : {s, d}) {
      names[held] = n;
      hashes[held] = t.hash(n);
      t.prefetch(hashes[held]);
      ++held;
    }
    if (held == 2 * kBatch) flush();
  });
  flush();
  return t.size();
}

// As the loader does now: the names of a block of lines hashed and stored
// first (on other threads, in the loader), then interned with a window of
// prefetches sliding ahead over the stored hashes: slots 32 names ahead,
// long names' records 16.
int64_t ours_windowed(const std::string& text) {
  constexpr size_t kBlockNames = 1 << 17;
  constexpr size_t kWindow = 32;
  name_table t;
  std::vector<std::string_view> names;
  std::vector<uint64_t> hashes;
  auto intern_block = [&] {
    size_t n = names.size();
    for (size_t i = 0; i < std::min(kWindow, n); ++i) t.prefetch(hashes[i]);
    for (size_t i = 0; i < n; ++i) {
      if (i + kWindow < n) t.prefetch(hashes[i + kWindow]);
      if (i + kWindow / 2 < n) t.prefetchText(hashes[i + kWindow / 2]);
      t.intern(names[i], hashes[i], INT32_MAX);
    }
    names.clear();
    hashes.clear();
  };
  for_each_link(text, [&](std::string_view s, std::string_view d) {
    for (std::string_view n : {s, d}) {
      names.push_back(n);
      hashes.push_back(t.hash(n));
    }
    if (names.size() >= kBlockNames) intern_block();
  });
  intern_block();
  return t.size();
}

double best_of_three(const std::function<int64_t()>& run, int64_t* names) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    auto start = std::chrono::steady_clock::now();
    *names = run();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: spantree_name_table_bench FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();

  const struct {
    const char* name;
    std::function<int64_t()> run;
  } tables[] = {
      {"name_table, window prefetch (spantree)", [&] { return ours_windowed(text); }},
      {"name_table, batch prefetch (the loader before)", [&] { return ours_batched(text); }},
      {"name_table, no prefetch", [&] { return ours_plain(text); }},
      {"tsl::robin_map",
       [&] { return with_map<tsl::robin_map<std::string_view, int32_t, our_hash>>(text); }},
      {"absl::flat_hash_map",
       [&] { return with_map<absl::flat_hash_map<std::string_view, int32_t>>(text); }},
      {"std::unordered_map",
       [&] { return with_map<std::unordered_map<std::string_view, int32_t, our_hash>>(text); }},
  };
  int64_t expected = -1;
  printf("| table | seconds | names |\n|---|---|---|\n");
  for (const auto& t : tables) {
    int64_t names = 0;
    double seconds = best_of_three(t.run, &names);
    printf("| %s | %.2f | %lld |\n", t.name, seconds, static_cast<long long>(names));
    if (expected >= 0 && names != expected) {
      fprintf(stderr, "%s counted %lld names, not %lld\n", t.name, static_cast<long long>(names),
              static_cast<long long>(expected));
      return 1;
    }
    expected = names;
  }
  return 0;
}
