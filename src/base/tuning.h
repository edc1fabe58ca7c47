// tuning: the sizes, thresholds and limits of a run that tests and the
// fuzz target lower, so that a small input crosses many blocks, chunks and
// levels and meets every limit. The settings of a layer that uses them
// (load_settings, graph_file_options, page_settings) are each a tuning: a
// run hands a layer the whole of its tuning in one assignment, and the
// layer reads the fields it uses.
//
// Constants that no test needs to lower (threads per phase, prefetch
// distances, buffer and slot counts, the most nodes a page takes) stay beside
// the code they shape, each with its reason; the measurements behind all
// of them, these included, are in doc/performance.md.
#pragma once

#include <cstddef>
#include <cstdint>

struct tuning {
  // The bytes of a block of input lines (input/block_reader.h): 256 KiB
  // read as fast as 1 MiB with a quarter of the memory in flight
  // (doc/performance.md, "Figures behind the constants"). At
  // least 1; a few bytes make the lines of a small input grow their blocks.
  size_t blockBytes = size_t{1} << 18;
  // On threads, the blocks of a regular file whose first block has fewer
  // lines than this grow to hold about as many (input/block_reader.h says
  // how far). Every block is a split and a task for each name shard, each
  // handed from thread to thread, so blocks of long lines were too small a
  // task (doc/performance.md, "Rows in turn, and blocks of long lines").
  // 0 keeps every block at blockBytes.
  size_t blockLines = size_t{1} << 14;

  // Levels of the walk with fewer list entries than this are expanded one
  // node after the other (graph/level_walk.h). A level on the threads costs
  // three steps on all of them, each waking them and waiting for them, and
  // goes over its entries twice: for a small level that costs more than
  // expanding its entries one node after the other (doc/performance.md,
  // "Figures behind the constants"). 0 sends every level to the threads,
  // however small.
  size_t wideLevelEntries = size_t{1} << 14;

  // On several threads, components with fewer links than this are walked
  // many at once, each thread a run of them (graph/wtree.h walkPlanned),
  // and the others one at a time, their large levels on the threads. No
  // level of a component below wideLevelEntries / 2 links can reach the
  // threads. 0 walks every component one at a time.
  size_t smallComponentLinks = size_t{1} << 13;
  // Once the first component is walked, the others are planned and the
  // small ones walked many at once only when their links are at least all
  // links / (planDivisor * (threads - 1)); otherwise they are walked one at
  // a time. The plan passes over every identifier and link, however few
  // the first component left: planning a small rest saved little on 8
  // threads and cost time on 2 (doc/performance.md, "Many small components
  // on the threads"). 0 plans whatever is left.
  size_t planDivisor = 10;
  // Small components are handed to the threads in batches of about this
  // many links: enough walking for each thread that waking them and
  // waiting for them costs little beside it (doc/performance.md, "Figures
  // behind the constants").
  size_t batchLinks = size_t{1} << 17;

  // Lines per chunk of the graph file's lists (write/graph_file.h): about
  // 0.7 MB, as fast as a quarter of it and faster than four times as many,
  // which also took more memory (doc/performance.md, "Figures behind the
  // constants" and "Doublings to 64 M links and writing large files").
  size_t chunkLines = size_t{1} << 14;

  // Node N - 1 of the merged tree must fit in a 32-bit signed number.
  int64_t maxNames = 2147483646;
  // So must every link position of the merged tree, root links included.
  int64_t maxLinks = 2147483647;

  // The longest names section of a page (write/page.h): the page decodes it
  // into one string, which stays below the longest a browser's script
  // engine makes (2^29 - 24 characters in Chromium).
  uint64_t pageNames = (uint64_t{1} << 29) - 24;
  // The largest data, deflated, that a page holds: its base64 text must
  // stay below that longest string too.
  uint64_t pageDeflated = (uint64_t{1} << 29) / 4 * 3 - 1024;
};
