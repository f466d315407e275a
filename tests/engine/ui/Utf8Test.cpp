/*
 * Checks decodeUtf8 and encodeUtf8 on valid text and on broken input, where each bad part must
 * turn into a replacement character instead of vanishing.
 */
#include <gtest/gtest.h>

#include "engine/ui/Utf8.h"

namespace ah {
namespace {

TEST(Utf8, DecodesWellFormedTextAndReplacesEachIllFormedPart) {
  const char32_t R = kReplacementCharacter;
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
  };
  // A cut-off but valid start such as E6 9A counts as one bad part. After E0 the byte 80 is not
  // allowed, so there each of the three bytes is replaced by itself.
  const Case cases[] = {
      {"ascii", "Hello", U"Hello"},
      {"cyrillic", "Пауза", U"Пауза"},
      {"chinese", "暂停", U"暂停"},
      {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"highest", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"stray continuation", "a\x80z", {U'a', R, U'z'}},
      {"two stray continuations", "\x80\xBF", {R, R}},
      {"truncated at the end", "ab\xE6\x9A", {U'a', U'b', R}},
      {"truncated before ascii", "\xE6\x9Az", {R, U'z'}},
      {"overlong slash", "\xC0\xAF", {R, R}},
      {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
      {"surrogate", "\xED\xA0\x80", {R, R, R}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"invalid lead", "\xFF" "a", {R, U'a'}},
      {"good after bad lead", "\xE6\xE6\x9A\x82", {R, U'暂'}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeUtf8(c.bytes), c.expected) << c.name;
  }
}

TEST(Utf8, EncodeRoundTripsAndReplacesWhatCannotBeEncoded) {
  const std::u32string text = U"Level 3 - Пауза 暂停 \U0001F600";
  EXPECT_EQ(decodeUtf8(encodeUtf8(text)), text);
  // A lone surrogate and a value past U+10FFFF have no UTF-8 form; each becomes EF BF BD, which is
  // U+FFFD.
  EXPECT_EQ(encodeUtf8(std::u32string{char32_t(0xD800), char32_t(0x110000)}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace ah
