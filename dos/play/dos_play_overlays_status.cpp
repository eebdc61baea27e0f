// The play screen's status panel drawn from its records: the nation panel above, the unit panel or
// the end-of-turn lines below, in the DOS layout at half the window's size or in the PC-98 layout
// at full resolution.
#include <algorithm>
#include <cstring>

#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/dos_engine.h"
#include "dos/core/seq/dos_elements.h"
#include "dos/draw/dos_base_pieces.h"
#include "dos/draw/dos_piece.h"
#include "dos/draw/dos_primitives.h"
#include "dos/play/dos_play_overlays.h"
#include "present/pres_translit.h"

namespace {

// Paints both halves of the panel into one surface, whose scale picks the layout: 2 for PC-98,
// anything else for DOS. dos_aplay_draw_status clears the surface, draws the nation half and adds
// the unit half when at least 40 rows are available. Texts, elements and pictures use coordinates
// that the port's scale doubles, while the PC-98 fills and bevels are given in full pixels, hence
// 78 there for 39 in the DOS layout. The small helpers also report what they place through the
// draw-note callback.
constexpr int32_t kStatusEndTurnTable = 41;
constexpr int32_t kStatusVeteranTable = 42;
constexpr int32_t kStatusMoreTable = 43;
constexpr int32_t kStatusUnitSheet = 10;

void status_note(DosEngine* e, int32_t kind, int32_t x, int32_t y, int32_t colour, int32_t value, const char* text) {
  DosAplayModule& m = e->aplay;
  if (!m.draw_note) return;
  // The note lives on the stack for the length of the callback, which gets an empty string in
  // place of a null text.
  DosAplayDrawNote n{kind, x, y, colour, value, text ? text : ""};
  m.draw_note(m.draw_note_data, &n);
}

void status_text(DosEngine* e, DosPort* port, const char* text, int32_t x, int32_t y, int32_t colour) {
  if (!text[0]) return;
  dos_draw_text_plain(e, port, text, x, y, static_cast<uint16_t>(colour));
  status_note(e, kAplayNoteText, x, y, colour, 0, text);
}

// A core text as display text; drawn only when something is left.
void status_core_text(DosEngine* e, DosPort* port, const char* text, int32_t x, int32_t y, int32_t colour) {
  char shown[192];
  // Terminated beforehand, so a conversion that writes nothing leaves an empty text, which
  // status_text neither draws nor notes.
  shown[0] = 0;
  pres_text_to_ascii(text, static_cast<int32_t>(std::strlen(text)), shown, sizeof shown);
  status_text(e, port, shown, x, y, colour);
}

// A row of the DOS data's text tables, at most 63 characters.
void status_data_row(DosEngine* e, DosPort* port, int32_t table, uint32_t row, int32_t x, int32_t y, int32_t colour) {
  uint32_t length = 0;
  const uint8_t* t = e->aplay.sources.text(table, row, &length);
  if (!t || length == 0) return;
  char line[64];
  // The row is handled by its length and gets its terminator only in this copy.
  const uint32_t n = std::min<uint32_t>(length, 63);
  std::memcpy(line, t, n);
  line[n] = 0;
  status_text(e, port, line, x, y, colour);
}

void status_element(DosEngine* e, DosPort* port, int32_t x, int32_t y, uint16_t handle) {
  dos_draw_element(e, port, static_cast<int16_t>(x), static_cast<int16_t>(y), handle);
  status_note(e, kAplayNoteElement, x, y, 0, handle, nullptr);
}

void status_picture(DosEngine* e, DosPort* port, int32_t x, int32_t y, int32_t sheet, int32_t n) {
  const DosPiece* piece = dos_style_picture(e, sheet, n);
  if (piece) dos_draw_picture_clipped(e, port, x, y, piece);
  // The note is sent even when the picture is missing.
  status_note(e, kAplayNotePicture, x, y, sheet, n, nullptr);
}

// The work letter of a unit's status bits; none when no row matches.
const char* status_work_letter(const DosUnitEntry& u) {
  const uint8_t s = u.status;
  if ((s & 0x80) && (s & 0x02)) return "P";
  if ((s & 0x80) && (s & 0x40)) return "F";
  if (s & 0x80) return "M";
  if (s & 0x40) return u.type == 0 ? "I" : "?";
  if (s & 0x02) return "R";
  return nullptr;
}

void status_letter_pc98(DosEngine* e, DosPort* port, const char* letter, int32_t x, int32_t y, int32_t colour) {
  DosPort moved;
  int32_t hx = 0, hy = 0;
  // The offset port reaches odd pixels that doubled coordinates can't. The first pass, in colour
  // 17, sits one pixel to the right as a shadow: x = 4 puts it at 19 and the letter at 18, drawn
  // second to stay on top.
  dos_port_offset(&moved, port, 2 * x + 11, 2 * y + 10, &hx, &hy);
  dos_draw_text_plain(e, &moved, letter, hx, hy, 17);
  dos_port_offset(&moved, port, 2 * x + 10, 2 * y + 10, &hx, &hy);
  dos_draw_text_plain(e, &moved, letter, hx, hy, static_cast<uint16_t>(colour));
  status_note(e, kAplayNoteText, 2 * x + 10, 2 * y + 10, colour, 0, letter);
}

void status_nation_dos(DosEngine* e, DosPort* port, const DosNationPanel* p) {
  dos_draw_panel(e, &e->frame.back, port, 0, 0, 80, 39);
  dos_fill_rect(e, port, 3, 2, 74, 11, 11);
  if (!p->valid) return;
  // Two pixels a turn, up to 60: 20 turns draw 40, and 30 or more fill the bar. One turn or less
  // draws none.
  if (p->peace_turns > 1) dos_fill_rect(e, port, 3, 2, std::min(2 * p->peace_turns, 60), 2, 15);
  dos_draw_line(e, port, 3, 13, 76, 13, 2);
  for (int32_t i = 0; i < 9; ++i)
    if (p->palace[i]) status_element(e, port, 8 + 7 * i, -1, p->palace[i]);
  const int32_t lines = std::min<int32_t>(p->text_count, 3);
  for (int32_t i = 0; i < lines; ++i) {
    // Fewer than three lines start one row lower: two lines stand at 23 and 31, three at 15, 23
    // and 31.
    const int32_t r = p->text_count < 3 ? i + 1 : i;
    status_core_text(e, port, p->texts[i], 2, 8 * r + 15, 0);
  }
  if (p->icon_a) status_element(e, port, 48, 22, p->icon_a);
  if (p->icon_b) status_element(e, port, 56, 22, p->icon_b);
}

void status_nation_pc98(DosEngine* e, DosPort* port, const DosNationPanel* p) {
  dos_fill_pixels(e, port, 0, 0, 160, 78, 18);
  dos_draw_bevel(e, port, 0, 0, 159, 77, 18, 31);
  dos_fill_pixels(e, port, 6, 4, 148, 22, 25);
  if (!p->valid) return;
  if (p->peace_turns > 1) dos_fill_pixels(e, port, 6, 4, std::min(4 * p->peace_turns, 120), 4, 21);
  dos_fill_pixels(e, port, 6, 25, 148, 2, 24);
  // Starts at 1: this layout leaves out the first palace column, which the DOS layout draws.
  for (int32_t i = 1; i < 9; ++i)
    if (p->palace[i]) status_element(e, port, 8 + 7 * i, 0, p->palace[i]);
  const int32_t lines = std::min<int32_t>(p->text_count, 3);
  for (int32_t i = 0; i < lines; ++i) {
    const int32_t r = p->text_count < 3 ? i + 1 : i;
    // The colour follows the row, not the line's index: with two lines the first is 31 and the
    // second, on row 2, is 16.
    status_core_text(e, port, p->texts[i], 2, 8 * r + 15, r < 2 ? 31 : 16);
  }
  // Here the captured handle only tells that an icon is present, and its level picks the picture:
  // level 2 of icon a is 191, of icon b 195.
  const struct {
    uint16_t icon;
    uint8_t level;
    int32_t first, x;
  } icons[2] = {{p->icon_a, p->level_a, 189, 120}, {p->icon_b, p->level_b, 193, 132}};
  for (const auto& ic : icons) {
    if (!ic.icon) continue;
    const int32_t n = ic.first + (ic.level & 3);
    const DosPiece* piece = dos_base_picture_hi(e, n);
    if (!piece) continue;
    DosPort moved;
    int32_t hx = 0, hy = 0;
    dos_port_offset(&moved, port, ic.x, 44, &hx, &hy);
    dos_draw_picture_clipped(e, &moved, hx, hy, piece);
    status_note(e, kAplayNotePiece, ic.x, 44, 0, n, nullptr);
  }
}

// The unit panel's values in the DOS layout (0) and the PC-98 layout (1): the letters' colour over
// the second nation's units and the others', the status bits that earn a letter, the text's ink and
// the rows' left edge.
// The PC-98 layout draws the end-of-turn line's first row in fixed colours (lit when the blink byte is
// 7), the DOS layout in the blink byte; doubled: the PC-98 pieces' own drawings.
struct StatusLayout {
  int32_t letter_second, letter_other;
  uint8_t work_bits;
  int32_t ink, left;
  int32_t end_turn_lit, end_turn_dim;  // -1: the blink byte
  uint8_t doubled;
};
// 0xC3 adds bit 0x01 to the DOS layout's 0xC2, so that bit earns an S in the PC-98 layout; the DOS
// layout recolours the icon instead.
constexpr StatusLayout kStatusLayouts[2] = {{9, 15, 0xC2, 0, 8, -1, -1, 0}, {25, 29, 0xC3, 16, 4, 29, 16, 1}};

void status_icon(DosEngine* e, DosPort* port, const DosUnitEntry& u, int32_t nation, int32_t human, int32_t x,
                 int32_t y, const StatusLayout& layout) {
  if (u.type > 27 || nation > 7 || nation < 0) return;
  const bool doubled = layout.doubled != 0;
  const int32_t c = nation == 1 ? layout.letter_second : layout.letter_other;
  // Each nation has a run of 32 pictures after the first 64: nation 2, type 5 is picture 133.
  status_picture(e, port, x, y, kStatusUnitSheet, nation * 32 + u.type + 64);
  // Every letter goes to the same spot, so where several apply the later one is drawn over the
  // earlier: F, then G, then the work letter.
  auto letter = [&](const char* l) {
    if (doubled) {
      status_letter_pc98(e, port, l, x, y, c);
    } else {
      dos_draw_text_shadow(e, port, l, x + 4, y + 7, static_cast<uint16_t>(c));
      status_note(e, kAplayNoteText, x + 4, y + 7, c, 0, l);
    }
  };
  // Bit 8 wins over bit 4: a unit with both gets the picture and no F.
  if (u.status & 8) {
    if (doubled) {
      DosPort moved;
      int32_t hx = 0, hy = 0;
      dos_port_offset(&moved, port, 2 * x - 3, 2 * y - 3, &hx, &hy);
      status_picture(e, &moved, hx, hy, kStatusUnitSheet, 29);
    } else {
      status_picture(e, port, x, y, kStatusUnitSheet, 29);
    }
  } else if (u.status & 4) {
    letter("F");
  }
  // A goto_x of 255 means no destination. The G appears only on the human player's units.
  if (nation == human && u.goto_x != 255) letter("G");
  const uint8_t work = layout.work_bits;
  if ((u.status & work) && u.domain != 1) {
    // The S is tested first: status 0x81 shows S in the PC-98 layout but M in the DOS layout.
    const char* l = doubled && (u.status & 1) ? "S" : status_work_letter(u);
    if (l) letter(l);
    if (doubled)
      dos_frame_rect(e, port, 2 * x, 2 * y, 30, 30, 18);
    else
      dos_frame_box(e, port, x - 1, y - 1, 15, 15, 7);
  }
  // Must come last, as it works on the pixels of the finished icon, letters included.
  if (!doubled && (u.status & 1)) {
    dos_port_recolour(e, port, x, y, 16, 16, 5, 7);
    dos_port_recolour(e, port, x, y, 16, 16, 8, 7);
  }
}

// Both layouts' unit panel below the nation panel; bottom is H (DOS) or a (PC-98).
void status_unit(DosEngine* e, DosPort* port, const DosUnitPanel* u, int32_t bottom, const StatusLayout& layout) {
  if (layout.doubled) {
    dos_fill_pixels(e, port, 0, 78, 160, 2 * bottom - 78, 18);
    dos_draw_bevel(e, port, 0, 78, 159, 2 * bottom - 79, 18, 31);
  } else {
    dos_draw_panel(e, &e->frame.back, port, 0, 39, 80, bottom - 39);
  }
  if (!u->valid || u->nation > 7) return;
  const int32_t ink = layout.ink;
  if (u->unit == 128) {
    // With blink byte 7 the PC-98 row is 29, else 16. The DOS layout holds -1 for both and so uses
    // the byte itself, 7 or 0.
    const int32_t fixed = u->blink_byte == 7 ? layout.end_turn_lit : layout.end_turn_dim;
    const int32_t first = fixed >= 0 ? fixed : u->blink_byte;
    status_data_row(e, port, kStatusEndTurnTable, 0, 4, 66, first);
    status_data_row(e, port, kStatusEndTurnTable, 1, 4, 78, ink);
    status_data_row(e, port, kStatusEndTurnTable, 2, 4, 86, ink);
    return;
  }
  for (int32_t i = 0; i < u->text_count; ++i) {
    // The veteran row takes the place of the third text, on the same line: 41 + 8 * 2 = 57.
    if (i == 2 && u->veteran)
      status_data_row(e, port, kStatusVeteranTable, 0, layout.left, 57, ink);
    else
      status_core_text(e, port, u->texts[i], 4, 41 + 8 * i, ink);
  }
  const int32_t left = layout.left;
  // Icons begin four below the last text: three texts put the first row at 69.
  int32_t x = left, y = 41 + 8 * u->text_count + 4;
  // At most two stored units are drawn, and x isn't reset after them, so the stack goes on along
  // the same row.
  for (int32_t i = 0; i < u->stored_count && i < 2; ++i) {
    status_icon(e, port, u->stored[i], u->nation, u->human, x, y, layout);
    x += 16;
  }
  int32_t drawn = 0;
  // Either left edge gives four icons a row (8, 24, 40, 56 or 4, 20, 36, 52). With bottom 165 and
  // a start at 69 there are five rows, the last at 133.
  while (drawn < u->stack_count && y < bottom - 16) {
    status_icon(e, port, u->stack[drawn], u->nation, u->human, x, y, layout);
    ++drawn;
    x += 16;
    if (x > 64) {
      x = left;
      y += 16;
    }
  }
  // Reached with units left over only when the rows ran out, so this text marks a cut stack.
  if (drawn < u->stack_count) status_data_row(e, port, kStatusMoreTable, 0, 74, bottom - 8, ink);
}

}  // namespace

void dos_aplay_draw_status(DosEngine* e, DosSurface* s, const DosNationPanel* nation, const DosUnitPanel* unit) {
  if (!s || !s->pixels) return;
  DosPort port;
  dos_port_init(&port, s, s->scale == 2 ? 2 : 1);
  const int32_t S = s->height;
  if (port.scale == 2) {
    dos_fill_pixels(e, &port, 0, 0, s->width, S, 18);
    status_nation_pc98(e, &port, nation);
    // The surface is measured in pixels and the unit panel in doubled units, hence the half.
    if (S / 2 >= 40) status_unit(e, &port, unit, S / 2, kStatusLayouts[1]);
  } else {
    dos_fill_background(e, &e->frame.back, &port, 0, 0, s->width, S);
    status_nation_dos(e, &port, nation);
    if (S >= 40) status_unit(e, &port, unit, S, kStatusLayouts[0]);
  }
}
