// page: the --html writer. One self-contained HTML file that draws the
// merged tree in the Poincare disk: the page's markup, style and script
// (src/page/, built into the executable) around the graph's data, deflated
// and base64-coded.
//
// The data before deflating, all numbers little-endian:
//   "SPT1"  u32 numNodes  u32 numNonTreeLinks  u32 flags (bit 0: depth colours first)
//   u32 rootColor  u32 hueCount  u32 hues[hueCount]  u32 rampCount  u32 ramp[rampCount]
//   nodes 1 .. numNodes-1:  varint zigzag(parent[i] - parent[i-1]), parent[0] read as 0
//   every non-tree link:    varint zigzag(source - previous source)
//                           varint zigzag(destination - source)
//   nodes 1 .. numNodes-1:  the display name (append_display_name), then '\n'
// A varint is 7 bits a byte, low bits first, the high bit set on every byte
// but the last; zigzag(v) is 2v for v >= 0 and -2v-1 for v < 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graph/wtree.h"

class output;

struct page_settings {
  bool depthColors = false;  // the page starts coloured by depth instead of by component
};

// Appends name as the page shows it, valid UTF-8 without control characters
// or characters that hide or reorder text: every maximal invalid UTF-8
// sequence becomes U+FFFD (as a browser's decoder does), tab and carriage
// return become \t and \r, other C0 controls and DEL \xHH, C1 controls
// \u00HH, and the invisible and direction-changing characters U+200B-U+200F,
// U+202A-U+202E, U+2060, U+2066-U+2069, U+061C and U+FEFF \uHHHH;
// everything else is kept.
void append_display_name(std::string_view name, std::string* to);

// The data above for the merged tree; labels names final nodes 1, 2, ...
// *namesAt, when given, is set to where the names begin.
std::string page_data(const wtree& merged, const node_labels& labels, const page_settings& settings,
                      size_t* namesAt = nullptr);

// The largest data, deflated, that a page holds: its base64 text must stay
// below the longest string a browser's script engine makes (2^29 - 24
// characters in Chromium).
constexpr uint64_t kMaxPageDeflated = (uint64_t{1} << 29) / 4 * 3 - 1024;
// The longest names section: the page decodes it into one string.
constexpr uint64_t kMaxPageNames = (uint64_t{1} << 29) - 24;
// The most nodes a page takes, the most measured to open: a chain of 30 M
// links opens in Chromium in 21 s, its processes taking 5.3 GB
// (bench/page --limit).
constexpr int64_t kMaxPageNodes = 30000000;

// Writes the page and flushes it. Returns 0 when every byte was written; 1,
// with *err set and nothing written, when the graph is too large for a
// page; -1 when a write failed (out.error() tells why).
int write_page(output& out, const wtree& merged, const node_labels& labels,
               const page_settings& settings, std::string* err);
