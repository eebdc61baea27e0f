// The strict UTF-8 codec of the settings file and the code page 1252 units of the game's texts.
#include <gtest/gtest.h>

#include <string>

#include "startup/startup_text.h"

namespace {

// The decoded text, or "<fail>".
std::u16string decode(const std::string& bytes, size_t room = 64) {
  char16_t out[64];
  const int32_t n = startup_utf8_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, room);
  return n < 0 ? u"<fail>" : std::u16string(out, static_cast<size_t>(n));
}

std::string encode(const std::u16string& text, size_t room = 64) {
  uint8_t out[64];
  const int32_t n = startup_utf8_encode(text.data(), text.size(), out, room);
  return n < 0 ? "<fail>" : std::string(reinterpret_cast<const char*>(out), static_cast<size_t>(n));
}

}  // namespace

TEST(StartupText, Utf8DecodeAcceptsOnlyWellFormedText) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"", u""},
      {"plain", u"plain"},
      {"\xC3\xA9", u"\u00e9"},
      {"\xE2\x82\xAC", u"\u20ac"},
      {"\xEF\xBB\xBF", u"\ufeff"},
      {"\xF0\x9F\x8E\xB2", u"\U0001F3B2"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"\xC0\x80", u"<fail>"},          // overlong zero
      {"\xC1\xBF", u"<fail>"},          // overlong
      {"\xE0\x9F\xBF", u"<fail>"},      // overlong three bytes
      {"\xF0\x8F\xBF\xBF", u"<fail>"},  // overlong four bytes
      {"\xED\xA0\x80", u"<fail>"},      // an encoded surrogate
      {"\xF4\x90\x80\x80", u"<fail>"},  // past U+10FFFF
      {"\xF5\x80\x80\x80", u"<fail>"},
      {"\xE2\x82", u"<fail>"},          // cut short
      {"\x80", u"<fail>"},              // a lone continuation byte
      {"\xC3\x28", u"<fail>"},          // a lead byte without its continuation
      {"caf\xE9", u"<fail>"},           // code page 1252
  };
  for (const auto& [bytes, text] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(decode(bytes), text);
  }
  // Room counts UTF-16 units: a pair needs two.
  EXPECT_EQ(decode("abc", 3), u"abc");
  EXPECT_EQ(decode("abcd", 3), u"<fail>");
  EXPECT_EQ(decode("a\xF0\x9F\x8E\xB2", 2), u"<fail>");
  EXPECT_EQ(decode("a\xF0\x9F\x8E\xB2", 3), u"a\U0001F3B2");
}

TEST(StartupText, Utf8EncodeRefusesUnpairedSurrogatesAndShortRoom) {
  EXPECT_EQ(encode(u"Gr\u00fc\u00dfe \u20ac \U0001F3B2"), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x8E\xB2");
  EXPECT_EQ(encode(std::u16string(1, u'\xD800')), "<fail>");
  EXPECT_EQ(encode(std::u16string(1, u'\xDC00')), "<fail>");
  EXPECT_EQ(encode(std::u16string(u"\xD800x", 2)), "<fail>");
  EXPECT_EQ(encode(u"\u20ac", 2), "<fail>");
  EXPECT_EQ(encode(u"\u20ac", 3), "\xE2\x82\xAC");
  // Every unit that is not a surrogate goes there and back.
  for (uint32_t u = 1; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const std::u16string one(1, static_cast<char16_t>(u));
    ASSERT_EQ(decode(encode(one)), one) << u;
  }
}

TEST(StartupText, Cp1252UnitsAndTextHelpers) {
  EXPECT_EQ(startup_cp1252_unit('A'), u'A');
  EXPECT_EQ(startup_cp1252_unit(0x80), u'\u20ac');
  EXPECT_EQ(startup_cp1252_unit(0x81), u'\u0081');
  EXPECT_EQ(startup_cp1252_unit(0x92), u'\u2019');
  EXPECT_EQ(startup_cp1252_unit(0x9F), u'\u0178');
  EXPECT_EQ(startup_cp1252_unit(0xE9), u'\u00e9');

  char16_t out[4];
  EXPECT_EQ(startup_u16_copy(out, 4, u"abc"), 0);
  EXPECT_EQ(std::u16string(out), u"abc");
  EXPECT_EQ(startup_u16_copy(out, 4, u"abcd"), -1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(startup_u16_equal(u"ab", u"ab"), 1);
  EXPECT_EQ(startup_u16_equal(u"ab", u"abc"), 0);
  EXPECT_EQ(startup_u16_length(u""), 0u);
}
