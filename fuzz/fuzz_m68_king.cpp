// Fuzzes the audiences' king.txt sections and the game's own words: a king.txt from the input, a
// key named by the input, the five substitution texts, and the game's text converted and broken
// for the leader's font. A section must end in a line break within its buffer and break no line
// at a "^"'s place twice; a converted text must keep within its buffer and end in a line break.
// The endings' section reader takes the same file and key: at most 24 lines, each within its 255
// characters; and the replay's square rule takes the game text's first eight bytes as a rectangle:
// a square it accepts lies whole on the screen, on the 4-pixel grid below the top line.
// Input: the key, a 0 byte, the king.txt bytes, a 0 byte and the game's text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "m68/core/m68_source.h"
#include "m68/core/m68_source_internal.h"
#include "m68/dialogs/m68_diplomacy.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68/scenes/m68_endings.h"
#include "support/edition_m68.h"

namespace {

void king_check(bool ok) {
  if (!ok) std::abort();
}

const M68Font* king_font() {
  static M68Reader reader{M68AmigaEdition().all(), {}, {}, {}};
  static char message[256];
  static EditionSource* source = m68_source_open(m68_edition(kM68EditionAmiga), M68Reader::read, &reader, message,
                                                 sizeof message);
  return m68_source_font(source, 8);
}

int32_t king_buffer_line(const void* user, int32_t line, const uint8_t** start, uint32_t* length) {
  return m68_source_buffer_line(static_cast<const AmigaBuffer*>(user), line, start, length);
}

void king_endings(const std::string& key, const std::string& file, const std::string& game,
                  const char (*subst)[128]) {
  static char lines[kM68EndingsLines][kM68EndingsLineBytes];
  AmigaBuffer buffer{reinterpret_cast<uint8_t*>(const_cast<char*>(file.data())), static_cast<uint32_t>(file.size())};
  const int32_t n = m68_endings_section_of(king_buffer_line, &buffer, key.c_str(), subst, lines);
  king_check(n >= 0 && n <= kM68EndingsLines);
  for (int32_t i = 0; i < n; ++i) king_check(std::strlen(lines[i]) < kM68EndingsLineBytes);
  if (game.size() < 8) return;
  int16_t r[4];
  std::memcpy(r, game.data(), sizeof r);
  int32_t x = -1, y = -1;
  if (m68_endings_square_place(r[0], r[1], r[2], r[3], &x, &y) != 0)
    king_check(x >= 0 && x <= 316 && y >= 8 && y <= 196 && x % 4 == 0 && y % 4 == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut1 = input.find('\0');
  const std::string key = input.substr(0, cut1).substr(0, 23);
  const size_t cut2 = cut1 == std::string::npos ? std::string::npos : input.find('\0', cut1 + 1);
  const std::string file = cut1 == std::string::npos ? "" : input.substr(cut1 + 1, cut2 - cut1 - 1);
  const std::string game = cut2 == std::string::npos ? "" : input.substr(cut2 + 1).substr(0, 2047);
  static const char subst[5][128] = {"Greeks", "Romans", "1234", "", "a^b"};
  king_endings(key, file, game, subst);
  static char text[kM68TextBuffer];
  int32_t length = -1;
  for (int32_t threat = 0; threat < 2; ++threat) {
    if (m68_diplomacy_king_section_of(reinterpret_cast<const uint8_t*>(file.data()),
                                      static_cast<uint32_t>(file.size()), key.c_str(), threat, subst, text,
                                      &length) != 0) {
      king_check(length > 0 && length < kM68TextBuffer && text[length] == '\0' && text[length - 1] == '\n');
      king_check(std::strlen(text) == static_cast<size_t>(length));
      king_check(std::strchr(text, 0x5E) == nullptr);
    }
  }
  if (m68_diplomacy_game_text(m68_edition(kM68EditionAmiga), game.c_str(), king_font(), text, &length) != 0) {
    king_check(length > 0 && length < kM68TextBuffer && text[length - 1] == '\n' && text[length] == '\0');
    king_check(text[0] != '\n');
  }
  return 0;
}
