// The report texts the DOS edition placed differently: moved, recoloured, shadowed or redrawn by
// the call site that draws them; the pen that writes a value after its label; the title.
#include <cstring>

#include "dos/core/draw/dos_text.h"
#include "dos/core/dos_engine.h"
#include "dos/draw/dos_base_pieces.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_piece.h"
#include "dos/draw/dos_primitives.h"
#include "dos/leader/dos_world_map.h"
#include "dos/menus/dos_replay.h"
#include "dos/reports/dos_report.h"
#include "dos/reports/dos_report_text.h"
#include "game/game_globals.h"
#include "present/probe.h"
#include "present/probe_tables.h"

namespace {

// One correction for one call site. The op decides what a, b and c mean: op 5 stores a and b in
// arguments 1 and 3, while op 13 takes a as the line to draw on.
struct RepTextRow {
  uint32_t place;
  uint8_t op;
  int16_t a, b, c;
};

// Searched first.
constexpr RepTextRow kRepTableA[] = {
    {0x1018051A, 5, 25, 16, 0},  {0x10180548, 2, 33, 0, 0},   {0x101805CD, 13, 26, 0, 0}, {0x10180645, 3, -6, 0, 0},
    {0x10180708, 4, 36, 319, 0}, {0x10180732, 7, 16, 1, 0},   {0x1018074D, 1, 36, 0, 0},  {0x10180835, 1, 112, 0, 0},
    {0x10180935, 1, 232, 0, 0},  {0x10180A4D, 4, 36, 319, 0}, {0x10180A78, 7, 16, 1, 0},  {0x10180A95, 1, 36, 0, 0},
    {0x10180B8A, 10, 0, 0, 0},   {0x10180BD4, 11, 0, 0, 0},   {0x10180DA8, 9, 10, 0, 0},  {0x101812F3, 10, 0, 0, 0},
    {0x1018147F, 10, 0, 0, 0},   {0x101814EF, 12, 7, 0, 0},   {0x10181555, 12, 7, 0, 0},  {0x10181852, 12, 9, 0, 0},
    {0x10181A63, 12, 9, 0, 0},   {0x10181AAF, 12, 9, 0, 0},   {0x10181B11, 12, 9, 0, 0},  {0x10181BA5, 12, 9, 0, 0},
    {0x10181C4C, 12, 7, 0, 0},   {0x10181E6C, 1, 16, 0, 0},   {0x10181EC9, 6, 212, 90, 0}, {0x10181F10, 8, 212, 18, 0},
    {0x1018200E, 1, 16, 0, 0},   {0x10308C6E, 14, 0, 0, 0},   {0x10308C8E, 15, 0, 0, 0},  {0x10308CAE, 15, 0, 0, 0},
    {0x10308CD5, 16, 0, 0, 0},   {0x10308CF9, 16, 0, 0, 0},   {0x10308D28, 17, 0, 0, 0},
};
static_assert(std::size(kRepTableA) == 35);

// Searched when the first has no row; its ops are numbered apart from the first's.
constexpr RepTextRow kRepTableB[] = {
    {0x11880C16, 18, 100, 0, 0}, {0x11880D2D, 19, 2, 303, 15}, {0x11880D46, 3, 2, 0, 0},  {0x10800AFC, 18, 80, 0, 0},
    {0x10800BE2, 23, 0, 0, 0},   {0x10800C2A, 22, 0, 0, 0},    {0x10800C99, 19, 1, 303, 25}, {0x104016C9, 3, -2, 0, 0},
    {0x104015F6, 21, 0, 0, 0},   {0x1040161B, 20, -4, -2, 11}, {0x104017E4, 3, -4, 0, 0}, {0x10401990, 3, -4, 0, 0},
    {0x10401A8E, 3, -4, 0, 0},   {0x1188245A, 24, 318, 0, 0},  {0x118811D3, 19, 2, 303, 15}, {0x11880801, 19, 0, 311, 183},
    {0x11880844, 25, 192, 0, 0}, {0x1188094E, 10, 0, 0, 0},    {0x118809C8, 18, 100, 0, 0},
};
static_assert(std::size(kRepTableB) == 19);

constexpr uint32_t kRepTitleSite = 0x10180234;
// Op 12 gives the pen colour 9 at these sites; rep_text_pc98 then changes it to 2.
constexpr uint32_t kRepPc98PenSites[] = {0x10181852, 0x10181A63, 0x10181AAF, 0x10181B11, 0x10181BA5};

// The first match wins, so a second row for the same place would never be reached.
const RepTextRow* rep_text_row(const RepTextRow* table, size_t count, uint32_t place) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].place == place) return &table[i];
  return nullptr;
}

bool rep_text_is_port(DosEngine* e, const DosBitmapEntry* entry) {
  return entry != nullptr && dos_bitmap_data(e, entry) == &e->report.port_marker;
}

// Overwrites the caller's port and returns it; a font below 1 becomes 1.
DosPort* rep_text_port(DosPort* port, DosBitmapEntry* entry, int32_t font) {
  dos_bitmap_port(port, entry);
  port->font = static_cast<uint16_t>(font < 1 ? 1 : font);
  return port;
}

// Table A's effect; 0 when the module drew the text itself.
int32_t rep_text_op_a(DosEngine* e, const RepTextRow& row, DosReplayDraw* r, DosBitmapEntry* entry) {
  DosReportState& s = e->report.state;
  // These are the draw's own arguments, edited in place: on a return of 1 the text is drawn with
  // the changed values.
  int16_t* a = r->a;
  DosPort port{};
  switch (row.op) {
    case 1: a[0] = row.a; break;
    case 2: a[1] = row.a; break;
    case 3: a[1] = static_cast<int16_t>(a[1] + row.a); break;
    case 4:
    case 6:
      a[0] = row.a;
      a[2] = row.b;
      break;
    case 5:
      a[1] = row.a;
      a[3] = row.b;
      break;
    case 7:
      // Columns 22 apart from 2 become row.a apart. With 16, an x of 46 is column 2 and moves to
      // 34.
      a[0] = static_cast<int16_t>(row.a * ((a[0] - 2) / 22) + 2);
      a[1] = static_cast<int16_t>(a[1] + row.b);
      break;
    // The same for columns 19 apart from 218: with a = 212 and b = 18, an x of 256 is column 2 and
    // moves to 248.
    case 8: a[0] = static_cast<int16_t>(row.b * ((a[0] - 218) / 19) + row.a); break;
    case 9: a[2] = row.a; break;
    case 10: a[2] = static_cast<int16_t>(dos_report_argument_colour(e, a[2])); break;
    case 11: {
      const int16_t human = static_cast<int16_t>(dos_report_word(e, gg::g_humanPlayer.base()));
      a[4] = static_cast<int16_t>(dos_report_nation_colour(e, human));
      a[2] = static_cast<int16_t>(a[2] + 1);
      a[3] = static_cast<int16_t>(a[3] + 1);
      break;
    }
    case 12:
      // The label is still drawn by the caller. It is measured here in its own font, so that the
      // value after it starts at its end.
      rep_text_port(&port, entry, r->font);
      s.pen_x = static_cast<int16_t>(a[0] + dos_text_width(&port, r->text));
      s.pen_y = a[1];
      s.pen_font = r->font < 1 ? 1 : r->font;
      s.pen_colour = static_cast<uint8_t>(row.a);
      // Lets several values follow one label, each starting where the last one ended.
      s.pen_continues = 1;
      s.pen_pending = 1;
      break;
    case 13:
      rep_text_port(&port, entry, r->font);
      // The shadow, one pixel to the right in colour 0, goes first; in the other order it would
      // cover the text.
      dos_draw_text_centred(e, &port, r->text, a[0] + 1, row.a, 0);
      dos_draw_text_centred(e, &port, r->text, a[0], row.a, static_cast<uint16_t>(a[2] & 255));
      return 0;
    case 14:
      // Ops 14 to 17 take their colours from the label box being drawn. Outside such a box the
      // arguments stay as they were.
      if (s.label_pending) a[4] = s.label_colour;
      break;
    case 15:
      // The lighter edge: colour 4 gives 12, while 12, already bright, gives 7.
      if (s.label_pending) a[4] = static_cast<int16_t>(s.label_colour < 8 ? s.label_colour + 8 : 7);
      break;
    case 16:
      // The darker edge: colour 12 gives 4, while 4, already dark, gives 8.
      if (s.label_pending) a[4] = static_cast<int16_t>(s.label_colour < 8 ? 8 : s.label_colour - 8);
      break;
    case 17:
      // Flips the brightness bit, so 4 becomes 12 and 12 becomes 4.
      if (s.label_pending) a[2] = static_cast<int16_t>(s.label_colour ^ 8);
      break;
    default: break;
  }
  return 1;
}

// Follows the same rule as rep_text_op_a: 1 leaves the drawing to the caller, 0 means the text is
// drawn, held or dropped. Ops 3 and 10 act as they do there.
int32_t rep_text_op_b(DosEngine* e, const RepTextRow& row, DosReplayDraw* r, DosBitmapEntry* entry) {
  DosReportState& s = e->report.state;
  int16_t* a = r->a;
  DosPort port{};
  switch (row.op) {
    case 3: a[1] = static_cast<int16_t>(a[1] + row.a); break;
    case 10: a[2] = static_cast<int16_t>(dos_report_argument_colour(e, a[2])); break;
    case 18:
      rep_text_port(&port, entry, r->font);
      if (dos_front_screen(e)->double_size && port.scale == 2) {
        // This copy is placed in doubled coordinates, which allows an offset of half a logical
        // pixel: a = 100 gives x 201, just right of the text at 100.
        dos_draw_text_half(e, &port, r->text, 2 * row.a + 1, 2 * a[1], 1);
        dos_draw_text_plain(e, &port, r->text, row.a, a[1], 0);
      } else {
        dos_draw_text_plain(e, &port, r->text, row.a, a[1] + 1, 0);
        dos_draw_text_plain(e, &port, r->text, row.a, a[1], static_cast<uint16_t>(a[2] & 255));
      }
      return 0;
    case 19:
      a[1] = static_cast<int16_t>(a[1] + row.a);
      // The row holds both values one lower than the arguments need: 303 and 15 become 304 and 16.
      a[2] = static_cast<int16_t>(row.b + 1);
      a[3] = static_cast<int16_t>(row.c + 1);
      a[4] = static_cast<int16_t>(dos_report_argument_colour(e, a[4]));
      break;
    case 20:
      a[0] = static_cast<int16_t>(a[0] + row.a);
      a[1] = static_cast<int16_t>(a[1] + row.b);
      a[2] = row.c;
      break;
    case 21:
      a[1] = dos_report_row_y(a[1], static_cast<int16_t>(dos_report_word(e, gg::g_scoreRowSpacing.base())));
      break;
    case 22: {
      // Uses the city last noted by rows_city, so that call has to come before this text.
      const uint8_t size = dos_report_byte(e, gg::g_cities.base() + 28u * s.names_city + 7u);
      // Slots are counted leftwards from 281 in steps of 24: an x of 233 is slot 2. A negative
      // answer means there is no place for it, and the text is dropped.
      const int32_t x = dos_report_slot_x(size, (281 - a[0]) / 24);
      if (x < 0) return 0;
      a[0] = static_cast<int16_t>(x);
      break;
    }
    case 23:
      // Held, not drawn: rows_city draws it once the city's owner is known. strncpy adds no zero
      // when the text fills all 159 characters, hence the next line.
      std::strncpy(s.names, r->text, 159);
      s.names[159] = 0;
      s.names_x = a[0];
      s.names_y = a[1];
      s.names_font = r->font < 1 ? 1 : r->font;
      s.names_pending = 1;
      return 0;
    case 24:
      rep_text_port(&port, entry, r->font);
      // Right-aligns the text at row.a: with 318, a text 50 wide starts at 268.
      a[0] = static_cast<int16_t>(row.a - dos_text_width(&port, r->text));
      a[2] = static_cast<int16_t>(dos_report_argument_colour(e, a[2]));
      break;
    case 25:
      a[3] = row.a;
      a[4] = row.b;
      break;
    default: break;
  }
  return 1;
}

// The PC-98 edition's own colours for a few of the texts it keeps.
void rep_text_pc98(DosEngine* e, DosReplayDraw* r) {
  // Runs after the table's op, so what it sets here replaces the op's colours and the pen's.
  DosReportState& s = e->report.state;
  int16_t* a = r->a;
  const uint16_t screen = s.kind->screen;
  // The test admits only colours 10 and 14, so the table is never indexed with another value.
  if (screen == 71 && r->probe >= 97 && r->probe <= 103 && (a[2] == 10 || a[2] == 14))
    a[2] = kDosReportPc98Colours[a[2]];
  if (screen == 75 && r->probe == 204) {
    if (a[4] == 8) a[4] = 1;
    else if (a[4] == 11) a[4] = 13;
  }
  if (r->place == 0x10181C4C) {
    // The label and the value written after it must change together.
    a[2] = 2;
    s.pen_colour = 2;
  }
  for (const uint32_t site : kRepPc98PenSites)
    if (r->place == site) s.pen_colour = 2;
  if (r->place == 0x10181D41) a[2] = 1;
  if (r->place == 0x10181EC9) a[4] = 4;
}

}  // namespace

// A number outside 0 to 7 gets colour 15. At double size the colour comes from dos_nation_colour,
// cut to its low four bits, otherwise from the reader's table 0.
int32_t dos_report_nation_colour(DosEngine* e, int32_t nation) {
  if (nation < 0 || nation > 7) return 15;
  if (dos_front_screen(e)->double_size) return dos_nation_colour(e, nation) & 15;
  return e->report.readers.table_word(0, static_cast<uint32_t>(nation));
}

int32_t dos_report_argument_colour(DosEngine* e, int32_t value) {
  // Values 16 to 23 stand for nations 0 to 7, so 18 asks for nation 2's colour. Other values keep
  // their low byte.
  if (value >= 16 && value <= 23) return dos_report_nation_colour(e, value - 16);
  return value & 255;
}

int32_t dos_report_text_hook(DosReplayDraw* r, DosBitmapEntry* entry, void* data) {
  DosEngine* e = static_cast<DosEngine*>(data);
  DosReportState& s = e->report.state;
  if (s.kind == nullptr) return 1;
  const uint16_t screen = s.kind->screen;
  // Tested before shown, so on these two screens text for the report's bitmap is dropped even
  // while the report is not showing.
  if ((screen == 120 || screen == 103) && dos_is_report_bitmap(e, entry)) return 0;
  if (!s.shown || screen == 67 || !rep_text_is_port(e, entry)) return 1;
  // Each text on the report's port ends the previous pen. This must come before the table search,
  // because op 12 sets the pen again.
  s.pen_pending = 0;
  int32_t keep = 1;
  if (const RepTextRow* row = rep_text_row(kRepTableA, std::size(kRepTableA), r->place))
    keep = rep_text_op_a(e, *row, r, entry);
  else if (const RepTextRow* row_b = rep_text_row(kRepTableB, std::size(kRepTableB), r->place))
    keep = rep_text_op_b(e, *row_b, r, entry);
  // A text already drawn or dropped has no arguments left to recolour.
  if (keep && dos_front_screen(e)->double_size) rep_text_pc98(e, r);
  return keep;
}

int32_t dos_report_pen_text(DosEngine* e, DosBitmapEntry* entry, const DrawRecord* record) {
  DosReportState& s = e->report.state;
  if (!s.pen_pending || record->string == 0) return 0;
  // At most 159 characters, so that the zeroed buffer still ends in a zero; the record's count
  // need not include one.
  const uint32_t count = record->count > 159 ? 159 : record->count;
  char raw[160]{};
  // A short read draws nothing and leaves the pen pending.
  if (count > 0 && e->report.readers.read(record->string, raw, count) != count) return 0;
  char text[160];
  dos_report_ascii(raw, text, 160);
  DosPort port{};
  rep_text_port(&port, entry, s.pen_font);
  const int32_t end = dos_draw_text_plain(e, &port, text, s.pen_x, s.pen_y, s.pen_colour);
  // A continuing pen moves to the end of this text for the next value; otherwise it serves once.
  if (s.pen_continues)
    s.pen_x = static_cast<int16_t>(end);
  else
    s.pen_pending = 0;
  return 1;
}

void dos_report_texts_call(DosEngine* e, const CallEvent* ev) {
  DosReportState& s = e->report.state;
  if (s.kind == nullptr) return;
  if (ev->hook == kHookDrawBeveledLabelBox) {
    if (ev->phase == 1 && s.shown) {
      // The label colour holds from the box's entry to its return, which is when ops 14 to 17 may
      // use it.
      s.label_pending = 1;
      s.label_colour = static_cast<uint8_t>(dos_report_argument_colour(e, dos_report_arg(e, ev, 6)));
    } else if (ev->phase == 2) {
      s.label_pending = 0;
    }
    return;
  }
  if (ev->hook != kHookDrawCenteredShadowedScreenText || ev->return_address != kRepTitleSite) return;
  if (ev->phase == 1) {
    if (!s.shown) return;
    // The title is copied on entry and drawn at the return, over whatever the call itself painted.
    dos_report_string(e, dos_report_arg_far(e, ev, 0), s.title);
    const int32_t font = e->report.readers.font(e, ev->return_address);
    s.title_font = font < 1 ? 1 : font;
    s.title_pending = 1;
    return;
  }
  DosBitmapEntry* entry = s.port_bitmap != 0 ? dos_bitmap_find(e, kDosBitmapKindBitmap, s.port_bitmap, 0) : nullptr;
  if (entry == nullptr || !s.title_pending || !rep_text_is_port(e, entry)) return;
  DosPort port{};
  rep_text_port(&port, entry, s.title_font);
  // The surface's width is in real pixels and the port draws in logical ones: 640 at scale 2 gives
  // 320. The floor of 1 also prevents a division by zero.
  const int32_t scale = port.scale < 1 ? 1 : port.scale;
  // The band is cleared to the report's colour first, then the title is written on it.
  dos_fill_rect(e, &port, 0, 2, entry->surface->width / scale, dos_font_height(s.title_font) + 1, s.colour);
  dos_draw_text_centred(e, &port, s.title, 160, 2, 15);
  s.title_pending = 0;
}
