// spantree: turns an edge list into a graph file with a breadth-first
// spanning tree, for a 3-D hyperbolic graph visualiser.
//
// Exit status: 0 done; 1 the input could not be read, the output could not
// be written, or the graph is too large; 2 usage error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <unistd.h>

#include "convert.h"
#include "output.h"

namespace {

// A standard descriptor closed at start would be handed out by the next
// open(), and the graph file could land in the input file. Holding it on
// /dev/null opened the other way round keeps it failing as it would have.
void hold_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
  }
}

int fail(const std::string& message) {
  fprintf(stderr, "spantree: %s\n", message.c_str());
  return 1;
}

int run(const char* path) {
  convert_settings settings;
  convert_counts counts;
  output out(STDOUT_FILENO);
  std::string err;
  switch (convert(path, settings, out, &counts, &err)) {
    case convert_result::done:
      return 0;
    case convert_result::failed:
      return fail(err);
    case convert_result::write_failed:
      break;
  }
  return fail(std::string("cannot write output: ") + strerror(out.error()));
}

}  // namespace

int main(int argc, char** argv) {
  hold_closed_standard_descriptors();
  if (argc < 2) {
    fputs("usage: spantree FILE\n", stderr);
    return 2;
  }
  try {
    return run(argv[1]);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
}
