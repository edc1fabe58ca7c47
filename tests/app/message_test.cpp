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

// Each character that hides or reorders text is named as the page names it,
// and its neighbours in the code charts are kept, so that the ranges end
// where they should.
TEST(Message, NamesCharactersThatHideOrReorderText) {
  const struct {
    string text, shown;
  } cases[] = {
      {"evil\xE2\x80\xAEtxt.exe", "evil\\u202Etxt.exe"},
      {"\xEF\xBB\xBF"
       "a",
       "\\uFEFFa"},
      {"\xEF\xBB\xBE\xEF\xBB\xBF\xEF\xBC\x80", "\xEF\xBB\xBE\\uFEFF\xEF\xBC\x80"},
      {"\xD8\x9B\xD8\x9C\xD8\x9D", "\xD8\x9B\\u061C\xD8\x9D"},
      {"\xE2\x80\x8A\xE2\x80\x8B\xE2\x80\x8F\xE2\x80\x90",
       "\xE2\x80\x8A\\u200B\\u200F\xE2\x80\x90"},
      {"\xE2\x80\xA7\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAA\xE2\x80\xAE\xE2\x80\xAF",
       "\xE2\x80\xA7\\u2028\\u2029\\u202A\\u202E\xE2\x80\xAF"},
      {"\xE2\x81\x9F\xE2\x81\xA0\xE2\x81\xA1", "\xE2\x81\x9F\\u2060\xE2\x81\xA1"},
      {"\xE2\x81\xA5\xE2\x81\xA6\xE2\x81\xA9\xE2\x81\xAA",
       "\xE2\x81\xA5\\u2066\\u2069\xE2\x81\xAA"},
      // U+1202E, whose low bits are those of U+202E, is kept
      {"\xF0\x92\x80\xAE", "\xF0\x92\x80\xAE"},
      // the same code points in four bytes are overlong, not characters
      {"\xF0\x82\x80\xAE", "\\xF0\\x82\\x80\\xAE"},
      // a backslash before one stays distinguishable from the escape
      {"\\u202E\xE2\x80\xAE", "\\\\u202E\\u202E"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escape_message(c.text), c.shown) << testing::PrintToString(c.text);
  }
}

}  // namespace
