// Code segment 10E8: sprite shapes, colour tables, advisor portraits, the spaceship reset and the
// government's newspaper.
#include "game/world/world_new_game.h"

#include "game/ai/ai_leaders.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_pictures.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_strings.h"
#include "game/map/map_tiles.h"
#include "game/scenes/scenes_newspaper.h"
#include "game/shell/shell_setup.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;

namespace {

// Prepares the game's pictures and colours, and also clears a nation's spaceship and puts a change
// of government in the newspaper. ExtractGameSpriteShapes cuts tiles from g_picturePort into the
// global shape tables and reads the key colours off the same sheet. InitGameColorTables then
// matches colours to palette entries and recolours each slot's unit tiles, so it must run after
// the tiles and key colours exist. LoadAdvisors works on a port of its own and replaces what an
// earlier call left behind. Results go to the game's globals, while rectangles and the advisors'
// port live in the emulated stack frame.
constexpr uint16_t kReportSheet = 202, kReportSheetFirst = 72, kPortraitFirst = 72, kPortraitPicture = 400;
constexpr int16_t kKeyRow = 399, kPortraitTop = 161, kPortraitWidth = 53, kPortraitHeight = 96;
constexpr uint32_t kNewspaperCallReturn = 0x10E83363;  // the watched call at 10E8:335E
constexpr uint16_t kGovernmentList = 141;
constexpr uint32_t kUnitPictures = 28, kNewGameSlots = 8, kSlotStride = 32, kFirstUnitPicture = 64;
// Above the largest possible distance, 3 * 255 * 255 = 195075, so the first palette entry tried
// always replaces it.
constexpr uint32_t kNoDistance = 1000000;
constexpr uint8_t kEgaToSystem[16] = {0, 4, 2, 6, 1, 5, 3, 7, 248, 252, 250, 254, 249, 253, 251, 255};
// Each value is an index into kEgaToSystem, not a colour in itself: entry 3 holds 4, and
// kEgaToSystem[4] is 1.
constexpr uint8_t kSixteenColourUi[16] = {15, 14, 12, 4, 5, 1, 9, 3, 10, 2, 6, 14, 7, 8, 8, 0};

// The pieces of the sheet: cut in this order, row by row, into consecutive groups.
struct Cutter {
  uint32_t from;
  // An 8-byte scratch rectangle in the caller's frame, overwritten by each cut, so the Cutter must
  // not outlive that frame.
  FarPtr rect;
  // Takes a position and a size, but SetRect wants the far edges, hence the sums: x 640 with width
  // 32 gives left 640 and right 672. The source is g_picturePort whatever port was loaded last.
  uint16_t cut(int16_t x, int16_t y, int16_t w, int16_t h) const {
    SetRect(rect, x, y, s16(x + w), s16(y + h));
    return static_cast<uint16_t>(rt_call_caller_pops(TileExtract, from, gg_addr(gg::g_picturePort), rect));
  }
  void put(const GameGlobal& table, uint32_t entry, int16_t x, int16_t y, int16_t w, int16_t h) const {
    gg_write16(table, entry, cut(x, y, w, h));
  }
  void animate() const { rt_call_caller_pops(UpdateActiveAnimation, from); }
};

// Reads one byte per pixel along row 399 of the sheet. The pixels stay locked only for this, and a
// failed lock leaves the colours as they were.
void read_key_colours() {
  // The monochrome branch sets three colours and returns before the pixels are touched, so the
  // nations' light and dark colours keep their old values.
  if (gg_word(gg::g_monochromeMode) != 0) {
    gg_write8(gg::g_shapeTransparentColor, 0, 1);
    gg_write8(gg::g_panelFillColor, 0, 0);
    gg_write8(gg::g_panelBorderColor, 0, 255);
    return;
  }
  const FarPtr port = gg_addr(gg::g_picturePort);
  const auto block = static_cast<uint16_t>(vm_read16(vm_far_add(port, gr_port::kPixels)));
  const FarPtr pixels = GlobalLock(block);
  if (pixels == 0) return;
  // The offset passes 64 KB as soon as rows are wider than 164 bytes (399 * 165 = 65835), which is
  // why the pixels are reached with vm_huge_add and not vm_far_add.
  const auto row = static_cast<uint32_t>(kKeyRow * static_cast<uint16_t>(vm_read16(vm_far_add(port, gr_port::kRowWidth))));
  auto key = [&](uint32_t i) { return static_cast<uint8_t>(vm_read8(vm_huge_add(pixels, row + i))); };
  gg_write8(gg::g_shapeTransparentColor, 0, key(0));
  gg_write8(gg::g_qorLightKeyColor, 0, key(1));
  gg_write8(gg::g_qorDarkKeyColor, 0, key(2));
  // The pairs follow the three key pixels: slot 0 uses pixels 3 and 4, slot 7 uses 17 and 18, and
  // the two panel colours come right after at 19 and 20.
  for (uint32_t slot = 0; slot < kNewGameSlots; ++slot) {
    gg_write8(gg::g_qorLightColor, slot, key(3 + 2 * slot));
    gg_write8(gg::g_qorDarkColor, slot, key(4 + 2 * slot));
  }
  gg_write8(gg::g_panelFillColor, 0, key(19));
  gg_write8(gg::g_panelBorderColor, 0, key(20));
  GlobalUnlock(block);
}

// The palette entry nearest the target among the colour table's first 64, as a colour index.
uint8_t nearest_colour(uint32_t from, FarPtr table, FarPtr target) {
  uint32_t best = kNoDistance, found = 0;
  // Entries are 4 bytes each behind a 4-byte start, so entry 0 lies at offset 4 and entry 63 at
  // 256.
  for (uint32_t k = 0; k < 64; ++k) {
    const uint32_t d = rt_call_caller_pops(RgbDistanceSquared, from, vm_far_add(table, 4 + 4 * k), target);
    // The strict comparison keeps the lowest index when two entries are equally near.
    if (d < best) {
      best = d;
      found = k;
    }
  }
  // Results are shifted by 11 and so range from 11 to 74: the table's entry 0 is colour index 11.
  return static_cast<uint8_t>(found + 11);
}

}  // namespace

// Each loop fills a run of table entries from a regular grid on the sheet, and the entry formulas
// must agree with whoever reads the tables. The key colours are read while g_picturePort is
// current, and that port is given up only after the last cut.
uint32_t ExtractGameSpriteShapes(uint32_t ret) {
  return fr_framed(VM_FN(ExtractGameSpriteShapes), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ExtractGameSpriteShapes);
    const Cutter c{from, vm_stack_ptr(u16(bp - 8))};
    // This picture goes to g_reportPicturesPort. The cuts below read g_picturePort instead, which
    // must already hold the sprite sheet.
    rt_call_caller_pops(LoadPictureToPortBitmap, from, kReportSheet, kReportSheetFirst, gg_addr(gg::g_reportPicturesPort));
    rt_call_caller_pops(SetGrPort, from, gg_addr(gg::g_picturePort));
    read_key_colours();
    // Sixteen entries to a row: row 2, column 3 becomes entry 35, cut at (736, 64).
    for (int16_t r = 0; r < 10; ++r) {
      c.animate();
      for (int16_t col = 0; col < 16; ++col) c.put(gg::g_terrainShapes, 16u * r + col, s16(640 + 32 * col), s16(32 * r), 32, 32);
    }
    c.animate();
    // Each 32 x 32 cell is cut into four quarters, numbered clockwise from the top left: 0 top
    // left, 1 top right, 2 bottom right, 3 bottom left.
    for (int16_t r = 0; r < 8; ++r) {
      c.animate();
      const auto x = s16(640 + 32 * r);
      c.put(gg::g_coastShapes, 4u * r + 0, x, 352, 16, 16);
      c.put(gg::g_coastShapes, 4u * r + 1, s16(x + 16), 352, 16, 16);
      c.put(gg::g_coastShapes, 4u * r + 2, s16(x + 16), 368, 16, 16);
      c.put(gg::g_coastShapes, 4u * r + 3, x, 368, 16, 16);
    }
    c.animate();
    // Whole cells follow the 8 * 4 = 32 quarters, as entries 32 to 35.
    for (int16_t r = 0; r < 4; ++r) c.put(gg::g_coastShapes, 32u + r, s16(896 + 32 * r), 352, 32, 32);
    c.animate();
    // Two groups of eight, with the second starting at entry 16. Entries 8 to 15 are not written
    // by this loop.
    for (int16_t r = 0; r < 8; ++r) {
      c.put(gg::g_roadRailShapes, r, s16(32 * r), 96, 32, 32);
      c.put(gg::g_roadRailShapes, 16u + r, s16(256 + 32 * r), 192, 32, 32);
    }
    c.animate();
    c.put(gg::g_roadRailShapes, 32, 96, 64, 32, 32);
    c.animate();
    // Counts from 1, so entries 0 and 16 of the river table are not filled here.
    for (int16_t r = 1; r < 16; ++r) {
      c.put(gg::g_riverShapes, r, s16(32 * r), 128, 32, 32);
      c.put(gg::g_riverShapes, 16u + r, s16(32 * r), 160, 32, 32);
    }
    c.animate();
    for (int16_t r = 0; r < 20; ++r)
      for (int16_t k = 0; k < 3; ++k) c.put(gg::g_miniPalaceShapes, 20u * k + r, s16(320 + 14 * r), s16(32 * k), 14, 32);
    c.animate();
    for (int16_t r = 0; r < 4; ++r) c.put(gg::g_unexploredEdgeShapes, r, s16(160 + 32 * r), 256, 32, 32);
    c.animate();
    for (int16_t r = 4; r <= 6; ++r) c.put(gg::g_mapSprites, r, s16(32 * r), 64, 32, 32);
    c.animate();
    // The low two bits of r choose the column and bit 2 the row: r = 5 becomes entry 13, cut at
    // (274, 82).
    for (int16_t r = 0; r < 8; ++r) c.put(gg::g_mapSprites, 8u + r, s16(258 + 16 * (r & 3)), (r & 4) ? 82 : 66, 14, 14);
    c.animate();
    for (int16_t r = 0; r < 3; ++r) c.put(gg::g_cityIconShapes, r, s16(258 + 16 * r), 50, 14, 14);
    c.animate();
    // These continue the table behind the three icons above. The cells touch each other at a
    // 12-pixel pitch: r = 6 becomes entry 9, cut at (280, 37).
    for (int16_t r = 0; r < 8; ++r)
      gg_write16(gg::g_cityIconShapes, 3u + r,
                 rt_call_caller_pops(ExtractPictureTile1x, from, uint16_t{0}, u16(256 + 12 * (r & 3)),
                                     u16((r & 4) ? 37 : 25), uint16_t{12}, uint16_t{12}));
    c.animate();
    for (int16_t r = 0; r < 9; ++r) c.put(gg::g_citizenShapes, r, s16(16 * r), 256, 16, 32);
    c.animate();
    for (int16_t r = 0; r < 16; ++r) c.put(gg::g_mapSprites, 16u + r, s16(2 + 32 * r), 226, 30, 30);
    c.animate();
    for (int16_t r = 0; r < 8; ++r) c.put(gg::g_mapSprites, 32u + r, s16(2 + 32 * r), 194, 30, 30);
    c.animate();
    c.put(gg::g_grasslandShieldShape, 0, 306, 82, 14, 14);
    c.animate();
    // The same 28 pictures are cut anew for each slot because InitGameColorTables recolours the
    // tiles in place; shared tiles would end up in one nation's colours. Slot 3, picture 22
    // becomes entry 64 + 96 + 22 = 182, cut at (64, 354).
    for (uint32_t n = 0; n < kNewGameSlots; ++n) {
      c.animate();
      for (uint32_t j = 0; j < kUnitPictures; ++j)
        c.put(gg::g_mapSprites, kFirstUnitPicture + kSlotStride * n + j, s16(32 * (j % 20)), s16(322 + 32 * (j / 20)), 30, 30);
    }
    c.animate();
    // Numbered down the columns, five to each: column 2, row 3 is entry 13. The two cuts after
    // this loop add entries 40 and 41.
    for (int16_t col = 0; col < 8; ++col)
      for (int16_t r = 0; r < 5; ++r) c.put(gg::g_improvementIcons, 5u * col + r, s16(1154 + 38 * col), s16(20 * r), 36, 20);
    c.animate();
    c.put(gg::g_improvementIcons, 40, 1154, 100, 36, 20);
    c.put(gg::g_improvementIcons, 41, 1192, 100, 36, 20);
    c.animate();
    for (int16_t r = 0; r < 2; ++r)
      for (int16_t col = 0; col < 4; ++col) c.put(gg::g_statusIconShapes, 4u * r + col, s16(1152 + 16 * col), s16(140 + 16 * r), 16, 16);
    c.animate();
    for (int16_t col = 0; col < 7; ++col) c.put(gg::g_wholeTileShapes, col, s16(1248 + 32 * col), 100, 32, 32);
    c.animate();
    for (int16_t col = 0; col < 4; ++col) c.put(gg::g_wholeTileShapes, 7u + col, s16(1344 + 32 * col), 140, 32, 32);
    c.animate();
    // Groups 0 and 1 lie one above the other at x 1216, groups 2 and 3 likewise at x 1280. Group
    // 3, column 2 becomes entry 14, cut at (1312, 156).
    for (int16_t g = 0; g < 4; ++g)
      for (int16_t col = 0; col < 4; ++col)
        c.put(gg::g_windowFrameShapes, 4u * g + col, s16((g < 2 ? 1216 : 1280) + 16 * col), s16(140 + 16 * (g & 1)), 16, 16);
    c.animate();
    c.animate();
    rt_call_caller_pops(ForgetGrPort, from, gg_addr(gg::g_picturePort));
  });
}

// Wraps one Cutter::cut in a frame of its own. The sum base + x is narrowed to a signed 16-bit
// coordinate.
uint32_t ExtractPictureTile1x(uint32_t ret, uint16_t base, uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
  return fr_framed(VM_FN(ExtractPictureTile1x), ret, [&](uint16_t bp) {
    const Cutter c{VM_FROM(ExtractPictureTile1x), vm_stack_ptr(u16(bp - 8))};
    return rt_set_ax(c.cut(s16(base + x), s16(y), s16(w), s16(h)));
  });
}

// Bytes are widened to signed integers before subtracting, so the order of a and b does not
// matter. The largest sum, 195075, does not fit 16 bits and comes back as DX 2, AX 64003.
uint32_t RgbDistanceSquared(uint32_t ret, FarPtr a, FarPtr b) {
  return fr_framed(VM_FN(RgbDistanceSquared), ret, [&](uint16_t) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < 3; ++i) {
      const auto d = static_cast<int32_t>(vm_read8(vm_far_add(a, i))) - static_cast<int32_t>(vm_read8(vm_far_add(b, i)));
      sum += static_cast<uint32_t>(d * d);
    }
    return rt_set_dx_ax(sum);
  });
}

uint32_t InitGameColorTables(uint32_t ret) {
  return fr_framed(VM_FN(InitGameColorTables), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(InitGameColorTables);
    const auto handle = static_cast<uint16_t>(gg_read16(gg::g_hColorTable));
    auto order = [](uint32_t i) { return static_cast<uint8_t>(gg_read8(gg::g_rgbOrderToEgaIndex, i)); };
    // Without a colour table (before the sprite sheet's colours arrive) there is nothing to be near.
    if (const FarPtr table = handle != 0 ? GlobalLock(handle) : FarPtr{0}; table != 0) {
      for (uint32_t l = 0; l < 8; ++l)
        gg_write8(gg::g_egaNearestColors, order(l), nearest_colour(from, table, gg_addr(gg::g_staticSystemColors, l)));
      // Takes order entries 8 to 15 and system colours 12 to 19, so system colours 8 to 11 are
      // passed over.
      for (uint32_t l = 2; l < 10; ++l)
        gg_write8(gg::g_egaNearestColors, 8u + order(l + 6),
                  nearest_colour(from, table, gg_addr(gg::g_staticSystemColors, 10 + l)));
      GlobalUnlock(handle);
    }
    // Copied in every case, with or without a colour table.
    for (uint32_t i = 0; i < 16; ++i) gg_write8(gg::g_egaToSystemColor, i, kEgaToSystem[i]);
    if (gg_word(gg::g_is16ColorDisplay) != 0) {
      for (uint32_t d = 0; d < 16; ++d) gg_write8(gg::g_uiColors, d, kEgaToSystem[kSixteenColourUi[d]]);
    } else if (const FarPtr table = handle != 0 ? GlobalLock(handle) : FarPtr{0}; table != 0) {
      // The table is locked again because the block above has already unlocked it. Without a table
      // g_uiColors keeps its old contents.
      for (uint32_t d = 0; d < 16; ++d)
        gg_write8(gg::g_uiColors, d, nearest_colour(from, table, gg_addr(gg::g_uiColorRgbTargets, d)));
      GlobalUnlock(handle);
    }
    for (uint32_t slot = 0; slot < kNewGameSlots; ++slot) {
      rt_call_caller_pops(UpdateActiveAnimation, from);
      for (uint32_t j = 0; j < kUnitPictures; ++j) {
        // The index must match the one used for the unit cuts in ExtractGameSpriteShapes.
        const auto tile = static_cast<uint16_t>(gg_read16(gg::g_mapSprites, kFirstUnitPicture + kSlotStride * slot + j));
        rt_call_caller_pops(ReplaceTileColor, from, tile, uint16_t{gg_read8(gg::g_qorDarkKeyColor)},
                            uint16_t{gg_read8(gg::g_qorDarkColor, slot)});
        rt_call_caller_pops(ReplaceTileColor, from, tile, uint16_t{gg_read8(gg::g_qorLightKeyColor)},
                            uint16_t{gg_read8(gg::g_qorLightColor, slot)});
      }
    }
  });
}

// The picture number is 400 plus the court style, so style 2 reads picture 402. Old handles are
// released before new ones take their place, and a zero handle, as on a first call, is skipped.
uint32_t LoadAdvisors(uint32_t ret) {
  return fr_framed(VM_FN(LoadAdvisors), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(LoadAdvisors);
    const FarPtr port = vm_stack_ptr(u16(bp - 62)), rect = vm_stack_ptr(u16(bp - 70));
    const auto style = static_cast<uint16_t>(rt_call_caller_pops(GetCourtStyle, from, gg_word(gg::g_humanPlayer)));
    rt_call_caller_pops(GR_PicRead, from, u16(kPortraitPicture + style), kPortraitFirst, port);
    if (const auto old = static_cast<uint16_t>(gg_read16(gg::g_hAdvisorColorTable)); old != 0) GlobalFree(old);
    gg_write16(gg::g_hAdvisorColorTable, 0, static_cast<uint16_t>(rt_call_caller_pops(GetPortColorTable, from, port)));
    // Passes the address of the global, so the handle stored there can be exchanged while the port
    // is still open.
    rt_call_caller_pops(HandToHand, from, gg_addr(gg::g_hAdvisorColorTable));
    for (uint32_t k = 0; k < 4; ++k) {
      if (const auto old = static_cast<uint16_t>(gg_read16(gg::g_advisorShapes, k)); old != 0)
        rt_call_caller_pops(TileDispose, from, old);
      const auto x = s16(gg_read16(gg::g_advisorPortraitX, k));
      SetRect(rect, x, kPortraitTop, s16(x + kPortraitWidth), s16(kPortraitTop + kPortraitHeight));
      gg_write16(gg::g_advisorShapes, k, static_cast<uint16_t>(rt_call_caller_pops(TileExtract, from, port, rect)));
    }
    // Comes last because the portraits are cut from this port.
    rt_call_caller_pops(GR_PortClose, from, port);
  });
}

// Each nation owns 180 consecutive grid bytes: nation 2 has bytes 360 to 539. The nation number is
// not checked, so the caller must pass a valid one.
uint32_t ResetSpaceship(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ResetSpaceship), ret, [&](uint16_t) {
    constexpr uint32_t kCells = 180;
    gg_write16(gg::g_spaceshipArrivalYear, nation, 0xFFFF);
    for (uint32_t i = 0; i < kCells; ++i) gg_write8(gg::g_spaceshipGrid, kCells * nation + i, 255);
  });
}

// Joins the human nation's adjective, a text, the government's name and a closing text. Government
// 0 prints nothing.
uint32_t AnnounceGovernmentChange(uint32_t ret) {
  return fr_framed(VM_FN(AnnounceGovernmentChange), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(AnnounceGovernmentChange);
    const uint16_t human = gg_word(gg::g_humanPlayer);
    const uint16_t government = gg_read16(gg::g_government, human);
    if (government == 0) return;
    const FarPtr text = gg_addr(gg::g_messageText);
    // The first piece is copied, not appended, which discards any older message in the shared
    // g_messageText buffer.
    rt16::rt_call_strcpy(from, text, gg_addr(gg::g_qorAdjectives, human));
    rt16::rt_call_strcat(from, text, gg_addr(gg::g_strGovernmentNews1));
    rt16::rt_call_strcat(from, text, rt_call_caller_pops(GetIndCString, from, kGovernmentList, government));
    rt16::rt_call_strcat(from, text, gg_addr(gg::g_strGovernmentNews2));
    rt_call_caller_pops(ShowNewspaper, kNewspaperCallReturn, uint16_t{0xFFFE});
  });
}
