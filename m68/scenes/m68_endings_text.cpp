// The endings' two text readers: the game's strings, and king.txt's sections with the game's
// substitution texts.
#include <cstring>

#include "game/game_globals.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68/scenes/m68_endings.h"
#include "present/pres_translit.h"

namespace {

// Copies NUL-ended strings out of game memory, and lays one named section of king.txt out as
// fixed-size lines in which five keys are replaced by such strings. The loader fetches the five
// replacement texts first and hands them to the section parser. The parser pulls source lines
// through a callback, so it does not depend on king.txt itself. When a step of the load fails, the
// state's ok flag is cleared and line_count stays 0.
constexpr int32_t kEtMaxSourceLines = 1024;
constexpr const char* kEtKeys[5] = {"$US", "$THEM", "$BUCKS", "$RPLC1", "$RPLC2"};
// Each substitution text has its own 32 bytes in the game: one without its NUL there is refused
// rather than read on into the next ones.
constexpr int32_t kEtSubstStride = 32;

int32_t et_source_line(const void* user, int32_t line, const uint8_t** start, uint32_t* length) {
  return m68_source_text_line(static_cast<const EditionSource*>(user), "king.txt", line, start, length);
}

// Appends one character to the current output line: 0 once it would pass 255.
bool et_put(char* out, int32_t* length, char c) {
  // The last byte of the line is kept for the NUL written after each character.
  if (*length >= kM68EndingsLineBytes - 1) return false;
  out[(*length)++] = c;
  out[*length] = '\0';
  return true;
}

}  // namespace

// Returns 1 only if a NUL turns up within the first limit bytes. An unreadable byte or a missing
// NUL gives 0 and leaves dest empty, because the conversion runs only once the end is known.
int32_t m68_endings_read_string(FarPtr address, char* dest, int32_t size, int32_t limit) {
  if (dest == nullptr || size <= 0) return 0;
  dest[0] = '\0';
  char raw[kM68EndingsText];
  if (limit > kM68EndingsText) limit = kM68EndingsText;
  for (int32_t i = 0; i < limit; ++i) {
    int32_t ok = 1;
    raw[i] = static_cast<char>(m68_read8(m68_far_add(address, static_cast<uint16_t>(i)), &ok));
    if (ok == 0) return 0;
    if (raw[i] == '\0') {
      pres_text_to_ascii(raw, i, dest, size);
      return 1;
    }
  }
  return 0;
}

int32_t m68_endings_section_of(M68EndingsLineReader reader, const void* user, const char* name,
                               const char (*subst)[128], char (*lines)[kM68EndingsLineBytes]) {
  std::memset(lines, 0, sizeof(char[kM68EndingsLines][kM68EndingsLineBytes]));
  const size_t name_length = std::strlen(name);
  int32_t complete = 0, current = 0;
  bool found = false;
  for (int32_t n = 0; n < kEtMaxSourceLines; ++n) {
    const uint8_t* start = nullptr;
    uint32_t length = 0;
    if (reader(user, n, &start, &length) == 0) break;
    const char* s = reinterpret_cast<const char*>(start);
    if (!found) {
      // The length test comes first, so s[0] is not read on an empty line and a longer name with
      // the same start does not match.
      found = length == name_length + 1 && s[0] == '*' && std::memcmp(s + 1, name, name_length) == 0;
      continue;
    }
    if (length == 0 || s[0] == '*') break;
    for (uint32_t i = 0; i < length;) {
      if (s[i] == '^') {
        // A '^' ends an output line, so "A^^B" gives three lines with the middle one empty.
        // Stopping at the last slot keeps lines[complete] inside the array.
        if (complete == kM68EndingsLines - 1) return 0;
        ++complete;
        current = 0;
        ++i;
        continue;
      }
      int32_t key = -1;
      for (int32_t k = 0; k < 5 && key < 0; ++k) {
        const size_t kl = std::strlen(kEtKeys[k]);
        if (length - i >= kl && std::memcmp(s + i, kEtKeys[k], kl) == 0) key = k;
      }
      if (key >= 0) {
        // Replacement text is copied as it stands: a '^' or a key inside it is not interpreted.
        for (const char* v = subst[key]; *v != '\0'; ++v)
          if (!et_put(lines[complete], &current, *v)) return 0;
        i += static_cast<uint32_t>(std::strlen(kEtKeys[key]));
        continue;
      }
      if (!et_put(lines[complete], &current, s[i])) return 0;
      ++i;
    }
    // Source lines run on into one output line with a space between them, except directly after a
    // '^'.
    if (current > 0 && !et_put(lines[complete], &current, ' ')) return 0;
  }
  // Text left without a closing '^' still counts as a line.
  if (current > 0 && complete < kM68EndingsLines) ++complete;
  return found ? complete : 0;
}

int32_t m68_endings_load_section(M68EndingsModule* module, const char* name) {
  M68EndingsState& st = module->state;
  std::memset(st.lines, 0, sizeof st.lines);
  st.line_count = 0;
  char subst[5][128] = {};
  for (int32_t k = 0; k < 5; ++k) {
    const FarPtr at = m68_far_add(gg::g_textSubstParams.base(), static_cast<uint16_t>(kEtSubstStride * k));
    if (m68_endings_read_string(at, subst[k], 128, kEtSubstStride) == 0) {
      st.ok = 0;
      return 0;
    }
  }
  st.line_count = m68_endings_section_of(et_source_line, module->scene.art.source, name, subst, st.lines);
  if (st.line_count == 0) st.ok = 0;
  return st.line_count != 0 ? 1 : 0;
}
