#include "graph/spanning_forest.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "base/parallel.h"
#include "graph/link_origins.h"
#include "graph/wtree.h"

namespace {

// Adds 1 to *at, and returns what it was: atomically where several
// threads add at once.
template <bool shared>
uint32_t bump(uint32_t* at) {
  return shared ? __atomic_fetch_add(at, 1, __ATOMIC_RELAXED) : (*at)++;
}

// The lists of the links at the positions which holds, or of every link
// but the root links when which is null, on up to threads threads: each
// goes over its own stretch of the links, counting and then placing every
// end's entry with an atomic step on that end's count, and each list is
// then sorted into the links' order, which makes the lists the same for
// every count. Each thread reading every link for the ends of its own
// range of nodes, as before, took 0.1 to 0.4 s of a 10 M-link run on 15
// threads, bound by the memory's bandwidth (doc/performance.md, "Figures
// behind the constants").
template <bool shared>
void fill_lists(const huge_vector<wlink>& links, const std::vector<uint32_t>* which, int parts,
                link_lists* l) {
  const size_t count = which != nullptr ? which->size() : links.size();
  const size_t n = l->start.size() - 1;
  // Calls f(end, j, other) for every end of every listed link j in the
  // part's stretch, other being the link's other end.
  auto each = [&](int part, auto&& f) {
    size_t lo, hi;
    split_range(count, parts, part, &lo, &hi);
    for (size_t i = lo; i < hi; ++i) {
      const uint32_t j = which != nullptr ? (*which)[i] : static_cast<uint32_t>(i);
      const wlink& w = links[j];
      if (w.source == 0) continue;
      f(static_cast<size_t>(w.source), j, w.destination);
      if (w.destination != w.source) f(static_cast<size_t>(w.destination), j, w.source);
    }
  };
  run_parallel(parts, [&](int part) {
    each(part, [&](size_t v, uint32_t, int32_t) { bump<shared>(&l->start[v + 1]); });
  });
  for (size_t v = 0; v < n; ++v) l->start[v + 1] += l->start[v];
  l->entries.resize(l->start[n]);
  huge_unset_vector<uint32_t> next(l->start.begin(), l->start.end() - 1);
  run_parallel(parts, [&](int part) {
    each(part, [&](size_t v, uint32_t j, int32_t other) {
      l->entries[bump<shared>(&next[v])] = {j, other};
    });
  });
}

link_lists build_lists(const wtree& merged, const std::vector<uint32_t>* which, int threads) {
  const size_t n = static_cast<size_t>(merged.numNodes);
  const size_t count = which != nullptr ? which->size() : merged.links.size();
  link_lists l;
  l.start.assign(n + 1, 0);
  const int parts = count < (size_t{1} << 16) ? 1 : threads;
  if (parts == 1) {
    fill_lists<false>(merged.links, which, 1, &l);
    return l;
  }
  fill_lists<true>(merged.links, which, parts, &l);
  // Runs of nodes handed out as threads are free: a hub's long list takes
  // longer than many short ones.
  constexpr size_t kRun = 4096;
  size_t shared = 0;
  run_parallel(parts, [&](int) {
    for (size_t lo; (lo = __atomic_fetch_add(&shared, kRun, __ATOMIC_RELAXED)) < n;) {
      for (size_t v = lo; v < std::min(n, lo + kRun); ++v) {
        auto first = l.entries.begin() + l.start[v], last = l.entries.begin() + l.start[v + 1];
        auto by_link = [](const link_entry& a, const link_entry& b) { return a.link < b.link; };
        if (!std::is_sorted(first, last, by_link)) std::sort(first, last, by_link);
      }
    }
  });
  return l;
}

// The breadth-first forest over lists from roots, each node hung from the
// first node whose links reach it; depth[n] is left set for every node.
forest walk_forest(const wtree& merged, const link_lists& lists, const std::vector<int32_t>& roots,
                   std::vector<int32_t>* depth) {
  const size_t n = static_cast<size_t>(merged.numNodes);
  forest f;
  f.parent.assign(n, 0);
  f.parentLink.assign(n, -1);
  depth->assign(n, -1);
  std::vector<int32_t> queue;
  queue.reserve(n);
  for (int32_t root : roots) {
    size_t i = queue.size();
    queue.push_back(root);
    (*depth)[static_cast<size_t>(root)] = 0;
    for (; i < queue.size(); ++i) {
      const int32_t u = queue[i];
      const int32_t below = (*depth)[static_cast<size_t>(u)] + 1;
      for (uint32_t e = lists.start[static_cast<size_t>(u)];
           e < lists.start[static_cast<size_t>(u) + 1]; ++e) {
        const uint32_t j = lists.entries[e].link;
        const int32_t v = lists.entries[e].other;
        int32_t& d = (*depth)[static_cast<size_t>(v)];
        if (d >= 0) continue;
        d = below;
        f.parent[static_cast<size_t>(v)] = u;
        f.parentLink[static_cast<size_t>(v)] = static_cast<int32_t>(j);
        queue.push_back(v);
        f.deepest = std::max(f.deepest, below);
        f.depthSum += below;
      }
    }
  }
  return f;
}

// An input link in the order the weighted forest takes links: its value's
// order, and its written link.
struct link_key {
  uint64_t value;
  uint32_t link;
};

// Moves keys[0 .. count - 1] into to, stably, by bucket(key) (below
// 256), on up to threads threads: each counts its own stretch, then writes
// it where the counts of the buckets before and of the stretches before in
// its bucket place it, so that the order is the same for every count.
// Returns how many are in bucket 0.
template <class Bucket>
size_t scatter(const huge_unset_vector<link_key>& keys, size_t count, int threads,
               huge_unset_vector<link_key>* to, Bucket&& bucket) {
  const int parts = count < (size_t{1} << 16) ? 1 : threads;
  std::vector<std::array<size_t, 256>> at(static_cast<size_t>(parts));
  run_parallel(parts, [&](int part) {
    size_t lo, hi;
    split_range(count, parts, part, &lo, &hi);
    std::array<size_t, 256>& c = at[static_cast<size_t>(part)];
    c.fill(0);
    for (size_t i = lo; i < hi; ++i) ++c[bucket(keys[i])];
  });
  size_t place = 0, first = 0;
  for (size_t b = 0; b < 256; ++b) {
    for (std::array<size_t, 256>& c : at) place += std::exchange(c[b], place);
    if (b == 0) first = place;
  }
  run_parallel(parts, [&](int part) {
    size_t lo, hi;
    split_range(count, parts, part, &lo, &hi);
    std::array<size_t, 256>& c = at[static_cast<size_t>(part)];
    for (size_t i = lo; i < hi; ++i) (*to)[c[bucket(keys[i])]++] = keys[i];
  });
  return first;
}

// Sorts keys by value, stably, in place, on up to threads threads: those
// of kNoValue put after the others in one pass, then the others by a radix
// sort over the bytes of their values, least significant first, a byte
// that is the same in every value skipped (the ints of int_order never
// have more than four). On one thread the sort took 0.41 s of a 10 M-link
// run; each pass on the threads is bound by the memory's bandwidth.
void sort_keys(huge_unset_vector<link_key>* keys, int threads) {
  huge_unset_vector<link_key> other(keys->size());
  const size_t valued = scatter(*keys, keys->size(), threads, &other, [](const link_key& k) {
    return static_cast<size_t>(k.value == kNoValue);
  });
  keys->swap(other);
  // The bits in which some value differs from the first.
  const int parts = valued < (size_t{1} << 16) ? 1 : threads;
  std::vector<uint64_t> differs(static_cast<size_t>(parts), 0);
  run_parallel(parts, [&](int part) {
    size_t lo, hi;
    split_range(valued, parts, part, &lo, &hi);
    uint64_t d = 0;
    for (size_t i = lo; i < hi; ++i) d |= (*keys)[i].value ^ (*keys)[0].value;
    differs[static_cast<size_t>(part)] = d;
  });
  uint64_t differ = 0;
  for (uint64_t d : differs) differ |= d;
  for (size_t b = 0; b < 8; ++b) {
    if (((differ >> (8 * b)) & 255) == 0) continue;
    scatter(*keys, valued, threads, &other,
            [b](const link_key& k) { return static_cast<size_t>((k.value >> (8 * b)) & 255); });
    // The ones without a value stay where they are, after.
    std::copy(keys->begin() + static_cast<long>(valued), keys->end(),
              other.begin() + static_cast<long>(valued));
    keys->swap(other);
  }
}

int32_t find_set(std::vector<int32_t>& up, int32_t v) {
  while (up[static_cast<size_t>(v)] != v) {
    up[static_cast<size_t>(v)] = up[static_cast<size_t>(up[static_cast<size_t>(v)])];
    v = up[static_cast<size_t>(v)];
  }
  return v;
}

// Kruskal over links in the order of keys (each key's link a position in
// links, whose ends are below ends): the links taken, each when it joins
// two parts not yet joined, in the order taken.
std::vector<uint32_t> kruskal(const huge_unset_vector<link_key>& keys,
                              const huge_vector<wlink>& links, size_t ends) {
  std::vector<int32_t> up(ends);
  for (size_t v = 0; v < up.size(); ++v) up[v] = static_cast<int32_t>(v);
  std::vector<uint32_t> taken;
  taken.reserve(ends);
  // The links come in no order of their ends: each one's ends and their
  // sets are prefetched some links ahead.
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i + kAhead < keys.size()) __builtin_prefetch(&links[keys[i + kAhead].link]);
    if (i + kAhead / 2 < keys.size()) {
      const wlink& next = links[keys[i + kAhead / 2].link];
      __builtin_prefetch(&up[static_cast<size_t>(next.source)]);
      __builtin_prefetch(&up[static_cast<size_t>(next.destination)]);
    }
    const link_key& key = keys[i];
    const wlink& l = links[key.link];
    const int32_t a = find_set(up, l.source), b = find_set(up, l.destination);
    if (a == b) continue;
    up[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
    taken.push_back(key.link);
  }
  return taken;
}

}  // namespace

link_lists list_links(const wtree& merged, int threads) {
  return build_lists(merged, nullptr, threads);
}

bool component_roots(const wtree& merged, const link_lists& lists, root_rule rule,
                     const std::vector<named_node>& named, std::vector<int32_t>* roots,
                     std::string* err) {
  const size_t count = merged.components.size();
  roots->assign(count, -1);
  std::vector<const std::string*> by(count, nullptr);
  for (const named_node& r : named) {
    const auto c = static_cast<size_t>(
        std::upper_bound(merged.components.begin(), merged.components.end(), r.number,
                         [](int32_t n, const component_span& s) { return n < s.firstNode; }) -
        merged.components.begin() - 1);
    if (by[c] != nullptr) {
      *err = "--root '" + *by[c] + "' and --root '" + *r.name + "' are in one component";
      return false;
    }
    (*roots)[c] = r.number;
    by[c] = r.name;
  }
  for (size_t c = 0; c < count; ++c) {
    if ((*roots)[c] >= 0) continue;
    const component_span& s = merged.components[c];
    int32_t best = s.firstNode;
    auto id = [&merged](int32_t n) { return merged.nodes[static_cast<size_t>(n) - 1]; };
    for (int32_t v = s.firstNode + 1; v < s.firstNode + s.nodes; ++v) {
      const bool better = rule == root_rule::first
                              ? id(v) < id(best)
                              : lists.degree(v) > lists.degree(best) ||
                                    (lists.degree(v) == lists.degree(best) && id(v) < id(best));
      if (better) best = v;
    }
    (*roots)[c] = best;
  }
  return true;
}

forest bfs_forest(const wtree& merged, const link_lists& lists, const std::vector<int32_t>& roots,
                  parent_rule parents) {
  std::vector<int32_t> depth;
  forest f = walk_forest(merged, lists, roots, &depth);
  if (parents == parent_rule::first) return f;
  for (int32_t v = 1; v < merged.numNodes; ++v) {
    const int32_t up = depth[static_cast<size_t>(v)] - 1;
    if (up < 0) continue;
    int32_t best = -1;
    for (uint32_t e = lists.start[static_cast<size_t>(v)];
         e < lists.start[static_cast<size_t>(v) + 1]; ++e) {
      const uint32_t j = lists.entries[e].link;
      const int32_t u = lists.entries[e].other;
      if (depth[static_cast<size_t>(u)] != up) continue;
      if (best >= 0 && !better_parent(lists.degree(u), u, lists.degree(best), best)) continue;
      best = u;
      f.parent[static_cast<size_t>(v)] = u;
      f.parentLink[static_cast<size_t>(v)] = static_cast<int32_t>(j);
    }
  }
  return f;
}

uint64_t int_order(int32_t value, bool maximum) {
  const uint32_t v = static_cast<uint32_t>(value) ^ (uint32_t{1} << 31);
  return maximum ? UINT32_MAX - v : v;
}

uint64_t real_order(double value, bool maximum) {
  // The bits as an unsigned number in the order of the doubles, -0 as 0.
  if (value == 0) value = 0;
  uint64_t b;
  memcpy(&b, &value, sizeof b);
  const uint64_t v = (b >> 63) != 0 ? ~b : b | (uint64_t{1} << 63);
  return maximum ? kNoValue - 1 - v : v;
}

std::vector<uint32_t> held_links(const wtree& merged, const link_origins& origins) {
  std::vector<uint32_t> held;
  held.reserve(merged.links.size() - merged.components.size());
  for (size_t j = 0; j < merged.links.size(); ++j) {
    if (merged.links[j].source != 0) held.push_back(origins.position[j]);
  }
  std::sort(held.begin(), held.end());
  return held;
}

forest weighted_forest(const wtree& merged, const link_origins& origins,
                       const huge_unset_vector<uint64_t>& order, const std::vector<uint32_t>* held,
                       const std::vector<int32_t>& roots, int threads,
                       std::vector<uint32_t>* taken) {
  const huge_vector<wlink>& links = merged.links;
  huge_unset_vector<link_key> keys(order.size());
  if (held != nullptr) {
    // A part's keys, each link's at the place of its input link in held:
    // in input order, as below.
    run_parallel(threads, [&](int part) {
      size_t lo, hi;
      split_range(links.size(), threads, part, &lo, &hi);
      for (size_t j = lo; j < hi; ++j) {
        if (links[j].source == 0) continue;
        const auto r = static_cast<size_t>(
            std::lower_bound(held->begin(), held->end(), origins.position[j]) - held->begin());
        keys[r] = {order[r], static_cast<uint32_t>(j)};
      }
    });
  } else {
    // The keys in input order, from each input link's written link: ties
    // then stay in input order through the stable sort. Unset until the
    // threads write them: clearing them first would be a pass of its own
    // on one thread.
    huge_unset_vector<uint32_t> written(order.size());
    run_parallel(threads, [&](int part) {
      size_t lo, hi;
      split_range(links.size(), threads, part, &lo, &hi);
      for (size_t j = lo; j < hi; ++j) {
        if (links[j].source != 0) written[origins.position[j]] = static_cast<uint32_t>(j);
      }
    });
    run_parallel(threads, [&](int part) {
      size_t lo, hi;
      split_range(order.size(), threads, part, &lo, &hi);
      for (size_t i = lo; i < hi; ++i) keys[i] = {order[i], written[i]};
    });
  }
  sort_keys(&keys, threads);

  *taken = kruskal(keys, links, static_cast<size_t>(merged.numNodes));
  const link_lists tree = build_lists(merged, taken, threads);
  std::vector<int32_t> depth;
  return walk_forest(merged, tree, roots, &depth);
}

std::vector<uint32_t> weighted_links(const huge_vector<wlink>& links, int32_t ids,
                                     huge_unset_vector<uint64_t> order, int threads) {
  huge_unset_vector<link_key> keys(order.size());
  run_parallel(threads, [&](int part) {
    size_t lo, hi;
    split_range(order.size(), threads, part, &lo, &hi);
    for (size_t i = lo; i < hi; ++i) keys[i] = {order[i], static_cast<uint32_t>(i)};
  });
  // Freed before the sort takes its second buffer: 8 bytes a link off the
  // run's peak.
  huge_unset_vector<uint64_t>().swap(order);
  sort_keys(&keys, threads);
  return kruskal(keys, links, static_cast<size_t>(ids));
}
