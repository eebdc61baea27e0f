// Game text to ASCII: the whole byte table and the buffer rule that a piece is written
// whole or not at all.
#include "present/pres_translit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

// The expected text of all 256 values is built in layers: printable bytes stand for themselves,
// the two tables and the tab give the replacements, and a byte with no entry must come out as "?".
TEST(PresTranslit, EveryByte) {
  const std::map<int, const char*> high = {
      {0x82, "'"},   {0x84, "\""},  {0x85, "..."}, {0x8A, "S"},  {0x8C, "OE"}, {0x8E, "Z"},   {0x91, "'"},
      {0x92, "'"},   {0x93, "\""},  {0x94, "\""},  {0x96, "-"},  {0x97, "-"},  {0x99, "TM"},  {0x9A, "s"},
      {0x9C, "oe"},  {0x9E, "z"},   {0x9F, "Y"},   {0xA0, " "},  {0xA1, "!"},  {0xA9, "(C)"}, {0xAB, "\""},
      {0xAE, "(R)"}, {0xBB, "\""},  {0xC6, "AE"},  {0xC7, "C"},  {0xD0, "D"},  {0xD1, "N"},   {0xD7, "x"},
      {0xD8, "O"},   {0xDD, "Y"},   {0xDE, "Th"},  {0xDF, "ss"}, {0xE6, "ae"}, {0xE7, "c"},   {0xF0, "d"},
      {0xF1, "n"},   {0xF7, "/"},   {0xF8, "o"},   {0xFD, "y"},  {0xFE, "th"}, {0xFF, "y"},
  };
  const struct {
    int first, last;
    const char* text;
  } runs[] = {{0xC0, 0xC5, "A"}, {0xC8, 0xCB, "E"}, {0xCC, 0xCF, "I"}, {0xD2, 0xD6, "O"}, {0xD9, 0xDC, "U"},
              {0xE0, 0xE5, "a"}, {0xE8, 0xEB, "e"}, {0xEC, 0xEF, "i"}, {0xF2, 0xF6, "o"}, {0xF9, 0xFC, "u"}};
  std::map<int, const char*> expected = high;
  for (const auto& run : runs) {
    // Both ends are inclusive: 0xC0 to 0xC5 makes six entries of "A" and stops short of 0xC6,
    // which has its own "AE".
    for (int b = run.first; b <= run.last; ++b) expected[b] = run.text;
  }
  expected[0x09] = " ";
  for (int b = 0; b < 256; ++b) {
    const auto it = expected.find(b);
    // For byte 0 this would be an empty string, but 0 lies below 0x20 and so takes the lookup,
    // which yields "?".
    const char one[2] = {static_cast<char>(b), '\0'};
    const char* want = (b >= 0x20 && b <= 0x7E) ? one : it == expected.end() ? "?" : it->second;
    EXPECT_STREQ(pres_char_to_ascii(static_cast<uint8_t>(b)), want) << "byte 0x" << std::hex << b;
  }
  EXPECT_STREQ(pres_char_to_ascii(0xBF), "?");
  EXPECT_STREQ(pres_char_to_ascii(0x7F), "?");
  EXPECT_STREQ(pres_char_to_ascii(0x00), "?");
}

TEST(PresTranslit, TextConversionAndBufferLimits) {
  struct Case {
    std::string text;
    int32_t buffer_size;
    std::string result;
  };
  // A hex escape swallows every hex digit after it, so the letter A behind 0x85 has to be written
  // \x41.
  const Case cases[] = {
      {"\x45\xE9\x74\xE9", 64, "Eete"},
      {"\xC6\x09\xDF", 64, "AE ss"},
      {"\x4F\x9C", 3, "O"},                  // "oe" would not fit with the terminator
      {"\x4F\x9C", 4, "Ooe"},
      {std::string("a\0b", 3), 64, "a?b"},   // a zero byte does not end the text
      {"\x85\x41", 4, "..."},
      {"\x85\x41", 3, ""},                   // the first piece does not fit: nothing after it either
      {"abc", 1, ""},
      {"", 8, ""},
  };
  for (const auto& c : cases) {
    char buffer[64];
    // The X fill makes a missing terminator show up as extra characters in the comparison.
    std::memset(buffer, 'X', sizeof buffer);
    const int32_t n = pres_text_to_ascii(c.text.data(), static_cast<int32_t>(c.text.size()), buffer, c.buffer_size);
    // The return value leaves out the terminator: "AE ss" counts 5.
    EXPECT_EQ(n, static_cast<int32_t>(c.result.size())) << c.result;
    EXPECT_EQ(std::string(buffer), c.result);
  }
  char untouched = 'X';
  // With size 0 there is no room even for the terminator, so nothing may be written; size 1 still
  // gives an empty string.
  EXPECT_EQ(pres_text_to_ascii("abc", 3, &untouched, 0), 0);
  EXPECT_EQ(untouched, 'X');
}

}  // namespace
