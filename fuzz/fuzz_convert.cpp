// libFuzzer target: arbitrary bytes through the whole run, as the executable
// does it, into memory. The first four bytes choose the settings, the rest is
// the input. The first byte chooses the separator, the comment
// prefix, --labels, --report and the read sizes. The low 3 bits of the second
// byte choose the compressed framing of the rest, the text: 0 none; 1-4 a
// valid gzip, zstd, xz or bzip2 header followed by the text (for zstd after
// a skippable frame when the text's length is odd); 5-7 a whole stream of
// the text, in the format (value + text length) mod 4 of those four, and
// for zstd with skippable frames (zstd_skippable) by (text length / 4)
// mod 4: none, one before as pzstd writes it, one between two frames that
// hold the two halves of the text, several after. Its bits 3-5 give the thread count: 1, but 2 for
// 5, 7 for 6 and 8 for 7, which load into 4 and 8 name shards (most runs stay
// on one thread, which keeps the fuzzer fast); its bits 6-7 how small
// the loader's blocks, the formatted chunks, the walk's levels taken on
// several threads and its runs of small components are (as the run has
// them; 1 byte, 1 line, every level and no component walked among others;
// 7 bytes, 3 lines, levels of 1 entry on and components below 2 links in
// batches of one; 64 bytes, 7 lines, levels of 3 entries on and components
// below 5 links in batches of about 4 links; the last two plan whatever the
// first component leaves; for a decoded text of at most 4 KiB, kSmallText:
// a longer one takes the run's own sizes). The third byte
// chooses the line rules and the colours: bits 0-1 the columns (none, 1,2,
// 3,1, 2,2), bit 2 --whitespace, bit 3 --header, bit 4 a second comment
// prefix '%', bit 5 a byte-order mark before the text, bits 6-7 --color
// (none, component, depth; never with --report). The fourth byte chooses the
// roots: bit 0 --root-by degree, bits 1-2 how many --root names (0 to 3),
// bits 3-7 which: names of the text in order of first appearance, from the
// one these bits count to, every fifth one on, the place after the last
// one being a name that no line holds; with no names, bit 3 is
// --parent-by degree. Besides not crashing, every run
// either fails with "cannot read 'fuzz': " and the reason a plain read of
// the decompressed bytes gave, or fails as the plain transcription refuses
// the roots, or gives the bytes of the plain transcription of those bytes,
// and a graph file must parse back into a spanning tree rooted at node 0.
// Half the graph files, by a hash of the whole input, are made again with
// one or two further breadth-first trees (--tree), each of which must be
// such a tree too.
// Text without compressed framing, or inside a whole stream, must come back
// as it is. A decoded text past 256 KiB (kLargestText) is only decoded.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "base/output.h"
#include "compressor.h"
#include "graph_reader.h"
#include "input/decompress.h"
#include "input/input_source.h"
#include "oracle.h"
#include "run/convert.h"
#include "run/tree_rule.h"

namespace {

void require(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "fuzz check failed: %s\n", what);
    abort();
  }
}

// Reads the number after key at or after *at; moves *at past it.
long long number_after(const std::string& text, const char* key, size_t* at) {
  size_t found = text.find(key, *at);
  require(found != std::string::npos, key);
  *at = found + strlen(key);
  return strtoll(text.c_str() + *at, nullptr, 10);
}

// The tree-link attribute that begins at `at`: n - 1 tree links, each
// leading from a node already reached to a new one, in the order a walk
// from the root takes them, reach every node.
void check_tree(const std::string& g, const std::vector<std::pair<long long, long long>>& links,
                long long n, size_t at) {
  require(at != std::string::npos, "tree-link attribute");
  const auto l = static_cast<long long>(links.size());
  size_t end = g.find("\t\t\t];", at);
  std::vector<long long> tree;
  for (;;) {
    size_t next = g.find("{ @id=", at);
    if (next == std::string::npos || next > end) break;
    at = next;
    long long p = number_after(g, "{ @id=", &at);
    require(p >= 0 && p < l, "tree-link position below the link count");
    require(tree.empty() || p > tree.back(), "tree-link positions strictly ascending");
    tree.push_back(p);
  }
  require(static_cast<long long>(tree.size()) == n - 1, "n - 1 tree links");
  std::vector<char> reached(static_cast<size_t>(n), 0);
  reached[0] = 1;
  std::vector<std::vector<long long>> children(static_cast<size_t>(n));
  for (long long p : tree) {
    auto [s, d] = links[static_cast<size_t>(p)];
    children[static_cast<size_t>(s)].push_back(d);
  }
  std::vector<long long> todo{0};
  long long seen = 1;
  while (!todo.empty()) {
    long long v = todo.back();
    todo.pop_back();
    for (long long c : children[static_cast<size_t>(v)]) {
      require(!reached[static_cast<size_t>(c)], "every node reached once");
      reached[static_cast<size_t>(c)] = 1;
      ++seen;
      todo.push_back(c);
    }
  }
  require(seen == n, "the tree links span the graph from the root");
}

// With trees, the spanning trees' tree-link attributes $tree_link,
// $tree_link_2, ... each checked as the first one is.
void check_graph_file(const std::string& g, bool labels, size_t trees = 1) {
  size_t at = 0;
  long long n = number_after(g, "\t@numNodes=", &at);
  long long l = number_after(g, "\t@numLinks=", &at);
  require(n >= 1, "at least the root");
  std::vector<std::pair<long long, long long>> links;
  for (long long i = 0; i < l; ++i) {
    long long s = number_after(g, "{ @source=", &at);
    long long d = number_after(g, "@destination=", &at);
    require(s >= 0 && s < n && d >= 0 && d < n, "link ends below the node count");
    links.emplace_back(s, d);
  }
  size_t linksEnd = g.find("\t];\n\t@paths=;");
  require(linksEnd != std::string::npos && g.find("{ @source=", at) > linksEnd,
          "as many link lines as counted");
  // Each definition on a line of its own: a name with --labels may hold
  // the same text, but never a line feed.
  for (size_t k = 1; k <= trees; ++k) {
    const std::string name =
        "\n\t\t\t@name=$tree_link" + (k == 1 ? std::string() : "_" + std::to_string(k)) + ";\n";
    check_tree(g, links, n, g.find(name));
  }
  if (labels) {
    size_t names = g.find("@name=$name;");
    require(names != std::string::npos, "name attribute");
    const size_t namesEnd = g.find("\t\t\t];", names);
    long long last = 0;
    for (size_t p = names; (p = g.find("\t\t\t\t{ @id=", p)) < namesEnd; ++last) {
      p += 10;
      require(strtoll(g.c_str() + p, nullptr, 10) == last + 1, "one name per node, in order");
    }
    require(last == n - 1, "a name for every node but the root");
  }
}

const compression kFormats[] = {compression::gzip, compression::zstd, compression::xz,
                                compression::bzip2};

// A valid header of format, for arbitrary bytes to follow.
std::string header(compression format) {
  switch (format) {
    case compression::gzip: return std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10);
    // No content size, a window of 2 MiB.
    case compression::zstd: return std::string("\x28\xb5\x2f\xfd\x00\x58", 6);
    case compression::xz: {
      // Stream flags for CRC32 checks, and their CRC32.
      std::string h("\xfd\x37\x7a\x58\x5a\x00\x00\x01", 8);
      uLong crc = crc32(0, reinterpret_cast<const Bytef*>(h.data()) + 6, 2);
      for (int i = 0; i < 4; ++i) h += static_cast<char>((crc >> (8 * i)) & 0xff);
      return h;
    }
    case compression::bzip2: return "BZh91AY&SY";
    case compression::none: break;
  }
  return "";
}

// The text in zstd frames with skippable frames placed by how: 0 none, 1
// one before, 2 one between the frames of the two halves of the text, 3
// several after.
std::string with_skippable_frames(const std::string& text, size_t how) {
  switch (how) {
    case 1:
      return zstd_skippable(0, std::string("\x15\0\0\0", 4)) + compress(compression::zstd, text);
    case 2:
      return compress(compression::zstd, text.substr(0, text.size() / 2)) +
             zstd_skippable(15, text) + compress(compression::zstd, text.substr(text.size() / 2));
    case 3:
      return compress(compression::zstd, text) + zstd_skippable(7, "") + zstd_skippable(8, "x");
    default: return compress(compression::zstd, text);
  }
}

// The framed text as an input named 'fuzz', read at most readSize bytes at
// a time, its format recognised as the executable does it.
input_source framed_source(const std::string& bytes, size_t readSize) {
  auto at = std::make_shared<size_t>(0);
  input_source source;
  source.name = "'fuzz'";
  source.read = [bytes, readSize, at](char* buffer, size_t n, std::string*) -> ssize_t {
    n = std::min({n, bytes.size() - *at, readSize});
    memcpy(buffer, bytes.data() + *at, n);
    *at += n;
    return static_cast<ssize_t>(n);
  };
  // Under libFuzzer's malloc limit; xz itself has none.
  decoder_limits limits;
  limits.xzMemory = 64 << 20;
  std::string err;
  require(decompress_input(&source, &err, limits), "a source without a size opens");
  return source;
}

// The longest decoded text whose run takes every size that bits 6-7 of the
// second byte choose: every input without compressed framing (the fuzzer's
// inputs are at most 4 KiB). A longer one, which only decompression gives,
// runs with the run's own sizes, and one past kLargestText is only decoded.
// Under the fuzzer's instrumentation 1-byte blocks on 8 threads took 21 s
// for 128 KiB of line feeds, the run's own sizes 3 s for 1 MiB of links
// among 1000 names on 8 threads, and 4 KiB of zstd blocks decode into up to
// 128 MiB; the fuzzer's time limit is 10 s (tools/fuzz).
constexpr size_t kSmallText = 4096;
constexpr size_t kLargestText = size_t{1} << 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  static const char* const kSeparators[] = {",", "\t", "::", ", "};
  static const int kFields[][2] = {{0, 0}, {1, 2}, {3, 1}, {2, 2}};
  static const color_mode kColors[] = {color_mode::none, color_mode::component, color_mode::depth,
                                       color_mode::none};
  const uint8_t choice = data[0];
  const unsigned framing = data[1] & 7u;
  static const int kThreads[] = {1, 1, 1, 1, 1, 2, 7, 8};
  const int threads = kThreads[(data[1] >> 3) & 7];
  const uint8_t rules = data[2];
  const uint8_t roots = data[3];
  const std::string text = std::string(rules & 32 ? "\xEF\xBB\xBF" : "") +
                           std::string(reinterpret_cast<const char*>(data) + 4, size - 4);
  oracle_settings o;
  o.separator = kSeparators[choice & 3];
  std::vector<std::string> comments;
  if (choice & 4) comments.push_back("#");
  if (rules & 16) comments.push_back("%");
  o.comment = comment_prefixes(comments);
  o.labels = choice & 8;
  o.report = choice & 16;
  o.sourceField = kFields[rules & 3][0];
  o.destinationField = kFields[rules & 3][1];
  o.whitespace = rules & 4;
  o.header = rules & 8;
  const color_mode color = o.report ? color_mode::none : kColors[rules >> 6];
  const size_t readSize = 1 + static_cast<size_t>(choice >> 5) * 7;  // odd read sizes

  std::string bytes = text;
  bool comesBack = recognise(reinterpret_cast<const unsigned char*>(text.data()), text.size()) ==
                   compression::none;
  if (framing >= 1 && framing <= 4) {
    bytes = header(kFormats[framing - 1]) + text;
    if (kFormats[framing - 1] == compression::zstd && text.size() % 2 == 1) {
      bytes = zstd_skippable(0, std::string("\x15\0\0\0", 4)) + bytes;
    }
    comesBack = false;
  } else if (framing >= 5) {
    compression format = kFormats[(framing + text.size()) % 4];
    bytes = format == compression::zstd ? with_skippable_frames(text, text.size() / 4 % 4)
                                        : compress(format, text);
    comesBack = true;
  }

  // What a plain read of the decompressed bytes gives.
  input_source first = framed_source(bytes, readSize);
  std::string decoded, reason;
  char buffer[4096];
  ssize_t n;
  while ((n = first.read(buffer, sizeof buffer, &reason)) > 0) {
    decoded.append(buffer, static_cast<size_t>(n));
    if (decoded.size() > kLargestText) return 0;
  }
  if (comesBack) require(n == 0 && decoded == text, "the text comes back as it is");

  static const size_t kBlockBytes[] = {0, 1, 7, 64};
  static const size_t kChunkLines[] = {0, 1, 3, 7};
  static const size_t kWideLevels[] = {tuning().wideLevelEntries, 0, 1, 3};
  static const size_t kSmallComponents[] = {tuning().smallComponentLinks, 0, 2, 5};
  static const size_t kBatches[] = {tuning().batchLinks, 1, 1, 4};
  static const size_t kPlanDivisors[] = {tuning().planDivisor, 1, 0, 0};
  const unsigned sizes = decoded.size() <= kSmallText ? data[1] >> 6 : 0;

  o.rootBy = roots & 1 ? root_rule::degree : root_rule::first;
  const bool named = ((roots >> 1) & 3u) != 0;
  o.parentBy = !named && (roots >> 3) & 1 ? parent_rule::degree : parent_rule::first;
  std::vector<std::string> names;
  oracle_load({decoded}, o, &names);
  for (unsigned i = 0, count = (roots >> 1) & 3u; i < count; ++i) {
    size_t pick = ((roots >> 3) + 5 * i) % (names.size() + 1);
    o.roots.push_back(pick < names.size() ? names[pick] : "absent\n");
  }
  std::string refusal;
  const std::string expected = oracle_convert(decoded, o, &refusal);

  convert_settings settings = real_settings(o);
  settings.color = color;
  settings.threads = threads;
  if (sizes > 0) {
    settings.tune.chunkLines = kChunkLines[sizes];
    settings.tune.blockBytes = kBlockBytes[sizes];
  }
  // A third of the inputs come as regular files, whose blocks grow past a
  // first one of fewer lines than asked for.
  const bool regularFile = text.size() % 3 == 0;
  settings.tune.blockLines = 1 + choice % 8;
  settings.tune.wideLevelEntries = kWideLevels[sizes];
  settings.tune.smallComponentLinks = kSmallComponents[sizes];
  settings.tune.batchLinks = kBatches[sizes];
  settings.tune.planDivisor = kPlanDivisors[sizes];
  std::string out, err;
  output sink(&out, 4096);
  convert_counts counts;
  input_source source = framed_source(bytes, readSize);
  if (regularFile) source.size = bytes.size();
  bool ok = convert({source}, settings, sink, &counts, &err);
  if (n < 0) {
    require(!ok && err == "cannot read 'fuzz': " + reason, "the read's reason");
    require(out.empty(), "nothing written after a failed read");
    return 0;
  }
  if (!refusal.empty()) {
    require(!ok && err == refusal && out.empty(), "the transcription's refusal of the roots");
    return 0;
  }
  require(ok, "converts");
  if (color != color_mode::none) {
    parsed_graph g;
    require(read_graph_file(out, &g, &err), "the coloured graph file reads back");
    require(check_colors(g, color, &err), "every node and link has its colour");
    // Without its colour block the file is the one the transcription writes.
    size_t at = out.find(",\n\t\t{\n\t\t\t@name=$color;");
    require(at != std::string::npos, "a colour attribute");
    size_t end = out.find("\n\t\t}", at + 1);
    out = out.substr(0, at) + out.substr(end + 4);
  }
  require(out == expected, "the transcription's bytes");
  if (o.report) return 0;
  check_graph_file(out, o.labels);

  // Half the graph files again with one or two further breadth-first
  // trees, drawn by a hash of the input so that the choices above stay as
  // they were.
  const uLong hash = crc32(0, data, static_cast<uInt>(size));
  if (hash % 2 != 0) return 0;
  static const char* const kFurther[] = {"bfs:degree", "bfs:first:degree", "bfs:degree:degree",
                                         "bfs:first"};
  std::vector<tree_rule> trees(1 + 1 + (hash >> 1) % 2);
  require(parse_tree_rule("bfs", &trees[0], &err), "bfs is a rule");
  for (size_t k = 1; k < trees.size(); ++k) {
    require(parse_tree_rule(kFurther[(hash >> (2 + 2 * k)) % 4], &trees[k], &err), "a rule");
  }
  if (!resolve_tree_rules(&trees, o.roots, o.rootBy, o.parentBy, &err)) return 0;
  settings.trees = trees;
  std::string more;
  output moreSink(&more, 4096);
  convert_counts moreCounts;
  input_source again = framed_source(bytes, readSize);
  require(convert({again}, settings, moreSink, &moreCounts, &err), "converts with further trees");
  if (color != color_mode::none) {
    parsed_graph g;
    require(read_graph_file(more, &g, &err), "the coloured graph file reads back");
    require(check_colors(g, color, &err), "every node and link has its colour");
  }
  check_graph_file(more, o.labels, trees.size());
  return 0;
}
