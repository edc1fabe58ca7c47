#include "input/block_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using std::string;

// lines lines of 50 bytes each.
string long_lines(int lines) {
  string text;
  for (int i = 0; i < lines; ++i) {
    string line = "node-" + std::to_string(i) + ",";
    line.resize(49, 'x');
    text += line + "\n";
  }
  return text;
}

// The blocks of text read with blockBytes and blockLines, from a regular
// file (its size known) or a pipe.
std::vector<string> blocks_of(const string& text, bool regularFile, size_t blockBytes,
                              size_t blockLines) {
  input_source source = string_source(text, 97);
  if (regularFile) source.size = text.size();
  const std::function<void(uint64_t)> noProgress;  // the reader keeps a reference to it
  block_reader reader(source, blockBytes, blockLines, noProgress);
  std::vector<string> blocks;
  line_block block;
  string err;
  block_reader::result r;
  while ((r = reader.next(&block, &err)) == block_reader::result::block) {
    blocks.emplace_back(block.data(), block.size());
  }
  EXPECT_EQ(r, block_reader::result::end) << err;
  return blocks;
}

size_t lines_in(const string& block) {
  return static_cast<size_t>(std::count(block.begin(), block.end(), '\n'));
}

// The blocks after a first one of few lines hold about blockLines lines, at
// most 8 times blockBytes and a 64th of the input, where the input is a
// regular file; a pipe's keep to blockBytes. Every block is whole lines, and
// together they are the input.
TEST(BlockReader, BlocksOfARegularFileGrowToHoldTheLinesAskedFor) {
  struct example {
    const char* what;
    int lines;
    bool regularFile;
    size_t blockLines;
    size_t fewestLines;  // in a block after the first, the last one aside
    size_t mostBytes;    // of any block
  };
  const example kExamples[] = {
      {"a regular file, blocks of 20 lines", 3000, true, 20, 19, 20 * 50},
      {"a regular file, 1,000 lines asked for: 8 blocks' bytes", 3000, true, 1000, 40, 8 * 256},
      {"a small regular file: a 64th of it", 400, true, 20, 6, 400 * 50 / 64},
      {"a regular file, fewer lines asked for than a block holds", 3000, true, 2, 5, 256},
      {"a regular file, without blockLines", 3000, true, 0, 5, 256},
      {"a pipe", 3000, false, 20, 5, 256},
  };
  for (const example& e : kExamples) {
    SCOPED_TRACE(e.what);
    const string text = long_lines(e.lines);
    std::vector<string> blocks = blocks_of(text, e.regularFile, 256, e.blockLines);
    ASSERT_GE(blocks.size(), 3u);
    string all;
    for (size_t i = 0; i < blocks.size(); ++i) {
      SCOPED_TRACE("block " + std::to_string(i));
      EXPECT_EQ(blocks[i].back(), '\n');
      EXPECT_LE(blocks[i].size(), e.mostBytes);
      if (i > 0 && i + 1 < blocks.size()) {
        EXPECT_GE(lines_in(blocks[i]), e.fewestLines);
      }
      all += blocks[i];
    }
    EXPECT_EQ(all, text);
  }
}

}  // namespace
