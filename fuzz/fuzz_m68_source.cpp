// Fuzzes the Amiga edition source: one file of the synthetic edition (the program, a font, a
// picture, a text) cut or patched by the input and opened beside the program through the real
// source, then every lookup asked of it. An open must fail with a "file: reason" message or give a
// source whose every block, string and line stays inside what it read.
// Input: byte 0 picks the file; the rest changes it (fuzz_patch.h).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_patch.h"
#include "m68/core/m68_source.h"
#include "support/edition_m68.h"

namespace {

void m68_source_check(bool ok) {
  if (!ok) std::abort();
}

constexpr const char* kM68SourceFiles[] = {"game",        "fonts/qor/4", "hill.pix",
                                           "credits.txt", "birth7.pal",  "cbacks3.bbm"};

const M68Reader& amiga_source_edition() {
  static const M68Reader reader{M68AmigaEdition().all(), {}, {}, {}};
  return reader;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const char* name = kM68SourceFiles[data[0] % (sizeof kM68SourceFiles / sizeof kM68SourceFiles[0])];
  M68Reader reader = amiga_source_edition();
  AmigaBytes& file = reader.files.at(name);
  fuzz_patch(file, data + 1, size - 1);
  // The chosen file's row beside the program's, so that the program's checks and lookups run too.
  M68AmigaFile rows[2];
  uint32_t count = 0;
  rows[count++] = kM68AmigaList[m68_source_file_index(name)];
  if (std::strcmp(name, "game") != 0) rows[count++] = kM68AmigaList[77];
  m68_amiga_list_override = {rows, count};
  char message[600];
  EditionSource* s = m68_source_open(m68_edition(kM68EditionAmiga), M68Reader::read, &reader, message, sizeof message);
  m68_amiga_list_override = {};
  if (s == nullptr) {
    m68_source_check(std::strchr(message, ':') != nullptr && std::strlen(message) < sizeof message);
    return 0;
  }
  volatile uint32_t sum = 0;
  for (int32_t n = -1; n <= 256; ++n) {
    uint32_t block_size = 0;
    const uint8_t* block = m68_source_program_block(s, n, &block_size);
    if (block == nullptr) m68_source_check(block_size == 0);
    if (block != nullptr && block_size != 0) sum = sum + block[block_size - 1];
    for (size_t i = 4; i + 2 <= size && i < 64; i += 2) {
      uint32_t string_length = 0;
      const char* text = m68_source_program_string(s, n, data[i] << 8 | data[i + 1], &string_length);
      if (text != nullptr) m68_source_check(std::strlen(text) == string_length && string_length < 4096);
    }
  }
  for (int32_t line = 0; line < 64; ++line) {
    const uint8_t* start = nullptr;
    uint32_t line_length = 0;
    if (m68_source_text_line(s, name, line, &start, &line_length) == 1 && line_length != 0)
      sum = sum + start[line_length - 1];
  }
  const M68Picture* picture = m68_source_picture(s, name);
  if (picture != nullptr) sum = sum + picture->pixels[uint32_t{picture->width} * picture->height - 1];
  for (int32_t n = 0; n <= 10; ++n) sum = sum + (m68_source_font(s, n) != nullptr ? 1u : 0u);
  m68_source_close(s);
  return 0;
}
