// The dialog replica's advice, error and help notes: the topics of the edition's help.txt and
// error.txt, the game's note text given the edition's line breaks where the words agree, and the
// note box in pages.
#include <cstring>

#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_dialog_replica.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68/scenes/m68_map.h"

namespace {

// Finds a topic in a help file's bytes, joins its lines into one text, and uses that text to put
// line breaks into the game's own note before drawing it in pages. Both the topic text and the
// line count go through note_scan, which hands over one line at a time. Drawing tries the reflow
// first and falls back to the game's text when the words differ. The page drawn is recorded in the
// slot, so that a later press can tell whether a page change has reached the screen.
constexpr int32_t kNoteSkipped = 512;
// Output buffers in this file are passed without a size, so each must hold this many bytes, NUL
// included.
constexpr int32_t kNoteText = 8192;

char note_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
bool note_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Walks the lines of the wanted topic: visit(start, length) for each; 1 when the topic was found.
template <class Visit>
int32_t note_scan(const uint8_t* bytes, uint32_t size, const char* topic, Visit visit) {
  if (bytes == nullptr || size < kNoteSkipped || topic == nullptr || topic[0] == '\0') return 0;
  const char* text = reinterpret_cast<const char*>(bytes);
  const size_t topic_length = std::strlen(topic);
  bool inside = false, found = false;
  for (uint32_t at = kNoteSkipped; at < size;) {
    uint32_t end = at;
    while (end < size && text[end] != '\n') ++end;
    uint32_t length = end - at;
    // A CR is dropped only before a newline; on a last line that has no newline it stays part of
    // the text.
    if (length > 0 && text[at + length - 1] == '\r' && end < size) --length;
    const char* line = text + at;
    at = end + 1;
    if (length > 0 && line[0] == '*') {
      if (inside) break;
      // The name must match in full, not as a prefix: "*Rome" has length 5, so only a four-letter
      // topic is compared, ignoring ASCII case.
      bool same = length - 1 == topic_length;
      for (uint32_t i = 0; same && i < topic_length; ++i) same = note_upper(line[1 + i]) == note_upper(topic[i]);
      inside = found = same;
      continue;
    }
    if (inside && !visit(line, static_cast<int32_t>(length))) break;
  }
  return found ? 1 : 0;
}

const uint8_t* note_file(const M68ReplicaState* state, const char* file, uint32_t* size) {
  *size = 0;
  return state != nullptr ? m68_source_text(state->source, file, size) : nullptr;
}

}  // namespace

int32_t m68_replica_topic_text_of(const uint8_t* bytes, uint32_t size, const char* topic, char* out) {
  if (out == nullptr) return 0;
  out[0] = '\0';
  int32_t n = 0;
  note_scan(bytes, size, topic, [&](const char* line, int32_t length) {
    // Stops at a whole line when the next one, its joining space and the NUL might not fit; the
    // lines already copied stay and still count as success.
    if (n + length + 2 > kNoteText - 1) return false;
    for (int32_t i = 0; i < length; ++i) out[n++] = line[i] == '^' ? '\n' : line[i];
    out[n++] = ' ';
    out[n] = '\0';
    return true;
  });
  // Judged by the text and not by the scan, so a topic heading with no lines under it gives 0.
  return n > 0 ? 1 : 0;
}

int32_t m68_replica_topic_text(const M68ReplicaState* state, const char* file, const char* topic, char* out) {
  uint32_t size = 0;
  const uint8_t* bytes = note_file(state, file, &size);
  return m68_replica_topic_text_of(bytes, size, topic, out);
}

int32_t m68_replica_topic_line_count_of(const uint8_t* bytes, uint32_t size, const char* topic) {
  int32_t count = 0;
  note_scan(bytes, size, topic, [&](const char*, int32_t length) {
    if (length > 0) ++count;
    return true;
  });
  return count;
}

int32_t m68_replica_topic_line_count(const M68ReplicaState* state, const char* file, const char* topic) {
  uint32_t size = 0;
  const uint8_t* bytes = note_file(state, file, &size);
  return m68_replica_topic_line_count_of(bytes, size, topic);
}

int32_t m68_replica_note_reflow(const M68ReplicaState* state, const M68ReplicaWindow* slot, const char* game_text,
                                char* out) {
  if (out == nullptr) return 0;
  out[0] = '\0';
  if (state == nullptr || slot == nullptr || game_text == nullptr || slot->topic[0] == '\0') return 0;
  static char topic[kNoteText];
  if (m68_replica_topic_text(state, slot->note_kind == kM68NoteError ? "error.txt" : "help.txt", slot->topic, topic) ==
      0)
    return 0;
  return m68_replica_reflow_with(topic, game_text, out);
}

// Walks both texts in step, taking each run of white space as one gap. Letters come from the game
// and breaks from the topic: game "Build a city" with topic "BUILD a\ncity" gives "Build a\ncity".
// Any difference leaves out empty.
int32_t m68_replica_reflow_with(const char* topic, const char* game_text, char* out) {
  if (out == nullptr) return 0;
  out[0] = '\0';
  if (topic == nullptr || game_text == nullptr) return 0;
  const char* g = game_text;
  const char* t = topic;
  int32_t n = 0;
  for (bool first = true;; first = false) {
    bool game_run = false, topic_run = false, topic_newline = false;
    for (; note_space(*g); ++g) game_run = true;
    for (; note_space(*t); ++t) {
      topic_run = true;
      if (*t == '\n') topic_newline = true;
    }
    // Tested after the gaps are skipped and before they are compared, so the space that ends every
    // topic text does no harm.
    if (*t == '\0') {
      if (*g != '\0') break;
      out[n] = '\0';
      return n > 0 ? 1 : 0;
    }
    if (*g == '\0') break;
    if (!first && game_run != topic_run) break;
    if (note_upper(*g) != note_upper(*t)) break;
    if (!first && game_run) {
      if (n >= kNoteText - 1) break;
      out[n++] = topic_newline ? '\n' : ' ';
    }
    if (n >= kNoteText - 1) break;
    out[n++] = *g++;
    ++t;
  }
  out[0] = '\0';
  return 0;
}

int32_t m68_replica_draw_note(M68ReplicaModule* m, M68ReplicaWindow* slot, const char* game_text, const char* title) {
  if (m == nullptr || slot == nullptr) return 0;
  M68ReplicaState& s = m->state;
  const M68Font* f = m68_source_font(s.source, 2);
  if (f == nullptr) return 0;
  static char reflowed[kNoteText];
  const char* text = m68_replica_note_reflow(&s, slot, game_text, reflowed) != 0 ? reflowed : game_text;
  static M68WrapLines lines;
  const int32_t n = m68_replica_wrap_text(s.art.edition, f, text, &lines, 192);
  // A count that reaches the table's size is refused before anything is drawn.
  if (n >= kM68WrapLines) return 0;
  int32_t k = slot->topic_lines != 0 ? slot->topic_lines : n;
  if (k < 1) k = 1;
  if (k > 26) k = 26;
  const int32_t h = n > k ? 6 * k + 24 : 6 * k + 10;
  // Page steps have no upper limit where they are made, so a page past the end returns to the
  // first here.
  if (slot->page * k >= n) slot->page = 0;
  const int32_t first = slot->page * k;
  M68Canvas* c = &s.canvas;
  // With its own backdrop, slot must be an element of track.windows, as its position there picks
  // the canvas.
  M68Canvas* behind = slot->own_backdrop != 0 ? &s.window_backdrops[slot - m->track.windows] : &s.backdrop;
  if (m68_map_capture_around(c, behind, slot->window, 56, 16, 209, h | 1, 0) == 0) return 0;
  const bool error = slot->note_kind == kM68NoteError;
  const int32_t h1 = h | 1, edge = error ? 12 : 10;
  m68_fill(c, 56, 16, 209, h1, error ? 4 : 2);
  m68_fill(c, 56, 16, 209, 1, edge);
  m68_fill(c, 56, h + 16, 209, 1, edge);
  m68_fill(c, 56, 16, 1, h1, edge);
  m68_fill(c, 264, 16, 1, h1, edge);
  if (title != nullptr)
    m68_replica_draw_text(c, f, title,
                          160 - m68_text_width(s.art.edition, f, title, static_cast<int32_t>(std::strlen(title))) / 2,
                          19, 0);
  for (int32_t i = first; i < n && i < first + k; ++i)
    m68_replica_draw_text(c, f, lines.line[i], 64, 25 + 6 * (i - first), 15);
  m68_replica_add_hit(m, kM68HitWhole, 0, m68_replica_find_child_id(slot->window, 101), 0, 0, 320, 200, 0);
  if (n > k) {
    if (slot->page > 0) m68_replica_draw_page_button(m, kM68HitBack, 0, 60, h + 2);
    if (first + k < n) m68_replica_draw_page_button(m, kM68HitMore, 0, 112, h + 2);
  }
  slot->shown_page = slot->page;
  return 1;
}
