// The play screen's status panel records: the texts and tiles the core draws while its panel
// functions run, the active unit's stack read from the game, and the status surface's size.
#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/draw/dos_base_pieces.h"
#include "dos/play/dos_play_overlays.h"
#include "game/game_globals.h"
#include "present/core_events.h"
#include "w16/gdi/w16_draw_record.h"

namespace {

// Gathers what the status panel shows into two staging records and publishes each one whole, so
// the drawing reads only finished records. Texts and tiles are staged first;
// dos_aplay_finish_nation_panel then copies the nation's record to m.nation, and
// dos_aplay_read_unit_panel adds the game's unit data and copies the other to m.unit.
// dos_aplay_redraw_status fits the surface to the window before it draws from the published pair.
constexpr int32_t kPanelCityBytes = 28;
constexpr int32_t kPanelCities = 128;
constexpr int32_t kPanelTypeBytes = 22;
constexpr int32_t kPanelTypes = 28;

FarPtr panel_unit_address(int32_t nation, int32_t unit) {
  // A nation's block is 1536 bytes, 128 units of 12: nation 2, unit 5 lies 3072 + 60 = 3132 bytes
  // in.
  return vm_far(gg::g_units.segment, gg::g_units.offset + static_cast<uint32_t>(nation * 1536 + unit * 12));
}

// The type comes from a raw game byte, so one above 27 gives 0 instead of reading past the table's
// 28 rows.
uint8_t panel_domain(const uint8_t* types, int32_t type) { return type <= 27 ? types[type * kPanelTypeBytes + 2] : 0; }

}  // namespace

void dos_aplay_capture_text(DosEngine* e, int32_t unit_panel, const WindowEvent* w) {
  DosAplayModule& m = e->aplay;
  const DrawRecord* d = w->draw;
  uint8_t* count = unit_panel ? &m.unit_staging.text_count : &m.nation_staging.text_count;
  const int32_t capacity = unit_panel ? 12 : 3;
  if (*count >= capacity) {
    dos_aplay_count(e, kAplayTextsDropped);
    return;
  }
  char* slot = unit_panel ? m.unit_staging.texts[*count] : m.nation_staging.texts[*count];
  const uint32_t n = std::min<uint32_t>(d->count, 63);
  const uint32_t got = n ? e->aplay.readers.read(d->string, reinterpret_cast<uint8_t*>(slot), n) : 0;
  // The terminator goes after what was really read: 20 bytes got of 40 asked end the string at
  // slot[20]. An empty text still takes up a slot.
  slot[std::min(got, n)] = 0;
  *count += 1;
  dos_aplay_count(e, kAplayTexts);
}

void dos_aplay_note_tile(DosEngine* e, const CallEvent* c) {
  DosAplayModule& m = e->aplay;
  // Tiles count only inside the nation panel's function and outside the unit panel's.
  if (m.nest_nation == 0 || m.nest_unit != 0) return;
  const uint16_t tile = dos_aplay_arg(e, c, 0, nullptr);
  if (tile == 0) return;
  if (m.nest_palace > 0) {
    const int32_t x = static_cast<int16_t>(dos_aplay_arg(e, c, 3, nullptr));
    // Tested before the division, which rounds toward zero and would put a tile up to 13 pixels
    // left of the base into column 0. A tile 30 pixels right of it lands in column 2.
    if (x < m.palace_x_base) return;
    const int32_t index = (x - m.palace_x_base) / 14;
    if (index > 8) return;
    m.nation_staging.palace[index] = tile;
    dos_aplay_count(e, kAplayTilesPalace);
    return;
  }
  uint8_t shapes[16] = {};
  if (!dos_aplay_read(e, gg::g_statusIconShapes.base(), shapes, sizeof shapes)) return;
  // Eight little-endian handles: the first four are the levels of icon a, the rest those of icon
  // b, so a match at k = 6 sets level_b to 2.
  for (int32_t k = 0; k < 8; ++k) {
    if (static_cast<uint16_t>(shapes[2 * k] | shapes[2 * k + 1] << 8) != tile) continue;
    if (k < 4) {
      m.nation_staging.icon_a = tile;
      m.nation_staging.level_a = static_cast<uint8_t>(k);
    } else {
      m.nation_staging.icon_b = tile;
      m.nation_staging.level_b = static_cast<uint8_t>(k - 4);
    }
    dos_aplay_count(e, kAplayTilesIcon);
    return;
  }
}

void dos_aplay_finish_nation_panel(DosEngine* e) {
  DosAplayModule& m = e->aplay;
  uint16_t peace = 0;
  m.nation_staging.peace_turns = dos_aplay_read_word(e, gg::g_peaceTurns.base(), &peace) ? static_cast<int16_t>(peace) : 0;
  m.nation_staging.valid = 1;
  m.nation = m.nation_staging;
}

void dos_aplay_read_unit_panel(DosEngine* e) {
  DosAplayModule& m = e->aplay;
  DosUnitPanel& u = m.unit_staging;
  u.valid = 1;
  uint16_t human = 0;
  u.human = dos_aplay_read_word(e, gg::g_humanPlayer.base(), &human) ? static_cast<int16_t>(human) : 0;
  // Unit 128 stands for the end-of-turn lines. The byte is 7 in blink phase 1 and 0 otherwise, and
  // stays as staged when no blink runs for it.
  if (u.unit == 128 && e->blink.active && e->blink.unit == 128) u.blink_byte = e->blink.phase == 1 ? 7 : 0;
  if (u.nation >= 0 && u.nation <= 7 && u.unit >= 0 && u.unit <= 127) {
    uint8_t record[12] = {};
    static uint8_t types[kPanelTypes * kPanelTypeBytes];
    static uint8_t cities[kPanelCities * kPanelCityBytes];
    // One failed read skips the veteran flag, the stored units and the stack, but the panel is
    // still published with its texts.
    if (!dos_aplay_read(e, panel_unit_address(u.nation, u.unit), record, sizeof record) ||
        !dos_aplay_read(e, gg::g_unitTypes.base(), types, sizeof types) ||
        !dos_aplay_read(e, gg::g_cities.base(), cities, sizeof cities)) {
      dos_aplay_count(e, kAplayBadRead);
    } else {
      u.veteran = (record[0] >> 5) & 1;
      for (int32_t i = 0; i < kPanelCities; ++i) {
        const uint8_t* c = cities + i * kPanelCityBytes;
        if (c[6] == 255 || c[4] != record[1] || c[5] != record[2]) continue;
        for (int32_t k = 0; k < 2; ++k) {
          const uint8_t b = c[26 + k];
          if (b == 255) continue;
          const uint8_t type = b & 0x3F;
          // Status 8 and goto 255 are made up here: status_icon then draws picture 29 over the
          // unit and no G. The low six bits are the type, so 0x45 is type 5.
          u.stored[u.stored_count++] = DosUnitEntry{type, 8, 255, panel_domain(types, type)};
        }
        break;
      }
      int32_t next = record[10];
      // Byte 10 links to the next unit. The walk ends at a link above 127 or back at the active
      // unit, and the limit of 128 stops a ring that never returns to it.
      while (next >= 0 && next <= 127 && next != u.unit && u.stack_count < 128) {
        uint8_t other[12] = {};
        if (!dos_aplay_read(e, panel_unit_address(u.nation, next), other, sizeof other)) {
          dos_aplay_count(e, kAplayBadRead);
          break;
        }
        u.stack[u.stack_count++] = DosUnitEntry{other[3], other[0], other[6], panel_domain(types, other[3])};
        next = other[10];
      }
    }
  }
  m.unit = u;
}

void dos_aplay_size_status(DosEngine* e, int32_t w, int32_t h) {
  DosAplayModule& m = e->aplay;
  // Half the window rounded up, at least 80 by 40: w = 200 gives 100, w = 150 gives 80. The form's
  // scale then multiplies this into pixels.
  const int32_t W = w + 1 < 160 ? 80 : (w + 1) / 2;
  const int32_t H = h + 1 < 80 ? 40 : (h + 1) / 2;
  const DosScreenForm* form = dos_base_pieces_form(e);
  const uint8_t scale = form->scale;
  const int32_t pw = scale * W, ph = scale * H;
  DosSurface& s = m.status_surface;
  if (m.status_allocated && s.width == pw && s.height == ph && s.scale == scale) return;
  if (m.status_allocated)
    dos_surface_resize(&s, pw, ph);
  else
    dos_surface_alloc(&s, pw, ph, 0);
  m.status_allocated = 1;
  s.scale = scale;
  s.screen_colours = form->overlay_colours;
  if (m.nation.valid || m.unit.valid) dos_aplay_draw_status(e, &s, &m.nation, &m.unit);
}

void dos_aplay_redraw_status(DosEngine* e) {
  DosAplayModule& m = e->aplay;
  DosWindowPlacement p{};
  if (dos_aplay_place(e, gg::g_statusWindowPort.base(), &p, nullptr) && p.width > 0 && p.height > 0)
    dos_aplay_size_status(e, p.width, p.height);
  else if (!m.status_allocated)
    dos_aplay_size_status(e, 160, 330);
  dos_aplay_draw_status(e, &m.status_surface, &m.nation, &m.unit);
  dos_aplay_count(e, kAplayStatusDraws);
}
