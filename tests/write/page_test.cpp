#include "write/page.h"

#include "load/name_shards.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>
#include <zlib.h>

#include "app/options.h"
#include "base/output.h"
#include "graph/link_pool.h"
#include "graph/link_ranks.h"
#include "load/attribute_columns.h"
#include "load/loader.h"
#include "load/name_shards.h"
#include "run/convert.h"
#include "test_support.h"
#include "write/display_name.h"
#include "write/palette.h"

namespace {

using std::string;

string page_of(const string& text, bool depthColors = false) {
  convert_settings settings;
  settings.page = true;
  if (depthColors) settings.color = color_mode::depth;
  converted c = convert_sources({string_source(text)}, settings);
  EXPECT_TRUE(c.ok) << c.err;
  return c.bytes;
}

// Each character adds 6 bits and a byte is taken as soon as 8 are waiting. For "TQ==", 19 and 16
// make 1232 with 12 bits; shifting off the low 4 leaves 77, "M". Old bits are never cleared: they
// shift out of the unsigned word and the 0xff mask hides the rest.
string base64_decode(const string& text) {
  static const string kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    size_t v = kDigits.find(c);
    EXPECT_NE(v, string::npos) << "not base64: " << static_cast<int>(c);
    bits = bits << 6 | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xff));
    }
  }
  return out;
}

// The data inside a page, deflated.
string deflated_of(const string& page) {
  const string open = "type=\"application/octet-stream\">";
  size_t from = page.find(open);
  EXPECT_NE(from, string::npos);
  from += open.size();
  size_t to = page.find("</script>", from);
  return base64_decode(page.substr(from, to - from));
}

// The data inside a page, inflated.
string data_of(const string& page) {
  string deflated = deflated_of(page);
  string data(64 << 20, '\0');
  uLongf size = static_cast<uLongf>(data.size());
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(&data[0]), &size,
                       reinterpret_cast<const Bytef*>(deflated.data()),
                       static_cast<uLong>(deflated.size())),
            Z_OK);
  data.resize(size);
  return data;
}

// Reads the data back by the grammar in write/page.h.
struct reader {
  // Only a reference is kept, so the string must outlive the reader. Reads go through at(), which
  // throws at the end of short data instead of running past it.
  const string& d;
  size_t at = 0;
  // The lowest byte comes first. The cast to unsigned char keeps bytes of 0x80 and above from
  // being sign-extended into the higher ones.
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<unsigned char>(d.at(at++))} << (8 * i);
    return v;
  }
  // Seven bits per byte, lowest group first, with the top bit set on all bytes but the last. The
  // result is zigzag coded: even v means v / 2, odd v means -(v / 2) - 1, so 2 is 1, 3 is -2, and
  // the bytes 0x80 0x01 make 128, which is 64.
  int64_t signed_number() {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      unsigned char b = static_cast<unsigned char>(d.at(at++));
      v |= uint64_t{b & 0x7fu} << shift;
      if (b < 0x80) break;
    }
    return v % 2 == 0 ? static_cast<int64_t>(v / 2) : -static_cast<int64_t>(v / 2) - 1;
  }
};

TEST(Page, DataHoldsParentsNonTreeLinksNamesAndColours) {
  // Nodes: 1 a, 2 b, 3 c | 4 d, 5 e | 6 f; links c-a (b-c here) and f-f
  // are the non-tree ones.
  string data = data_of(page_of("a,b\nb,c\nd,e\nc,a\nf,f\n", true));
  ASSERT_EQ(data.substr(0, 4), "SPT1");
  reader r{data, 4};
  EXPECT_EQ(r.u32(), 7u);
  EXPECT_EQ(r.u32(), 2u);
  EXPECT_EQ(r.u32(), 1u);
  EXPECT_EQ(r.u32(), kRootColor);
  ASSERT_EQ(r.u32(), kComponentHueCount);
  for (uint32_t c : kComponentHues) EXPECT_EQ(r.u32(), c);
  ASSERT_EQ(r.u32(), kDepthRampCount);
  for (uint32_t c : kDepthRamp) EXPECT_EQ(r.u32(), c);
  std::vector<int64_t> parents;
  for (int64_t i = 1, p = 0; i < 7; ++i) parents.push_back(p += r.signed_number());
  EXPECT_EQ(parents, (std::vector<int64_t>{0, 1, 1, 0, 4, 0}));
  std::vector<int64_t> nonTree;
  for (int64_t i = 0, s = 0; i < 2; ++i) {
    s += r.signed_number();
    nonTree.push_back(s);
    nonTree.push_back(s + r.signed_number());
  }
  EXPECT_EQ(nonTree, (std::vector<int64_t>{2, 3, 6, 6}));
  // The input order, node by node. Ranks: a-b is 0 at a and b, b-c 1 at b
  // and 0 at c, c-a 1 at c and at a, d-e 0 at both, f-f 0. a: its children
  // b (0) and c (1, the last, left out); b: its parent a (0), b-c (1, left
  // out); c: its parent a (1), b-c (0, left out); d e f: one link each.
  // Then the directions, a bit per link: of the tree links (nodes 1 to 6)
  // only a-c is written against its input c,a (bit 2); of the non-tree
  // links (bits 6, 7) neither b-c nor f-f. Then the title, "spantree" by
  // default, after its length.
  EXPECT_EQ(data.substr(r.at), string("\3\0\0\1", 4) + "\4" + "\10spantree" + "a\nb\nc\nd\ne\nf\n");
}

// The page of a, b, c with the link columns n (int) and s (string) and the
// node table k (double), flag (bool), under the run's tuning tune, coloured
// by the attribute colorBy when it is given.
converted attributed_page(const tuning& tune = tuning(), const string& colorBy = "") {
  convert_settings settings;
  settings.page = true;
  settings.colorBy = colorBy;
  static_cast<tuning&>(settings.tune) = tune;
  settings.load.sourceField = 1;
  settings.load.destinationField = 2;
  for (const char* given : {"3=n", "4=s"}) {
    link_attribute_option& a = settings.linkAttributes.emplace_back();
    string err;
    EXPECT_TRUE(parse_link_attribute(given, &a, &err)) << err;
  }
  settings.nodeTables = input_list({string_source("name,k,flag\na,1.5,true\nc,2.25,\n")});
  return convert_sources({string_source("a,b,7,x\nb,c,-1,y\nc,a,,x\n")}, settings);
}

TEST(Page, DataHoldsTheAttributesAfterTheDirections) {
  // Nodes a 1, b 2, c 3; tree links a-b (line 1) and c,a (line 3), b-c
  // (line 2) the non-tree link. Link entries: a's root link (none), b's,
  // c's, then b-c; node entries a, b, c. Values in the order the input met
  // them first.
  converted c = attributed_page();
  ASSERT_TRUE(c.ok) << c.err;
  const string data = data_of(c.bytes);
  reader r{data, 12};
  EXPECT_EQ(r.u32(), 16u);  // the attributes' flag, alone
  const string attributes = string("\4") +
                            // n: a link int; 7 and -1 as zigzag + 1, then met 7, -1
                            "\3\1n" + string("\0\x0f\0\2", 4) + "\2\x0e\1" +
                            // s: a link string; its texts, then places + 1
                            "\7\1s" + "\2\4x\ny\n" + string("\0\1\1\2", 4) +
                            // k: a node double, b without one
                            "\4\1k" + "\2\x09" + "1.5\n2.25\n" + string("\1\0\2", 3) +
                            // flag: a node bool, true for a, c's cell empty
                            string("\0\4flag", 6) + string("\3\0\0", 3) + "\1\2";
  const string tail = attributes + "\10spantree" + "a\nb\nc\n";
  ASSERT_GE(data.size(), tail.size());
  EXPECT_EQ(data.substr(data.size() - tail.size()), tail);
}

TEST(Page, ColorByPutsItsAttributesPlaceAfterTheAttributes) {
  const string plain = data_of(attributed_page().bytes);
  // the place among the attributes, the links' first: n 0, s 1, k 2, flag 3
  for (const auto& [name, place] :
       {std::pair<string, char>{"n", 0}, {"s", 1}, {"k", 2}, {"flag", 3}}) {
    converted c = attributed_page(tuning(), name);
    ASSERT_TRUE(c.ok) << c.err;
    const string data = data_of(c.bytes);
    reader r{data, 12};
    EXPECT_EQ(r.u32(), 16u | 64u) << name;
    // the same bytes as without it, but for the flag and the place before the title
    const size_t title = plain.size() - string(
                                            "\10spantree"
                                            "a\nb\nc\n")
                                            .size();
    string expected = plain;
    expected[12] = static_cast<char>(16 | 64);
    expected.insert(title, 1, place);
    EXPECT_EQ(data, expected) << name;
  }
}

TEST(Page, AttributeTextsCountTowardTheNamesLimit) {
  // "a\nb\nc\n" and the attributes' names (n, s, k, flag) and texts
  // ("x\ny\n", "1.5\n2.25\n"): 6 + 7 + 13 bytes.
  for (uint64_t limit : {uint64_t{25}, uint64_t{26}}) {
    SCOPED_TRACE(limit);
    tuning tune;
    tune.pageNames = limit;
    converted c = attributed_page(tune);
    EXPECT_EQ(c.ok, limit >= 26);
    EXPECT_EQ(c.err, limit < 26 ? "the names and attribute values would take 26 bytes, more than "
                                  "a page can hold (25 bytes); write the graph file instead"
                                : "");
  }
}

// The page of text converted with the options in words besides --html.
string page_with(std::vector<string> words, const string& text) {
  words.insert(words.begin(), {"spantree", "--html"});
  words.push_back("-");
  std::vector<char*> argv;
  for (string& w : words) argv.push_back(w.data());
  options o;
  string err;
  EXPECT_EQ(parse_options(static_cast<int>(argv.size()), argv.data(), false, &o, &err), 0) << err;
  converted c = convert_sources({string_source(text)}, o.settings);
  EXPECT_TRUE(c.ok) << c.err;
  return c.bytes;
}

TEST(Page, FurtherTreesGiveEveryNodeThePlaceOfTheLinkToItsParent) {
  // Nodes: 1 a, 2 b, 3 c | 4 d, 5 e; the first tree a-b, a-c (the link
  // c,a), d-e; b-c the non-tree link. Node a's links: its children b, c;
  // b's: its parent a, then b-c; c's: its parent a, then b-c.
  const string text = "a,b,1\nb,c,9\nc,a,5\nd,e,2\n";
  // The section: the trees' names, then each further tree's kind and places
  // (all below 128 here, a byte each).
  const auto section = [](std::vector<string> rules, std::vector<std::vector<int>> trees) {
    string s(1, static_cast<char>(rules.size()));
    for (const string& n : rules) s += static_cast<char>(n.size()) + n;
    for (const std::vector<int>& t : trees) {
      s += static_cast<char>(t[0]);  // its kind, then its places after their length
      s += static_cast<char>(t.size() - 1);
      for (size_t i = 1; i < t.size(); ++i) s += static_cast<char>(t[i]);
    }
    return s;
  };
  struct {
    std::vector<string> words;
    string section;  // the trees between the title and the names
    string text = "a,b,1\nb,c,9\nc,a,5\nd,e,2\n", names = "a\nb\nc\nd\ne\n";
  } cases[] = {
      // the heaviest: b-c (9) and c-a (5), hung from a: b under c by its
      // second link
      {{"-a", "3=w", "--tree", "bfs", "--tree", "max:w"},
       section({"bfs", "max:w"}, {{2, 0, 2, 1, 0, 1}})},
      // walked from c: a under c, c its second child; b under c, its
      // second link
      {{"-f", "1,2", "--tree", "bfs", "--tree", "bfs:=c"},
       section({"bfs", "bfs:=c"}, {{0, 2, 2, 0, 0, 1}})},
      // the lightest: a-b (1), c-a (5), as the first tree; by the degree
      // rule the same tree as the first
      {{"-a", "3=w", "--tree", "bfs", "--tree", "min:w", "--tree", "bfs:first:degree"},
       section({"bfs", "min:w", "bfs:first:degree"}, {{2, 0, 1, 1, 0, 1}, {1, 0, 1, 1, 0, 1}})},
      // a chain a-b-c-d walked from its end: b's parent its child c, after
      // its own parent
      {{"--tree", "bfs", "--tree", "bfs:=d"},
       section({"bfs", "bfs:=d"}, {{0, 1, 2, 2, 0}}),
       "a,b\nb,c\nc,d\n",
       "a\nb\nc\nd\n"},
      // a rule's name as the page shows names
      {{"--tree", "bfs", "--tree", "bfs:=b\x01"},
       section({"bfs", "bfs:=b\\x01"}, {{0, 1, 0, 1}}),
       "a,b\x01\nb\x01,c\n",
       "a\nb\\x01\nc\n"},
  };
  for (const auto& c : cases) {
    const string data = data_of(page_with(c.words, c.text));
    reader r{data, 12};
    EXPECT_EQ(r.u32() & 32u, 32u) << c.words.back();
    EXPECT_EQ(data.substr(data.size() - c.section.size() - c.names.size()), c.section + c.names)
        << c.words.back();
  }
  // One tree, or none, is the page of today.
  EXPECT_EQ(page_with({"--tree", "bfs"}, text), page_with({}, text));
  EXPECT_EQ(page_with({"--tree", "bfs:degree:degree"}, text),
            page_with({"--root-by", "degree", "--parent-by", "degree"}, text));
}

// A max or min first tree numbers the nodes by its own parents and sets
// flags bit 7, which a bfs one never does; its rule names it among the
// trees when there are further ones.
TEST(Page, AMaxOrMinFirstTreeIsToldByFlagsBit7) {
  const string text = "a,b,1\nb,c,9\nc,a,5\nd,e,2\n";
  const string tail = string("\10spantree");  // the title, after its length
  struct {
    std::vector<string> words;
    uint32_t flags;
    std::vector<int64_t> parents;
    string trees;  // the section of trees, after the title
    string names;
  } cases[] = {
      // the heaviest: c-a (5) and b-c (9), hung from a; a-b the non-tree link
      {{"-a", "3=w", "--tree", "max:w"}, 128u, {0, 1, 2, 0, 4}, "", "a\nc\nb\nd\ne\n"},
      // the lightest: a-b (1) and c-a (5), the breadth-first tree's links
      {{"-a", "3=w", "--tree", "min:w"}, 128u, {0, 1, 1, 0, 4}, "", "a\nb\nc\nd\ne\n"},
      // with a further bfs tree: b under a by its second link, a-b
      {{"-a", "3=w", "--tree", "max:w", "--tree", "bfs"},
       160u,
       {0, 1, 2, 0, 4},
       string("\2\5max:w\3bfs\0\5\0\1\2\0\1", 18),
       "a\nc\nb\nd\ne\n"},
      {{"-a", "3=w", "--tree", "min:w", "--tree", "bfs"},
       160u,
       {0, 1, 1, 0, 4},
       string("\2\5min:w\3bfs\0\5\0\1\1\0\1", 18),
       "a\nb\nc\nd\ne\n"},
      // a bfs first tree with a max one after it: no bit 7
      {{"-a", "3=w", "--tree", "bfs", "--tree", "max:w"},
       48u,
       {0, 1, 1, 0, 4},
       string("\2\3bfs\5max:w\2\5\0\2\1\0\1", 18),
       "a\nb\nc\nd\ne\n"},
  };
  for (const auto& c : cases) {
    const string what = c.words[3] + (c.words.size() > 4 ? " " + c.words[5] : "");
    const string data = data_of(page_with(c.words, text));
    reader r{data, 12};
    // bit 4: the attributes of -a follow the directions
    EXPECT_EQ(r.u32(), c.flags | 16u) << what;
    r.at += 4 * (3 + kComponentHueCount + kDepthRampCount);
    std::vector<int64_t> parents;
    for (int64_t i = 1, p = 0; i < 6; ++i) parents.push_back(p += r.signed_number());
    EXPECT_EQ(parents, c.parents) << what;
    const string end = tail + c.trees + c.names;
    EXPECT_EQ(data.substr(data.size() - end.size()), end) << what;
  }
}

TEST(Page, SelfContainedAndTheSameBytesEveryTime) {
  const string text = "x,y\ny,z\nz,x\nq,r\n";
  string page = page_of(text);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
  for (const char* outside : {"http:", "https:", "src=", "href=", "@import", "url("}) {
    EXPECT_EQ(page.find(outside), string::npos) << outside;
  }
  EXPECT_EQ(page_of(text), page);
  // Empty input still gives a valid page whose node count is 1, the root alone. The explicit
  // length keeps the zero bytes that a plain literal would lose.
  EXPECT_EQ(data_of(page_of("")).substr(4, 4), string("\1\0\0\0", 4));
}

TEST(Page, HostileNamesStayInsideTheData) {
  // Names that would end the script, open a tag or stop a C string: the
  // page's text holds none of them, only their encoded bytes.
  const string evil = "</script><script>alert(1)</script>";
  // The length 8 carries the name past its zero byte, and the last name is not valid UTF-8.
  string page = page_of(evil + ",\"&amp;<b>\n" + string("nul\0byte", 8) + ",\xff\xfe\n");
  EXPECT_EQ(page.find("alert"), string::npos);
  EXPECT_EQ(page.find("&amp;"), string::npos);
  EXPECT_EQ(page.find('\0'), string::npos);
  string data = data_of(page);
  // Markup and the leading quote reach the data unchanged, as data needs no HTML escaping. The
  // zero byte becomes the four characters \x00, and the two invalid bytes become one U+FFFD each.
  EXPECT_NE(data.find(evil + "\n\"&amp;<b>\nnul\\x00byte\n\xEF\xBF\xBD\xEF\xBF\xBD\n"),
            string::npos);
}

TEST(Page, DisplayNames) {
  const string kBad = "\xEF\xBF\xBD";
  const struct {
    string name, shown;
  } cases[] = {
      {"plain <b>&\"'", "plain <b>&\"'"},
      {"caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80"},
      {"a\tb\rc", "a\\tb\\rc"},
      {string("\0\x01\x1f\x7f", 4), "\\x00\\x01\\x1F\\x7F"},
      {"\xC2\x85\xC2\x9F\xC2\xA0", "\\u0085\\u009F\xC2\xA0"},
      // invisible and direction-changing characters, and their neighbours kept
      {"evil\xE2\x80\xAEtxt.exe", "evil\\u202Etxt.exe"},
      {"\xEF\xBB\xBF"
       "a",
       "\\uFEFFa"},
      {"\xE2\x80\x8A\xE2\x80\x8B\xE2\x80\x8F\xE2\x80\x90",
       "\xE2\x80\x8A\\u200B\\u200F\xE2\x80\x90"},
      {"\xE2\x80\xA7\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAA\xE2\x80\xAE\xE2\x80\xAF",
       "\xE2\x80\xA7\\u2028\\u2029\\u202A\\u202E\xE2\x80\xAF"},
      {"\xE2\x81\x9F\xE2\x81\xA0\xE2\x81\xA1", "\xE2\x81\x9F\\u2060\xE2\x81\xA1"},
      {"\xE2\x81\xA5\xE2\x81\xA6\xE2\x81\xA9\xE2\x81\xAA",
       "\xE2\x81\xA5\\u2066\\u2069\xE2\x81\xAA"},
      {"\xD8\x9B\xD8\x9C\xD8\x9D", "\xD8\x9B\\u061C\xD8\x9D"},
      {"\xEF\xBB\xBE\xEF\xBB\xBF", "\xEF\xBB\xBE\\uFEFF"},
      {"\xFF", kBad},
      {"\xE2\x82", kBad},                               // a sequence cut short is one character
      {string("\xE2\x82") + "a", kBad + "a"},           // ... also before more text
      {"\xC0\xAF", kBad + kBad},                        // overlong
      {"\xED\xA0\x80", kBad + kBad + kBad},             // a surrogate
      {"\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},  // past U+10FFFF
      {"\x80x", kBad + "x"},
      {"", ""},
  };
  for (const auto& c : cases) {
    string shown;
    append_display_name(c.name, &shown);
    EXPECT_EQ(shown, c.shown) << c.name;
  }
}

TEST(Page, RefusesAGraphTooLargeForABrowser) {
  wtree merged;
  // Only the count is set; there are no links, ranks or names behind it. The refusal therefore has
  // to come before any of them is read.
  merged.numNodes = static_cast<int32_t>(kMaxPageNodes + 1);
  name_shards names;
  string bytes, err;
  output out(&bytes);
  EXPECT_FALSE(write_page(out, merged, link_ranks(), names, page_settings(), &err));
  EXPECT_EQ(err,
            "the graph has 30000001 nodes, more than a page can lay out (30000000); "
            "write the graph file instead");
  // Flushing first makes the next check meaningful: bytes still waiting in the buffer would now
  // show up.
  EXPECT_TRUE(out.flush());
  EXPECT_EQ(bytes, "");
}

TEST(Page, NamesPastTheLimitAreRefusedWithTheirExactSize) {
  // The names section of "a,bb" is "a\nbb\n": 5 bytes.
  link_pool pool;
  name_shards names(true);
  load_counts counts;
  string err;
  ASSERT_TRUE(
      load_csv_file(string_source("a,bb\n"), load_settings(), &pool, &names, &counts, &err));
  pool.buildIndex(static_cast<int32_t>(names.size()));
  wtree merged;
  while (!pool.empty()) merged.walkTree(&pool, pool.nextSeed().source);
  merged.mergeTrees(0);
  const link_ranks ranks = rank_links(pool, merged);
  for (uint64_t limit : {uint64_t{4}, uint64_t{5}}) {
    SCOPED_TRACE(limit);
    page_settings settings;
    settings.pageNames = limit;
    string bytes;
    output out(&bytes);
    err.clear();
    EXPECT_EQ(write_page(out, merged, ranks, names, settings, &err), limit >= 5);
    EXPECT_EQ(err, limit < 5 ? "the names would take 5 bytes, more than a page can hold (4 bytes); "
                               "write the graph file instead"
                             : "");
    EXPECT_EQ(bytes.empty(), limit < 5);
  }
}

TEST(Page, DataPastTheDeflatedLimitIsRefusedWithItsExactSize) {
  // The limit lowered through the run's tuning, as for the names'.
  const string text = "a,bb\nbb,c\nc,a\n";
  const string page = page_of(text);
  const uint64_t size = deflated_of(page).size();
  ASSERT_GT(size, 1u);
  for (uint64_t limit : {uint64_t{1}, size - 1, size, size + 1}) {
    SCOPED_TRACE(limit);
    convert_settings settings;
    settings.page = true;
    settings.tune.pageDeflated = limit;
    converted c = convert_sources({string_source(text)}, settings);
    const bool fits = limit >= size;
    EXPECT_EQ(c.ok, fits);
    EXPECT_EQ(c.err, fits ? ""
                          : "the page's data would take " + std::to_string(size) +
                                " bytes deflated, more than a browser can hold (" +
                                std::to_string(limit) + " bytes); write the graph file instead");
    EXPECT_EQ(c.bytes, fits ? page : "");
  }
}

TEST(Page, ReportsAFailedWrite) {
  convert_settings settings;
  settings.page = true;
  string err;
  // Descriptor -1 is never open, so the system refuses the write. The test wants that failure
  // returned by convert with the system's reason in the message.
  output out(-1);
  convert_counts counts;
  EXPECT_FALSE(convert({string_source("a,b\n")}, settings, out, &counts, &err));
  EXPECT_EQ(err, "cannot write output: Bad file descriptor");
}

}  // namespace
