// block_reader: an input read in blocks of whole lines, so that the lines of
// different blocks can be split on different threads. Every block but the
// last of an input ends with a line feed; a line longer than a block makes
// its block grow. A UTF-8 byte-order mark at the very start of the input is
// dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "input/input_source.h"

// The bytes of one block, in a mapping of its own, so that growing it
// remaps pages (in place where the address space allows) instead of copying
// them: a line of L bytes takes about 1.5 L of address space and L of
// memory.
class line_block {
 public:
  line_block() = default;
  ~line_block();
  line_block(const line_block&) = delete;
  line_block& operator=(const line_block&) = delete;
  void swap(line_block& other);

  // Room for exactly capacity bytes, keeping the first ones; false when the
  // system has no room (the block is unchanged then).
  bool resize(size_t capacity);

  char* data() const { return data_; }
  size_t capacity() const { return capacity_; }
  // The bytes of the block's lines, from data().
  size_t size() const { return size_; }
  void setSize(size_t size) { size_ = size; }

 private:
  char* data_ = nullptr;
  size_t capacity_ = 0;
  size_t mapped_ = 0;  // capacity_ rounded up to whole pages
  size_t size_ = 0;
};

class block_reader {
 public:
  // Blocks of blockBytes (a line longer than that grows its block by half
  // again each time); onRead, when set, is called after every read with the
  // bytes of the input read so far. With blockLines, the blocks after a
  // first one of fewer lines hold about blockLines lines, up to
  // kMaxBlockGrowth times blockBytes, where the source is a regular file: a
  // pipe's reads could wait for the bytes of a larger block.
  block_reader(const input_source& source, size_t blockBytes, size_t blockLines,
               const std::function<void(uint64_t)>& onRead);

  static constexpr size_t kMaxBlockGrowth = 8;
  // Nor do they grow past a size that leaves fewer blocks than this to the
  // threads.
  static constexpr size_t kFewestBlocks = 64;

  enum class result { block, end, failed };

  // The next block, in *block; the buffer *block held (one handed out
  // before, or an empty one) is taken over for the bytes that follow.
  // block: *block holds whole lines (the last block of the input may end
  // without a line feed). end: the input has ended. failed: *err is set to
  // "cannot read NAME: REASON" or "out of memory" (a line longer than the
  // memory left); the whole lines before the failure have come as blocks
  // first.
  result next(line_block* block, std::string* err);

 private:
  // Hands out the bytes up to cut in *block and keeps the rest in the
  // buffer *block held; when that cannot be given room, the next call
  // fails with "out of memory".
  void cut(size_t cut, line_block* block);
  // The capacity that the next growth of the filled buffer gives it.
  size_t larger() const;
  // The block size for the length of the first block's lines, the size
  // bytes at data.
  void fitLines(const char* data, size_t size);

  const input_source& source_;
  size_t blockBytes_;
  size_t blockLines_;  // 0 once the block size is settled
  const std::function<void(uint64_t)>& onRead_;
  line_block filling_;
  size_t used_ = 0;     // bytes in filling_, from its start
  size_t scanned_ = 0;  // bytes of them known to hold no line feed
  uint64_t total_ = 0;
  bool started_ = false;  // the first bytes were checked for a byte-order mark
  bool ended_ = false;
  std::string failure_;  // the failure to report once the lines before it are out
};
