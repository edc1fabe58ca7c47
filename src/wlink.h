// wlink: one directed link between two node numbers. In the link pool the
// ends are input identifiers, in a component tree local node numbers, in the
// merged tree final node numbers.
#pragma once

#include <cstdint>

struct wlink {
  int32_t source;
  int32_t destination;

  // Leaves both ends unset; every user sets them before reading them.
  wlink() = default;
  wlink(int32_t from, int32_t to) : source(from), destination(to) {}

  void setlink(int32_t newSource, int32_t newDestination) {
    source = newSource;
    destination = newDestination;
  }
};
