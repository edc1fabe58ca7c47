/*
 * Keeps an atomic maximum without a lock: a failed exchange reloads now, so the loop ends once
 * *best is at least s.
 */
#include "graph/degree.h"

void raise_standing(degree_standing* best, degree_standing s) {
  degree_standing now = __atomic_load_n(best, __ATOMIC_RELAXED);
  while (s > now &&
         !__atomic_compare_exchange_n(best, &now, s, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
  }
}
