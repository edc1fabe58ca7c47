/*
 * Feeds compressed and plain bytes through decompress_input and checks the text, or the error,
 * that comes out. decompress_input changes the source in place, after which source.read gives
 * decoded bytes, 0 at the end or a negative count with a reason. The helpers read_bytes and
 * read_all drain such a source with chosen chunk sizes on both sides, so that magics, streams and
 * blocks are cut at awkward points. The later tests cover memory limits, raw read errors, the
 * decoding thread's life and the use of a decoded source by the converter.
 */
#include "input/decompress.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "compressor.h"
#include "oracle.h"
#include "test_support.h"

namespace {

using std::string;

const compression kFormats[] = {compression::gzip, compression::zstd, compression::xz,
                                compression::bzip2};

// Several MiB of links, so that the output crosses the decoder's blocks.
string many_links(int lines) {
  // The start value is fixed and the unsigned arithmetic wraps, so each run gets the same text.
  // Its scattered numbers compress poorly, which keeps the packed form large as well. A line is
  // about 13.5 bytes on average, so 120,000 lines make some 1.6 million bytes.
  string text;
  uint64_t x = 42;
  for (int i = 0; i < lines; ++i) {
    x = x * 6364136223846793005u + 1442695040888963407u;
    text +=
        "n" + std::to_string((x >> 33) % 50000) + ",n" + std::to_string((x >> 13) % 50000) + "\n";
  }
  return text;
}

// When ok is false, err holds the reason, and bytes may still hold what was decoded before the
// failure.
struct read_result {
  bool ok = false;
  string bytes, err;
};

// Every byte the reader gives, asking for readSize bytes at a time.
read_result read_all(input_source source, size_t readSize = 1 << 20,
                     const decoder_limits& limits = decoder_limits()) {
  read_result r;
  // A failure can come at this point or from a later read; err carries either, so a test sees the
  // same kind of result for both.
  if (!decompress_input(&source, &r.err, limits)) return r;
  string buffer(readSize, '\0');
  for (;;) {
    string reason;
    ssize_t n = source.read(&buffer[0], readSize, &reason);
    if (n < 0) {
      r.err = reason;
      return r;
    }
    if (n == 0) break;
    r.bytes.append(buffer, 0, static_cast<size_t>(n));
  }
  r.ok = true;
  return r;
}

// rawChunk limits what the raw source hands over at a time, readSize what is asked of the decoded
// one. The two are independent, so one can be tiny while the other is large.
read_result read_bytes(const string& bytes, size_t rawChunk = 1 << 20, size_t readSize = 1 << 20,
                       const decoder_limits& limits = decoder_limits()) {
  return read_all(string_source(bytes, rawChunk), readSize, limits);
}

string name(compression format) { return compression_name(format); }

TEST(Decompress, EachFormatGivesTheTextWhateverTheReadSizes) {
  const string small = "a,b\nb,c\r\nd,e\n";
  const string large = many_links(120000);  // about 1.6 MiB
  for (compression format : kFormats) {
    const string smallPacked = compress(format, small), largePacked = compress(format, large);
    struct {
      // These are references to the strings of this turn of the outer loop, so the large texts are
      // not copied for each case.
      const string &text, &packed;
      size_t rawChunk, readSize;
    } cases[] = {
        {small, smallPacked, 1, 1},              // the magic arrives one byte at a time
        {small, smallPacked, 3, 1 << 20},        // and in pieces that cut it
        {large, largePacked, 1 << 20, 1 << 20},  // several decoded blocks
        {large, largePacked, 4093, 777},         // reads that cut both sides' blocks
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(name(format) + ", " + std::to_string(c.text.size()) + " bytes, raw " +
                   std::to_string(c.rawChunk) + ", read " + std::to_string(c.readSize));
      read_result r = read_bytes(c.packed, c.rawChunk, c.readSize);
      EXPECT_TRUE(r.ok) << r.err;
      // Compared with == inside EXPECT_TRUE, so a mismatch does not print megabytes of text.
      EXPECT_TRUE(r.bytes == c.text);
    }
  }
}

TEST(Decompress, TextIsReadAsItIsEvenWhenItStartsLikeAMagic) {
  // Strings with a length beside them take that many bytes, so the count has to follow any change
  // to the literal: three magic bytes and ",b\n" make 6. The near misses differ from a real magic
  // in one byte or stop short of its end.
  const string texts[] = {
      "",
      "a",
      "a,b",                                // shorter than any magic
      "BZh9,x\nBZh9,y\n",                   // bzip2's first four bytes, no block magic
      "BZh91AY&S",                          // bzip2's whole magic but one byte
      "\x1f\x8b,b\n\x1f\x8b,c\n",           // gzip's first two bytes without 08
      string("\x28\xb5\x2f,b\n", 6),        // zstd's first three bytes
      string("\xfd\x37zXZ,b\n", 8),         // xz's magic without its zero byte
      "P*M,b\n",                            // a skippable frame's magic but its last byte
      "`*M\x18,b\n",                        // ... and with a first byte past 0x5F
      "a,b\n" + string("\x1f\x8b\x08", 3),  // a magic later than the first byte
  };
  for (const string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    // With one byte at a time, several bytes must be read before a magic can be ruled out. They
    // belong to the text and have to come out again, in front of the rest.
    for (size_t chunk : {size_t{1}, size_t{1} << 20}) {
      read_result r = read_bytes(text, chunk, chunk);
      EXPECT_TRUE(r.ok) << r.err;
      EXPECT_EQ(r.bytes, text);
    }
  }
}

TEST(Decompress, ConcatenatedStreamsAndTheirPadding) {
  const string a = "a,b\nb,c\n", b = "c,d\n";
  for (compression format : kFormats) {
    SCOPED_TRACE(name(format));
    // A raw chunk of 5 bytes lets the joins between streams fall inside a chunk. The third stream
    // holds no text and must add nothing, without being taken for an error or an early end.
    read_result r = read_bytes(compress(format, a) + compress(format, b) + compress(format, ""), 5);
    EXPECT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.bytes, a + b);
  }
  // What may follow a whole stream differs by format. Zero bytes may follow gzip data, as long as
  // nothing comes after them; xz takes 8 but not 3; zstd and bzip2 refuse 4. The start of another
  // magic is read as a further stream, so a lone first gzip byte is an unexpected end and not
  // trailing garbage.
  struct {
    compression format;
    string after;  // bytes after the whole stream
    string err;    // "" when accepted
  } cases[] = {
      {compression::gzip, string(1, '\0'), ""},
      {compression::gzip, string(1000, '\0'), ""},
      {compression::gzip, "x", "gzip data: trailing garbage after the compressed data"},
      {compression::gzip, string(7, '\0') + "x",
       "gzip data: trailing garbage after the compressed data"},
      // gzip reads no member after zero padding either.
      {compression::gzip, string(3, '\0') + compress(compression::gzip, "e,f\n"),
       "gzip data: trailing garbage after the compressed data"},
      {compression::gzip, "\x1f", "gzip data: unexpected end of compressed data"},
      {compression::gzip, "\x1f\x8bxyzxyzxyz", "gzip data: unknown compression method"},
      {compression::zstd, "xyzw", "zstd data: unknown frame descriptor"},
      {compression::zstd, string(4, '\0'), "zstd data: unknown frame descriptor"},
      // xz streams may be padded by a multiple of four zero bytes.
      {compression::xz, string(8, '\0'), ""},
      {compression::xz, string(3, '\0'), "xz data: compressed data is corrupt"},
      {compression::xz, "xyzwxyzwxyzw", "xz data: compressed data is corrupt"},
      {compression::bzip2, "xyz", "bzip2 data: trailing garbage after the compressed data"},
      {compression::bzip2, string(4, '\0'),
       "bzip2 data: trailing garbage after the compressed data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(name(c.format) + " then " + testing::PrintToString(c.after));
    read_result r = read_bytes(compress(c.format, a) + c.after);
    EXPECT_EQ(r.ok, c.err.empty());
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(Decompress, ZstdSkippableFramesAreReadPastAsZstdcatDoes) {
  const string a = "a,b\nb,c\n", b = "c,d\n";
  const string fa = compress(compression::zstd, a), fb = compress(compression::zstd, b);
  string everyKind;
  // One frame of each of the sixteen kinds, the frame of kind k holding k bytes: the first is
  // empty and the last holds 15.
  for (int kind = 0; kind < 16; ++kind) {
    everyKind += zstd_skippable(kind, string(static_cast<size_t>(kind), 'k'));
  }
  struct {
    const char* what;
    string bytes, text;
  } cases[] = {
      // pzstd's first frame holds the size of the zstd frame after it.
      {"before the first frame, as pzstd writes", zstd_skippable(0, string("\x15\0\0\0", 4)) + fa,
       a},
      {"between frames", fa + zstd_skippable(15, "x") + fb, a + b},
      {"after the last frame", fa + zstd_skippable(7, ""), a},
      {"many in a row, of every magic", everyKind + fa + everyKind + fb + everyKind, a + b},
      {"holding text, which is not read", zstd_skippable(3, "x,y\n") + fb, b},
      {"larger than the decoder's blocks", zstd_skippable(9, string(9 << 20, 'y')) + fa, a},
      {"alone: empty data", zstd_skippable(0, "abcd") + zstd_skippable(1, ""), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t chunk : {size_t{3}, size_t{1} << 20}) {
      // The case with 9 MiB of content would need over three million reads at 3 bytes each, so it
      // runs with the large chunk only.
      if (chunk < 1000 && c.bytes.size() > 100000) continue;
      read_result r = read_bytes(c.bytes, chunk);
      EXPECT_TRUE(r.ok) << r.err;
      EXPECT_EQ(r.bytes, c.text);
    }
  }

  const string cut = "zstd data: unexpected end of compressed data";
  // A skippable frame is four magic bytes, a four-byte length and the content, 108 bytes here. The
  // cuts below therefore end after the magic, within the length and within the content, then
  // within a frame that follows real data. In the last one the skippable frame is whole and the
  // data frame after it lacks one byte.
  const string frame = zstd_skippable(10, string(100, 'z'));
  // Its four magic bytes alone make zstd data, as for zstdcat.
  for (const string& bytes : {frame.substr(0, 4), frame.substr(0, 6), frame.substr(0, 50),
                              fa + frame.substr(0, 50), frame + fa.substr(0, fa.size() - 1)}) {
    SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 12)) + ", " + std::to_string(bytes.size()) +
                 " bytes");
    read_result r = read_bytes(bytes, 5);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.err, cut);
  }
}

TEST(Decompress, CutShortOrDamagedDataFails) {
  const string text = many_links(2000);
  for (compression format : kFormats) {
    SCOPED_TRACE(name(format));
    const string whole = compress(format, text);
    // The shortest cut keeps kLongestMagic bytes, enough for each format to be recognised. With
    // part of a magic the input would count as text and be read without an error.
    for (size_t keep : {kLongestMagic, whole.size() / 2, whole.size() - 1}) {
      SCOPED_TRACE("cut to " + std::to_string(keep));
      read_result r = read_bytes(whole.substr(0, keep), 1000);
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.err, name(format) + " data: unexpected end of compressed data");
    }
    // The last position lies in the checksum at the end of a gzip stream, where the damage shows
    // only once all the text is decoded.
    for (size_t at : {size_t{16}, whole.size() / 2, whole.size() - 6}) {
      SCOPED_TRACE("damaged at " + std::to_string(at));
      string damaged = whole;
      // XOR with a value other than zero changes the byte whatever it was, so no position is left
      // undamaged by chance.
      damaged[at] = static_cast<char>(damaged[at] ^ 0x55);
      read_result r = read_bytes(damaged, 1000);
      EXPECT_FALSE(r.ok);
      // Searching backwards from position 0 can match only at the start, so this tests for a
      // prefix. The rest of the message depends on the format and on where the damage lies.
      EXPECT_EQ(r.err.rfind(name(format) + " data: ", 0), 0u) << r.err;
    }
  }
}

TEST(Decompress, MemoryBeyondTheLimitsIsRefusedWithItsReason) {
  // The number is a power of two: 28 declares a window of 256 MiB, past the limit, and 27 declares
  // 128 MiB, which is just allowed. The declared window decides, even though the text is 4 bytes
  // long.
  read_result r = read_bytes(zstd_with_window("a,b\n", 28));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.err,
            "zstd data: the frame needs a window larger than 128 MiB, the most zstd decodes by "
            "default (zstd -d --memory=2048MB reads it)");
  r = read_bytes(zstd_with_window("a,b\n", 27));
  EXPECT_TRUE(r.ok) << r.err;

  // xz sets no memory limit for decompression by default, so its limit is
  // tried with a lower one.
  decoder_limits limits;
  // Against a limit of 4 MiB, a dictionary of 8 MiB is refused, while one of 2 MiB leaves room for
  // the decoder's own state.
  limits.xzMemory = 4 << 20;
  r = read_bytes(xz_with_dictionary("a,b\n", 8 << 20), 1 << 20, 1 << 20, limits);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.err, "xz data: the decoder needs 8 MiB, more than the limit of 4 MiB");
  r = read_bytes(xz_with_dictionary("a,b\n", 2 << 20), 1 << 20, 1 << 20, limits);
  EXPECT_TRUE(r.ok) << r.err;
}

TEST(Decompress, ReadErrorsOfTheRawInputComeThrough) {
  const string whole = compress(compression::gzip, many_links(100000));
  // The first failure comes right after the opening bytes, the second in the middle of the
  // compressed data.
  for (ssize_t failAfter : {ssize_t{4}, static_cast<ssize_t>(whole.size() / 2)}) {
    SCOPED_TRACE(failAfter);
    read_result r = read_all(string_source(whole, 1000, failAfter));
    EXPECT_FALSE(r.ok);
    // The reason comes through bare, without the "gzip data: " that marks faults of the data, so a
    // failing device is not reported as a damaged file.
    EXPECT_EQ(r.err, strerror(EIO));
  }
}

TEST(Decompress, TheEndOfTheInputIsNotReadPast) {
  // A terminal gives more after an end of file: once the raw reader said 0,
  // it is not asked again.
  for (const string& text : {string("a,b"), compress(compression::gzip, "a,b\n").substr(0, 5)}) {
    // The counter is shared because read_all takes the source by value and the lambda is copied
    // with it; a plain captured int would count in the copy and stay 0 here.
    auto calls = std::make_shared<int>(0);
    input_source source;
    source.name = "'tty'";
    source.read = [text, calls](char* buffer, size_t size, std::string*) -> ssize_t {
      ++*calls;
      // Only the second call reports the end. A third would hand out the text again, as a terminal
      // does, and the count below would show it.
      if (*calls == 2) return 0;
      size_t n = std::min(size, text.size());
      memcpy(buffer, text.data(), n);
      return static_cast<ssize_t>(n);
    };
    read_result r = read_all(source);
    EXPECT_EQ(*calls, 2);
    // The text of three bytes is complete, while the first five bytes of gzip data are a stream
    // cut short. Both inputs need the second call to learn that nothing more comes, and neither
    // may make a third.
    EXPECT_EQ(r.ok, text == "a,b");
  }
}

TEST(Decompress, AFileWithASizeIsRecognisedAtOnce) {
  input_source plain = string_source("a,b\n");
  // A size other than 0 has the source examined within decompress_input itself. Plain text keeps
  // its size, since its bytes pass through unchanged.
  plain.size = 4;
  string err;
  ASSERT_TRUE(decompress_input(&plain, &err));
  EXPECT_EQ(plain.size, 4u);

  input_source packed = string_source(compress(compression::gzip, "a,b\n"));
  packed.size = 30;
  ASSERT_TRUE(decompress_input(&packed, &err));
  EXPECT_EQ(packed.size, 0u);  // the decompressed size is not known

  // This source fails before its first byte. As it has a size, the error comes from
  // decompress_input, already with the source's name, and not from a later read.
  input_source failing = string_source("a,b\n", 1, 0);
  failing.size = 4;
  EXPECT_FALSE(decompress_input(&failing, &err));
  EXPECT_EQ(err, "cannot read 'text': Input/output error");
}

TEST(Decompress, TheSourceTellsWhenADecodingThreadRuns) {
  // The loader counts that thread as one of the run's.
  const string text = many_links(1000);
  for (bool packed : {false, true}) {
    SCOPED_TRACE(packed ? "gzip" : "text");
    input_source source = string_source(packed ? compress(compression::gzip, text) : text);
    string err, reason;
    ASSERT_TRUE(decompress_input(&source, &err));
    ASSERT_TRUE(source.decodes);
    char buffer[64];
    // The question is put after a first read because a source without a size need not have been
    // recognised before then.
    ASSERT_GT(source.read(buffer, sizeof buffer, &reason), 0);
    EXPECT_EQ(source.decodes(), packed);

    // A fresh source, since the one above has already given up some of its bytes.
    input_source whole = string_source(packed ? compress(compression::gzip, text) : text);
    ASSERT_TRUE(decompress_input(&whole, &err));
    convert_settings settings;
    settings.threads = 2;
    // Blocks of 256 bytes split some 13 KB of text into many, so the two threads have work to
    // share while the input is still being decoded.
    settings.tune.blockBytes = 256;
    converted c = convert_sources({whole}, settings);
    ASSERT_TRUE(c.ok) << c.err;
    EXPECT_EQ(c.bytes, oracle_convert(text));
  }
}

TEST(Decompress, AReaderLeftEarlyStopsItsThread) {
  const string text = many_links(300000);
  // The text is about 4 MB and only 100 bytes of it are read, so the decoding thread has far more
  // to deliver than is ever taken.
  input_source source = string_source(compress(compression::zstd, text), 1000);
  string err;
  ASSERT_TRUE(decompress_input(&source, &err));
  string buffer(100, '\0');
  // After this read nothing else empties the queue. Destroying the source has to wake the waiting
  // thread and end it; the test passes by returning, with no check of its own for that.
  ASSERT_EQ(source.read(&buffer[0], buffer.size(), &err), 100);
  EXPECT_EQ(buffer, text.substr(0, 100));
  // The source goes here, with the thread blocked on a full queue.
}

TEST(Decompress, ConvertReportsTheInputAndTheReason) {
  const string text = "a,b\nb,c\nd,e\n";
  input_source good = string_source(compress(compression::bzip2, text), 7);
  // Twenty bytes hold the xz magic but not the whole stream. The source has no size, so
  // decompress_input still succeeds below and the fault appears only when the converter reads.
  input_source cut = string_source(compress(compression::xz, text).substr(0, 20));
  string err;
  ASSERT_TRUE(decompress_input(&good, &err));
  ASSERT_TRUE(decompress_input(&cut, &err));
  converted c = convert_sources({good});
  EXPECT_TRUE(c.ok) << c.err;
  EXPECT_EQ(c.bytes, oracle_convert(text));
  c = convert_sources({cut});
  EXPECT_FALSE(c.ok);
  // The converter puts the source's name in front of the decoder's reason. On such a failure no
  // output bytes have been written.
  EXPECT_EQ(c.err, "cannot read 'text': xz data: unexpected end of compressed data");
  EXPECT_EQ(c.bytes, "");
}

}  // namespace
