// The blocks an input is read in: whole lines, every byte once, and sizes
// that keep the memory in flight bounded: short lines stay in blocks of the
// size asked for, while lines longer than 32 bytes on average take blocks
// four times as large after the first.
#include "input/block_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using std::string;

// The blocks of text, read in blocks of blockBytes.
std::vector<string> blocks_of(const string& text, size_t blockBytes) {
  input_source source = string_source(text, 1000);
  block_reader reader(source, blockBytes, nullptr);
  std::vector<string> blocks;
  line_block block;
  string err;
  while (reader.next(&block, &err) == block_reader::result::block) {
    blocks.emplace_back(block.data(), block.size());
  }
  EXPECT_EQ(err, "");
  return blocks;
}

TEST(BlockReader, ShortLinesKeepTheirBlocksAndLongOnesTakeLargerOnes) {
  struct shape {
    const char* what;
    size_t lineBytes;  // with its line feed
    size_t largest;    // the most bytes of a block after the first
  };
  const size_t kBlock = 4096;
  for (const shape& c : {shape{"lines of 20 bytes", 20, kBlock},
                         shape{"lines of 32 bytes", 32, kBlock},
                         shape{"lines of 90 bytes", 90, 4 * kBlock}}) {
    SCOPED_TRACE(c.what);
    string text;
    for (int i = 0; text.size() < 40 * kBlock; ++i) {
      string line = "n" + std::to_string(i) + ",";
      line.resize(c.lineBytes - 1, 'x');
      text += line + "\n";
    }
    const std::vector<string> blocks = blocks_of(text, kBlock);
    string joined;
    size_t largest = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
      ASSERT_EQ(blocks[b].back(), '\n') << "block " << b << " ends inside a line";
      joined += blocks[b];
      if (b > 0) largest = std::max(largest, blocks[b].size());
    }
    EXPECT_EQ(joined, text);
    EXPECT_LE(largest, c.largest);
    EXPECT_GT(largest, c.largest - c.lineBytes) << "the blocks are smaller than they may be";
  }
}

}  // namespace
