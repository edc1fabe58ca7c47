// A run that fails while an input's pipe is held open by its writer: the
// run ends at once, whatever its reading threads wait for, instead of
// waiting for the writer to close the pipe.
#include <gtest/gtest.h>

#include <string>

#include "compressor.h"
#include "held_pipe.h"
#include "input/open_input.h"
#include "run/convert.h"
#include "test_support.h"

namespace {

using std::string;

TEST(EarlyEnd, AFailedRunEndsWhileTheWriterHoldsThePipeOpen) {
  // Distinct names: with the limit lowered to 1,000 names, the run fails in
  // the first few kilobytes. Decoded, the text is more than one of the
  // decoder's 1 MiB blocks and less than two, so that its thread, once it
  // has handed the first, decodes the rest and waits in read() for more.
  string text;
  for (int i = 0; text.size() < (1u << 20) + (1u << 18); ++i) {
    text += "n" + std::to_string(i) + ",m" + std::to_string(i) + "\n";
  }
  const string packed = compress(compression::gzip, text);
  const string plain = text.substr(0, 1 << 18);
  struct {
    const char* what;
    string bytes;
    bool afterAnother;  // the pipe is the second input, as '-' among several FILEs
  } cases[] = {
      {"a gzip pipe", packed, false},
      {"a gzip pipe after another input", packed, true},
      {"a plain pipe", plain, false},
      {"a plain pipe after another input", plain, true},
  };
  for (const auto& c : cases) {
    for (int threads : {1, 4, 8}) {
      SCOPED_TRACE(string(c.what) + ", " + std::to_string(threads) + " threads");
      held_pipe p(c.bytes);
      input_list inputs;
      if (c.afterAnother) inputs = {string_source("a,b\n")};
      int fd = p.readEnd();
      inputs.add("'pipe'", 0, [fd](input_source* source, string* err) {
        return open_descriptor(fd, true, "'pipe'", source, err);
      });
      convert_settings settings;
      settings.tune.maxNames = 1000;
      settings.tune.blockBytes = 4096;  // the blocks read ahead stay within the bytes written
      settings.threads = threads;
      converted run = convert_sources(inputs, settings);
      EXPECT_TRUE(p.runEnded()) << "the run waited for the writer to close the pipe";
      EXPECT_FALSE(run.ok);
      EXPECT_EQ(run.err, "too many names for 32-bit node numbers");
      EXPECT_EQ(run.bytes, "");
    }
  }
}

}  // namespace
