#include "write/page.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <zlib.h>

#include "base/huge_pages.h"
#include "base/output.h"
#include "base/progress.h"
#include "graph/keep.h"
#include "graph/link_ranks.h"
#include "graph/wtree.h"
#include "load/name_shards.h"
#include "write/display_name.h"
#include "write/page_assets.h"
#include "write/page_attributes.h"
#include "write/page_trees.h"
#include "write/page_varint.h"
#include "write/palette.h"

namespace {

void put_u32(std::string* to, uint32_t v) {
  char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
               static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
  to->append(b, 4);
}

void put_base64(output& out, const unsigned char* data, size_t size) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  constexpr size_t kGroups = 48;  // 192 output bytes per reserve
  size_t i = 0;
  while (i + 3 <= size) {
    char* p = out.reserve(4 * kGroups);
    for (size_t g = 0; g < kGroups && i + 3 <= size; ++g, i += 3) {
      uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
      *p++ = kDigits[v >> 18];
      *p++ = kDigits[(v >> 12) & 63];
      *p++ = kDigits[(v >> 6) & 63];
      *p++ = kDigits[v & 63];
    }
    out.commit(p);
  }
  if (i < size) {
    uint32_t v = uint32_t{data[i]} << 16 | (i + 1 < size ? uint32_t{data[i + 1]} << 8 : 0);
    char* p = out.reserve(4);
    *p++ = kDigits[v >> 18];
    *p++ = kDigits[(v >> 12) & 63];
    *p++ = i + 1 < size ? kDigits[(v >> 6) & 63] : '=';
    *p++ = '=';
    out.commit(p);
  }
}

// Deflates data in the zlib format, which the page's DecompressionStream
// ("deflate") reads. The same bytes give the same output. The fastest level:
// it takes less than half the time for a page slightly larger
// (doc/performance.md, "Figures behind the constants").
bool deflate_data(const std::string& data, std::vector<unsigned char>* to, progress* meter) {
  constexpr size_t kStep = size_t{1} << 30;  // what zlib's 32-bit counts take at once
  z_stream z;
  memset(&z, 0, sizeof z);
  if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return false;
  to->clear();
  const char* in = data.data();
  size_t left = data.size();
  int status = Z_OK;
  while (status == Z_OK) {
    if (z.avail_in == 0 && left > 0) {
      size_t step = std::min(left, kStep);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
      z.avail_in = static_cast<uInt>(step);
      in += step;
      left -= step;
    }
    size_t had = to->size();
    to->resize(had + (size_t{1} << 20));
    z.next_out = to->data() + had;
    z.avail_out = 1u << 20;
    status = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    to->resize(to->size() - z.avail_out);
    if (meter != nullptr) meter->compressingPage(z.total_in, data.size());
  }
  deflateEnd(&z);
  return status == Z_STREAM_END;
}

}  // namespace

namespace {

// The kinds of a node's links in the input order (page.h): a link to a node
// numbered below it (its parent, or a non-tree link gathered there), to a
// child, or a non-tree link it gathered.
enum class link_kind { earlier, child, gathered };

// Appends the ranks of one node's links in the input order: all but the
// last, each less one more than the one before when both are of links the
// node gathered, of one kind.
class rank_writer {
 public:
  rank_writer(std::string* to, size_t links) : to_(to), left_(links) {}
  void put(uint32_t rank, link_kind kind) {
    if (--left_ == 0) return;
    put_varint(to_, kind != link_kind::earlier && kind == kind_ ? rank - rank_ - 1 : rank);
    kind_ = kind;
    rank_ = rank;
  }

 private:
  std::string* to_;
  size_t left_;
  link_kind kind_ = link_kind::earlier;
  uint32_t rank_ = 0;
};

// The input order of the page's links (page.h), node by node, for the tree
// of parent (each node's tree link at treeLink) and the non-tree links, the
// links of merged not inTree.
std::string input_order(const wtree& merged, const link_ranks& ranks,
                        const std::vector<int32_t>& parent, const std::vector<uint32_t>& treeLink,
                        const std::vector<bool>& inTree) {
  const size_t n = parent.size();
  constexpr uint32_t kGathered = uint32_t{1} << 31;
  // Each node's children, and the ends of its non-tree links in the order of
  // the links (a self-loop once): grouped by counting.
  std::vector<uint32_t> childStart(n + 1, 0), endStart(n + 1, 0);
  for (size_t i = 1; i < n; ++i) ++childStart[static_cast<size_t>(parent[i]) + 1];
  for (size_t i = 0; i < merged.links.size(); ++i) {
    if (inTree[i]) continue;
    const wlink& l = merged.links[i];
    ++endStart[static_cast<size_t>(l.source) + 1];
    if (l.destination != l.source) ++endStart[static_cast<size_t>(l.destination) + 1];
  }
  for (size_t v = 0; v < n; ++v) {
    childStart[v + 1] += childStart[v];
    endStart[v + 1] += endStart[v];
  }
  std::vector<int32_t> children(childStart[n]);
  std::vector<uint32_t> fill(childStart.begin(), childStart.end() - 1);
  for (size_t i = 1; i < n; ++i)
    children[fill[static_cast<size_t>(parent[i])]++] = static_cast<int32_t>(i);
  // Each end's rank, its top bit set when the node gathered the link. The
  // destinations' counters and places land at random: those of the link 16
  // ahead and then 8 ahead are prefetched, which about halved the time of
  // the grouping (doc/performance.md, "Figures behind the constants").
  huge_vector<uint32_t> endRank(endStart[n]);
  fill.assign(endStart.begin(), endStart.end() - 1);
  const size_t count = merged.links.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + 16 < count) {
      __builtin_prefetch(&fill[static_cast<size_t>(merged.links[i + 16].destination)]);
    }
    if (i + 8 < count) {
      // An address, not an element: the place may be the end of endRank.
      __builtin_prefetch(
          endRank.data() + fill[static_cast<size_t>(merged.links[i + 8].destination)], 1);
    }
    if (inTree[i]) continue;
    const wlink& l = merged.links[i];
    // the reader knows a link the node gathered by its other end, not below
    // the node (the walk numbers a link's other end above its gatherer)
    uint32_t at = fill[static_cast<size_t>(l.source)]++;
    endRank[at] = ranks.atSource[i] | (l.destination >= l.source ? kGathered : 0);
    if (l.destination == l.source) continue;
    at = fill[static_cast<size_t>(l.destination)]++;
    endRank[at] = ranks.atDestination[i] | (l.source >= l.destination ? kGathered : 0);
  }

  std::string out;
  out.reserve(endStart[n] + childStart[n] + n);
  for (size_t v = 1; v < n; ++v) {
    const bool hung = parent[v] != 0;  // the link to the parent is an input link
    rank_writer w(&out, (hung ? 1 : 0) + (childStart[v + 1] - childStart[v]) +
                            (endStart[v + 1] - endStart[v]));
    if (hung) w.put(ranks.atDestination[treeLink[v]], link_kind::earlier);
    for (uint32_t c = childStart[v]; c < childStart[v + 1]; ++c) {
      w.put(ranks.atSource[treeLink[static_cast<size_t>(children[c])]], link_kind::child);
    }
    for (uint32_t e = endStart[v]; e < endStart[v + 1]; ++e) {
      w.put(endRank[e] & ~kGathered,
            endRank[e] & kGathered ? link_kind::gathered : link_kind::earlier);
    }
  }
  return out;
}

// The data of the page (page.h) for the merged tree; *namesAt is set to
// where the names begin, *attributeText to the bytes of the attributes'
// names and values.
std::string page_data(const wtree& merged, const link_ranks& ranks, const name_shards& names,
                      const page_settings& settings, size_t* namesAt, size_t* attributeText) {
  const size_t n = static_cast<size_t>(merged.numNodes);
  std::vector<int32_t> parent(n, 0);
  std::vector<uint32_t> treeLink(n, 0);  // the place of each node's tree link in merged.links
  std::vector<bool> inTree(merged.links.size(), false);
  for (int32_t p : merged.treeLinks) {
    const wlink& l = merged.links[static_cast<size_t>(p)];
    parent[static_cast<size_t>(l.destination)] = l.source;
    treeLink[static_cast<size_t>(l.destination)] = static_cast<uint32_t>(p);
    inTree[static_cast<size_t>(p)] = true;
  }
  const size_t nonTree = merged.links.size() - merged.treeLinks.size();

  std::string d;
  d.reserve(16 + 4 * (kComponentHueCount + kDepthRampCount) + 4 * n + 6 * nonTree);
  d.append("SPT1");
  put_u32(&d, static_cast<uint32_t>(n));
  put_u32(&d, static_cast<uint32_t>(nonTree));
  const bool cut = settings.cuts != nullptr && !settings.cuts->empty();
  const bool colorBy = settings.attributes != nullptr && settings.colorBy >= 0;
  put_u32(&d, (settings.depthColors ? 1u : 0u) | (settings.parentsByDegree ? 2u : 0u) |
                  (cut ? 4u : 0u) | (settings.startNode > 0 ? 8u : 0u) |
                  (settings.attributes != nullptr ? 16u : 0u) |
                  (settings.trees != nullptr ? 32u : 0u) | (colorBy ? 64u : 0u) |
                  (settings.firstForest ? 128u : 0u));
  put_u32(&d, kRootColor);
  put_u32(&d, kComponentHueCount);
  for (uint32_t c : kComponentHues) put_u32(&d, c);
  put_u32(&d, kDepthRampCount);
  for (uint32_t c : kDepthRamp) put_u32(&d, c);
  for (size_t i = 1; i < n; ++i) put_signed(&d, int64_t{parent[i]} - parent[i - 1]);
  int64_t source = 0;
  for (size_t i = 0; i < merged.links.size(); ++i) {
    if (inTree[i]) continue;
    const wlink& l = merged.links[i];
    put_signed(&d, l.source - source);
    put_signed(&d, int64_t{l.destination} - l.source);
    source = l.source;
  }
  const std::string order = input_order(merged, ranks, parent, treeLink, inTree);
  put_varint(&d, order.size());
  d.append(order);
  if (cut) {
    put_varint(&d, settings.cuts->size());
    int32_t previous = 0;
    for (const node_cut& c : *settings.cuts) {
      put_varint(&d, static_cast<uint64_t>(c.node - previous));
      put_varint(&d, static_cast<uint64_t>(c.children));
      previous = c.node;
    }
  }
  if (settings.startNode > 0) put_varint(&d, static_cast<uint64_t>(settings.startNode));
  // The directions: one bit per link, the tree links by their nodes, then
  // the non-tree links.
  std::string bits((n - 1 + nonTree + 7) / 8, '\0');
  size_t bit = 0;
  const auto put_bit = [&bits, &bit](bool against) {
    if (against) bits[bit >> 3] = static_cast<char>(bits[bit >> 3] | 1 << (bit & 7));
    ++bit;
  };
  for (size_t i = 1; i < n; ++i) put_bit(parent[i] != 0 && ranks.againstInput[treeLink[i]] != 0);
  for (size_t i = 0; i < merged.links.size(); ++i) {
    if (!inTree[i]) put_bit(ranks.againstInput[i] != 0);
  }
  d.append(bits);
  if (settings.attributes != nullptr) {
    *attributeText = append_page_attributes(*settings.attributes, merged, treeLink, inTree, &d);
  }
  if (colorBy) put_varint(&d, static_cast<uint64_t>(settings.colorBy));
  std::string title;
  append_display_name(settings.title, &title);
  put_varint(&d, title.size());
  d.append(title);
  if (settings.trees != nullptr) append_page_trees(merged, parent, inTree, *settings.trees, &d);
  *namesAt = d.size();
  for (size_t i = 1; i < n; ++i) {
    append_display_name(names.name(merged.nodes[i - 1]), &d);
    d.push_back('\n');
    if (settings.meter != nullptr && i % 65536 == 0) settings.meter->preparingPage(i, n - 1);
  }
  return d;
}

}  // namespace

bool write_page(output& out, const wtree& merged, const link_ranks& ranks, const name_shards& names,
                const page_settings& settings, std::string* err) {
  if (merged.numNodes > kMaxPageNodes) {
    *err = "the graph has " + std::to_string(merged.numNodes) +
           " nodes, more than a page can lay out (" + std::to_string(kMaxPageNodes) +
           "); write the graph file instead";
    return false;
  }
  size_t namesAt = 0, attributeText = 0;
  std::string data = page_data(merged, ranks, names, settings, &namesAt, &attributeText);
  if (data.size() - namesAt + attributeText > settings.pageNames) {
    *err = std::string(attributeText > 0 ? "the names and attribute values" : "the names") +
           " would take " + std::to_string(data.size() - namesAt + attributeText) +
           " bytes, more than a page can hold (" + std::to_string(settings.pageNames) +
           " bytes); write the graph file instead";
    return false;
  }
  std::vector<unsigned char> deflated;
  if (!deflate_data(data, &deflated, settings.meter)) {
    *err = "cannot compress the page's data";
    return false;
  }
  if (deflated.size() > settings.pageDeflated) {
    *err = "the page's data would take " + std::to_string(deflated.size()) +
           " bytes deflated, more than a browser can hold (" +
           std::to_string(settings.pageDeflated) + " bytes); write the graph file instead";
    return false;
  }
  out.put(kPageHead);
  put_base64(out, deflated.data(), deflated.size());
  out.put(kPageTail);
  return out.finish(err);
}
