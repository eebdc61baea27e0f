// Code segment 11F0: the active-unit panel, the input flush and the human's square redraws. The
// panel draws a city's stored units through the nation's scratch slot 127, which holds one only
// for the length of its DrawUnitAt call.
#include "game/units/units_unit_panel.h"

#include "game/cities/cities_capture.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_screen_text.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_drawing.h"
#include "game/map/map_square_drawing.h"
#include "game/map/map_squares.h"
#include "game/map/map_status_window.h"
#include "game/map/map_strings.h"
#include "game/map/map_window.h"
#include "game/shell/shell_dialogs.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/units/units_goto.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

using game_words::s16;
using game_words::u16;

// The map height serves two purposes below: the stride of the column-by-column visibility table,
// and the first row number that is off the map.
constexpr int16_t kSquare = 32, kUnitPanelRows = kGgMapHeight;
constexpr uint16_t kUnitPanelFont = 1, kPromptColour = 14, kLineColour = 0;
constexpr uint16_t kMonoColour = 0, kPanelColour = 13;
constexpr uint16_t kUnitNames = 132, kTerrainNames = 133;
// 0xFF does triple duty: the type of a free slot, the end of a stack chain and a cleared goto
// column.
constexpr uint8_t kVeteran = 0x20, kFortified = 8, kNoUnit = 0xFF;
constexpr uint16_t kScratchSlot = 127;
// Byte offsets of two words inside a unit type's row, not word indexes.
constexpr uint32_t kTypeMoves = 4, kTypeTurns = 6;
constexpr uint16_t kRailroad = 0x10, kRoad = 0x08, kIrrigation = 0x02, kMine = 0x04, kPollution = 0x40;
constexpr uint16_t kNoCity = 0xFFFF;

// Address of a local lying that many bytes under BP in the emulated stack frame, so that called
// routines can write to it through a far pointer.
FarPtr unit_panel_local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
int16_t unit_panel_word_at(FarPtr p, uint32_t i) { return s16(vm_read16(vm_far_add(p, 2 * i))); }
FarPtr unit_panel_message() { return gg_addr(gg::g_messageText); }
FarPtr back_port() { return gg_addr(gg::g_statusBackPort); }
int16_t type_word(uint8_t type, uint32_t field) {
  return s16(vm_read16(gg_byte_addr(gg::g_unitTypes, type * gg::g_unitTypes.element_bytes + field)));
}

// The lines of the panel, each at the left margin and one text height below the last.
struct Lines {
  uint32_t from;
  int16_t x, y, h;
  // Drawing moves y on by one text height, so a line that is skipped leaves no gap and y ends up
  // just below the last line drawn.
  void draw(FarPtr text, int16_t at_x) {
    rt_call_caller_pops(DrawTextAtPortXY, from, text, u16(at_x), u16(y), kLineColour);
    y = s16(y + h);
  }
  void draw(FarPtr text) { draw(text, x); }
  // The text is built in the shared g_messageText: set starts it afresh, add extends it, and it
  // has to be drawn before the next set overwrites it.
  void set(FarPtr text) const { rt_call_caller_pops(rt16::strcpy, from, unit_panel_message(), text); }
  void add(FarPtr text) const { rt_call_caller_pops(rt16::strcat, from, unit_panel_message(), text); }
  void add_number(int16_t n) const {
    const FarPtr number = gg_addr(gg::g_numberTextBuffer);
    rt_call_caller_pops(rt16::itoa, from, u16(n), number, uint16_t{10});
    add(number);
  }
  void cut(int16_t width) const { rt_call_caller_pops(TruncateStringToWidth, from, unit_panel_message(), u16(width)); }
};

// The slot must hold a unit, because its type indexes the name list and the type table;
// DrawUnitInfoPanel tests this before calling.
void draw_unit(uint32_t from, uint16_t nation, uint16_t unit, int16_t left, int16_t right, int16_t y_start, int16_t h) {
  const UnitRecord u = unit_record(nation, unit);
  const uint8_t type = u.type();
  // The text width leaves four pixels free on either side.
  const int16_t w = s16(right - left - 8);
  Lines lines{from, s16(left + 4), y_start, h};
  lines.set(gg_addr(gg::g_qorAdjectives, nation));
  lines.cut(w);
  lines.draw(unit_panel_message());
  lines.draw(FarPtr{rt_call_caller_pops(GetIndCString, from, kUnitNames, uint16_t{type})});
  if ((u.status() & kVeteran) != 0) lines.draw(gg_addr(gg::g_strVeteran), s16(left + 8));

  // Moves are kept in thirds in a signed byte: 7 gives 2 whole moves, and the remainder 1 is added
  // after the thirds text.
  const int16_t m = static_cast<int8_t>(u.moves_left());
  const int16_t moves = s16(rt_call_caller_pops(ClampInt, from, u16(m / 3), uint16_t{0}, uint16_t{99}));
  lines.set(gg_addr(gg::g_strMovesHead));
  lines.add_number(moves);
  if (m % 3 != 0) {
    lines.add(gg_addr(gg::g_strMovesThirds));
    lines.add_number(s16(m % 3));
  }
  // Only types with a non-zero turns word show a range: the whole moves left now plus a full
  // allowance for each turn on the counter. With 2 moves left, an allowance of 8 and a counter of
  // 1, it reads 10.
  if (type_word(type, kTypeTurns) != 0) {
    lines.add(gg_addr(gg::g_strRangeHead));
    lines.add_number(s16(moves + type_word(type, kTypeMoves) * u.counter()));
    lines.add(gg_addr(gg::g_strRangeTail));
  }
  lines.draw(unit_panel_message());

  // The home city byte is signed: 255 is -1, no home city, not a city past the table.
  vm_write8(unit_panel_message(), 0);
  // The name is appended, which is why the message is emptied first; otherwise the moves line
  // would still stand in front of it.
  rt_call_caller_pops(AppendCityName, from, u16(static_cast<int8_t>(u.home_city())));
  lines.cut(w);
  lines.draw(unit_panel_message());

  const uint8_t x = u.x(), y = u.y();
  lines.set(gg_addr(gg::g_strTerrainHead));
  const uint16_t terrain = u16(rt_call_caller_pops(GetTerrainType, from, uint16_t{x}, uint16_t{y}));
  lines.add(FarPtr{rt_call_caller_pops(GetIndCString, from, kTerrainNames, terrain)});
  lines.add(gg_addr(gg::g_strTerrainTail));
  lines.draw(unit_panel_message());
  const uint16_t improvements = u16(rt_call_caller_pops(GetTileImprovements, from, uint16_t{x}, uint16_t{y}));
  // Railroad hides road and irrigation hides mine, while pollution is tested on its own. Bits 0x58
  // (railroad, road, pollution) therefore give two lines, railroad and pollution.
  if ((improvements & kRailroad) != 0) lines.draw(gg_addr(gg::g_strRailroad));
  else if ((improvements & kRoad) != 0) lines.draw(gg_addr(gg::g_strRoad));
  if ((improvements & kIrrigation) != 0) lines.draw(gg_addr(gg::g_strIrrigation));
  else if ((improvements & kMine) != 0) lines.draw(gg_addr(gg::g_strMine));
  if ((improvements & kPollution) != 0) lines.draw(gg_addr(gg::g_strPollution));

  // The pictures start four pixels under the last text line, wherever the optional lines left it.
  int16_t py = s16(lines.y + 4), px = s16(left + 2);
  const uint16_t city = u16(rt_call_caller_pops(FindCityAt, from, uint16_t{x}, uint16_t{y}));
  if (city != kNoCity) {
    const UnitRecord scratch = unit_record(nation, kScratchSlot);
    for (uint32_t k = 0; k < 2; ++k) {
      const uint8_t stored = city_record(city).stored_unit(k);
      if (stored == kNoUnit) continue;
      // The low six bits of the stored byte are the type and the top two are masked off, so 0x83
      // draws type 3.
      scratch.set_type(stored & 0x3Fu);
      scratch.set_status(kFortified);
      scratch.set_goto_x(kNoUnit);
      rt_call_caller_pops(DrawUnitAt, from, nation, kScratchSlot, u16(px), u16(py));
      // Freeing the slot straight after the drawing keeps searches of the nation's units from
      // finding a unit that does not exist.
      scratch.set_type(kNoUnit);
      px = s16(px + kSquare);
    }
  }
  // A ring is at most a nation's slots long: one that never comes back ends there.
  uint32_t links = 0;
  // The walk starts at the unit's neighbour, so the unit itself is not drawn. It ends at the 0xFF
  // marker, on coming back to the unit, or at the slot limit.
  for (uint8_t c = u.next_in_stack(); c != kNoUnit && c != unit && links < kGgUnitSlots;
       c = unit_record(nation, c).next_in_stack(), ++links) {
    rt_call_caller_pops(DrawUnitAt, from, nation, uint16_t{c}, u16(px), u16(py));
    px = s16(px + kSquare);
    // A new row begins once the next picture would start within 36 pixels of the right edge. With
    // left 0 and right 100, pictures go at 2 and 34, and 66 wraps back to 2.
    if (px >= right - 36) {
      py = s16(py + kSquare);
      px = s16(left + 2);
    }
  }
}

}  // namespace

uint32_t RedrawMapSquareIfSeenByHuman(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(RedrawMapSquareIfSeenByHuman), ret, [&](uint16_t) {
    // Squares are stored column by column, one byte each, with one bit per player: player 3 is
    // tested with mask 0x08.
    const uint8_t seen = gg_read8(gg::g_tileVisibility, static_cast<uint32_t>(s16(x) * kUnitPanelRows + s16(y)));
    if ((seen & (1u << (gg_word(gg::g_humanPlayer) & 0x0Fu))) != 0 || gg_word(gg::g_revealAll) != 0)
      rt_call_caller_pops(RedrawMapSquare, VM_FROM(RedrawMapSquareIfSeenByHuman), x, y);
  });
}

uint32_t RedrawUnitSquareIfVisibleToHuman(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(RedrawUnitSquareIfVisibleToHuman), ret, [&](uint16_t) {
    const uint16_t human = gg_word(gg::g_humanPlayer);
    const UnitRecord u = unit_record(nation, unit);
    // The human's own units pass without a test; another nation's needs the human's bit in the
    // unit's own seen_by mask. Neither the square's visibility nor g_revealAll is consulted here.
    if (nation != human && (u.seen_by() & (1u << (human & 0x0Fu))) == 0) return;
    rt_call_caller_pops(RedrawMapSquare, VM_FROM(RedrawUnitSquareIfVisibleToHuman), uint16_t{u.x()}, uint16_t{u.y()});
  });
}

uint32_t DrawUnitInfoPanel(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(DrawUnitInfoPanel), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawUnitInfoPanel);
    // The pair is recorded even when the panel then stays empty.
    gg_set_word(gg::g_unitPanelQor, nation);
    gg_set_word(gg::g_unitPanelUnit, unit);
    // The saved port pointer takes the four bytes under BP and the rectangle's four words the
    // eight below those, so the two do not overlap.
    const FarPtr kept = unit_panel_local(bp, 4), rect = unit_panel_local(bp, 12);
    rt_call_caller_pops(GetPort, from, kept);
    rt_call_caller_pops(SetGrPort, from, back_port());
    rt_call_caller_pops(GetStatusUnitRect, from, rect);
    const uint16_t colour = gg_read8(gg::g_uiColors, gg_word(gg::g_monochromeMode) != 0 ? kMonoColour : kPanelColour);
    rt_call_caller_pops(DrawSunkenPanel, from, rect, colour);
    rt_call_caller_pops(SetQorFont, from, kUnitPanelFont);
    const uint16_t dc = u16(vm_read16(vm_far_add(gg_read32(gg::g_graf), 2)));
    // The previous font is kept so that it can be selected back before the back port is released.
    const uint16_t kept_font = SelectObject(dc, gg_read16(gg::g_qorFonts, gg_word(gg::g_currentFontIndex)));

    // A free slot's type, 255, has no row in the type table: the panel of a slot that holds no
    // unit (the one the status window repaints before the first unit is shown, or a unit lost since)
    // stays empty, as for no nation.
    const bool shows = s16(nation) != -1 && (unit == kEndOfTurnPrompt || unit_record(nation, unit).type() != kNoUnit);
    // The order of the tests matters: nation -1 has no records, and the prompt's 128 is one past
    // the last slot, so both are settled before a record is read.
    if (shows) {
      const int16_t h = s16(rt_call_caller_pops(GetPortTextHeight, from));
      const int16_t left = unit_panel_word_at(rect, 0), top = unit_panel_word_at(rect, 1), right = unit_panel_word_at(rect, 2);
      if (unit == kEndOfTurnPrompt) {
        const int16_t x = s16(left + 14), y = s16(top + 4 + 10);
        // The prompt's position is stored in globals as well as used here; its three lines follow
        // at one text height each, for example at y 14, 26 and 38 for top 0 and height 12.
        gg_set_word(gg::g_endOfTurnTextX, u16(x));
        gg_set_word(gg::g_endOfTurnTextY, u16(y));
        int16_t at = y;
        for (const GameGlobal* text : {&gg::g_strEndOfTurn1, &gg::g_strEndOfTurn2, &gg::g_strEndOfTurn3}) {
          rt_call_caller_pops(DrawTextAtPortXY, from, gg_addr(*text), u16(x), u16(at), kPromptColour);
          at = s16(at + h);
        }
      } else {
        draw_unit(from, nation, unit, left, right, s16(top + 4), h);
      }
    }

    SelectObject(dc, kept_font);
    const FarPtr client = vm_far_add(gg_addr(gg::g_statusWindowPort), 10);
    // Source and destination are the same rectangle, so the finished panel is copied in one go to
    // the place where it was drawn.
    rt_call_caller_pops(CopyPortToWindow, from, back_port(), gg_addr(gg::g_statusWindowPort), client, client);
    rt_call_caller_pops(ForgetGrPort, from, back_port());
    rt_call_caller_pops(SetGrPort, from, gg_addr(gg::g_mapOffscreenPort));
    // The caller's port comes back last, after the map's offscreen port has been set in between.
    rt_call_caller_pops(SetCurrentPort, from, vm_read32(kept));
  });
}

uint32_t IsMapSquareOnScreen(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(IsMapSquareOnScreen), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(IsMapSquareOnScreen);
    // The row is unsigned, so -1 arrives as 65535 and this one comparison rejects rows off either
    // end. Only AL carries the answer; the high byte of AX is left as it was.
    if (y >= kUnitPanelRows) {
      vm_set_al(0);
      return uint32_t{vm_regs.ax};
    }
    // Only the column is wrapped, as rows do not join up. The offset from the view's left edge
    // then becomes pixels less the scroll: 3 columns with a scroll of 10 give 86.
    const int16_t dx = s16(rt_call_caller_pops(WrapMapX, from, u16(s16(x) - s16(gg_word(gg::g_mapViewLeft)))));
    const int16_t px = s16(dx * kSquare - s16(gg_word(gg::g_mapScrollX)));
    const int16_t py = s16((s16(y) - s16(gg_word(gg::g_mapViewTop))) * kSquare - s16(gg_word(gg::g_mapScrollY)));
    const auto on = static_cast<uint8_t>(
        rt_call_caller_pops(IsRectOnMapScreen, from, u16(px), u16(py), u16(kSquare), u16(kSquare)));
    vm_set_al(on);
    return uint32_t{vm_regs.ax};
  });
}

uint32_t FlushInputEvents(uint32_t ret) {
  return fr_framed(VM_FN(FlushInputEvents), ret, [](uint16_t) {
    for (const GameGlobal* g : {&gg::g_mouseX, &gg::g_mouseY, &gg::g_mouseHwnd, &gg::g_middleButtonDown,
                                &gg::g_mouseButtonDown, &gg::g_rightButtonDown})
      gg_set_word(*g, 0);
    const FarPtr msg = gg_addr(gg::g_msg);
    // The final 1 removes each message as it is read, and none is dispatched, so no window
    // procedure acts on it. Messages outside the two ranges stay queued.
    while (PeekMessage(msg, 0, 0x100, 0x108, 1) != 0) {
    }
    while (PeekMessage(msg, 0, 0x200, 0x209, 1) != 0) {
    }
    // Resetting the count is enough to empty the queue; the entries themselves are not touched.
    gg_set_word(gg::g_keyQueueCount, 0);
  });
}
