// The mod notes: the remarks gathered while a mod is loaded and merged, which the Options window
// shows beside the mod. Each remark is kept once.
#include <cstring>

#include "options/mod_engine.h"

namespace {

char g_notes[kModNotesChars + 1];

void join(char* out, uint32_t capacity, uint32_t* length, const char* piece) {
  for (; piece != nullptr && *piece && *length + 1 < capacity; ++piece) out[(*length)++] = *piece;
  out[*length] = 0;
}

}  // namespace

void mod_note_add(const char* first, const char* second, const char* third) {
  char note[kModNoteChars + 1] = "";
  uint32_t length = 0;
  join(note, sizeof note, &length, first);
  join(note, sizeof note, &length, second);
  join(note, sizeof note, &length, third);
  if (length == 0 || std::strstr(g_notes, note) != nullptr) return;
  uint32_t used = static_cast<uint32_t>(std::strlen(g_notes));
  if (used > 0) join(g_notes, sizeof g_notes, &used, " ");
  join(g_notes, sizeof g_notes, &used, note);
}

const char* mod_notes() { return g_notes; }

void mod_notes_clear() { g_notes[0] = 0; }

void mod_notes_set(const char* text) {
  uint32_t length = 0;
  g_notes[0] = 0;
  join(g_notes, sizeof g_notes, &length, text);
}
