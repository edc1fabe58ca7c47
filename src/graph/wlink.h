// wlink: one directed link between two node numbers. In the link pool the
// ends are input identifiers, in the merged tree node numbers.
#pragma once

#include <cstdint>

struct wlink {
  int32_t source;
  int32_t destination;

  // Leaves both ends unset; every user sets them before reading them. So
  // that resize() leaves them unset too, and the walk's threads are the first
  // to touch the pages of the merged tree's links (clearing them on one
  // thread lengthened the walk: doc/performance.md, "Figures behind the
  // constants"), the constructor is not the defaulted one, which would set
  // them to 0.
  wlink() {}
  wlink(int32_t from, int32_t to) : source(from), destination(to) {}

  void setlink(int32_t newSource, int32_t newDestination) {
    source = newSource;
    destination = newDestination;
  }
};
