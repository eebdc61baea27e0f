// The play screen's unit blink, the map palette at the return to the map, and the nuclear blast.
#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_cycle.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/draw/dos_style_sheets.h"
#include "dos/play/dos_play_overlays.h"
#include "formats/dos/dosfmt_picture.h"
#include "game/game_globals.h"
#include "present/probe.h"

namespace {

// The picture numbers here go to sources.picture, which may answer null, so each use checks the
// result before reading it.
constexpr int32_t kBlinkSp256 = 145;
constexpr int32_t kBlinkFirstBack = 109;
constexpr int32_t kBlinkBack3A = 115;
constexpr int32_t kBlastPicture = 90;
constexpr int32_t kBlastFrames = 28;
// A frame is 44 pixels square but the picture's grid steps by 45, which leaves one separating line
// before each frame.
constexpr int32_t kBlastSide = 44;

// Unit number 128 means no unit, since real units run from 0 to 127; only then does the panel have
// a blink byte worth changing.
bool blink_end_of_turn_shown(const DosUnitPanel& u) { return u.valid && u.nation >= 0 && u.unit == 128; }

// Redraws the panel only when the byte changes, so a repeated phase costs nothing.
void blink_store_byte(DosEngine* e, uint8_t b) {
  DosAplayModule& m = e->aplay;
  if (m.unit.blink_byte == b) return;
  m.unit.blink_byte = b;
  if (m.status_allocated) dos_aplay_draw_status(e, &m.status_surface, &m.nation, &m.unit);
}

// -1 marks that no tile has been counted yet; dos_aplay_nuke_frame draws nothing until
// dos_aplay_nuke_count has replaced it.
void blast_clear(DosAplayBlast* b) {
  *b = DosAplayBlast{};
  b->frame_index = -1;
}

}  // namespace

int32_t dos_aplay_palette_file(int32_t government, int32_t advance_bit) {
  // Tested first because 3 / 2 is 1, which would give government 3 the files of government 2.
  if (government == 3) return kBlinkBack3A;
  // Governments go in pairs with two files each: 4 or 5 with the bit set gives 2 * 2 + 1 = 5, so
  // file 114. Government 7 with the bit set gives 7, which is out of range, so -1.
  const int32_t i = 2 * (government / 2) + advance_bit;
  return i >= 0 && i <= 6 ? kBlinkFirstBack + i : -1;
}

void dos_aplay_blink_start(DosEngine* e, const CallEvent* c) {
  const int32_t nation = dos_aplay_arg(e, c, 0, nullptr);
  const int32_t unit = dos_aplay_arg(e, c, 1, nullptr);
  // The arguments are unsigned words, so a negative number arrives as a large one and is refused
  // here too. 128 passes, as the blink with no unit.
  if (nation > 7 || unit > 128) return;
  int16_t x = -1, y = -1;
  if (unit < 128) {
    uint8_t record[3] = {};
    // Each nation has 128 records of 12 bytes, 1536 in all: nation 2, unit 5 lies at 3072 + 60 =
    // 3132. Only the first three bytes are needed, for the position in bytes 1 and 2.
    const FarPtr at =
        vm_far(gg::g_units.segment, gg::g_units.offset + static_cast<uint32_t>(nation * 1536 + unit * 12));
    if (!dos_aplay_read(e, at, record, sizeof record)) {
      dos_aplay_count(e, kAplayBadRead);
      return;
    }
    x = record[1];
    y = record[2];
  }
  dos_unit_blink_start(e, static_cast<int16_t>(nation), static_cast<int16_t>(unit), x, y, c->virtual_us);
  dos_aplay_count(e, kAplayBlinkStarts);
  // Shows the lit phase at once instead of waiting for the next frame. It must follow the start
  // call, because the apply step works from e->blink.
  dos_aplay_blink_apply(e, 1);
}

// Phase 1 is the lit one, any other the resting one. With unit 128 the blink lives in the status
// panel's byte; otherwise it is a square of the small map, lit in colour 15.
void dos_aplay_blink_apply(DosEngine* e, int32_t phase) {
  DosAplayModule& m = e->aplay;
  const DosUnitBlink& b = e->blink;
  if (b.unit == 128) {
    if (blink_end_of_turn_shown(m.unit)) blink_store_byte(e, phase == 1 ? 7 : 0);
  } else {
    int32_t colour = 15;
    // The lit phase has written 15 over the copied cell, so the resting colour is worked out again
    // from the game's own map and terrain table.
    if (phase != 1) {
      colour = -1;
      uint8_t ptr[4] = {};
      if (dos_aplay_read(e, gg::g_lpScreenBuffer.base(), ptr, 4)) {
        if (b.x >= 0 && b.y >= 0 && b.x < 80 && b.y < 50) {
          // The far pointer is stored offset first, then segment. Map rows lie 320 bytes apart, so
          // x 10, y 3 is 970 bytes on; the mask keeps the sum inside the segment.
          const FarPtr screen = vm_far(static_cast<uint32_t>(ptr[2] | ptr[3] << 8),
                                       (static_cast<uint32_t>(ptr[0] | ptr[1] << 8) + 320u * b.y + b.x) & 0xFFFFu);
          uint8_t terrain_colour = 0;
          uint16_t terrain = 0;
          if (dos_aplay_read(e, screen, &terrain_colour, 1) &&
              dos_aplay_read_word(e, vm_far(gg::g_terrainByMapColor.segment, gg::g_terrainByMapColor.offset + 2u * terrain_colour), &terrain))
            colour = terrain == 10 ? 1 : 2;
          else
            dos_aplay_count(e, kAplayBadRead);
        }
      } else {
        dos_aplay_count(e, kAplayBadRead);
      }
      // Reached when a read failed or the position is off the map. An off-map square gets 2 here,
      // but dos_aplay_set_cell then ignores it.
      if (colour < 0) {
        const bool in = b.x >= 0 && b.y >= 0 && b.x < 80 && b.y < 50;
        colour = in && m.small_map.cells[b.y][b.x] == 1 ? 1 : 2;
      }
    }
    dos_aplay_set_cell(e, b.x, b.y, colour);
  }
  dos_aplay_count(e, kAplayBlinkPhases);
}

void dos_aplay_frame(DosEngine* e, uint64_t time) {
  if (!e->blink.active) return;
  const int32_t busy = e->aplay.readers.busy ? e->aplay.readers.busy() : 0;
  // The phase is applied only when the blink reports a step, so frames between steps leave the
  // surfaces alone.
  if (dos_unit_blink_phase(e, time, busy)) dos_aplay_blink_apply(e, e->blink.phase);
}

void dos_aplay_mirror_core_blink(DosEngine* e, uint32_t colour) {
  DosAplayModule& m = e->aplay;
  if (!blink_end_of_turn_shown(m.unit)) return;
  // While the module runs its own blink for unit 128, the core's is only counted; following both
  // would make the byte jump between two rhythms.
  if (e->blink.active && e->blink.unit == 128) {
    dos_aplay_count(e, kAplayBlinkCore);
    return;
  }
  // 7 stands in when the colour table can't be read.
  uint8_t first = 7;
  if (!dos_aplay_read(e, gg::g_egaToSystemColor.base(), &first, 1)) first = 7;
  uint8_t b = 7;
  // A zero in the low 24 bits counts as dark. So does a colour whose high byte is 1, the Windows
  // palette-index form, when its index equals the table's first entry: with first at 7, 0x01000007
  // gives 0.
  if ((colour & 0xFFFFFFu) == 0 || ((colour >> 24) == 1 && (colour & 0xFFFFu) == first)) b = 0;
  m.unit.blink_byte = b;
  dos_aplay_count(e, kAplayBlinks);
  if (m.status_allocated) dos_aplay_draw_status(e, &m.status_surface, &m.nation, &m.unit);
}

void dos_aplay_map_palette(DosEngine* e) {
  DosAplayModule& m = e->aplay;
  uint16_t human = 0;
  const int32_t human_read = dos_aplay_read_word(e, gg::g_humanPlayer.base(), &human);
  if (dos_sixteen_colours(e)) {
    dos_aplay_count(e, kAplayPalEga);
    return;
  }
  // The word is signed in the game, so a value such as 0xFFFF becomes -1 and is refused rather
  // than used as an index.
  const int32_t n = static_cast<int16_t>(human);
  if (!human_read || n > 7 || n < 0) {
    dos_aplay_count(e, kAplayPalNone);
    return;
  }
  uint16_t government = 0, advances = 0;
  bool ok = dos_aplay_read_word(e, vm_far(gg::g_government.segment, gg::g_government.offset + 2u * n), &government);
  int32_t bit = 0;
  if (ok && n > 0) {
    // Each nation has 10 bytes of advances and the second word is wanted: nation 3 is read at
    // offset 2 + 30 = 32. Nation 0 skips this and keeps bit 0.
    ok = dos_aplay_read_word(e, vm_far(gg::g_qorKnownAdvances.segment, gg::g_qorKnownAdvances.offset + 2u + 10u * n), &advances);
    bit = (advances >> 4) & 1;
  }
  const int32_t file = ok ? dos_aplay_palette_file(static_cast<int16_t>(government), bit) : -1;
  const DosPicture* base = m.sources.picture(kBlinkSp256);
  const DosPicture* chosen = file >= 0 ? m.sources.picture(file) : nullptr;
  if (file < 0 || !base || !chosen) {
    dos_aplay_count(e, kAplayPalNone);
    return;
  }
  static DosPalette wanted;
  // The record is static to stay off the stack, so it must be emptied of the previous call's
  // colours first.
  wanted = DosPalette{};
  dos_palette_from_pictures_pair(e, &wanted, base, chosen);
  const uint8_t* have = e->frame.back.palette.rgb;
  // Entries 96 to 127 are left out, so a difference there alone doesn't count as a change. A match
  // returns before the cycles are restarted.
  if (std::memcmp(wanted.rgb, have, 96 * 3) == 0 && std::memcmp(wanted.rgb + 128 * 3, have + 128 * 3, 128 * 3) == 0) {
    dos_aplay_count(e, kAplayPalSame);
    return;
  }
  dos_set_palettes_restart_cycles(e, dos_colour_cycles(e), &e->frame.back.palette, base, chosen);
  dos_aplay_count(e, kAplayPalBack);
}

void dos_aplay_return_to_map(DosEngine* e, uint64_t time) {
  // The palette comes first because the fade started below is given the back palette that this
  // call may replace.
  dos_aplay_map_palette(e);
  if (dos_sixteen_colours(e) && dos_return_fade_kind(e) != -1) dos_request_return_fade(e, 0);
  dos_return_fade_start(e, &e->frame.back.palette, &e->frame.front.palette, time);
}

// ---- the nuclear blast

void dos_aplay_blast_forget(DosEngine* e) {
  // Makes the next dos_aplay_nuke parse the file again; a running blast keeps its count and place.
  e->aplay.blast.sheet_parsed = 0;
  e->aplay.blast.sheet = DosSpriteSheet{};
}

void dos_aplay_nuke_start(DosEngine* e) {
  DosAplayModule& m = e->aplay;
  // A blast still on screen loses its overlay before its record is emptied.
  if (m.blast.active) dos_aplay_element_clear(e, 2);
  dos_aplay_count(e, kAplayNukes);
  blast_clear(&m.blast);
  m.blast.active = 1;
}

void dos_aplay_nuke_count(DosEngine* e) {
  DosAplayBlast& b = e->aplay.blast;
  if (!b.active) return;
  // The first 28 tiles show frames 0 to 27, then the last seven repeat: tile 28 gives 21, tile 34
  // gives 27, tile 35 gives 21 again.
  b.frame_index = static_cast<int16_t>(b.tile_count < kBlastFrames ? b.tile_count : b.tile_count % 7 + 21);
  // The count stops at the top of its 16-bit range instead of wrapping to a negative frame.
  if (b.tile_count != 32767) b.tile_count += 1;
}

int32_t dos_aplay_nuke(DosEngine* e, int32_t frame) {
  DosAplayModule& m = e->aplay;
  DosAplayBlast& b = m.blast;
  // Parsed once and kept in the blast record, so each new blast, which empties that record, parses
  // it afresh.
  if (!b.sheet_parsed) {
    uint32_t size = 0;
    const uint8_t* data = dos_pc98_file("NUKE1.SPC", &size);
    if (!data || dos_pc98_sheet_parse(data, size, &b.sheet) != 0) return 0;
    b.sheet_parsed = 1;
  }
  if (frame < 0 || frame >= b.sheet.count) return 0;
  DosSurface& s = m.blast_surface;
  if (!m.blast_allocated) {
    dos_surface_alloc(&s, 88, 88, 0);
    m.blast_allocated = 1;
  } else if (s.width != 88 || s.height != 88) {
    dos_surface_resize(&s, 88, 88);
  }
  s.scale = 2;
  for (int32_t row = 0; row < 88; ++row) std::memset(s.pixels + row * s.pitch, 0, 88);
  dos_pc98_draw_frame(&b.sheet, frame, s.pixels, s.pitch, 88, 88, 0, 0);
  // Moves the sprite's colours up by 16, so 5 becomes 21, while 0 stays 0 for the empty pixels.
  for (int32_t i = 0; i < 88 * 88; ++i)
    if (s.pixels[i]) s.pixels[i] = static_cast<uint8_t>(s.pixels[i] + 16);
  dos_surface_dirty(&s, 0, 0, 88, 88);
  return 1;
}

void dos_aplay_nuke_frame(DosEngine* e, const CallEvent* c) {
  DosAplayModule& m = e->aplay;
  DosAplayBlast& b = m.blast;
  if (!b.active || b.frame_index < 0) return;
  int32_t ok_off = 0, ok_seg = 0;
  // Arguments 6 and 7 are the offset and segment of a rectangle whose first two words, left and
  // top, place the blast in the map window.
  const uint16_t off = dos_aplay_arg(e, c, 6, &ok_off);
  const uint16_t seg = dos_aplay_arg(e, c, 7, &ok_seg);
  uint16_t left = 0, top = 0;
  const FarPtr rect = vm_far(seg, off);
  if (!ok_off || !ok_seg || rect == 0 || !dos_aplay_read_word(e, rect, &left) ||
      !dos_aplay_read_word(e, vm_far(seg, (off + 2u) & 0xFFFFu), &top)) {
    dos_aplay_count(e, kAplayNukeUnread);
    return;
  }
  // This branch leaves palette_set alone, so dos_aplay_nuke_end has no palette to bring back.
  if (dos_double_front(e)) {
    if (!dos_aplay_nuke(e, b.frame_index)) {
      dos_aplay_count(e, kAplayNukePicMissing);
      return;
    }
    dos_aplay_count(e, kAplayNukeFrames);
    b.offset_x = static_cast<int16_t>(left);
    b.offset_y = static_cast<int16_t>(top);
    b.frame_ready = 1;
    dos_aplay_show_nuke(e);
    return;
  }
  const DosPicture* pic = m.sources.picture(kBlastPicture);
  // The last frame, 27, starts at column 271 and row 136; with 44 pixels each way it ends at 315
  // by 180, the least size accepted.
  if (!pic || !pic->pixels || pic->width < 315 || pic->height < 180) {
    dos_aplay_count(e, kAplayNukePicMissing);
    return;
  }
  DosSurface& s = m.blast_surface;
  if (!m.blast_allocated) {
    dos_surface_alloc(&s, kBlastSide, kBlastSide, 0);
    m.blast_allocated = 1;
  } else if (s.width != kBlastSide || s.scale != 1) {
    // The surface is shared with the 88-pixel frames of the other branch, so it may still have
    // their size and scale.
    dos_surface_resize(&s, kBlastSide, kBlastSide);
  }
  s.scale = 1;
  // Seven frames to a row: frame 9 is column 2 of row 1, so its pixels begin at 91, 46.
  const int32_t col = 45 * (b.frame_index % 7) + 1, row = 45 * (b.frame_index / 7) + 1;
  const bool sixteen = dos_sixteen_colours(e) != 0;
  for (int32_t y = 0; y < kBlastSide; ++y)
    for (int32_t x = 0; x < kBlastSide; ++x) {
      const uint8_t v = pic->pixels[(row + y) * pic->width + col + x];
      s.pixels[y * s.pitch + x] = sixteen ? dos_picture_ega_colour(pic, v, col + x, row + y) : v;
    }
  dos_surface_dirty(&s, 0, 0, kBlastSide, kBlastSide);
  dos_aplay_count(e, kAplayNukeFrames);
  b.offset_x = static_cast<int16_t>(left);
  b.offset_y = static_cast<int16_t>(top);
  b.frame_ready = 1;
  // Done once per blast. The flag also tells dos_aplay_nuke_end that the map palette must be
  // restored.
  if (!b.palette_set && !sixteen) {
    dos_palette_from_picture_range(e, &e->frame.back.palette, pic);
    dos_aplay_count(e, kAplayNukePalettes);
    b.palette_set = 1;
  }
  dos_aplay_show_nuke(e);
}

void dos_aplay_show_nuke(DosEngine* e) {
  DosAplayModule& m = e->aplay;
  DosWindowPlacement p{};
  // A visible_count of -1, too many rectangles to list, hides the blast just as a covered window
  // does.
  if (m.blast.frame_ready && m.blast_allocated && dos_aplay_place(e, gg::g_mapWindowPort.base(), &p, nullptr) &&
      p.shown && !p.minimised && p.width > 0 && p.height > 0 && p.visible_count > 0) {
    dos_aplay_element_set(e, 2, &m.blast_surface, p, kDosAplayBlastKey, 2, 0, m.blast.offset_x, m.blast.offset_y);
    return;
  }
  dos_aplay_element_clear(e, 2);
}

void dos_aplay_nuke_end(DosEngine* e, uint64_t time) {
  DosAplayModule& m = e->aplay;
  if (!m.blast.active) return;
  dos_aplay_element_clear(e, 2);
  if (m.blast.palette_set) {
    static DosPalette before;
    // Copied before dos_aplay_map_palette overwrites the back palette, so that the fade gets the
    // blast's colours as well as the map's.
    before = e->frame.back.palette;
    dos_aplay_map_palette(e);
    dos_request_return_fade(e, 2);
    dos_return_fade_start(e, &e->frame.back.palette, &before, time);
    dos_aplay_count(e, kAplayNukeReturns);
  }
  // Last, because palette_set is still needed above.
  blast_clear(&m.blast);
}
