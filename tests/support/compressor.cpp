/*
 * Compresses a whole string in memory and returns one finished stream. Each codec's output buffer
 * is sized up front for the worst case, so the stream ends without a growing loop, and is then cut
 * to the bytes made. compress() picks the codec with preset settings, the variants below it pass a
 * window or dictionary size to the same helpers, and an unfinished stream throws
 * std::runtime_error.
 */
#include "compressor.h"

#include <bzlib.h>
#include <lzma.h>
#include <stdexcept>
#include <vector>
#define ZLIB_CONST
#include <zlib.h>
#include <zstd.h>

namespace {

std::string gzip(const std::string& text) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  if (deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
  z.next_in = reinterpret_cast<const Bytef*>(text.data());
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  int ret = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  // Freed before ret is checked, so that the throw leaks no stream state.
  deflateEnd(&z);
  if (ret != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

// A windowLog of 0 keeps the library's choice. The pledged size goes into the frame header and
// lets the library shrink the window to fit the text.
std::string zstd(const std::string& text, int windowLog, bool sizeKnown) {
  ZSTD_CCtx* c = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1);
  if (windowLog > 0) ZSTD_CCtx_setParameter(c, ZSTD_c_windowLog, windowLog);
  if (sizeKnown) ZSTD_CCtx_setPledgedSrcSize(c, text.size());
  std::string out(ZSTD_compressBound(text.size()) + 64, '\0');
  ZSTD_inBuffer in{text.data(), text.size(), 0};
  ZSTD_outBuffer o{&out[0], out.size(), 0};
  // Ending the frame in the first call would tell the library the size.
  if (!sizeKnown) ZSTD_compressStream2(c, &o, &in, ZSTD_e_continue);
  size_t left = ZSTD_compressStream2(c, &o, &in, ZSTD_e_end);
  ZSTD_freeCCtx(c);
  // Zero means the frame is wholly flushed; bytes still pending and error codes are both nonzero.
  if (left != 0) throw std::runtime_error("ZSTD_compressStream2 failed");
  out.resize(o.pos);
  return out;
}

std::string xz(const std::string& text, uint32_t dictionary) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 0);
  // 0 keeps the preset's dictionary size.
  if (dictionary > 0) options.dict_size = dictionary;
  lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  std::string out(lzma_stream_buffer_bound(text.size()), '\0');
  size_t made = 0;
  if (lzma_stream_buffer_encode(
          filters, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(text.data()),
          text.size(), reinterpret_cast<uint8_t*>(&out[0]), &made, out.size()) != LZMA_OK) {
    throw std::runtime_error("lzma_stream_buffer_encode failed");
  }
  out.resize(made);
  return out;
}

std::string bzip2(const std::string& text) {
  std::vector<char> source(text.begin(), text.end());
  source.push_back('\0');  // never empty: bzlib refuses a null source
  // Room for incompressible text: 1,000 bytes get 1000 + 10 + 600 = 1610. The call replaces size
  // with the length written.
  unsigned int size = static_cast<unsigned int>(text.size() + text.size() / 100 + 600);
  std::string out(size, '\0');
  if (BZ2_bzBuffToBuffCompress(&out[0], &size, source.data(),
                               static_cast<unsigned int>(text.size()), 1, 0, 0) != BZ_OK) {
    throw std::runtime_error("BZ2_bzBuffToBuffCompress failed");
  }
  out.resize(size);
  return out;
}

}  // namespace

std::string compress(compression format, const std::string& text) {
  switch (format) {
    case compression::gzip: return gzip(text);
    case compression::zstd: return zstd(text, 0, true);
    case compression::xz: return xz(text, 0);
    case compression::bzip2: return bzip2(text);
    case compression::none: break;
  }
  throw std::runtime_error("no format to compress in");
}

std::string zstd_with_window(const std::string& text, int windowLog) {
  return zstd(text, windowLog, false);
}

std::string xz_with_dictionary(const std::string& text, uint32_t dictionary) {
  return xz(text, dictionary);
}

// Kind is 0 to 15, added to the first skippable magic number. Kind 1 with a 3-byte payload gives
// 51 2A 4D 18, 03 00 00 00, then the payload: 11 bytes.
std::string zstd_skippable(int kind, const std::string& payload) {
  std::string frame;
  auto put_u32 = [&frame](uint32_t v) {
    for (int i = 0; i < 4; ++i) frame += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  put_u32(0x184D2A50u + static_cast<uint32_t>(kind));
  put_u32(static_cast<uint32_t>(payload.size()));
  return frame + payload;
}
