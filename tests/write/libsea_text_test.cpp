#include "write/libsea_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Every number a counter steps through, across the carries that lengthen
// it, reads as the number written afresh does.
TEST(LibseaText, ACounterReadsAsEachNumberInTurn) {
  for (uint64_t from : {uint64_t{0}, uint64_t{7}, uint64_t{95}, uint64_t{998}, uint64_t{99990},
                        uint64_t{2147483640}, uint64_t{999999999999990}}) {
    decimal_counter counter(from);
    for (uint64_t n = from; n < from + 20; ++n, counter.next()) {
      char text[decimal_counter::kRoom + 4];
      const std::string written(text, counter.append(text));
      ASSERT_EQ(written, std::to_string(n)) << "from " << from;
      if (n <= INT32_MAX) {
        char fresh[16];
        EXPECT_EQ(written, std::string(fresh, append(fresh, static_cast<int32_t>(n))));
      }
    }
  }
}

}  // namespace
