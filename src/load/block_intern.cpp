#include "load/block_intern.h"

#include <algorithm>
#include <cstddef>

namespace {

// What a load says when a name would pass tuning::maxNames.
constexpr const char kTooManyNames[] = "too many names for 32-bit node numbers";

// The name table's slots are prefetched this many links (twice as many
// names) ahead of the lookups, and long names' records half as far ahead,
// so that the cache misses of a large table overlap. Prefetching halved the
// time of interning; from 8 links ahead on it gained little more, for
// short names and long ones alike, and 64 was no better than 16 (the
// figures: doc/performance.md, "Figures behind the constants").
constexpr size_t kWindow = 16;

// Appends the link from s to d, identifiers or -1 where a name was refused.
bool append_link(int64_t s, int64_t d, link_pool* pool, load_counts* counts, std::string* err) {
  if (d < 0) {
    *err = kTooManyNames;
    return false;
  }
  if (static_cast<int64_t>(pool->links.size()) >= kMaxPoolLinks) {
    *err = kTooManyLinks;
    return false;
  }
  counts->selfLoops += s == d;
  wlink& w = pool->links.emplace_back();
  w.source = static_cast<int32_t>(s);
  w.destination = static_cast<int32_t>(d);
  return true;
}

}  // namespace

block_intern::block_intern(int64_t maxNames, bool header, name_shards* names, link_pool* pool,
                           load_counts* counts)
    : maxNames_(maxNames),
      names_(names),
      pool_(pool),
      counts_(counts),
      headerDue_(header),
      shards_(names->shards() > 1 ? static_cast<size_t>(names->shards()) : 0) {
  for (shard_state& st : shards_) st.headerDue = header;
}

size_t block_intern::countLines(const split_block& b) {
  *counts_ += b.counts;
  size_t header = SIZE_MAX;
  if (b.firstContent) {
    if (headerDue_) {
      headerDue_ = false;
      ++counts_->headers;
      ++counts_->skipped;
      if (b.firstKind == line_kind::link) header = b.firstLink;
    } else if (b.firstKind != line_kind::link) {
      count_skip(b.firstKind, counts_);
    }
  }
  return header;
}

bool block_intern::intern(const split_block& b, std::string* err) {
  size_t header = countLines(b);
  name_table& names = names_->shard(0);
  const named_link* links = b.links.data();
  size_t n = b.links.size();
  for (size_t i = 0; i < std::min(kWindow, n); ++i) {
    names.prefetch(links[i].sourceHash);
    names.prefetch(links[i].destinationHash);
  }
  for (size_t i = 0; i < n; ++i) {
    if (i + kWindow < n) {
      names.prefetch(links[i + kWindow].sourceHash);
      names.prefetch(links[i + kWindow].destinationHash);
    }
    if (i + kWindow / 2 < n) {
      const named_link& ahead = links[i + kWindow / 2];
      names.prefetchText(ahead.source, ahead.sourceHash);
      names.prefetchText(ahead.destination, ahead.destinationHash);
    }
    if (i == header) continue;
    const named_link& l = links[i];
    int64_t s = names.intern(l.source, l.sourceHash, maxNames_);
    int64_t d = s < 0 ? -1 : names.intern(l.destination, l.destinationHash, maxNames_);
    if (!append_link(s, d, pool_, counts_, err)) return false;
  }
  return true;
}

void block_intern::internShard(const split_block& b, int shard, shard_ids* out) {
  shard_state& st = shards_[static_cast<size_t>(shard)];
  size_t header = SIZE_MAX;
  if (b.firstContent && st.headerDue) {
    st.headerDue = false;
    if (b.firstKind == line_kind::link) header = b.firstLink;
  }
  const std::vector<shard_name>& names = b.byShard[static_cast<size_t>(shard)];
  const shard_name* all = names.data();
  size_t n = names.size();
  name_table& table = names_->shard(shard);
  // Names identified before this block are looked up here, on the shard's
  // thread; the others are left to place().
  uint32_t known = names_->known(shard);
  std::vector<uint32_t>& ids = out->ids;
  ids.clear();
  ids.reserve(n);
  out->fresh.clear();
  out->refused = SIZE_MAX;
  // The window of intern(), counted in names. With the slots come the
  // names' text (the lines of each name's first byte and of the byte after
  // its last), which is in the caches of the thread that read or split the
  // block: fetching it early made loading long names faster
  // (doc/performance.md, "Figures behind the constants").
  auto ahead = [&](size_t m) {
    table.prefetch(all[m].hash);
    __builtin_prefetch(all[m].text);
    __builtin_prefetch(all[m].text + all[m].length);
  };
  for (size_t m = 0; m < std::min(2 * kWindow, n); ++m) ahead(m);
  for (size_t m = 0; m < n; ++m) {
    if (m + 2 * kWindow < n) ahead(m + 2 * kWindow);
    if (m + kWindow < n) table.prefetchText(all[m + kWindow].name(), all[m + kWindow].hash);
    if (all[m].end / 2 == header) continue;
    const int64_t before = table.size();
    int64_t local = table.intern(all[m].name(), all[m].hash, maxNames_);
    if (local < 0) {
      // The run stops at this name or before it: identify() fails there.
      if (out->refused == SIZE_MAX) out->refused = all[m].end;
      ids.push_back(~kLocal);
      continue;
    }
    if (table.size() > before) out->fresh.push_back(all[m].end);
    ids.push_back(static_cast<uint32_t>(local));
  }
  // Then the input identifiers of the local ones, prefetched as far ahead.
  n = ids.size();
  auto prefetch = [&](size_t m) {
    if (ids[m] < known) names_->prefetchGlobal(shard, ids[m]);
  };
  for (size_t m = 0; m < std::min(2 * kWindow, n); ++m) prefetch(m);
  for (size_t m = 0; m < n; ++m) {
    if (m + 2 * kWindow < n) prefetch(m + 2 * kWindow);
    ids[m] =
        ids[m] < known ? static_cast<uint32_t>(names_->global(shard, ids[m])) : kLocal | ids[m];
  }
}

bool block_intern::identify(const split_block& b, const std::vector<shard_ids>& ids,
                            placement* where, std::string* err) {
  where->header = countLines(b);
  const size_t shards = ids.size();
  // The new names in input order, by merging the shards' lists, until the
  // first one past the name limit or the first name a shard refused.
  size_t refused = SIZE_MAX;
  for (const shard_ids& s : ids) refused = std::min(refused, s.refused);
  size_t next[name_shards::kMaxShards] = {};
  size_t namesStop = refused;  // the end where the names fail, if anywhere
  for (;;) {
    size_t shard = shards, end = SIZE_MAX;
    for (size_t j = 0; j < shards; ++j) {
      if (next[j] < ids[j].fresh.size() && ids[j].fresh[next[j]] < end) {
        end = ids[j].fresh[next[j]];
        shard = j;
      }
    }
    if (shard == shards || end > refused) break;
    if (names_->identifyNext(static_cast<int>(shard), maxNames_) < 0) {
      namesStop = end;
      break;
    }
    ++next[shard];
  }
  // The link that fails, if any: the names' failure comes first at one
  // link, as the names of a link are identified before it is added.
  const size_t count = b.linkCount;
  const size_t held = pool_->links.size();
  const size_t room = static_cast<size_t>(kMaxPoolLinks) - std::min(held, size_t{kMaxPoolLinks});
  size_t linksStop = room + (where->header <= room ? 1 : 0);
  const size_t stop = std::min({count, namesStop / 2, linksStop});
  where->links = stop;
  const size_t placed = stop - (where->header < stop ? 1 : 0);
  pool_->links.resize(held + placed);
  where->first = pool_->links.data() + held;
  if (stop == count) return true;
  *err = namesStop / 2 <= linksStop ? kTooManyNames : kTooManyLinks;
  return false;
}

uint64_t block_intern::place(const split_block& b, const std::vector<shard_ids>& ids,
                             const placement& where) const {
  size_t at[name_shards::kMaxShards] = {};
  const uint8_t* shardOf = b.shards.data();
  auto id = [&](size_t end) {
    size_t shard = shardOf[end];
    uint32_t v = ids[shard].ids[at[shard]++];
    if ((v & kLocal) == 0) return static_cast<int32_t>(v);
    return names_->global(static_cast<int>(shard), v & ~kLocal);
  };
  wlink* out = where.first;
  uint64_t selfLoops = 0;
  for (size_t i = 0; i < where.links; ++i) {
    if (i == where.header) continue;
    int32_t source = id(2 * i);
    int32_t destination = id(2 * i + 1);
    selfLoops += source == destination;
    *out++ = wlink(source, destination);
  }
  return selfLoops;
}
