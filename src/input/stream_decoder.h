// stream_decoder: the decoder of one compressed format, fed its input and
// output room in pieces; it reads the streams of an input one after another
// as the format's own tool does (zcat, zstdcat, xzcat, bzcat).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

enum class compression { none, gzip, zstd, xz, bzip2 };

// The longest magic that recognise() looks at: bzip2's "BZh1" and its block
// magic.
constexpr size_t kLongestMagic = 10;

// The format whose whole magic starts bytes; none when no magic does, so
// also for fewer bytes than a magic.
compression recognise(const unsigned char* bytes, size_t size);

// "gzip", "zstd", "xz" or "bzip2".
const char* compression_name(compression format);

struct decoder_limits {
  // Memory an xz decoder may take. xz sets no limit for decompression by
  // default; the tests and the fuzz target set one.
  uint64_t xzMemory = UINT64_MAX;
};

// The buffers of one decoding call; both advance past the bytes used.
struct decode_buffers {
  const unsigned char* in = nullptr;
  size_t inLeft = 0;
  unsigned char* out = nullptr;
  size_t outLeft = 0;
  bool last = false;  // no input follows in
};

class stream_decoder {
 public:
  virtual ~stream_decoder() = default;
  // Decodes until the input is used up or the output is full; called with
  // output room, and with input unless last. Returns 1 to be called again,
  // 0 at the clean end of the last input once every byte was given out, or
  // -1 with *reason set: damaged or cut-short data, trailing garbage, or
  // more memory than the limits allow.
  virtual int decode(decode_buffers* b, std::string* reason) = 0;
};

// The decoder of format (not none); nullptr with *reason set when it cannot
// be set up.
std::unique_ptr<stream_decoder> make_decoder(compression format, const decoder_limits& limits,
                                             std::string* reason);
