// The ship's parts the DOS way: each part tile the game draws into its port becomes the DOS
// program's own part picture on its grid of 16-pixel cells, from DOCKER.PIC (through its EGA colour
// pairs on the 16-colour screen) or, on the PC-98 screen, DOCKER.SPC's frame of that part.
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/draw/dos_primitives.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/draw/dos_sheet.h"
#include "dos/leader/dos_space_module.h"
#include "dos/reports/dos_conquest.h"
#include "formats/dos/dosfmt_picture.h"
#include "game/game_globals.h"
#include "present/probe.h"

namespace {

// Return addresses of the two call sites in the game whose tiles are redrawn here; a tile drawn
// from any other place is left out.
constexpr uint32_t kSptAtFixed = 0x10700716, kSptAtPart = 0x1070055E;
constexpr int32_t kSptDocker = 43, kSptFixedPart = 5, kSptFixedX = 152, kSptFixedY = 88;

}  // namespace

// The game's cells are 24 pixels wide and high, counted from (-24, 20): (48, 68) gives column 72 /
// 24 = 3 and row 48 / 24 = 2. The replay filter maps part frames through this function too, so a
// frame falls on its part's cell.
void dos_space_grid(int32_t x, int32_t y, int32_t* column, int32_t* row) {
  // One coordinate out of range zeroes both results, so callers never get a negative cell.
  if (x < -24 || y < 20) {
    *column = 0;
    *row = 0;
    return;
  }
  *column = (x + 24) / 24;
  *row = (y - 20) / 24;
}

void dos_space_draw_tile(DosEngine* e, const CallEvent* ev) {
  DosSpaceState& s = e->space.state;
  const uint16_t tile = dos_call_arg_word(e, ev, 0);
  const uint16_t port_offset = dos_call_arg_word(e, ev, 1), port_segment = dos_call_arg_word(e, ev, 2);
  const int16_t x = static_cast<int16_t>(dos_call_arg_word(e, ev, 3));
  const int16_t y = static_cast<int16_t>(dos_call_arg_word(e, ev, 4));
  if ((uint32_t{port_segment} << 16 | port_offset) != gg::g_spaceshipPort.base() || s.port_bitmap == 0) return;
  DosBitmapEntry* entry = dos_bitmap_get(e, kDosBitmapKindBitmap, s.port_bitmap, 0, 1);
  if (dos_space_bitmap_tag(e, entry) != kDosSpacePortTag) return;
  // Set before the lookups below, which may return early: from here the provider swallows draws on
  // the port even when the tile's kind is not found. Emptying the list keeps handles noted for an
  // earlier tile from matching.
  s.tile_watch = 1;
  s.tile_count = 0;
  uint8_t tiles[20]{};
  if (e->space.source.read == nullptr || e->space.source.read(gg::g_spaceshipPartTiles.base(), tiles, 20) != 20)
    return;
  int32_t n = -1;
  // The part kind is the tile handle's index among ten little-endian words; the first match wins.
  for (int32_t k = 0; k < 10 && n < 0; ++k)
    if ((tiles[2 * k] | tiles[2 * k + 1] << 8) == tile) n = k;
  if (n < 0) return;
  DosPort port{};
  dos_bitmap_port(&port, entry);
  const bool doubled = dos_double_front(e);
  int32_t px = 0, py = 0;
  if (ev->return_address == kSptAtFixed) {
    // This call site has one part at one place, so the kind just found is replaced. A handle
    // absent from the table has already returned.
    n = kSptFixedPart;
    px = kSptFixedX;
    py = kSptFixedY;
  } else if (ev->return_address == kSptAtPart) {
    int32_t column = 0, row = 0;
    dos_space_grid(x, y, &column, &row);
    // DOS cells are 16 pixels: column 3, row 2 lands at (32, 40), while column 0 starts at -16,
    // left of the port's edge.
    px = static_cast<int16_t>(column * 16 - 16);
    py = static_cast<int16_t>(row * 16 + 8);
  } else {
    return;
  }
  if (doubled)
    dos_space_blit_part98(e, &port, n, px, py);
  else
    dos_space_blit_part(e, &port, n, px, py);
}

int32_t dos_space_blit_part(DosEngine* e, DosPort* port, int32_t n, int32_t x, int32_t y) {
  if (port == nullptr || port->surface == nullptr || n < 0 || n > 9) return 0;
  const DosPicture* docker = e->space.source.picture != nullptr ? e->space.source.picture(kSptDocker) : nullptr;
  if (docker == nullptr || docker->pixels == nullptr) return 0;
  DosPieceRect r{};
  if (!dos_space_part_rect(static_cast<uint32_t>(n), &r)) return 0;
  dos_surface_put_picture_part(e, port->surface, x, y, docker, &r);
  return 1;
}

int32_t dos_space_blit_part98(DosEngine*, DosPort* port, int32_t n, int32_t x, int32_t y) {
  if (port == nullptr || port->surface == nullptr || port->scale != 2 || n < 0) return 0;
  uint32_t size = 0;
  const uint8_t* data = dos_pc98_file("DOCKER.SPC", &size);
  DosSpriteSheet sheet{};
  if (data == nullptr || dos_pc98_sheet_parse(data, size, &sheet) != 0) return 0;
  int32_t w = 0, h = 0;
  dos_pc98_frame_size(&sheet, n, &w, &h);
  // n has no upper limit above, so a frame without a size ends the call as not drawn.
  if (w == 0 || h == 0) return 0;
  // The sheet is drawn in surface pixels: DOS (32, 40) becomes (64, 80) past the port's origin.
  dos_surface_draw_sprite(port->surface, &sheet, n, port->origin_x + 2 * x, port->origin_y + 2 * y);
  return 1;
}

void dos_space_launch_label(DosEngine* e, uint64_t time) {
  const DosSpaceState& s = e->space.state;
  if (s.port_bitmap == 0) return;
  DosBitmapEntry* entry = dos_bitmap_get(e, kDosBitmapKindBitmap, s.port_bitmap, 0, 1);
  if (dos_space_bitmap_tag(e, entry) != kDosSpacePortTag) return;
  DosPort port{};
  dos_bitmap_port(&port, entry);
  uint32_t length = 0;
  const uint8_t* table = e->space.source.table_copy != nullptr ? e->space.source.table_copy(66, 0, &length) : nullptr;
  char text[16]{};
  // Stopping at 15 characters leaves the last byte of the zeroed buffer as the terminator.
  for (uint32_t i = 0; table != nullptr && i < length && i < 15 && table[i] != 0; ++i) text[i] = static_cast<char>(table[i]);
  if (text[0] != 0) {
    port.font = 1;
    dos_draw_text_plain(e, &port, text, 256, 190, 0);
  }
  // The box is drawn even when the label is empty. The first form takes full-resolution pixels,
  // each number twice that of the second: 484 = 2 * 242.
  if (dos_double_front(e))
    dos_frame_rect(e, &port, 484, 376, 152, 18, 0);
  else
    dos_frame_box(e, &port, 242, 188, 76, 9, 0);
  dos_seq_notify(e->space.observer, e->space.observer_data, "space_launch_label", "O18:0AA8", time, 0);
}
