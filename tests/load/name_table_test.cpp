#include "load/name_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "load/loader.h"
#include "load/name_shards.h"
#include "name_table_probe.h"
#include "test_support.h"

namespace {

const name_hash kKey = name_table_probe::seeded(0x5eed);

int64_t intern(name_table& t, const std::string& name, int64_t limit = 1 << 30) {
  return t.intern(name, t.hash(name), limit);
}

TEST(NameTable, NumbersNamesInOrderOfFirstAppearanceThroughGrowth) {
  // Short names in their slots; long ones through the arena's first blocks
  // and on into its huge blocks (100 K records of 64 bytes), one of them
  // larger than a block.
  for (const std::string& prefix : {std::string("n"), std::string(40, 'x')}) {
    auto name = [&](int i) {
      return prefix.size() > 1 && i == 50000 ? std::string(1 << 20, 'y')
                                             : prefix + std::to_string(i);
    };
    name_table t(true);
    for (int i = 0; i < 100000; ++i) ASSERT_EQ(intern(t, name(i)), i);
    for (int i = 99999; i >= 0; --i) ASSERT_EQ(intern(t, name(i)), i);
    EXPECT_EQ(t.size(), 100000);
    for (int i = 0; i < 100000; ++i) ASSERT_EQ(t.name(i), name(i)) << i;
  }
}

TEST(NameTable, TellsApartNamesAroundTheInlineLength) {
  // Short names live in their slot, long ones in the arena: names that agree
  // on a long prefix, differ in length by one, or hold zero bytes must stay
  // distinct on both sides of the boundary.
  std::vector<std::string> names = {"", std::string(1, '\0'), std::string(2, '\0')};
  for (size_t n : {3u, 4u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 16u, 17u, 24u, 25u, 40u, 300u}) {
    names.push_back(std::string(n, 'a'));
    names.push_back(std::string(n - 1, 'a') + "b");
    names.push_back(std::string(n, '\0'));
  }
  name_table t(true);
  for (size_t i = 0; i < names.size(); ++i) ASSERT_EQ(intern(t, names[i]), int64_t(i)) << i;
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(intern(t, names[i]), int64_t(i)) << i;
    EXPECT_EQ(t.name(int32_t(i)), names[i]) << i;
  }
}

TEST(NameTable, RefusesANewNameBeyondTheLimitButFindsKnownOnes) {
  name_table t;
  EXPECT_EQ(intern(t, "a", 2), 0);
  EXPECT_EQ(intern(t, "b", 2), 1);
  EXPECT_EQ(intern(t, "c", 2), -1);
  EXPECT_EQ(intern(t, "a", 2), 0);
  EXPECT_EQ(t.size(), 2);
}

TEST(NameTableHash, EveryByteOfEveryLengthChangesTheHash) {
  const name_table t(false, kKey);
  std::string name;
  for (size_t length = 0; length <= 200; ++length) {
    name.assign(length, '\0');
    for (size_t i = 0; i < length; ++i) name[i] = static_cast<char>('a' + (i * 7 + length) % 26);
    const uint64_t original = t.hash(name);
    for (size_t at = 0; at < length; ++at) {
      const char kept = name[at];
      for (int change = 1; change < 256; ++change) {
        name[at] = static_cast<char>(kept + change);
        ASSERT_NE(t.hash(name), original) << "length " << length << ", byte " << at;
      }
      name[at] = kept;
    }
  }
}

TEST(NameTableHash, DependsOnTheKey) {
  const name_table a(false, kKey), b(false, name_table_probe::seeded(0x5eed + 1)), c(false, kKey);
  for (const char* name : {"", "x", "account_00000001_eu", "2024-01-01T00:00:00Z"}) {
    EXPECT_NE(a.hash(name), b.hash(name)) << name;
    EXPECT_EQ(a.hash(name), c.hash(name)) << name;
  }
}

// Shapes of real identifiers whose names differ only in a few bytes.
std::string account_id(int i) {
  char s[32];
  snprintf(s, sizeof s, "account_%08d_eu", i);
  return s;
}
std::string january_minute(int i) {
  char s[32];
  snprintf(s, sizeof s, "2024-01-%02dT%02d:%02d:00Z", 1 + i / 1440, i / 60 % 24, i % 60);
  return s;
}
std::string gene_version(int i) {
  char s[32];
  snprintf(s, sizeof s, "ENST%011d.%d", 400000 + i / 2, 1 + i % 2);
  return s;
}

TEST(NameTable, RealIdentifierShapesProbeShortly) {
  const struct {
    const char* what;
    std::function<std::string(int)> name;
    int count;
  } shapes[] = {
      {"24-byte account ids", account_id, 200000},
      {"every minute of a month", january_minute, 44640},
      {"versioned gene ids", gene_version, 200000},
  };
  for (const auto& shape : shapes) {
    name_table t(false, kKey);
    for (int i = 0; i < shape.count; ++i) ASSERT_EQ(intern(t, shape.name(i)), i) << shape.what;
    EXPECT_LE(name_table_probe::longestProbe(t), 64u) << shape.what;
    EXPECT_EQ(name_table_probe::rekeys(t), 0) << shape.what;
  }
}

// Names of the given length whose hashes under kKey agree in their low 12
// bits, so that they share one home slot in tables of up to 4096 slots (and
// with bits 38 and 39 zero too, in the first of four shards of
// name_shards).
std::vector<std::string> colliding_names(size_t count, size_t length, uint64_t bits = 4095) {
  const name_table keyed(false, kKey);
  std::vector<std::string> found;
  std::string name(length, 'c');
  for (uint64_t i = 0; found.size() < count; ++i) {
    for (size_t at = 0, v = i; at < length && at < 8; ++at, v /= 26) {
      name[length - 1 - at] = static_cast<char>('a' + v % 26);
    }
    if ((keyed.hash(name) & bits) == 0) found.push_back(name);
  }
  return found;
}

// A flood of colliding short and long names, between ordinary names and
// repeats: every hash is taken before the first intern, so that all those
// after the rekey are stale, as in a batch of the loader.
std::vector<std::string> flood(uint64_t bits = 4095) {
  std::vector<std::string> shortNames = colliding_names(name_table::kProbeBound / 2 + 10, 9, bits);
  std::vector<std::string> longNames = colliding_names(name_table::kProbeBound / 2 + 10, 30, bits);
  std::vector<std::string> names;
  for (size_t i = 0; i < shortNames.size(); ++i) {
    names.push_back(shortNames[i]);
    names.push_back("ordinary-" + std::to_string(i));
    names.push_back(longNames[i]);
    names.push_back(names[i * 3 / 2]);
  }
  return names;
}

TEST(NameTable, AFloodDrawsANewKeyAndStaleHashesKeepEveryIdentifier) {
  const std::vector<std::string> names = flood();
  name_table t(true, kKey);
  std::vector<uint64_t> hashes;
  for (const std::string& n : names) hashes.push_back(t.hash(n));

  std::unordered_map<std::string, int64_t> expected;
  for (size_t i = 0; i < names.size(); ++i) {
    int64_t next = static_cast<int64_t>(expected.size());
    int64_t want = expected.emplace(names[i], next).first->second;
    ASSERT_EQ(t.intern(names[i], hashes[i], 1 << 30), want) << i;
  }
  EXPECT_EQ(name_table_probe::rekeys(t), 1);
  EXPECT_LT(name_table_probe::longestProbe(t), 64u);
  EXPECT_EQ(t.size(), static_cast<int64_t>(expected.size()));
  for (const auto& [name, id] : expected) {
    EXPECT_EQ(intern(t, name), id) << name;
    EXPECT_EQ(t.name(static_cast<int32_t>(id)), name);
  }
  EXPECT_EQ(t.size(), static_cast<int64_t>(expected.size()));
}

// Blocks split ahead on other threads carry hashes under the key of their
// time (with shards, under the key the shards started with, for good); a
// rekey while they wait must not change an identifier.
TEST(NameTable, LoaderBlocksAcrossARekeyKeepEveryIdentifier) {
  const std::vector<std::string> names = flood(4095 | uint64_t{3} << 38);
  std::string text;
  for (size_t i = 0; i + 1 < names.size(); i += 2) text += names[i] + "," + names[i + 1] + "\n";
  std::unordered_map<std::string, int32_t> expected;
  auto id = [&](const std::string& n) {
    return expected.emplace(n, static_cast<int32_t>(expected.size())).first->second;
  };
  std::vector<std::pair<int32_t, int32_t>> want;
  for (size_t i = 0; i + 1 < names.size(); i += 2) {
    int32_t source = id(names[i]);
    want.emplace_back(source, id(names[i + 1]));
  }

  for (auto [threads, shards] : {std::pair{1, 1}, {4, 1}, {7, 4}}) {
    SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(shards) + " shards");
    load_settings settings;
    settings.threads = threads;
    settings.blockBytes = 4096;
    link_pool pool;
    name_shards t(true, shards, kKey);
    load_counts counts;
    std::string err;
    ASSERT_TRUE(load_csv_file(string_source(text), settings, &pool, &t, &counts, &err)) << err;
    EXPECT_EQ(name_table_probe::rekeys(t.shard(0)), 1);
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const wlink& l : pool.links) got.emplace_back(l.source, l.destination);
    EXPECT_EQ(got, want);
    EXPECT_EQ(t.size(), static_cast<int64_t>(expected.size()));
  }
}

}  // namespace
