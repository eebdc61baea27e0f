// The Hall of Fame screen: its states, the entries' reader, the row texts and the two layouts.
#include "dos/reports/dos_fame.h"

#include <cstdio>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_piece.h"
#include "dos/draw/dos_primitives.h"
#include "dos/reports/dos_reports.h"
#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"
#include "present/core_events.h"
#include "present/core_read.h"

namespace {

// Runs the Hall of Fame screen from the state in engine->fame. dos_fame_start reads the game's
// table, converts it into entries and draws them in one of two layouts, chosen by the port's
// scale; dos_fame_end closes the screen. Between the two, dos_fame_message keeps the handle of the
// screen's dialog. Row texts grow through the dos_text_append functions, which take the running
// length and return the new one. The observer hears of the start and the end.
constexpr int32_t kFameText = 35, kFameRanks = 36, kFamePop = 37;
constexpr int32_t kFameSeqProblem = 22;
// The last field ends here: two names of 32 bytes, at offsets 14 and 46, make 78.
constexpr uint32_t kFameRecordBytes = 78;
constexpr uint16_t kFameDialogTemplate = 148;

int16_t fame_le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// The source need not end in a zero: the copy stops at room or at kDosFameNameChars. The
// terminator comes on top, so out needs one byte more than the longest name.
void fame_copy_name(char* out, const uint8_t* name, uint32_t room) {
  uint32_t n = 0;
  while (n < room && n < static_cast<uint32_t>(kDosFameNameChars) && name[n] != 0) {
    out[n] = static_cast<char>(name[n]);
    ++n;
  }
  out[n] = 0;
}

// The cast turns a negative number into a large one (-1 becomes 65535), so one comparison covers
// both ends of the range that may index the rank texts.
bool fame_difficulty_known(int16_t difficulty) { return static_cast<uint16_t>(difficulty) <= 4; }

// p / 100 and its piece, a padding piece before a single-digit remainder, then the remainder.
int32_t fame_append_population(char* line, int32_t n, int16_t p) {
  if (p >= 100) {
    n = dos_text_append_number(line, n, kDosFameLineBytes, p / 100);
    n = dos_text_append_table(line, n, kDosFameLineBytes, kFamePop, 0);
    // Keeps the remainder two places wide: 1205 gives 12, piece 0, piece 1, 5 and piece 2, while
    // 1250 gives 12, piece 0, 50 and piece 2.
    if (p % 100 < 10) n = dos_text_append_table(line, n, kDosFameLineBytes, kFamePop, 1);
  }
  n = dos_text_append_number(line, n, kDosFameLineBytes, p % 100);
  return dos_text_append_table(line, n, kDosFameLineBytes, kFamePop, 2);
}

// A whole table text cut to 127 bytes; false when the table has none.
bool fame_heading(int32_t entry, char out[kDosFameLineBytes]) {
  uint32_t length = 0;
  if (dos_data_table_copy(kFameText, static_cast<uint32_t>(entry), &length) == nullptr) return false;
  out[0] = 0;
  dos_text_append_table(out, 0, kDosFameLineBytes, kFameText, static_cast<uint32_t>(entry));
  return true;
}

// Entries 0-4, with entry 5 in the place of entry 4 when it is the one highlighted.
int32_t fame_row_entry(int32_t row, int32_t highlight) { return row == 4 && highlight == 5 ? 5 : row; }

void fame_report(const DosFameState& s, const char* name, DosPlaceMark mark, uint64_t time) {
  dos_seq_notify(s.observer, s.observer_data, name, mark, time, s.highlight);
}

}  // namespace

int32_t dos_text_append_number(char* buffer, int32_t length, int32_t capacity, int32_t value) {
  char digits[16];
  // The value is widened before its sign is turned, since the lowest 32-bit number has no positive
  // counterpart in 32 bits.
  std::snprintf(digits, sizeof digits, "%s%lld", value < 0 ? "-" : "",
                static_cast<long long>(value < 0 ? -static_cast<int64_t>(value) : value));
  return dos_text_append_name(buffer, length, capacity, digits);
}

// Cuts the name to what fits and keeps the last byte for the terminator: with capacity 8 and
// length 5, two characters go in and the result is 7. A length outside the buffer comes back
// unchanged with nothing written.
int32_t dos_text_append_name(char* buffer, int32_t length, int32_t capacity, const char* name) {
  if (capacity <= 0 || length < 0 || length >= capacity) return length;
  int32_t n = 0;
  while (n < kDosFameNameChars && name[n] != 0 && length < capacity - 1) buffer[length++] = name[n++];
  buffer[length] = 0;
  return length;
}

int32_t dos_text_append_table(char* buffer, int32_t length, int32_t capacity, int32_t table, uint32_t entry) {
  if (capacity <= 0 || length < 0 || length >= capacity) return length;
  uint32_t size = 0;
  const uint8_t* text = dos_data_table_copy(table, entry, &size);
  // An entry the table lacks adds nothing; the line is still terminated and its length stays the
  // same.
  for (uint32_t i = 0; text != nullptr && i < size && text[i] != 0 && length < capacity - 1; ++i)
    buffer[length++] = static_cast<char>(text[i]);
  buffer[length] = 0;
  return length;
}

// Clears the state but carries the observer across. The highlight becomes -1 because 0 would mark
// the first entry.
void dos_fame_reset(DosEngine* engine) {
  DosFameState& s = engine->fame;
  const DosStepObserver observer = s.observer;
  void* data = s.observer_data;
  std::memset(&s, 0, sizeof s);
  s.highlight = -1;
  s.observer = observer;
  s.observer_data = data;
}

void dos_fame_set_observer(DosEngine* engine, DosStepObserver observer, void* data) {
  engine->fame.observer = observer;
  engine->fame.observer_data = data;
}

int32_t dos_fame_read_entries(DosFameEntry entries[kDosFameEntries]) {
  uint8_t raw[kDosFameTableBytes];
  // A short read counts as a failure and leaves the caller's entries untouched.
  if (core_read_block(gg::g_hallOfFame.base(), raw, sizeof raw) != sizeof raw) return 0;
  dos_fame_convert_entries(raw, entries);
  return 1;
}

void dos_fame_convert_entries(const uint8_t raw[kDosFameTableBytes], DosFameEntry entries[kDosFameEntries]) {
  for (int32_t i = 0; i < kDosFameEntries; ++i) {
    const uint8_t* r = raw + kFameRecordBytes * static_cast<uint32_t>(i);
    DosFameEntry& f = entries[i];
    f.score = fame_le16(r);
    f.difficulty = fame_le16(r + 2);
    f.year = fame_le16(r + 6);
    f.population = fame_le16(r + 12);
    fame_copy_name(f.leader, r + 14, 32);
    fame_copy_name(f.nation, r + 46, 32);
  }
}

int32_t dos_fame_entry_lines(const DosPort* port, const DosFameEntry* f, int32_t index,
                             char lines[3][kDosFameLineBytes]) {
  constexpr int32_t cap = kDosFameLineBytes;
  for (int32_t k = 0; k < 3; ++k) lines[k][0] = 0;
  // An entry without a positive score is an empty place: it gets one text, and the result 1 tells
  // the drawing code to skip the other two lines.
  if (f->score <= 0) {
    dos_text_append_table(lines[0], 0, cap, kFameText, 2);
    return 1;
  }
  const bool known = fame_difficulty_known(f->difficulty);
  char* l = lines[0];
  int32_t n = dos_text_append_number(l, 0, cap, index + 1);
  n = dos_text_append_table(l, n, cap, kFameText, 3);
  n = dos_text_append_name(l, n, cap, f->leader);
  n = dos_text_append_table(l, n, cap, kFameText, 4);
  // An unknown difficulty is counted and its rank left out, here and at the end of the second
  // line, so that it never indexes the tables.
  if (known)
    n = dos_text_append_table(l, n, cap, kFameRanks, static_cast<uint32_t>(f->difficulty));
  else
    dos_data_count(kDosCountTable);
  n = dos_text_append_table(l, n, cap, kFameText, 5);
  n = dos_text_append_name(l, n, cap, f->nation);
  const int32_t after_nation = n;
  n = dos_text_append_table(l, n, cap, kFameText, 6);
  // The year's magnitude in 32 bits: -32768 reads 32768, not a second minus sign.
  const int32_t year = f->year;
  n = dos_text_append_number(l, n, cap, year < 0 ? -year : year);
  dos_text_append_table(l, n, cap, kFameText, year < 0 ? 7 : 8);
  const int32_t margin = port->scale == 2 ? 4 : 8;
  // When the first line is too wide for the page, it is cut back to the nation's name and loses
  // the year. At scale 1 a width of 311 still fits and 312 does not.
  if (dos_text_width(port, l) + margin >= 320) l[after_nation] = 0;

  l = lines[1];
  n = dos_text_append_table(l, 0, cap, kFameText, 9);
  n = fame_append_population(l, n, f->population);
  n = dos_text_append_table(l, n, cap, kFameText, 10);
  n = dos_text_append_number(l, n, cap, f->score);
  if (known) dos_text_append_table(l, n, cap, kFameText, 11 + static_cast<uint32_t>(f->difficulty));

  l = lines[2];
  // The product is kept to 16 bits before the division. Score 500 at difficulty 4 gives 2500 and
  // shows 50; score 9000 gives 45000, which becomes -20536 and shows -410.
  const int16_t product = static_cast<int16_t>(f->score * (f->difficulty + 1));
  n = dos_text_append_table(l, 0, cap, kFameText, 16);
  n = dos_text_append_number(l, n, cap, product / 50);
  dos_text_append_table(l, n, cap, kFameText, 17);
  return 3;
}

void dos_fame_draw(DosEngine* engine, DosPort* port, const DosFameEntry entries[kDosFameEntries], int32_t highlight) {
  dos_fill_rect(engine, port, 0, 0, 320, 200, 15);
  char text[kDosFameLineBytes];
  for (int32_t h = 0; h < 2; ++h)
    if (fame_heading(h, text)) dos_draw_text_centred(engine, port, text, 160, 16 + 8 * h, 0);
  dos_draw_line(engine, port, 80, 32, 240, 32, 14);
  char lines[3][kDosFameLineBytes];
  int32_t y = 40;
  for (int32_t row = 0; row < 5; ++row, y += 26) {
    const int32_t i = fame_row_entry(row, highlight);
    const int32_t count = dos_fame_entry_lines(port, &entries[i], i, lines);
    dos_draw_text_plain(engine, port, lines[0], 8, y, 0);
    // Leaves out the highlight too, so an empty place is not marked even when its number is the
    // highlighted one. The row position still moves on.
    if (count == 1) continue;
    dos_draw_text_plain(engine, port, lines[1], 20, y + 8, 7);
    dos_draw_text_plain(engine, port, lines[2], 20, y + 16, 12);
    if (i == highlight) dos_port_recolour(engine, port, 4, y - 2, 296, 26, 15, 14);
  }
}

void dos_fame_draw_pc98(DosEngine* engine, DosPort* port, const DosFameEntry entries[kDosFameEntries],
                        int32_t highlight, int32_t waits) {
  // The scheme supplies the ground and heading colours, so a screen that waits looks different
  // from one that does not.
  const int32_t scheme = waits ? 1 : 3;
  dos_fill_pixels(engine, port, 0, 0, 640, 400, dos_scheme_colour(scheme, 0));
  char text[kDosFameLineBytes];
  for (int32_t h = 0; h < 2; ++h)
    if (fame_heading(h, text))
      dos_draw_text_centred(engine, port, text, 160, 16 + 8 * h, static_cast<uint16_t>(dos_scheme_colour(scheme, 2)));
  dos_draw_line_clip(engine, port, 160, 64, 480, 64, 14);
  // Texts at page pixels: the port's half units, the odd remainders in a shifted copy's origin.
  auto put = [&](const char* line, int32_t x, int32_t y, uint16_t colour) {
    DosPort shifted{};
    int32_t hx = 0, hy = 0;
    dos_port_offset(&shifted, port, x, y, &hx, &hy);
    dos_draw_text_plain(engine, &shifted, line, hx, hy, colour);
  };
  char lines[3][kDosFameLineBytes];
  int32_t y = 80;
  for (int32_t row = 0; row < 5; ++row, y += 52) {
    const int32_t i = fame_row_entry(row, highlight);
    const int32_t count = dos_fame_entry_lines(port, &entries[i], i, lines);
    put(lines[0], 8, y, 0);
    if (count == 1) continue;
    put(lines[1], 32, y + 16, 7);
    put(lines[2], 20, y + 32, 12);
    if (i == highlight) dos_recolour_rect(engine, port, 0, y - 4, 592, 52, 15, 14);
  }
}

void dos_fame_start(DosEngine* engine, uint16_t entry, int32_t waits, uint64_t time) {
  DosFameState& s = engine->fame;
  DosScreen* front = dos_front_screen(engine);
  // A start while the screen is already up is counted as a problem, but still goes ahead and
  // replaces the old state.
  if (s.showing) dos_data_count(kFameSeqProblem);
  s.showing = 1;
  // The 16-bit entry is taken as signed, so 0xFFFF becomes -1 and no row is highlighted.
  s.highlight = static_cast<int16_t>(entry);
  s.waits = waits != 0 ? 1 : 0;
  s.dialog = 0;
  std::memset(s.entries, 0, sizeof s.entries);
  if (!dos_fame_read_entries(s.entries)) {
    // Zeroed entries have score 0, so after a failed read the screen still comes up, with five
    // empty places.
    std::memset(s.entries, 0, sizeof s.entries);
    dos_data_count(kFameSeqProblem);
  }
  if (front != nullptr && front->port != nullptr) {
    if (front->port->scale == 2)
      dos_fame_draw_pc98(engine, front->port, s.entries, s.highlight, s.waits);
    else
      dos_fame_draw(engine, front->port, s.entries, s.highlight);
  }
  dos_mark_screen_dirty(engine);
  fame_report(s, "fame", "O3:00D7", time);
}

void dos_fame_end(DosEngine* engine, uint64_t time) {
  DosFameState& s = engine->fame;
  // Without a screen up nothing is reported, so a repeated call sends no second "fame_end".
  if (!s.showing) return;
  s.showing = 0;
  s.waits = 0;
  s.dialog = 0;
  fame_report(s, "fame_end", "O3:050B", time);
}

void dos_fame_message(DosEngine* engine, const WindowEvent* event) {
  DosFameState& s = engine->fame;
  if (event->kind == kWinEvDialogCreated) {
    // The first dialog made from the template while the screen is up is taken; later ones are
    // ignored as long as its handle is held.
    if (s.showing && s.dialog == 0 && event->handle != 0 && event->create.template_id == kFameDialogTemplate)
      s.dialog = event->handle;
  } else if (event->kind == kWinEvCreated || event->kind == kWinEvDestroyed) {
    // A new window under the same handle means that the old dialog is gone, so creation clears the
    // handle just as destruction does.
    if (event->handle != 0 && event->handle == s.dialog) s.dialog = 0;
  }
}

int32_t dos_fame_read(DosEngine*, const CallEvent* event) { return core_call_arg16(*event, 0); }
int32_t dos_fame_showing(const DosEngine* engine) { return engine->fame.showing; }
int32_t dos_fame_waiting(const DosEngine* engine) { return engine->fame.showing && engine->fame.waits ? 1 : 0; }
int32_t dos_fame_waiting_key(const DosEngine* engine) { return dos_fame_waiting(engine); }
int32_t dos_fame_value(const DosEngine* engine) { return engine->fame.showing ? engine->fame.dialog : 0; }
