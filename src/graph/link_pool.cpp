#include "graph/link_pool.h"

#include <algorithm>
#include <vector>

#include "base/parallel.h"

namespace {

// Prefetches, a little ahead of the fill, the places where the ends of a
// coming link will be written: the writes land at random, and their cache
// misses then overlap. Every distance from 8 on built the index as fast,
// within the spread between runs, and faster than a prefetch at the link
// itself (doc/performance.md, "Figures behind the constants").
constexpr size_t kFillAhead = 16;

}  // namespace

void link_pool::buildIndex(int32_t numIds, int threads) {
  size_t n = static_cast<size_t>(numIds);
  // Several parts count the links of a stretch each, in a row of counters
  // per part: the rows may take up to twice the links' own memory, less
  // than loading held before (its name table grows by doubling). Two parts
  // built the index faster than one, the peak unchanged, while rows of up
  // to four times the links' memory raised the peak (doc/performance.md,
  // "Figures behind the constants").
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

void link_pool::layEntries(size_t n) {
  kept_ = links.size() <= 2 * n ? 2 : 0;
  shift_ = shiftOf(kept_);
  entries_.assign((n + 1) << shift_, kNone);
}

void link_pool::buildIndexAlone(size_t n) {
  layEntries(n);
  if (kept_ == 0) {
    fillAlone<0>(n);
  } else {
    fillAlone<2>(n);
  }
}

template <uint32_t kept>
void link_pool::fillAlone(size_t n) {
  // The layout known to the compiler: it goes into the loops.
  auto entry = [this](int32_t c) { return entryAs<kept>(c); };
  for (size_t i = 0; i <= n; ++i) entry(static_cast<int32_t>(i))[kFirst] = 0;
  for (const wlink& l : links) {
    ++entry(l.source + 1)[kFirst];
    if (l.destination != l.source) ++entry(l.destination + 1)[kFirst];
  }
  // Where each rest starts: the lists less what the entries keep.
  for (int32_t i = 1; i <= static_cast<int32_t>(n); ++i) {
    entry(i)[kFirst] = entry(i - 1)[kFirst] + std::max(entry(i)[kFirst], kept) - kept;
  }

  // Filling in input order leaves every identifier's list in input order.
  // Word kFirst serves as identifier i's fill point in others_, and ends up
  // where identifier i + 1's rest begins; shifting back restores the
  // starts.
  others_.resize(entry(static_cast<int32_t>(n))[kFirst]);
  uint32_t* const others = others_.data();
  auto put = [entry, others](int32_t id, int32_t other) {
    uint32_t* e = entry(id);
    for (uint32_t k = 0; k < kept; ++k) {
      if (e[kNear + k] == kNone) {
        e[kNear + k] = static_cast<uint32_t>(other);
        return;
      }
    }
    others[e[kFirst]++] = static_cast<uint32_t>(other);
  };
  for (size_t p = 0, count = links.size(); p < count; ++p) {
    if (p + kFillAhead < count) {
      const wlink& next = links[p + kFillAhead];
      __builtin_prefetch(&others[entry(next.source)[kFirst]], 1);
      __builtin_prefetch(&others[entry(next.destination)[kFirst]], 1);
    }
    const wlink& l = links[p];
    put(l.source, l.destination);
    if (l.destination != l.source) put(l.destination, l.source);
  }
  for (int32_t i = static_cast<int32_t>(n); i > 0; --i) entry(i)[kFirst] = entry(i - 1)[kFirst];
  entry(0)[kFirst] = 0;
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
  layEntries(n);
  std::vector<uint32_t> rangeStart(p + 1, 0);
  const auto kept = static_cast<uint32_t>(kept_);
  auto rest = [&row, parts, kept](size_t i) {
    uint32_t entries = 0;
    for (int t = 0; t < parts; ++t) entries += row(t)[i];
    return std::max(entries, kept) - kept;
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
      entry(static_cast<int32_t>(i))[kFirst] = at;
      uint32_t position = 0;
      for (int t = 0; t < parts; ++t) {
        uint32_t& place = row(t)[i];
        uint32_t count = place;
        place = position;
        position += count;
      }
      at += std::max(position, kept) - kept;
    }
  });
  entry(static_cast<int32_t>(n))[kFirst] = rangeStart[p];

  // Parts may write the kept other ends of one identifier, each into a
  // word of its own.
  others_.resize(rangeStart[p]);
  run_parallel(parts, [&](int part) {
    size_t begin, end;
    split_range(links.size(), parts, part, &begin, &end);
    uint32_t* place = row(part);
    auto put = [this, place, kept](int32_t id, int32_t other) {
      uint32_t* e = entry(id);
      uint32_t position = place[id]++;
      if (position < kept) {
        e[kNear + position] = static_cast<uint32_t>(other);
      } else {
        others_[e[kFirst] + position - kept] = static_cast<uint32_t>(other);
      }
    };
    // A link's entries and places are prefetched 2 * kFillAhead links
    // ahead, and kFillAhead ahead, once they have come, the place in the
    // rest where an end goes.
    auto prefetchRest = [this, place, kept](int32_t id) {
      const uint32_t position = place[id];
      if (position >= kept) __builtin_prefetch(&others_[entry(id)[kFirst] + position - kept], 1);
    };
    for (size_t i = begin; i < end; ++i) {
      if (i + 2 * kFillAhead < end) {
        const wlink& next = links[i + 2 * kFillAhead];
        __builtin_prefetch(entry(next.source), 1);
        __builtin_prefetch(entry(next.destination), 1);
        __builtin_prefetch(&place[next.source]);
        __builtin_prefetch(&place[next.destination]);
      }
      if (i + kFillAhead < end) {
        prefetchRest(links[i + kFillAhead].source);
        prefetchRest(links[i + kFillAhead].destination);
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
  // for inputs made of many small components; every distance tried, the
  // seed itself included, walked them as fast, within the spread between
  // runs (doc/performance.md, "Figures behind the constants").
  constexpr size_t kAhead = 8;
  while (*number(links[cursor_].source) >= 0) ++cursor_;
  if (cursor_ + kAhead < links.size()) {
    const wlink& ahead = links[cursor_ + kAhead];
    prefetchEntry(ahead.source);
    prefetchEntry(ahead.destination);
  }
  return links[cursor_];
}

void link_pool::release() {
  links = {};
  entries_ = {};
  others_ = {};
}
