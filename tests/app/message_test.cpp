#include "app/message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using std::string;

TEST(Message, NamesEveryByteATerminalWouldActOnOrCouldNotShow) {
  const struct {
    string text, shown;
  } cases[] = {
      {"cannot read 'links.csv': No such file", "cannot read 'links.csv': No such file"},
      {"a\tb\rc\nd", "a\\tb\\rc\\nd"},
      {"x\x1b[31mRED\r", "x\\x1B[31mRED\\r"},  // an escape sequence, then a carriage return
      {string("\0\x01\x1f\x7f", 4), "\\x00\\x01\\x1F\\x7F"},
      {"back\\slash", "back\\\\slash"},  // so that \x41 in a name is not taken for A
      {"\\x41", "\\\\x41"},
      {"caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 \xC2\xA0",
       "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 \xC2\xA0"},
      {"\xC2\x85\xC2\x9B", "\\xC2\\x85\\xC2\\x9B"},  // C1 controls, such as CSI
      {"\xEF\xBB\xBF"
       "a",
       "\xEF\xBB\xBF"
       "a"},  // a byte-order mark is a character
      {"\xFF\xFE", "\\xFF\\xFE"},
      {"\xE2\x82", "\\xE2\\x82"},  // a sequence cut short
      {"\xE2\x82"
       "a",
       "\\xE2\\x82a"},
      {"\xC0\xAF", "\\xC0\\xAF"},                    // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\x80x", "\\x80x"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escape_message(c.text), c.shown) << testing::PrintToString(c.text);
  }
}

}  // namespace
