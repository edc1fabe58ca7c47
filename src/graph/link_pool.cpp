#include "graph/link_pool.h"

#include <algorithm>
#include <vector>

#include "base/parallel.h"

namespace {

// Prefetches, a little ahead of the fill, the places where the ends of a
// coming link will be written: the writes land at random, and their cache
// misses then overlap. At 10 M powerlaw links on one thread (medians of 7 to
// 9 runs), the index took 0.41 s with the prefetch at the link itself, 0.28
// to 0.35 s at 8, 0.31 to 0.33 s at 16 and 0.32 s at 24 and 32: flat from 8
// on, within the spread between runs.
constexpr size_t kFillAhead = 16;

}  // namespace

void link_pool::buildIndex(int32_t numIds, int threads) {
  size_t n = static_cast<size_t>(numIds);
  // Several parts count the links of a stretch each, in a row of counters
  // per part: the rows may take up to twice the links' own memory, less
  // than loading held before (its name table grows by doubling). At 4 M
  // links of `tiny` (6.6 M names), two parts built the index in 0.08 s
  // against 0.105 s on one, and of `chain` 0.054 s against 0.073 s, their
  // peaks unchanged; rows up to four times the links took `chain` from 215
  // to 244 MB.
  size_t rowsFit = n == 0 ? 1 : 4 * links.size() / n;
  int parts = static_cast<int>(
      std::min<size_t>(static_cast<size_t>(std::max(threads, 1)), std::max<size_t>(rowsFit, 1)));
  if (parts > 1 && links.size() >= static_cast<size_t>(parts)) {
    buildIndexInParts(n, parts);
  } else {
    buildIndexAlone(n);
  }
  remaining_ = static_cast<int64_t>(links.size());
  cursor_ = 0;
}

void link_pool::buildIndexAlone(size_t n) {
  ids_.assign(n + 1, id_entry{0, -1, {-1, -1}});
  for (const wlink& l : links) {
    ++ids_[static_cast<size_t>(l.source) + 1].first;
    if (l.destination != l.source) ++ids_[static_cast<size_t>(l.destination) + 1].first;
  }
  // Where each rest starts: the lists less their first two entries, which
  // the entries hold.
  for (size_t i = 1; i <= n; ++i) {
    ids_[i].first = ids_[i - 1].first + std::max<uint32_t>(ids_[i].first, 2) - 2;
  }

  // Filling in input order leaves every identifier's list in input order.
  // ids_[i].first serves as identifier i's fill point in others_, and ends
  // up where identifier i + 1's rest begins; shifting back restores the
  // starts.
  others_.resize(ids_[n].first);
  auto put = [this](int32_t id, int32_t other) {
    id_entry& e = ids_[static_cast<size_t>(id)];
    if (e.near[0] < 0) {
      e.near[0] = other;
    } else if (e.near[1] < 0) {
      e.near[1] = other;
    } else {
      others_[e.first++] = other;
    }
  };
  for (size_t p = 0, count = links.size(); p < count; ++p) {
    if (p + kFillAhead < count) {
      const wlink& next = links[p + kFillAhead];
      __builtin_prefetch(&ids_[static_cast<size_t>(next.source)], 1);
      __builtin_prefetch(&ids_[static_cast<size_t>(next.destination)], 1);
    }
    const wlink& l = links[p];
    put(l.source, l.destination);
    if (l.destination != l.source) put(l.destination, l.source);
  }
  for (size_t i = n; i > 0; --i) ids_[i].first = ids_[i - 1].first;
  ids_[0].first = 0;
}

void link_pool::buildIndexInParts(size_t n, int parts) {
  // Part t takes the t-th stretch of links and counts its ends in row t;
  // identifier i's list then holds the entries of stretch 0, then those of
  // stretch 1, ..., each in input order: the whole list in input order, the
  // same as one part alone makes. Row t's entry i becomes the position in
  // i's list of stretch t's first entry for i, and part t fills from there.
  size_t p = static_cast<size_t>(parts);
  huge_vector<uint32_t> rows(p * n);
  auto row = [&rows, n](int part) { return rows.data() + static_cast<size_t>(part) * n; };
  run_parallel(parts, [&](int part) {
    size_t begin, end;
    split_range(links.size(), parts, part, &begin, &end);
    uint32_t* count = row(part);
    for (size_t i = begin; i < end; ++i) {
      const wlink& l = links[i];
      ++count[l.source];
      if (l.destination != l.source) ++count[l.destination];
    }
  });

  // Turns the counts into positions and the rests' starts, identifier range
  // by identifier range: first each range's total of rests, then, from the
  // totals before it, the starts.
  ids_.resize(n + 1);
  std::vector<uint32_t> rangeStart(p + 1, 0);
  auto rest = [&row, parts](size_t i) {
    uint32_t entries = 0;
    for (int t = 0; t < parts; ++t) entries += row(t)[i];
    return std::max<uint32_t>(entries, 2) - 2;
  };
  run_parallel(parts, [&](int part) {
    size_t lo, hi;
    split_range(n, parts, part, &lo, &hi);
    uint32_t total = 0;
    for (size_t i = lo; i < hi; ++i) total += rest(i);
    rangeStart[static_cast<size_t>(part) + 1] = total;
  });
  for (size_t r = 1; r <= p; ++r) rangeStart[r] += rangeStart[r - 1];
  run_parallel(parts, [&](int part) {
    size_t lo, hi;
    split_range(n, parts, part, &lo, &hi);
    uint32_t at = rangeStart[static_cast<size_t>(part)];
    for (size_t i = lo; i < hi; ++i) {
      ids_[i] = id_entry{at, -1, {-1, -1}};
      uint32_t position = 0;
      for (int t = 0; t < parts; ++t) {
        uint32_t& place = row(t)[i];
        uint32_t count = place;
        place = position;
        position += count;
      }
      at += std::max<uint32_t>(position, 2) - 2;
    }
  });
  ids_[n] = id_entry{rangeStart[p], -1, {-1, -1}};

  // Parts write the first two positions of a list into its entry, maybe two
  // parts into one entry, each into a slot of its own.
  others_.resize(rangeStart[p]);
  run_parallel(parts, [&](int part) {
    size_t begin, end;
    split_range(links.size(), parts, part, &begin, &end);
    uint32_t* place = row(part);
    auto put = [this, place](int32_t id, int32_t other) {
      id_entry& e = ids_[static_cast<size_t>(id)];
      uint32_t position = place[id]++;
      if (position < 2) {
        e.near[position] = other;
      } else {
        others_[e.first + position - 2] = other;
      }
    };
    for (size_t i = begin; i < end; ++i) {
      if (i + kFillAhead < end) {
        const wlink& next = links[i + kFillAhead];
        __builtin_prefetch(&ids_[static_cast<size_t>(next.source)], 1);
        __builtin_prefetch(&ids_[static_cast<size_t>(next.destination)], 1);
        __builtin_prefetch(&place[next.source]);
        __builtin_prefetch(&place[next.destination]);
      }
      const wlink& l = links[i];
      put(l.source, l.destination);
      if (l.destination != l.source) put(l.destination, l.source);
    }
  });
}

wlink link_pool::nextSeed() {
  // Links before the cursor whose source has a number belong to
  // finished trees. The entries of the seeds a little ahead are prefetched,
  // for inputs made of many small components. On 4 M links of the tiny
  // shape (the walk, medians of 7 runs) seeds 8 ahead took 0.61 s, against
  // 0.63 s at the seed itself, 0.60 s at 4 and 0.58 s at 16 and 32: all
  // within the spread between runs.
  constexpr size_t kAhead = 8;
  while (ids_[static_cast<size_t>(links[cursor_].source)].number >= 0) ++cursor_;
  if (cursor_ + kAhead < links.size()) {
    const wlink& ahead = links[cursor_ + kAhead];
    prefetchEntry(ahead.source);
    prefetchEntry(ahead.destination);
  }
  return links[cursor_];
}

void link_pool::release() {
  links = {};
  ids_ = {};
  others_ = {};
}
