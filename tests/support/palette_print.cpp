// Prints colours of palette.h, for the browser tests to compare the page
// with: each argument "c:K" (component K) or "d:DEPTH:DEEPEST" gives one
// line with the colour as six lower-case hex digits.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "write/palette.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    char* end = nullptr;
    uint32_t color;
    if (strncmp(a, "c:", 2) == 0) {
      color = component_color(static_cast<uint32_t>(strtoul(a + 2, &end, 10)));
    } else if (strncmp(a, "d:", 2) == 0) {
      uint32_t depth = static_cast<uint32_t>(strtoul(a + 2, &end, 10));
      color = depth_color(depth, static_cast<uint32_t>(strtoul(end + 1, &end, 10)));
    } else {
      fprintf(stderr, "palette_print: bad argument '%s'\n", a);
      return 2;
    }
    printf("%06x\n", color);
  }
  return 0;
}
