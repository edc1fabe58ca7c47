#include "run/convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/output.h"
#include "compressor.h"
#include "input/decompress.h"
#include "input/open_input.h"
#include "oracle.h"
#include "test_support.h"

namespace {

TEST(Convert, WritesTheGraphFileAndCounts) {
  const std::string text = "a,b\nb,c\nd,e\nc,a\nnoise\nf,f\n";
  converted c = convert_sources({string_source(text)});
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.bytes, oracle_convert(text));
  EXPECT_EQ(c.counts.links, 5);
  EXPECT_EQ(c.counts.names, 6);
  EXPECT_EQ(c.counts.components, 3);
  EXPECT_EQ(c.counts.load.skipped, 1u);
  EXPECT_EQ(c.counts.load.selfLoops, 1u);
}

// 50,000 components named by --root, given in input order, reversed and
// shuffled, among components named by none, each many places from its
// turn: the graph file and the report are those of the same lines with the
// named root first on its line and no --root, whose numbers are the same.
TEST(Convert, ManyRootsInAnyOrderGiveTheirComponentsInSeedOrder) {
  constexpr int kRoots = 50000;
  std::string named, swapped;
  std::vector<std::string> roots;
  for (int i = 0; i < kRoots; ++i) {
    const std::string a = "a" + std::to_string(i), b = "b" + std::to_string(i);
    named += a + "," + b + "\n";
    swapped += b + "," + a + "\n";
    roots.push_back(b);
    if (i % 7 == 3) {
      // A path of two links, named by none.
      const std::string c = "c" + std::to_string(i) + ",d" + std::to_string(i) + "\nd" +
                            std::to_string(i) + ",e" + std::to_string(i) + "\n";
      named += c;
      swapped += c;
    }
  }
  std::vector<std::string> reversed(roots.rbegin(), roots.rend()), shuffled = roots;
  std::mt19937 rng(5);
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  for (bool report : {false, true}) {
    for (int threads : {1, 4}) {
      SCOPED_TRACE(std::string(report ? "report" : "graph file") + ", " + std::to_string(threads) +
                   " threads");
      convert_settings settings;
      settings.report = report;
      settings.threads = threads;
      const std::string expected = fast_convert(swapped, settings);
      for (const std::vector<std::string>* given : {&roots, &reversed, &shuffled}) {
        settings.roots = *given;
        // Compared by their first difference: the whole texts are too long
        // for a readable failure.
        const std::string got = fast_convert(named, settings);
        const auto differ = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
        EXPECT_TRUE(differ.first == got.end() && differ.second == expected.end())
            << "first difference at byte " << differ.first - got.begin() << " of " << got.size();
      }
    }
  }
}

TEST(Convert, SeveralInputsShareNamesAndKeepTheirOwnLineEnds) {
  // "b" recurs in the second input; the first input's last line has no line
  // feed and must not run into the second input's first line.
  converted c = convert_sources({string_source("a,b\nc,d"), string_source("b,e\nd,a\n")});
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.bytes, oracle_convert("a,b\nc,d\nb,e\nd,a\n"));
  EXPECT_EQ(c.counts.names, 5);
  EXPECT_EQ(c.counts.load.lines, 4u);
}

TEST(Convert, LimitsOnNamesAndMergedLinks) {
  // Two links in two components make four merged links: one per link and
  // one root link per component.
  struct {
    int64_t maxNames, maxLinks;
    std::string err;
  } cases[] = {
      {4, 4, ""},
      {4, 3, "too many links for 32-bit link positions"},
      {4, 1, "too many links for 32-bit link positions"},
      {3, 4, "too many names for 32-bit node numbers"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.maxNames) + " names, " + std::to_string(k.maxLinks) + " links");
    convert_settings settings;
    settings.tune.maxNames = k.maxNames;
    settings.tune.maxLinks = k.maxLinks;
    converted c = convert_sources({string_source("a,b\nc,d\n")}, settings);
    EXPECT_EQ(c.ok, k.err.empty());
    EXPECT_EQ(c.err, k.err);
    EXPECT_EQ(c.bytes, k.err.empty() ? oracle_convert("a,b\nc,d\n") : "");
  }
}

TEST(Convert, WritesNothingWhenAnyInputCannotBeRead) {
  converted c = convert_sources({string_source("a,b\n"), string_source("c,d\ne,f\n", 3, 5)});
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.err, "cannot read 'text': Input/output error");
  EXPECT_EQ(c.bytes, "");

  input_source missing;
  std::string err;
  EXPECT_FALSE(open_input("/nonexistent", &missing, &err));
  EXPECT_EQ(err, "cannot read '/nonexistent': No such file or directory");
}

TEST(Convert, EachInputIsOpenedAtItsTurnAndReleasedWhenItEnds) {
  // Every input's raw reader holds a token: when the next input is opened,
  // no earlier token may be left, which a decoder or its buffers kept would
  // keep.
  const compression formats[] = {compression::zstd, compression::none, compression::gzip,
                                 compression::xz, compression::bzip2};
  std::vector<std::weak_ptr<int>> tokens;
  auto alive = [&tokens] {
    size_t n = 0;
    for (const auto& t : tokens) n += !t.expired();
    return n;
  };
  input_list inputs;
  std::string all;
  for (size_t i = 0; i < std::size(formats); ++i) {
    std::string text = "a" + std::to_string(i) + ",b\nb,c" + std::to_string(i) + "\n";
    all += text;
    std::string bytes = formats[i] == compression::none ? text : compress(formats[i], text);
    inputs.add("'in'", 0, [&, bytes](input_source* source, std::string* err) {
      EXPECT_EQ(alive(), 0u) << "an earlier input is still held when input " << tokens.size()
                             << " opens";
      auto token = std::make_shared<int>(0);
      tokens.push_back(token);
      *source = string_source(bytes, 3);
      source->read = [read = source->read, token](char* b, size_t n, std::string* reason) {
        return read(b, n, reason);
      };
      return decompress_input(source, err);
    });
  }
  converted c = convert_sources(inputs);
  ASSERT_TRUE(c.ok) << c.err;
  EXPECT_EQ(c.bytes, oracle_convert(all));
  EXPECT_EQ(tokens.size(), std::size(formats));
  EXPECT_EQ(alive(), 0u);

  // An input that cannot be opened fails the run at its turn; the ones
  // after it are never opened.
  input_list failing = {string_source("a,b\n")};
  failing.add("'x.csv'", 0, [](input_source*, std::string* err) {
    *err = "cannot read 'x.csv': No such file or directory";
    return false;
  });
  failing.add("'y.csv'", 0, [](input_source*, std::string*) {
    ADD_FAILURE() << "an input after the failure was opened";
    return false;
  });
  c = convert_sources(failing);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.err, "cannot read 'x.csv': No such file or directory");
  EXPECT_EQ(c.bytes, "");
}

TEST(Convert, AFailedWriteNamesTheOutput) {
  for (bool report : {false, true}) {
    convert_settings settings;
    settings.report = report;
    output out(-1);
    out.name = "'g.graph'";
    convert_counts counts;
    std::string err;
    EXPECT_FALSE(convert({string_source("a,b\n")}, settings, out, &counts, &err));
    EXPECT_EQ(err, "cannot write 'g.graph': Bad file descriptor");
  }
}

}  // namespace
