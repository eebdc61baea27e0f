// Code segment 1158: the palace view and the palace reward. The view is composed in the pixel buffer of
// a 512 x 320 picture (pictures copied row by row, pieces and gardens drawn into the pixels) and turned
// into its bitmap once at the end; the reward then writes its labels and style samples onto that bitmap.
// Layout arithmetic is the game's: logical units times 16 / 10, 16-bit, rounding toward zero.
#include "game/scenes/scenes_palace.h"

#include <algorithm>

#include "game/cities/cities_capture.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_pictures.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_screen_text.h"
#include "game/map/map_cursor_palette.h"
#include "game/map/map_drawing.h"
#include "game/map/map_menuz.h"
#include "game/map/map_tiles.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_texts.h"
#include "game/units/units_utilities.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

using game_words::s16;
using game_words::u16;

// The palette calls the presentations watch: the ground's and the sky's.
constexpr uint32_t kGroundPaletteCall = 0x11580A86, kSkyPaletteCall = 0x11580B53;
// These constants are passed as the return address of one particular call, so each has to go with
// its own call site: this one belongs to the GR_DialogOpen in OpenPalaceView.
constexpr uint32_t kViewOpenCall = 0x115809B9;  // the view's dialog, which the 68000 looks hold their picture over
// The calls the 68000 looks follow the palace's improvement by, told apart by where they return to: the
// announcement, the view before the choice and after it, the view drawn, and the three waits.
constexpr uint32_t kAnnouncementCall = 0x1158004A, kViewBeforeCall = 0x11580054, kViewAfterCall = 0x115808A5,
                   kViewDrawnCopy = 0x11581227;
// Each wait has its own address, so waiting for a section, for a style and for the final look can
// be told apart although all three run the same WaitForKeyOrClick.
constexpr uint32_t kSectionWait = 0x11580266, kStyleWait = 0x11580838, kLastWait = 0x115808B4;

constexpr uint16_t kStoryDialog = 148, kViewDialogFlags = 1, kSwShow = 5;
constexpr uint16_t kBusyCursor = 132, kArrowCursor = 129;
// Base numbers to which a level is added. The ground uses 4447 + level. The piece sheets use one
// picture for level 0 and three per level above it, from 4458 for level 1.
constexpr uint16_t kSkyPicture = 4444, kAlternativeSkyPicture = 4445, kStripPicture = 4446, kGroundPicture = 4447;
constexpr uint16_t kLeftGardenPicture = 4449, kRightGardenPicture = 4450, kLevel0Pieces = 4457, kPiecesBase = 4455;
constexpr uint16_t kViewColours = 72, kViewColourCount = 160;
// The strip starts at row 211, where the sky is cut off, and covers the top of the ground at 216,
// so it has to be copied after the ground.
constexpr int16_t kPortWidth = 512, kPortHeight = 320, kSkyBottom = 211, kStripTop = 211, kGroundTop = 216;
constexpr int16_t kRightGardenX = 294;
constexpr uint16_t kPalaceGmemMoveableZeroInit = 66;
// One byte per pixel: 512 * 320 = 163840. A change of the port size needs a matching change here.
constexpr uint32_t kPixelBytes = 163840;
constexpr uint16_t kPieceTop = 2, kPieceBottom = 160;
// Marks a half of a section without a piece. The sprite loader skips it because it lies above the
// highest piece type, 4.
constexpr uint8_t kNoPiece = 255;
// Slots of the level table: 1 to 7 are building sections, 9 to 11 the left garden, the ground and
// the right garden. Sections go up to level 4, gardens and ground up to 3.
constexpr int32_t kSections = 7, kLeftGarden = 9, kGround = 10, kRightGarden = 11, kTopLevel = 4;
constexpr uint16_t kBlackBrush = 4, kStopSound = 1;
constexpr uint16_t kTitleFont = 5, kLabelFont = 3, kPlainFont = 1, kClosedFont = 0;
constexpr uint16_t kTitleColour = 4, kLabelColour = 14, kMonoLabelColour = 0, kSampleColour = 15;
constexpr uint32_t kOwnSoundWord = 4;

// Local bytes of the frames (below BP).
constexpr uint16_t kOpenGardens = 16, kOpenPicture = kOpenGardens + gr_port::kBytes, kOpenRect = kOpenPicture + 8,
                   kOpenPlace = kOpenRect + 8;
constexpr uint16_t kLoadPicture = gr_port::kBytes, kLoadRect = kLoadPicture + 8;
constexpr uint16_t kRewardText = 1024, kRewardLabel = kRewardText + 8, kRewardRect = kRewardLabel + 8;

// Locals lie below the saved DS.
FarPtr palace_local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - 2 - below)); }
void set_rect(FarPtr r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  SetRect(r, s16(static_cast<uint32_t>(left)), s16(static_cast<uint32_t>(top)), s16(static_cast<uint32_t>(right)),
          s16(static_cast<uint32_t>(bottom)));
}
int16_t port_word(FarPtr port, uint32_t field) { return s16(vm_read16(vm_far_add(port, field))); }

// Signed on purpose: a negative level means not built, while level 0 counts as built and has its
// own piece sheet.
int16_t level(int32_t s) { return s16(gg_read16(gg::g_palaceSectionLevel, static_cast<uint32_t>(s))); }
int16_t style(int32_t s) { return s16(gg_read16(gg::g_palaceSectionVariant, static_cast<uint32_t>(s))); }
bool built(int32_t s) { return level(s) >= 0; }
// Two entries per section: half 0 is the left piece and half 1 the right one. g_palaceSprites and
// g_palaceSpriteLoaded use the same index, so section 3, half 1 is entry 7 in all three.
uint8_t piece_type(int32_t s, int32_t half) { return gg_read8(gg::g_palaceSlotPieceTypes, static_cast<uint32_t>(s * 2 + half)); }
void set_piece_type(int32_t s, int32_t half, uint8_t t) {
  gg_write8(gg::g_palaceSlotPieceTypes, static_cast<uint32_t>(s * 2 + half), t);
}
int16_t width(uint32_t piece) { return s16(gg_read16(gg::g_palacePieceWidths, piece)); }
// The table is read as the game indexes it: a style word above 2 reaches past its 75 bytes.
int16_t y_offset(int32_t index) {
  // The table holds signed bytes, so the value is sign-extended and a piece can move up as well as
  // down.
  return static_cast<int8_t>(vm_read8(vm_far_add(gg_addr(gg::g_palacePieceYOffsets), static_cast<uint16_t>(index))));
}
// The product is cut to 16 bits before the division, and the quotient drops its fraction: 36 gives
// 576 / 10 = 57, and -2 gives -32 / 10 = -3.
int16_t pixels(int32_t logical) { return vm_idiv16(static_cast<int32_t>(s16(static_cast<uint32_t>(logical * 16))), 10); }

FarPtr palace_port() { return gg_addr(gg::g_palacePort); }
FarPtr palace_window() { return gg_read32(gg::g_palaceWindow); }
uint16_t sprite(int32_t s, int32_t half) { return gg_read16(gg::g_palaceSprites, static_cast<uint32_t>(s * 2 + half)); }
void cursor(uint32_t from, uint16_t id) { rt_call_caller_pops(SetGameCursor, from, id); }
void sound(uint32_t from, uint16_t n) { rt_call_caller_pops(PlaySoundEffect, from, n, uint16_t{0}); }

// The whole palace picture to its window.
void show_whole(uint32_t from, FarPtr r) {
  // The caller lends the rectangle r and gets it back overwritten. It serves as both source and
  // destination, so the picture is shown unscaled at the window's origin.
  set_rect(r, 0, 0, port_word(palace_port(), gr_port::kWidth), port_word(palace_port(), gr_port::kHeight));
  rt_call_caller_pops(CopyPortToWindow, from, palace_port(), palace_window(), r, r);
}

// A picture's rows into the palace picture at (0, top). The copy takes no clipping of its own, so the
// rectangle is held to both pictures: a picture of unexpected size cannot write past the buffer.
void copy_rows_to_palace(uint32_t from, FarPtr picture, FarPtr r, FarPtr place, int32_t right, int32_t bottom,
                         int32_t top) {
  right = std::min<int32_t>({right, port_word(picture, gr_port::kWidth), kPortWidth});
  // The height is limited by the rows left below top as well: for the ground at 216 that is 320 -
  // 216 = 104 rows, whatever bottom was asked for.
  bottom = std::min<int32_t>({bottom, port_word(picture, gr_port::kHeight), kPortHeight - top});
  if (right <= 0 || bottom <= 0) return;
  set_rect(r, 0, 0, right, bottom);
  set_rect(place, 0, top, right, top + bottom);
  rt_call_caller_pops(RawPortToPort, from, picture, palace_port(), r, place, uint32_t{0});
}

// Animates the window's palette from the picture, then copies the same 160 entries, 72 to 231,
// into the palace port's palette, so that window and composed picture use the same colours.
void view_palette(uint32_t from, uint32_t call, FarPtr picture) {
  rt_call_caller_pops(AnimatePaletteFromGrPort, call, palace_window(), picture, kViewColours, kViewColourCount);
  rt_call_caller_pops(CopyPaletteEntries, from, static_cast<uint16_t>(port_word(picture, gr_port::kPalette)),
                      kViewColours, static_cast<uint16_t>(port_word(palace_port(), gr_port::kPalette)), kViewColours,
                      kViewColourCount);
}

// A garden picture cut whole and drawn into the palace pixels.
void draw_garden(uint32_t from, FarPtr picture, FarPtr r, uint16_t number, int32_t x, int32_t y, uint16_t key) {
  // Opens the garden picture into the caller's port record and closes it again before returning,
  // so one record can serve both gardens in turn. The extracted tile is likewise disposed of as
  // soon as it is drawn.
  rt_call_caller_pops(GR_PicRead, from, number, kViewColours, picture);
  set_rect(r, 0, 0, port_word(picture, gr_port::kWidth), port_word(picture, gr_port::kHeight));
  const auto tile = static_cast<uint16_t>(rt_call_caller_pops(TileExtract, from, picture, r));
  rt_call_caller_pops(DrawTileToPortPixels, from, tile, palace_port(), u16(x), u16(y), key);
  rt_call_caller_pops(TileDispose, from, tile);
  rt_call_caller_pops(GR_PortClose, from, picture);
}

// Gardens and ground can be improved while at level 2 or below. A section below level 4 qualifies
// if it is built or has a neighbour of level 1 or more; a neighbour at level 0 is not enough.
// Sections 1 and 7 also read slots 0 and 8 here, so those must hold levels too.
bool may_offer(int32_t s) {
  if (s >= kLeftGarden) return level(s) <= 2;
  return level(s) < kTopLevel && (built(s) || level(s - 1) >= 1 || level(s + 1) >= 1);
}

}  // namespace

// The shape depends on the outer neighbour, not on whether s itself is built, so the reward can
// ask it about a section still to be built. With 3, 4 and 5 built they come out as left end,
// centre and right end; once 2 is built, 3 becomes a middle.
PalaceShape palace_section_shape(int32_t s) {
  if (s <= 3) return s == 1 || !built(s - 1) ? PalaceShape::kLeftEnd : PalaceShape::kMiddle;
  if (s == 4) return PalaceShape::kCentre;
  return built(s + 1) && s != kSections ? PalaceShape::kMiddle : PalaceShape::kRightEnd;
}

// Works out the pieces in drawing order without drawing them. x is a pen in logical units that
// moves from left to right by the piece widths. The order of the list matters, since later pieces
// cover earlier ones.
std::vector<PalacePieceCall> palace_view_pieces() {
  std::vector<PalacePieceCall> out;
  const auto draw = [&](int32_t lv, int32_t s, int32_t x, int32_t y, int32_t half) {
    out.push_back(PalacePieceCall{s16(static_cast<uint32_t>(lv)), s16(static_cast<uint32_t>(s)),
                                  s16(static_cast<uint32_t>(x)), s16(static_cast<uint32_t>(y)),
                                  s16(static_cast<uint32_t>(half))});
  };
  const int16_t w0 = width(0), w1 = width(1), w3 = width(3), w4 = width(4);
  const bool wide_centre = style(4) == 1;
  int32_t x = 16;
  // An unbuilt section moves the pen by 48, so a palace of only sections 3 to 5 starts at 16 - 24
  // + 48 + 48 = 88.
  if (!built(2)) x -= 24;
  if (wide_centre) x += 1;
  int32_t highest = kSections;
  while (highest > 1 && !built(highest)) --highest;
  // Remembers the section drawn as left end. The middle beside it and the late draw after the loop
  // both need it.
  int32_t last_left = 0;
  for (int32_t s = 1; s <= kSections; ++s) {
    const int32_t lv = level(s);
    if (!built(s)) {
      x += 48;
      continue;
    }
    switch (palace_section_shape(s)) {
      case PalaceShape::kLeftEnd:
        // Section 3 as left end is two pieces wide, and its inner half goes first so that the
        // outer one overlaps it. Sections 1 and 2 as left ends have the outer piece alone.
        if (s == 3) draw(lv, s, x + w3, 36, 1);
        // With style 1, sections 1 and 2 leave their outer piece to the draw after the loop;
        // section 3 draws it here in any style.
        if (s == 3 || style(s) != 1) draw(lv, s, x, 36, 0);
        x += w3;
        if (s == 3) x += w1;
        last_left = s;
        break;
      case PalaceShape::kMiddle:
        // When the end next door has the same style, its piece is drawn once more behind this
        // section, at this section's level. It must come before the two halves below, which cover
        // part of it.
        if (last_left == s - 1 && style(last_left) == style(s)) draw(lv, last_left, x + w1 - 17, 34, 0);
        if (highest == s + 1 && style(highest) == style(s)) draw(lv, highest, x + w1 - 17, 34, 1);
        draw(lv, s, x, 36, 0);
        x += w1;
        draw(lv, s, x, 36, 1);
        x += w1;
        break;
      case PalaceShape::kCentre:
        // Style 1 in the centre shifts the rest by one unit: the left side starts 1 further right,
        // this step takes that back, and the one after the centre puts the right side 1 further
        // left.
        if (wide_centre) x -= 1;
        draw(lv, s, x - 2, 36, 0);
        x += w0;
        if (wide_centre) x -= 1;
        break;
      case PalaceShape::kRightEnd:
        // Section 5 as right end carries an inner half as well, as section 3 does on the left.
        // Sections 6 and 7 have just the outer piece.
        if (s == 5) {
          draw(lv, s, x, 36, 0);
          x += w1;
        }
        // DrawPalaceSectionPiece adds the level to y, so subtracting lv here sets the piece by its
        // neighbour's level. With own level 1 and neighbour level 3, y is 39 and ends as 40, which
        // is 3 + 37.
        if (style(s) == 1 && lv < level(s - 1))
          draw(lv, s, x - 3, level(s - 1) - lv + 37, 1);
        else
          draw(lv, s, style(s) == 1 ? x - 3 : x - 2, 36, 1);
        x += w4;
        break;
    }
  }
  // A left end of the wide style is drawn here, over whatever its neighbour put beside it.
  if (style(last_left) == 1 && last_left != 3)
    draw(level(last_left), last_left, 48 * last_left - 36, level(last_left + 1) - level(last_left) + 36, 0);
  return out;
}

// Chooses the piece types of one section from its shape and its neighbours' levels. With whole
// set, an end section other than 3 or 5 gets its outer half alone; with 0, both halves are filled
// for a style sample. Halves without a piece are not written, so callers must first set them to
// kNoPiece.
uint32_t ComputePalaceSlotPieces(uint32_t ret, uint16_t section, uint16_t whole) {
  return fr_framed(VM_FN(ComputePalaceSlotPieces), ret, [&](uint16_t) {
    const int32_t s = s16(section);
    const int16_t lv = level(s);
    switch (palace_section_shape(s)) {
      case PalaceShape::kLeftEnd:
        set_piece_type(s, 0, 3);
        if (s == 3 || whole == 0) set_piece_type(s, 1, lv == 0 ? 2 : 1);
        break;
      case PalaceShape::kMiddle:
        // The left half takes type 2 if the section is at least as high as the one to its left and
        // the one beyond that is built. Section 3 at level 2, with 2 at level 1 and 1 built, gets
        // type 2; section 5 stays at type 1.
        set_piece_type(s, 0, lv >= level(s - 1) && s != 5 && built(s - 2) ? 2 : 1);
        set_piece_type(s, 1, 2);
        break;
      case PalaceShape::kCentre: set_piece_type(s, 0, 0); break;
      case PalaceShape::kRightEnd:
        if (s == 5 || whole == 0) set_piece_type(s, 0, lv >= level(s - 1) && s != 5 ? 2 : 1);
        set_piece_type(s, 1, 4);
        break;
    }
  });
}

// Draws a sprite that LoadPalaceSectionSprites must have cut already, straight into the port's
// pixels. It therefore has to run before GR_PortDataToBitmap.
uint32_t DrawPalaceSectionPiece(uint32_t ret, uint16_t level_word, uint16_t section, uint16_t x, uint16_t y,
                                uint16_t half) {
  return fr_framed(VM_FN(DrawPalaceSectionPiece), ret, [&](uint16_t) {
    const int32_t lv = s16(level_word), s = s16(section), h = s16(half);
    // Five types per style and three styles per level: level 2, style 1, type 3 is entry 30 + 5 +
    // 3 = 38. The level passed in counts here, which may be a neighbour's, but the style is the
    // section's own.
    const int16_t offset = y_offset(lv * 15 + style(s) * 5 + piece_type(s, h));
    rt_call_caller_pops(DrawTileToPortPixels, VM_FROM(DrawPalaceSectionPiece), sprite(s, h), palace_port(),
                        u16(pixels(s16(x))), u16(pixels(s16(y) + lv + offset)), uint16_t{0});
  });
}

// Cuts the tiles for the piece types already set, for each level whose bit is set in bits. With
// palace nonzero, a section is loaded at its own level and style; with 0, slot k stands for style
// k - 1, which gives the reward its three samples.
uint32_t LoadPalaceSectionSprites(uint32_t ret, uint16_t bits, uint16_t palace) {
  return fr_framed(VM_FN(LoadPalaceSectionSprites), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(LoadPalaceSectionSprites);
    const FarPtr picture = palace_local(bp, kLoadPicture), r = palace_local(bp, kLoadRect);
    // Forgets the old marks without disposing of any tile, so FreePalaceSectionSprites has to run
    // before a second load or the earlier handles are lost.
    for (uint32_t i = 0; i < gg::g_palaceSpriteLoaded.count; ++i) gg_write16(gg::g_palaceSpriteLoaded, i, 0);
    for (int32_t i = 0; i <= kTopLevel; ++i) {
      if ((bits >> i & 1u) == 0) continue;
      for (int32_t k = 1; k <= kSections; ++k) {
        if (palace != 0 && level(k) != i) continue;
        const int32_t v = palace != 0 ? style(k) : k - 1;
        // Styles 1 and 2 are stored in swapped order: at level 2, style 0 is 4461, style 1 is 4463
        // and style 2 is 4462. Level 0 has one picture for all styles.
        const uint16_t number = i == 0 ? kLevel0Pieces : u16(kPiecesBase + 3 * i + (v == 0 ? 0 : v == 1 ? 2 : 1));
        rt_call_caller_pops(GR_PicRead, from, number, kViewColours, picture);
        for (int32_t half = 0; half < 2; ++half) {
          const uint8_t t = piece_type(k, half);
          if (t > 4) continue;
          // The sheet holds the five types side by side, indexed by type. Style 1 has wider end
          // pieces, so the two lines below replace the columns of types 3 and 4 with 165 to 220
          // and 220 to 275.
          static constexpr int16_t kLeft[5] = {0, 85, 125, 165, 211}, kRight[5] = {84, 124, 164, 210, 256};
          int32_t left = kLeft[t], right = kRight[t];
          if (v == 1 && t == 3) right = 220;
          if (v == 1 && t == 4) left = 220, right = 275;
          set_rect(r, left, kPieceTop, right, kPieceBottom);
          const uint32_t slot = static_cast<uint32_t>(k * 2 + half);
          gg_write16(gg::g_palaceSprites, slot, static_cast<uint16_t>(rt_call_caller_pops(TileExtract, from, picture, r)));
          gg_write16(gg::g_palaceSpriteLoaded, slot, u16(gg_read16(gg::g_palaceSpriteLoaded, slot) + 1));
        }
        rt_call_caller_pops(GR_PortClose, from, picture);
      }
    }
  });
}

// Disposes of the tiles that are marked and clears the marks, so calling it again without a load
// in between does nothing. The two arguments are ignored.
uint32_t FreePalaceSectionSprites(uint32_t ret, uint16_t, uint16_t) {
  return fr_framed(VM_FN(FreePalaceSectionSprites), ret, [&](uint16_t) {
    for (uint32_t i = 0; i < gg::g_palaceSpriteLoaded.count; ++i) {
      if (gg_read16(gg::g_palaceSpriteLoaded, i) == 0) continue;
      rt_call_caller_pops(TileDispose, VM_FROM(FreePalaceSectionSprites), gg_read16(gg::g_palaceSprites, i));
      gg_write16(gg::g_palaceSpriteLoaded, i, 0);
    }
  });
}

// Builds the picture in a fixed order: piece types, sprites, dialog, port, backgrounds, pieces,
// gardens, bitmap. Callers tell success by g_palaceWindow, which stays 0 if the dialog could not
// be opened.
uint32_t OpenPalaceView(uint32_t ret, uint16_t sky) {
  return fr_framed(VM_FN(OpenPalaceView), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(OpenPalaceView);
    const FarPtr gardens = palace_local(bp, kOpenGardens), picture = palace_local(bp, kOpenPicture);
    const FarPtr r = palace_local(bp, kOpenRect), place = palace_local(bp, kOpenPlace);
    // Four words for each garden, one for each level from 0 to 3, placed one after the other so
    // that garden_y can reach either with table * 8.
    vm_copy_far(gardens, gg_addr(gg::g_gardenAYOffsetsInit), 8);
    vm_copy_far(vm_far_add(gardens, 8), gg_addr(gg::g_gardenCYOffsetsInit), 8);
    cursor(from, kBusyCursor);
    uint16_t bits = 0;
    // Collects the levels in use as a bit mask: sections at levels 1, 2 and 2 give binary 110, and
    // the loader then skips the other levels.
    for (int32_t s = 0; s <= 8; ++s)
      if (built(s)) bits = static_cast<uint16_t>(bits | 1u << (level(s) & 15));
    // Piece types are reset for unbuilt sections too, since the loader goes through all seven and
    // would otherwise cut pieces left over from an earlier view or from the style samples.
    for (int32_t s = 1; s <= kSections; ++s) {
      set_piece_type(s, 0, kNoPiece);
      set_piece_type(s, 1, kNoPiece);
      if (built(s)) rt_call_caller_pops(ComputePalaceSlotPieces, from, u16(s), uint16_t{1});
    }
    rt_call_caller_pops(LoadPalaceSectionSprites, from, bits, uint16_t{1});
    // No window stays recorded when the dialog cannot be made: closing and the reward look at it.
    gg_write32(gg::g_palaceWindow, 0, 0);
    if ((rt_call_caller_pops(GR_DialogOpen, kViewOpenCall, kStoryDialog, kViewDialogFlags, gg_addr(gg::g_palaceWindow)) &
         0xFFFFu) != 0)
      return;
    rt_call_caller_pops(FillRectLogical, from, gg_read32(gg::g_pScreenPort), uint16_t{0}, uint16_t{0}, uint16_t{320},
                        uint16_t{200}, uint16_t{0});
    cursor(from, kBusyCursor);

    set_rect(r, 0, 0, kPortWidth, kPortHeight);
    const auto colours = static_cast<uint16_t>(rt_call_caller_pops(GetWindowPortColorTable, from, palace_window()));
    rt_call_caller_pops(GR_PortOpen, from, palace_port(), r, colours, uint32_t{0});
    // The port is opened without pixel memory and gets its zeroed block here, before anything is
    // copied or drawn into it.
    vm_write16(vm_far_add(palace_port(), gr_port::kPixels), GlobalAlloc(kPalaceGmemMoveableZeroInit, kPixelBytes));
    rt_call_caller_pops(SetGrPort, from, palace_port());

    rt_call_caller_pops(GR_PicRead, from, u16(kGroundPicture + level(kGround)), kViewColours, picture);
    view_palette(from, kGroundPaletteCall, picture);
    copy_rows_to_palace(from, picture, r, place, kPortWidth, kPortHeight, kGroundTop);
    rt_call_caller_pops(GR_PortClose, from, picture);

    rt_call_caller_pops(GR_PicRead, from, sky == 0 ? kSkyPicture : kAlternativeSkyPicture, kViewColours, picture);
    // The sky uses the same palette range as the ground and comes second, so its entries are the
    // ones that remain. The strip below brings no colours of its own.
    view_palette(from, kSkyPaletteCall, picture);
    copy_rows_to_palace(from, picture, r, place, kPortWidth, kSkyBottom, 0);
    rt_call_caller_pops(GR_PortClose, from, picture);

    rt_call_caller_pops(GR_PicRead, from, kStripPicture, kViewColours, picture);
    copy_rows_to_palace(from, picture, r, place, kPortWidth, kPortHeight, kStripTop);
    rt_call_caller_pops(GR_PortClose, from, picture);

    for (const PalacePieceCall& c : palace_view_pieces())
      rt_call_caller_pops(DrawPalaceSectionPiece, from, u16(c.level), u16(c.section), u16(c.x), u16(c.y), u16(c.half));
    // The pieces are now in the pixels, so the tiles can go. This also leaves the sprite table
    // free for the style samples.
    rt_call_caller_pops(FreePalaceSectionSprites, from, uint16_t{0}, uint16_t{0});

    const uint16_t key = gg_read16(gg::g_is16ColorDisplay) == 1 ? 26 : 235;
    // The base is 168 for a level 1 garden and 150 for the others, plus the table's offset. The
    // mask keeps the index within the four words.
    const auto garden_y = [&](uint32_t table, int16_t lv) {
      return s16(vm_read16(vm_far_add(gardens, table * 8 + static_cast<uint32_t>(lv & 3) * 2))) + (lv == 1 ? 168 : 150);
    };
    // Level 0 means no garden. The two gardens alternate in the picture numbers: the left uses
    // 4451, 4453 and 4455, the right 4452, 4454 and 4456.
    if (const int16_t lv = level(kLeftGarden); lv != 0)
      draw_garden(from, picture, r, u16(kLeftGardenPicture + 2 * lv), 0, garden_y(0, lv), key);
    if (const int16_t lv = level(kRightGarden); lv != 0)
      draw_garden(from, picture, r, u16(kRightGardenPicture + 2 * lv), kRightGardenX, garden_y(1, lv), key);

    rt_call_caller_pops(GR_PortDataToBitmap, from, palace_port(), uint16_t{0});
    ShowWindow(static_cast<uint16_t>(vm_read16(palace_window())), kSwShow);
    show_whole(kViewDrawnCopy, r);
  });
}

uint32_t ClosePalaceView(uint32_t ret) {
  return fr_framed(VM_FN(ClosePalaceView), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ClosePalaceView);
    // A view that never opened has no picture or dialog to close.
    if (palace_window() != 0) {
      rt_call_caller_pops(GR_PortClose, from, palace_port());
      rt_call_caller_pops(GR_DialogClose, from, palace_window());
      // Clearing the window turns a second close into little more than a font reset and tells the
      // reward that no view is open.
      gg_write32(gg::g_palaceWindow, 0, 0);
    }
    gr_set_screen_font(kClosedFont);
  });
}

// Announces the reward, shows the present palace with labels on what can be improved, takes a
// choice and, for a section, a style. It then stores the result and reopens the view to show it.
// The level and style tables stay unchanged until the choice is complete.
uint32_t RunPalaceImprovement(uint32_t ret, uint16_t) {
  return fr_framed(VM_FN(RunPalaceImprovement), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(RunPalaceImprovement);
    const FarPtr text = palace_local(bp, kRewardText), label = palace_local(bp, kRewardLabel), r = palace_local(bp, kRewardRect);
    const FarPtr message = gg_addr(gg::g_messageText);
    vm_write8(message, 0);
    rt_call_caller_pops(LoadKingText, from, gg_addr(gg::g_strPalaceAnnouncement));
    // The copy is held to the local buffer, a text of the whole message buffer included.
    vm_copy_far(text, message, kRewardText - 1);
    vm_write8(vm_far_add(text, kRewardText - 1), 0);
    rt_call_caller_pops(ShowTextDialog, kAnnouncementCall, text, uint16_t{20}, uint16_t{16});

    rt_call_caller_pops(OpenPalaceView, kViewBeforeCall, uint16_t{0});
    // Without the view there is nothing to choose on: the reward ends, the tables as they were.
    if (palace_window() == 0) return;
    const uint16_t identity = gg_read16(gg::g_playerQorId, gg_read16(gg::g_humanPlayer)) & 15u;
    // The attributes are words, so word 4 of the human player's entry lies at byte 8.
    const uint16_t own_sound = static_cast<uint16_t>(vm_read16(vm_far_add(gg_addr(gg::g_qorAttributes, identity), 2 * kOwnSoundWord)));
    sound(from, own_sound);

    gr_set_screen_font(kTitleFont);
    rt_call_caller_pops(DrawCenteredShadowedScreenText, from, gg_addr(gg::g_strPalaceTitle), uint16_t{160}, uint16_t{25},
                        kTitleColour);
    gr_set_screen_font(kLabelFont);
    const uint16_t colour = gg_read16(gg::g_monochromeMode) != 0 ? kMonoLabelColour : kLabelColour;
    bool offered = false;
    for (int32_t s = 1; s <= kSections; ++s) {
      if (!may_offer(s)) continue;
      offered = true;
      rt_call_caller_pops(rt16::itoa, from, u16(s), label, uint16_t{10});
      // x is 12 for section 1 and 300 for section 7, one label every 48 units. The click test
      // below uses the same spacing.
      rt_call_caller_pops(DrawShadowedScreenText, from, label, u16(48 * s - 36), uint16_t{144}, colour);
    }
    for (int32_t j = 0; j < 3; ++j) {
      if (!may_offer(kLeftGarden + j)) continue;
      offered = true;
      rt_call_caller_pops(rt16::strcpy, from, label, gg_addr(gg::g_gardenLabelBase));
      // Moves the first letter of the base label on by j, which gives three consecutive letters
      // for slots 9, 10 and 11.
      vm_write8(label, static_cast<uint8_t>(vm_read8(label) + j));
      rt_call_caller_pops(DrawShadowedScreenText, from, label, u16(40 + 120 * j), uint16_t{160}, colour);
    }
    // With everything at its limit no pick could end the loop below, so the reward has to leave
    // here.
    if (!offered) {
      sound(from, kStopSound);
      rt_call_caller_pops(ClosePalaceView, from);
      return;
    }
    // The labels were written to the port after OpenPalaceView had shown it, so the window needs a
    // fresh copy.
    show_whole(from, r);

    const auto wait = [&](uint32_t site) {
      // The button is cleared before each wait; otherwise an earlier click would make a key press
      // look like a click.
      gg_set_word(gg::g_mouseClickButton, 0);
      return static_cast<uint16_t>(rt_call_caller_pops(WaitForKeyOrClick, site));
    };
    const auto clicked = []() { return gg_read16(gg::g_mouseClickButton) != 0; };
    const auto click_x = []() { return s16(gg_read16(gg::g_clickX)); };
    int32_t s = 0;
    for (;;) {
      const uint16_t answer = wait(kSectionWait);
      if (clicked()) {
        // Above y 154 the click is on the building: x 12 gives 24 / 48 + 1 = 1 and x 180 gives 192
        // / 48 + 1 = 5. Below it, thirds of the screen pick slots 9 to 11, so x 200 gives 1 + 9 =
        // 10.
        s = s16(gg_read16(gg::g_clickY)) < 154 ? vm_idiv16(click_x() + 12, 48) + 1 : vm_idiv16(click_x(), 107) + 9;
      } else {
        const int16_t c = s16(rt_call_caller_pops(rt16::tolower, from, answer));
        // Characters below '8' are read as digits, so '7' (55) gives 7. From there on letters are
        // expected: 'a' (97) gives 9 and 'c' (99) gives 11.
        s = c < 56 ? c - 48 : c - 88;
      }
      if (s < 1 || s > kRightGarden) continue;
      // A pick already at its highest level is ignored and the player is asked again. There is no
      // key to cancel.
      if (level(s) >= kTopLevel || (s >= kLeftGarden && level(s) >= 3)) continue;
      break;
    }

    cursor(from, kBusyCursor);
    const bool building = s < kLeftGarden;
    // An unbuilt section with nothing of level 1 or more on its inner side cannot be added yet, so
    // the pick moves towards the centre. With 3 at level 0 and 1 and 2 unbuilt, a click on 1 ends
    // up improving 3.
    if (building) {
      while (s < 4 && !built(s) && level(s + 1) < 1) ++s;
      while (s > 4 && !built(s) && level(s - 1) < 1) --s;
    }
    // The lower limit of 1 takes an unbuilt section from -1 straight to level 1, past level 0.
    const int16_t new_level = s16(rt_call_caller_pops(ClampInt, from, u16(level(s) + 1), uint16_t{1}, uint16_t{kTopLevel}));
    int16_t chosen_style = 0;
    if (building) {
      for (int32_t k = 1; k <= kSections; ++k) {
        set_piece_type(k, 0, kNoPiece);
        set_piece_type(k, 1, kNoPiece);
      }
      rt_call_caller_pops(ComputePalaceSlotPieces, from, u16(s), uint16_t{0});
      // Slots 1 to 3 now stand for the three styles rather than for sections. Reading from s while
      // writing works even if s is one of them, since that slot just receives its own values.
      for (int32_t k = 1; k <= 3; ++k) {
        set_piece_type(k, 0, piece_type(s, 0));
        set_piece_type(k, 1, piece_type(s, 1));
      }
      rt_call_caller_pops(LoadPalaceSectionSprites, from, u16(1 << (new_level & 15)), uint16_t{0});

      rt_call_caller_pops(SetGrPort, from, palace_port());
      const auto dc = static_cast<uint16_t>(port_word(palace_port(), gr_port::kDc));
      set_rect(r, 25, 3, 487, 167);
      FillRect(dc, r, GetStockObject(kBlackBrush));
      rt_call_caller_pops(DrawCenteredShadowedScreenText, from, gg_addr(gg::g_strPalaceStyleTitle), uint16_t{160},
                          uint16_t{0}, kSampleColour);
      const PalaceShape shape = palace_section_shape(s);
      const int16_t w1 = width(1), w3 = width(3);
      for (int32_t k = 1; k <= 3; ++k) {
        // The columns start at logical x 20, 120 and 220. The first is cleared from pixel 32 to
        // 161, and its pieces begin 16 units further in.
        int32_t d = 100 * k - 80;
        set_rect(r, pixels(d), 18, pixels(d + 81), 164);
        FillRect(dc, r, GetStockObject(kBlackBrush));
        d += 16;
        const auto tile = [&](int32_t half, int32_t x, int32_t p) {
          // The same table index as in DrawPalaceSectionPiece, but with the level about to be
          // reached and the column's style instead of the stored ones.
          const int32_t y = pixels(y_offset(new_level * 15 + (k - 1) * 5 + p) + 1);
          rt_call_caller_pops(DrawTile, from, sprite(k, half), palace_port(), u16(x), u16(y), uint16_t{0});
        };
        switch (shape) {
          case PalaceShape::kLeftEnd:
            // Section 1 has just an outer piece, so its sample shows that alone. For 2 and 3 the
            // inner piece goes first and the end is drawn over it.
            if (s != 1) tile(1, pixels(d + w3), 1);
            tile(0, pixels(d), 3);
            break;
          case PalaceShape::kMiddle:
            tile(0, pixels(d), 1);
            d += w1;
            tile(1, pixels(d), 2);
            break;
          case PalaceShape::kCentre: tile(0, pixels(d), 0); break;
          case PalaceShape::kRightEnd:
            if (s != kSections) {
              tile(0, pixels(d), 1);
              d += w1;
            }
            // Column 2 is style 1, whose right end sits 3 units back instead of 2, as in the view.
            tile(1, k == 2 ? pixels(d - 3) : pixels(d - 2), 4);
            break;
        }
        rt_call_caller_pops(rt16::itoa, from, u16(k), label, uint16_t{10});
        rt_call_caller_pops(DrawShadowedScreenText, from, label, u16(100 * k - 44), uint16_t{12}, kSampleColour);
      }
      // Must come before the view is opened again below, because that load clears the marks of
      // these tiles.
      rt_call_caller_pops(FreePalaceSectionSprites, from, uint16_t{0}, uint16_t{0});
      show_whole(from, r);
      cursor(from, kArrowCursor);
      for (;;) {
        const uint16_t answer = wait(kStyleWait);
        if (clicked()) {
          // Thirds of the 320 units give styles 0 to 2: x 250 gives 2. A key '1' to '3' gives the
          // same range by subtracting 49; other keys are asked for again.
          chosen_style = vm_idiv16(click_x(), 107);
          break;
        }
        chosen_style = s16(static_cast<uint32_t>(answer - 49));
        if (chosen_style >= 0 && chosen_style <= 2) break;
      }
    }

    cursor(from, kBusyCursor);
    gg_write16(gg::g_palaceSectionLevel, static_cast<uint32_t>(s), u16(new_level));
    // Gardens and ground have no style, so their entry in the style table is left alone.
    if (building) gg_write16(gg::g_palaceSectionVariant, static_cast<uint32_t>(s), u16(chosen_style));
    rt_call_caller_pops(ClosePalaceView, from);
    rt_call_caller_pops(OpenPalaceView, kViewAfterCall, uint16_t{0});
    cursor(from, kArrowCursor);
    rt_call_caller_pops(WaitForKeyOrClick, kLastWait);
    rt_call_caller_pops(ClosePalaceView, from);
    sound(from, kStopSound);
    // Has to follow ClosePalaceView, which selects font 0 itself.
    gr_set_screen_font(kPlainFont);
  });
}
