// The code page 1252 to ASCII table. Printable ASCII maps to itself, a tab to a space, the
// accented letters and typographic signs to their plain forms; everything else, the
// inverted question mark included, shows as "?".
#include "present/pres_translit.h"

#include <cstring>

namespace {

struct Entry {
  uint8_t first;
  uint8_t last;
  const char* text;
};

constexpr Entry kHighBytes[] = {
    {0x82, 0x82, "'"},   {0x84, 0x84, "\""},  {0x85, 0x85, "..."}, {0x8A, 0x8A, "S"},  {0x8C, 0x8C, "OE"},
    {0x8E, 0x8E, "Z"},   {0x91, 0x92, "'"},   {0x93, 0x94, "\""},  {0x96, 0x97, "-"},  {0x99, 0x99, "TM"},
    {0x9A, 0x9A, "s"},   {0x9C, 0x9C, "oe"},  {0x9E, 0x9E, "z"},   {0x9F, 0x9F, "Y"},  {0xA0, 0xA0, " "},
    {0xA1, 0xA1, "!"},   {0xA9, 0xA9, "(C)"}, {0xAB, 0xAB, "\""},  {0xAE, 0xAE, "(R)"}, {0xBB, 0xBB, "\""},
    {0xC0, 0xC5, "A"},   {0xC6, 0xC6, "AE"},  {0xC7, 0xC7, "C"},   {0xC8, 0xCB, "E"},  {0xCC, 0xCF, "I"},
    {0xD0, 0xD0, "D"},   {0xD1, 0xD1, "N"},   {0xD2, 0xD6, "O"},   {0xD7, 0xD7, "x"},  {0xD8, 0xD8, "O"},
    {0xD9, 0xDC, "U"},   {0xDD, 0xDD, "Y"},   {0xDE, 0xDE, "Th"},  {0xDF, 0xDF, "ss"}, {0xE0, 0xE5, "a"},
    {0xE6, 0xE6, "ae"},  {0xE7, 0xE7, "c"},   {0xE8, 0xEB, "e"},   {0xEC, 0xEF, "i"},  {0xF0, 0xF0, "d"},
    {0xF1, 0xF1, "n"},   {0xF2, 0xF6, "o"},   {0xF7, 0xF7, "/"},   {0xF8, 0xF8, "o"},  {0xF9, 0xFC, "u"},
    {0xFD, 0xFD, "y"},   {0xFE, 0xFE, "th"},  {0xFF, 0xFF, "y"},
};

struct Table {
  char printable[128][2];  // one-character strings of 0x20..0x7E
  const char* text[256];
  Table() : printable{} {
    for (int b = 0; b < 256; ++b) text[b] = "?";
    for (int b = 0x20; b <= 0x7E; ++b) {
      printable[b][0] = static_cast<char>(b);
      text[b] = printable[b];
    }
    text[0x09] = " ";
    for (const Entry& e : kHighBytes) {
      for (int b = e.first; b <= e.last; ++b) text[b] = e.text;
    }
  }
};

const Table& table() {
  static const Table t;
  return t;
}

}  // namespace

const char* pres_char_to_ascii(uint8_t byte) { return table().text[byte]; }

int32_t pres_text_to_ascii(const char* text, int32_t length, char* buffer, int32_t buffer_size) {
  if (buffer_size <= 0) return 0;
  const Table& t = table();
  int32_t written = 0;
  for (int32_t i = 0; i < length; ++i) {
    const char* piece = t.text[static_cast<uint8_t>(text[i])];
    const int32_t n = static_cast<int32_t>(std::strlen(piece));
    if (written + n + 1 > buffer_size) break;
    std::memcpy(buffer + written, piece, static_cast<size_t>(n));
    written += n;
  }
  buffer[written] = '\0';
  return written;
}
