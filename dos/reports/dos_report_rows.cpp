// What the reports draw of their own over the game's port: the city lists' names and citizens, the
// status lines' pen, the advisor's portrait and the historian's miniature palace.
#include <cstring>

#include "dos/core/draw/dos_text.h"
#include "dos/core/dos_engine.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/core/seq/dos_elements.h"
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

// These are return addresses. A hooked routine is called from many places, and a call matters here
// only when it returns to a listed one.
constexpr uint32_t kRowsCitySites[] = {0x1018214D, 0x10180D25, 0x10181E35, 0x10800BED,
                                       0x1040137B, 0x11880F0D, 0x118813BA};
constexpr uint32_t kRowsPeopleSites[] = {0x10308391, 0x103083E4, 0x10308455, 0x103084A5};
// Of the seven city sites only these two start a citizens' row; the other five just get the
// replica 97 switch.
constexpr uint32_t kRowsAttitudeCity = 0x10181E35, kRowsTopFiveCity = 0x10800BED;
constexpr uint32_t kRowsPortrait = 0x1018259F, kRowsPalacePiece = 0x10881D84;

bool rows_in(uint32_t v, const uint32_t* list, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (list[i] == v) return true;
  return false;
}


// The report port's cache entry when it is the report's.
DosBitmapEntry* rows_port_entry(DosEngine* e) {
  const DosReportState& s = e->report.state;
  if (s.port_bitmap == 0) return nullptr;
  DosBitmapEntry* entry = dos_bitmap_find(e, kDosBitmapKindBitmap, s.port_bitmap, 0);
  // A cache hit alone proves nothing, as the handle could name another bitmap; only data pointing
  // at port_marker make the entry the report's.
  return entry != nullptr && dos_bitmap_data(e, entry) == &e->report.port_marker ? entry : nullptr;
}

int32_t rows_font(DosEngine* e, uint32_t site) {
  const int32_t f = e->report.readers.font(e, site);
  return f < 1 ? 1 : f;
}

void rows_city(DosEngine* e, const CallEvent* ev) {
  DosReportState& s = e->report.state;
  if (!s.shown) return;
  // -1 means nothing is saved. Without the test a second entry before the return would save the
  // forced 1 and lose the real state.
  if (s.saved_97 == -1) {
    s.saved_97 = static_cast<int8_t>(dos_replica_active(e, 97));
    dos_set_replica_active(e, 97, 1);
  }
  if (ev->return_address != kRowsAttitudeCity && ev->return_address != kRowsTopFiveCity) return;
  s.names_city = dos_report_arg(e, ev, 0);
  // rows_citizen staggers rows by this count, so it must advance before the row's first tile.
  if (ev->return_address == kRowsAttitudeCity) s.row_counter = static_cast<int16_t>(s.row_counter + 1);
  // Tells rows_citizen to work out spacing afresh and to place the next tile from the row's base,
  // not from the previous tile.
  s.new_row = 1;
  s.citizens = 0;
  if (ev->return_address != kRowsTopFiveCity) return;
  // Op 23 in rep_text_op_b held this text back, because the colour depends on the owner and the
  // city becomes known only with this call.
  DosBitmapEntry* entry = s.names_pending ? rows_port_entry(e) : nullptr;
  if (entry != nullptr) {
    // City records are 28 bytes long: city 3's owner is read at 3 * 28 + 11 = 95 from the base. An
    // owner above 7 gets colour 15.
    const uint8_t owner = dos_report_byte(e, gg::g_cities.base() + 28u * s.names_city + 11u);
    DosPort port{};
    dos_bitmap_port(&port, entry);
    port.font = static_cast<uint16_t>(s.names_font);
    dos_draw_text_centred(e, &port, s.names, s.names_x, s.names_y,
                          static_cast<uint16_t>(owner > 7 ? 15 : dos_report_nation_colour(e, owner)));
  }
  // Cleared even when the port was not found, so a held text can't appear beside a later city.
  s.names_pending = 0;
}

void rows_screen_text(DosEngine* e, const CallEvent* ev) {
  DosReportState& s = e->report.state;
  const uint32_t at = ev->return_address;
  if (at == 0x10181E6C) {
    s.row_y = static_cast<int16_t>(dos_report_arg(e, ev, 3));
    return;
  }
  if (at != 0x10182287 && at != 0x101822F1 && at != 0x101823EE) return;
  // Nothing is drawn here. The pen fields tell dos_report_pen_text where and how to write the next
  // text record.
  s.pen_pending = 1;
  s.pen_colour = 15;
  s.pen_continues = 0;
  s.pen_y = static_cast<int16_t>(dos_report_arg(e, ev, 3));
  s.pen_font = rows_font(e, at);
  if (at == 0x10182287) {
    s.status_pending = 0;
    // This site's value starts at a fixed column, so its label is not measured.
    s.pen_x = 172;
    return;
  }
  char text[160];
  // The full string was kept when the game began to truncate it; here it is fitted again, by the
  // width of the DOS font.
  const bool status = at == 0x101823EE && s.status_pending;
  if (status)
    std::memcpy(text, s.status, sizeof text);
  else
    dos_report_string(e, dos_report_arg_far(e, ev, 0), text);
  // This port serves only to measure the text in the pen's font.
  DosPort port{};
  dos_port_init(&port, &dos_front_screen(e)->pages[1], 0);
  port.font = static_cast<uint16_t>(s.pen_font);
  if (status) dos_fit_text(&port, text, s.status_width);
  s.status_pending = 0;
  // The value begins where the label ends: a label at 10 that is 40 wide puts the pen at 50.
  s.pen_x = static_cast<int16_t>(static_cast<int16_t>(dos_report_arg(e, ev, 2)) + dos_text_width(&port, text));
}

void rows_portrait(DosEngine* e, DosPort* port, uint16_t tile) {
  DosReportState& s = e->report.state;
  // Set before the search, so it holds even when no advisor shape matches the tile.
  s.portrait = 2;
  for (uint32_t i = 0; i < 4; ++i) {
    uint8_t b[2]{};
    if (e->report.readers.read(gg::g_advisorShapes.base() + 2 * i, b, 2) != 2) return;
    if ((b[0] | b[1] << 8) != tile) continue;
    if (dos_front_screen(e)->double_size) {
      // For i = 2 this asks for picture 183, or 187 with the player flag. Without such a picture
      // the advisor is drawn by the general routine at the same place.
      const DosPiece* piece = dos_base_picture_hi(e, static_cast<int32_t>((dos_report_player_flag(e) ? 185 : 181) + i));
      if (piece != nullptr) {
        dos_draw_picture_clipped(e, port, 278, 2, piece);
        return;
      }
    }
    dos_report_draw_advisor(e, dos_back_screen(e), static_cast<int32_t>(i), port, 278, 2);
    return;
  }
}

void rows_citizen(DosEngine* e, DosPort* port, uint16_t tile, int16_t tile_x, uint32_t at) {
  DosReportState& s = e->report.state;
  const bool attitude = s.kind->screen == 70;
  if (!attitude && s.kind->screen != 74) return;
  // Alternates between 0 and 4: row 1 gives 0, row 2 gives 4, row 3 gives 8 & 7 = 0.
  const int32_t k = (s.row_counter * 4 - 4) & 7;
  const int32_t base_x = attitude ? 80 + k : 48, origin = attitude ? 100 + k : 24;
  const int32_t y = attitude ? s.row_y - 3 : s.row_y + 10;
  const int32_t width_limit = attitude ? 198 : 250, group_limit = attitude ? 124 : 160;
  int32_t x;
  if (s.new_row) {
    const int32_t size = dos_report_byte(e, gg::g_cities.base() + 28u * s.names_city + 7u);
    // Crowded rows are squeezed. On screen 70 a city of 20 needs 280 > 198, so step is 198 / 20 =
    // 9, and 140 > 124 makes group 6; a city of 14 keeps 14 and 7.
    s.step = static_cast<int16_t>(size > 0 && 14 * size > width_limit ? width_limit / size : 14);
    s.group = static_cast<int16_t>(size > 0 && 7 * size > group_limit ? group_limit / size : 7);
    s.new_row = 0;
    x = base_x + (tile_x - origin) / 2;
  } else {
    // A tile exactly one step after the last moves on by group; half of any extra gap is added.
    // With step 14 and group 7, a distance of 24 gives 5 + 7 = 12.
    x = (tile_x - s.last_tile_x - s.step) / 2 + s.last_x + s.group;
  }
  s.last_tile_x = tile_x;
  s.last_x = static_cast<int16_t>(x);
  dos_draw_element(e, port, static_cast<int16_t>(x), static_cast<int16_t>(y), tile);
  if (at != 0x10308455) return;
  // Read once, at the city's first counted citizen; the first that many citizens are then
  // recoloured.
  if (s.citizens == 0) s.unhappy = static_cast<int16_t>(dos_report_word(e, gg::g_unhappyOverflow.base()));
  // The area is 12 by 14, so x + 11 and y + 13 are its last column and row; one that crosses the
  // clip is left alone.
  if (s.citizens < s.unhappy && x >= 0 && y >= 0 && x + 11 <= port->clip_right && y + 13 <= port->clip_bottom)
    dos_port_recolour(e, port, x, y, 12, 14, 5, 12);
  s.citizens = static_cast<int16_t>(s.citizens + 1);
}

void rows_tile(DosEngine* e, const CallEvent* ev) {
  DosReportState& s = e->report.state;
  const uint32_t at = ev->return_address;
  if (!s.shown || at == 0x11E806D8 || at == 0x10308521 || s.port_bitmap == 0) return;
  const uint32_t port_record = dos_report_arg_far(e, ev, 1);
  if (port_record == 0) return;
  // The offset wraps within its 64K segment without a carry into the upper half: offset 0xFFF0 +
  // 26 becomes 0x000A.
  if (dos_report_word(e, (port_record & 0xFFFF0000u) | ((port_record + 26u) & 0xFFFFu)) != s.port_bitmap) return;
  DosBitmapEntry* entry = rows_port_entry(e);
  if (entry == nullptr) return;
  // Set for a tile from whatever site reaches the report's port, before the site is examined.
  s.tile_drawn = 1;
  DosPort port{};
  dos_bitmap_port(&port, entry);
  const uint16_t tile = dos_report_arg(e, ev, 0);
  const int16_t tile_x = static_cast<int16_t>(dos_report_arg(e, ev, 3));
  if (at == kRowsPortrait) {
    rows_portrait(e, &port, tile);
  } else if (rows_in(at, kRowsPeopleSites, std::size(kRowsPeopleSites))) {
    rows_citizen(e, &port, tile, tile_x, at);
  } else if (at == kRowsPalacePiece && s.palace_capture) {
    const int32_t dx = tile_x - s.palace_x0;
    // Nine slots of 14 pixels: dx 28 falls in slot 2. A later tile in the same slot replaces the
    // earlier one.
    if (dx >= 0 && dx < 126) s.palace[dx / 14] = static_cast<int16_t>(tile);
  }
}

}  // namespace

// Answers 1 for city, text and truncation events from known sites. Centred text, tiles and the
// palace answer 0 even when they change the state.
int32_t dos_report_rows_call(DosEngine* e, const CallEvent* ev) {
  DosReportState& s = e->report.state;
  if (s.kind == nullptr) return 0;
  const bool entry = ev->phase == 1;
  switch (ev->hook) {
    case kHookProcessCity:
      if (!rows_in(ev->return_address, kRowsCitySites, std::size(kRowsCitySites))) return 0;
      if (entry) {
        // Entry forces replica 97 on; the matching return below restores what was saved and marks
        // it empty again.
        rows_city(e, ev);
      } else if (s.saved_97 >= 0) {
        dos_set_replica_active(e, 97, s.saved_97);
        s.saved_97 = -1;
      }
      return 1;
    case kHookDrawScreenText:
      if (!entry) return 0;
      rows_screen_text(e, ev);
      return ev->return_address == 0x10181E6C || ev->return_address == 0x10182287 ||
             ev->return_address == 0x101822F1 || ev->return_address == 0x101823EE;
    case kHookDrawCenteredScreenText:
      if (entry && ev->return_address == 0x10800BE2 && s.shown)
        s.row_y = static_cast<int16_t>(static_cast<int16_t>(dos_report_arg(e, ev, 3)) - 3);
      return 0;
    case kHookTruncateStringToLogicalWidth:
      if (!entry || ev->return_address != 0x101823DA) return 0;
      // Copied on entry, while the string is still whole.
      dos_report_string(e, dos_report_arg_far(e, ev, 0), s.status);
      s.status_width = static_cast<int16_t>(dos_report_arg(e, ev, 2));
      s.status_pending = 1;
      return 1;
    case kHookDrawTile:
      if (entry) rows_tile(e, ev);
      return 0;
    case kHookDrawMiniPalace:
      if (entry) {
        if (s.kind->screen == 123 && s.shown) {
          // rows_tile records palace tiles only between this entry and the return. The slots are
          // zeroed so that one without a tile reads 0.
          s.palace_capture = 1;
          s.palace_x0 = static_cast<int16_t>(dos_report_arg(e, ev, 2));
          s.palace_y0 = static_cast<int16_t>(dos_report_arg(e, ev, 3));
          std::memset(s.palace, 0, sizeof s.palace);
        }
      } else if (s.palace_capture) {
        // Cleared before the port is looked up, so capture ends even when there is nothing to draw
        // on.
        s.palace_capture = 0;
        if (DosBitmapEntry* port_entry = rows_port_entry(e)) {
          DosPort port{};
          dos_bitmap_port(&port, port_entry);
          dos_report_draw_bars(e, &port, 128, static_cast<uint16_t>(dos_host_to_dos(s.palace_y0) - 9), s.palace);
        }
      }
      return 0;
    default: return 0;
  }
}
