// Code segment 1068: the Qorlexicon's entry pages and fact sheets, and the picture zoom. The second
// text's name is cut to its buffer, and a rule record past its table is read where the 16-bit
// program read it.
#include "game/cities/cities_panels.h"
#include "game/reports/reports_lexicon_pages.h"

#include <algorithm>
#include <bit>

#include "game/cities/cities_research.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_palette.h"
#include "game/gr/gr_pictures.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_screen_text.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_cursor_palette.h"
#include "game/map/map_drawing.h"
#include "game/map/map_strings.h"
#include "game/map/map_tiles.h"
#include "game/reports/reports_lexicon.h"
#include "game/reports/reports_lexicon_entry.h"
#include "game/reports/reports_sheet.h"
#include "game/reports/reports_text_boxes.h"
#include "game/shell/shell_dialogs.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_list_dialog.h"
#include "game/shell/shell_setup.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;

namespace {

// Draws a lexicon entry into the off-screen g_lexoPort, copies it to the window and waits for the
// player in a modal loop. layout_of chooses the picture and its cell by section; title, kind,
// description and facts are then placed around it. Terrain has its facts on the first page and no
// second one, while the other sections can go on to a second page. The fact functions write
// through a Sheet in logical coordinates, 10/16 of the port's pixels. Rectangles and the loop's
// answer stay in the vm stack frame for the called functions, and the palette pushed at the start
// is popped at the end.
constexpr uint32_t kPaletteCallReturn = 0x10680768;  // the watched call at 1068:0763
constexpr uint32_t kAnimateCallReturn = 0x1068119E;  // the watched call at 1068:1199
// The entry's two modal loops, its first page's and its second's, which the 68000 looks tell apart.
constexpr uint32_t kFirstPageLoop = 0x1068125C, kSecondPageLoop = 0x10681B6F;
constexpr uint32_t kLexiconPagesSrcCopy = 0x00CC0020;
constexpr int16_t kLightGreyBrush = 1;
constexpr uint16_t kTitleColour = 243, kTextColour = 244, kBackground = 245;
constexpr uint16_t kFirstPictureColour = 72, kPictureColours = 160, kLexoColourIndex = 233;
constexpr uint16_t kDescriptionOption = 0x40;
constexpr uint16_t kGoOn = 101;
constexpr uint16_t kPictureCursor = 132, kPointerCursor = 129;
constexpr uint16_t kZoomSteps = 5;
constexpr uint16_t kShapeKeyFlags = 0x1200;
constexpr int16_t kCentred = 1, kCentredShadowed = 0x11;
constexpr uint16_t kAdvanceList = 130, kImprovementList = 131, kUnitList = 132, kTerrainList = 133, kKindList = 147;
constexpr int16_t kPictureRight = 427, kPictureBottom = 320;
constexpr uint32_t kSecondNameBytes = 64;

// ShowLexoEntry's frame, below its frame pointer.
constexpr uint16_t kPicturePort = 62, kSource = kPicturePort + 8, kDestination = kSource + 8,
                   kTitleRect = kDestination + 8, kBody = kTitleRect + 8, kBodyCopy = kBody + 8,
                   kPortRect = kBodyCopy + 8, kBounds = kPortRect + 8, kBottom = kBounds + 2,
                   kAnswer = kBottom + 2, kSecondName = kAnswer + kSecondNameBytes;
// The offsets add up to 186: 62 down to the picture port, 56 for seven rectangles, 2 each for the
// bottom and the answer, and 64 for the second name. A new local has to fit in the 14 bytes left.
static_assert(kSecondName <= 200, "the frame of ShowLexoEntry's row");

FarPtr lexicon_pages_local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
// The index counts words, not bytes. In a rectangle 0 is left, 1 top, 2 right and 3 bottom.
int16_t lexicon_pages_word_at(FarPtr p, uint32_t i) { return s16(vm_read_word_at(p, i)); }
void set_word_at(FarPtr p, uint32_t i, int32_t v) { vm_write_word_at(p, i, u16(v)); }
void copy_rect(FarPtr to, FarPtr from) {
  for (uint32_t i = 0; i < 4; ++i) vm_write_word_at(to, i, vm_read_word_at(from, i));
}
// The offset is a parameter because the two kinds of port keep their device context in different
// places: gr_port::kDc in a GR port, 2 in a window port.
uint16_t port_dc(FarPtr port, uint32_t offset) { return static_cast<uint16_t>(vm_read16(vm_far_add(port, offset))); }
bool monochrome() { return gg_word(gg::g_monochromeMode) != 0; }
FarPtr text(const GameGlobal& g) { return gg_addr(g); }
// Record i of a rule table as the 16-bit code reached it: by its size from the table's start, so an
// index past the table reads what follows it.
FarPtr record(const GameGlobal& g, int32_t i) {
  return vm_far_add(gg_addr(g), static_cast<uint32_t>(static_cast<int32_t>(g.element_bytes) * i));
}
int8_t signed_byte(FarPtr p, uint32_t offset) { return static_cast<int8_t>(vm_read8(vm_far_add(p, offset))); }
int16_t signed_word(FarPtr p, uint32_t offset) { return s16(vm_read16(vm_far_add(p, offset))); }

// Reads one signed byte of a terrain record. The facts below use field 0 as move cost, 1 as
// defence, 2 as food, 3 as shields and 4 as trade.
int16_t terrain_field(int32_t v, uint32_t field) { return signed_byte(record(gg::g_terrainTypes, v), field); }

// The first page's facts of terrain type t.
void terrain_facts(uint32_t from, int16_t t, int16_t body_top) {
  Sheet sheet(from);
  const FarPtr rules = record(gg::g_terrainImprovementRules, t);
  // A rule below -1 means that the work raises the yield, by -rule - 1. Irrigation -2 on a terrain
  // with food 1 gives 1 + 2 - 1 = 2; a rule of -1 or more prints no improved number.
  const int16_t irrigation = signed_word(rules, 0), mining = signed_word(rules, 4);
  // Turns the pixel height into logical lines and goes 50 lines up, beside the picture. A body top
  // of 164 gives 1640 / 16 = 102, so the facts start at 52.
  int16_t y = s16(s16(body_top * 10) / 16 - 50);
  // The second variant of a terrain type is its record 12 further on: type 3 is shown together
  // with record 15.
  const int16_t variants[2] = {t, s16(t + 12)};
  for (int32_t k = 0; k < 2; ++k) {
    // A base type whose food is exactly 2 gets no second block.
    if (k == 1 && terrain_field(t, 2) == 2) break;
    const int16_t v = variants[k];
    const int16_t food = terrain_field(v, 2), shields = terrain_field(v, 3), trade = terrain_field(v, 4);
    sheet.set(sheet.name(kTerrainList, v)).draw(150, y, 1);
    y = s16(y + 8);
    // A terrain without food still gets its line when irrigation would give it some. y moves on
    // only after a line is drawn, so a missing line leaves no gap.
    if (food != 0 || irrigation < -1) {
      sheet.set(text(gg::g_strLexoFood)).number(food);
      if (food >= 3) sheet.add(gg::g_strLexoFoodMany);
      if (irrigation < -1) {
        sheet.add(gg::g_strLexoIrrigated).number(food - irrigation - 1);
        if (food >= 2) sheet.add(gg::g_strLexoIrrigatedMany);
        sheet.add(gg::g_strLexoIrrigatedEnd);
      }
      sheet.add(gg::g_strLexoFoodEnd).draw(150, y, 9);
      y = s16(y + 8);
    }
    if (shields != 0 || mining < -1) {
      sheet.set(text(gg::g_strLexoShields));
      if (t == 2 || t == 11) sheet.add(gg::g_strLexoShieldsWhere);
      sheet.number(shields);
      if (mining < -1) {
        // Mining -4 on a terrain without shields gives 0 + 4 - 1 = 3, which is enough for the
        // additional text below.
        const int16_t mined = s16(shields - mining - 1);
        sheet.add(gg::g_strLexoMined).number(mined);
        if (mined >= 3) sheet.add(gg::g_strLexoMinedMany);
        sheet.add(gg::g_strLexoMinedEnd);
      }
      sheet.add(gg::g_strLexoShieldsEnd).draw(150, y, 9);
      y = s16(y + 8);
    }
    // The test uses the base type t, so both variants of types 0 to 2 get the road text, even with
    // trade 0, where the road makes it 1.
    if (trade != 0 || t <= 2) {
      sheet.set(text(gg::g_strLexoTrade)).number(trade);
      if (trade != 0) sheet.add(gg::g_strLexoTradeUnit);
      if (trade >= 3) sheet.add(gg::g_strLexoTradeMany);
      if (t <= 2) sheet.add(gg::g_strLexoRoad).number(trade + 1).add(gg::g_strLexoRoadEnd);
      sheet.draw(150, y, 9);
      y = s16(y + 8);
    }
    if (v == 7) {
      sheet.set(text(gg::g_strLexoTerrain7)).draw(150, y, 9);
      y = s16(y + 8);
    }
    y = s16(y + 8);
  }
  y = std::max<int16_t>(y, 110);
  sheet.set(text(gg::g_strLexoTerrainNote)).draw(32, y, 9);
  y = s16(y + 8);
  sheet.set(text(gg::g_strLexoTerrainNote2)).draw(32, y, 9);
  // The global holds the bits of a 32-bit float, hence the bit cast. It stretches the last gap: at
  // y 118 a factor of 1.5 gives 118 + 12 = 130, and a fraction is cut off.
  const auto factor = std::bit_cast<float>(gg_read32(gg::g_lexoGapLineFactor));
  y = s16(static_cast<int32_t>(static_cast<double>(y) + 8.0 * static_cast<double>(factor)));
  sheet.set(text(gg::g_strLexoMoveCost)).number(terrain_field(t, 0)).add(gg::g_strLexoMoveCostEnd).draw(100, y, 12);
  y = s16(y + 8);
  // The defence field counts halves with 2 as the normal value: 2 prints 0, 3 prints 50 and 4
  // prints 100.
  sheet.set(text(gg::g_strLexoDefence)).number(s16(terrain_field(t, 1) * 50 - 100)).add(gg::g_strLexoDefenceEnd).draw(100, y, 12);
}

// The table holds two signed bytes for each advance, so advance 10 has its pair at bytes 20 and
// 21. The value -1 means no prerequisite.
int8_t prerequisite(int32_t advance, uint32_t which) {
  return static_cast<int8_t>(vm_read8(vm_far_add(gg_addr(gg::g_advancePrerequisites), static_cast<uint32_t>(2 * advance) + which)));
}

// The second page's facts of advance a.
void advance_facts(uint32_t from, uint16_t bp, int16_t a, int16_t y) {
  Sheet sheet(from);
  const uint16_t key = static_cast<uint16_t>(gg_read8(gg::g_shapeTransparentColor) | kShapeKeyFlags);
  const uint16_t human = gg_word(gg::g_humanPlayer);
  sheet.clear();
  // The second prerequisite is looked at only when there is a first one. Without a first the line
  // is left out and the list moves up by its 16 lines.
  if (prerequisite(a, 0) != -1) {
    sheet.add(gg::g_strLexoRequires).add(sheet.name(kAdvanceList, prerequisite(a, 0)));
    if (prerequisite(a, 1) != -1) sheet.add(gg::g_strLexoRequiresAnd).add(sheet.name(kAdvanceList, prerequisite(a, 1)));
    sheet.draw(32, y, 1);
    y = s16(y + 16);
  }
  // The heading of the list is drawn here at the end, once it is known whether anything was
  // listed. It stands at x 32, left of the items.
  const int16_t list_top = y;
  // The table knows just what an advance needs, so what advance a leads to is found by going
  // through all 72. Each hit also names the other prerequisite, whichever of the two places a
  // stands in.
  for (int16_t b = 0; b < 72; ++b) {
    if (prerequisite(b, 0) == a) {
      sheet.set(sheet.name(kAdvanceList, b));
      if (const int8_t p = prerequisite(b, 1); p != -1)
        sheet.add(gg::g_strLexoWithFirst).add(sheet.name(kAdvanceList, p)).add(gg::g_strLexoWithFirstEnd);
      sheet.draw(100, y, 9);
      y = s16(y + 8);
    }
    if (prerequisite(b, 1) == a) {
      sheet.set(sheet.name(kAdvanceList, b));
      if (const int8_t p = prerequisite(b, 0); p != -1)
        sheet.add(gg::g_strLexoWithSecond).add(sheet.name(kAdvanceList, p)).add(gg::g_strLexoWithSecondEnd);
      sheet.draw(100, y, 9);
      y = s16(y + 8);
    }
  }
  y = s16(y + 6);
  const int16_t column_top = y;
  const FarPtr bounds = lexicon_pages_local(bp, kBounds);
  for (uint16_t u = 0; u < 28; ++u) {
    if (signed_word(record(gg::g_unitTypes, u), 20) != a) continue;
    // The unit sprites start at 64 with 32 places for each player: player 2's unit 5 is at 64 + 64
    // + 5 = 133.
    const auto tile = static_cast<uint16_t>(gg_read16(gg::g_mapSprites, 64u + 32u * human + u));
    rt_call_caller_pops(GetTileOpaqueBounds, from, tile, bounds, key);
    const auto px = s16(rt_call_caller_pops(ScaleLogicalX, from, uint16_t{58}));
    const auto py = s16(rt_call_caller_pops(ScaleLogicalY, from, u16(y - 4)));
    // Centres the visible part of the sprite in a 32 pixel row, not the tile with its empty
    // border. Bounds from 6 to 22 have height 16, so the tile is drawn (32 - 16) / 2 - 6 = 2
    // pixels below py.
    const int16_t height = s16(lexicon_pages_word_at(bounds, 3) - lexicon_pages_word_at(bounds, 1));
    rt_call_caller_pops(DrawTile, from, tile, gg_addr(gg::g_lexoPort), u16(px),
                        u16(py + s16(32 - height) / 2 - lexicon_pages_word_at(bounds, 1)), key);
    sheet.set(sheet.name(kUnitList, u)).add(gg::g_strLexoUnitItem).draw(88, y, 12);
    y = s16(y + 17);
  }
  int16_t x = 58;
  // The limit is in pixels, so y is scaled before it is compared. It comes from the copy of the
  // body rectangle made before the text functions were given the original; with a bottom of 270 it
  // is 234.
  const int16_t limit = s16(lexicon_pages_word_at(lexicon_pages_local(bp, kBodyCopy), 3) - 36);
  // Improvement records count from 1. Numbers up to 24 are ordinary improvements and 25 to 45 are
  // wonders, which get a different ending.
  for (uint16_t j = 1; j <= 45; ++j) {
    if (signed_word(record(gg::g_improvementTypes, j), 4) != a) continue;
    rt_call_caller_pops(DrawImprovementIconLogical, from, j, u16(x), u16(y));
    sheet.set(sheet.name(kImprovementList, j)).add(j <= 24 ? gg::g_strLexoImprovementItem : gg::g_strLexoWonderItem);
    sheet.draw(x + 30, y, 2);
    y = s16(y + 17);
    // When the next row would lie below the limit, the list goes on in a new column 120 to the
    // right, from the height where units and improvements began.
    if (s16(rt_call_caller_pops(ScaleLogicalY, from, u16(y))) > limit) {
      y = column_top;
      x = s16(x + 120);
    }
  }
  // With nothing listed, y has moved by just the gap of 6 added after the advances, and the
  // heading is left out.
  if (y != list_top + 6) {
    sheet.set(text(gg::g_strLexoAllows)).draw(32, list_top, 1);
  }
  // Each player has 72 bytes here, one per advance: player 2's advance 5 is byte 149. The values
  // 255, 254 and 0 have meanings of their own; another value is the number of the people it was
  // learnt from, used as index into the plural names.
  const uint8_t source = gg_read8(gg::g_advanceSource, 72u * human + static_cast<uint32_t>(a));
  if (source == 255) return;
  if (source == 254) sheet.set(text(gg::g_strLexoKnownAtStart));
  else if (source == 0) sheet.set(text(gg::g_strLexoLearnt));
  else sheet.set(text(gg::g_strLexoLearntFrom)).add(record(gg::g_qorPluralNames, source)).add(gg::g_strLexoLearntFromEnd);
  // Reuses the title rectangle, which still stands at the kind's line, so this line comes 18
  // pixels below it. The rectangle stays moved.
  const FarPtr label = lexicon_pages_local(bp, kTitleRect);
  OffsetRect(label, 0, 18);
  rt_call_caller_pops(DrawTextInRect, from, Sheet::message(), label, uint16_t{kCentred}, kTextColour);
}

// The second page's facts of improvement m.
void improvement_facts(uint32_t from, int32_t m, int16_t y) {
  Sheet sheet(from);
  // Of the improvement record, word 4 is the advance needed, word 0 the cost and word 2 the
  // upkeep. The cost is stored in tens, so 8 is printed as 80.
  const FarPtr r = record(gg::g_improvementTypes, m);
  sheet.set(text(gg::g_strLexoImpRequires)).add(sheet.name(kAdvanceList, signed_word(r, 4))).draw(100, y, 9);
  y = s16(y + 8);
  sheet.set(text(gg::g_strLexoImpCost)).number(s16(signed_word(r, 0) * 10)).add(gg::g_strLexoImpCostEnd).draw(100, y, 9);
  y = s16(y + 8);
  sheet.set(text(gg::g_strLexoImpUpkeep)).number(signed_word(r, 2)).draw(100, y, 12);
}

// The second page's facts of unit type u.
void unit_facts(uint32_t from, int32_t u, int16_t y) {
  Sheet sheet(from);
  // Byte offsets in the unit record: 20 the advance needed, 12 the cost in tens, 8 attack, 10
  // defence and 4 moves.
  const FarPtr r = record(gg::g_unitTypes, u);
  sheet.set(text(gg::g_strLexoUnitRequires)).add(sheet.name(kAdvanceList, signed_word(r, 20)));
  if (u == 25) sheet.add(gg::g_strLexoUnit25);
  sheet.draw(100, y, 9);
  y = s16(y + 8);
  sheet.set(text(gg::g_strLexoUnitCost)).number(s16(signed_word(r, 12) * 10)).add(gg::g_strLexoUnitCostEnd).draw(100, y, 9);
  y = s16(y + 8);
  sheet.set(text(gg::g_strLexoUnitAttack)).number(signed_word(r, 8)).draw(100, y, 12);
  y = s16(y + 8);
  sheet.set(text(gg::g_strLexoUnitDefence)).number(signed_word(r, 10)).draw(100, y, 12);
  y = s16(y + 8);
  sheet.set(text(gg::g_strLexoUnitMoves)).number(signed_word(r, 4)).draw(100, y, 0);
}

// What a section's page shows of its picture.
struct Layout {
  int16_t picture = 0;  // 0: none
  // Cells in a row of the picture, the size of a cell in pixels and the number of the cell wanted,
  // counted from 0.
  int16_t per_row = 0, width = 0, height = 0, cell = 0;
  // The entry in the kind list that is printed under the title. Section 5 sets nothing else and
  // keeps this 6.
  uint16_t kind = 6;
};

Layout layout_of(uint32_t from, uint16_t section, int16_t i) {
  Layout l;
  switch (section) {
    case 1: l = {s16(1100 + i), 1, 148, 110, 0, 1}; break;
    case 2:
      // The index counts from 0 and improvements from 1, so i + 1 is compared with 24, the last
      // ordinary improvement.
      l.kind = i + 1 > 24 ? 3 : 2;
      // Only indexes 1 to 20 have a picture. The others keep picture 0, and the page leaves out
      // cursor, zoom and picture column.
      if (i >= 1 && i <= 20) {
        // Once the human player knows advance 37, the cells come from picture 3336 instead of
        // 3335; the cell number is the same in both.
        const bool later = rt_call_caller_pops(PlayerKnowsAdvance, from, gg_word(gg::g_humanPlayer), uint16_t{37}) != 0;
        l = {s16(later ? 3336 : 3335), 4, 80, 80, s16(i - 1), l.kind};
      }
      break;
    case 3: l = {s16(1200 + i), 1, 213, 98, 0, 4}; break;
    case 4: {
      const auto slot = s16(rt_call_caller_pops(GetLexoTerrainPictureSlot, from, u16(i)));
      // Each picture holds 6 slots in rows of 3. Slot 7 is in picture 1013 + 1 = 1014 as cell 1,
      // the middle of the first row.
      l = {s16(1013 + slot / 6), 3, 143, 139, s16(slot % 6), 5};
      break;
    }
    default: break;
  }
  return l;
}

}  // namespace

uint32_t ShowLexoEntry(uint32_t ret, FarPtr window_port, FarPtr rect, uint16_t section, uint16_t index, FarPtr name) {
  return fr_framed(VM_FN(ShowLexoEntry), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowLexoEntry);
    const auto i = s16(index);
    const FarPtr lexo = gg_addr(gg::g_lexoPort);
    // Paired with PopPalette at the end. There is no return in between, and a new one would leave
    // the pushed palette behind.
    rt_call_caller_pops(PushPalette, from);
    InflateRect(rect, -1, -1);

    const FarPtr port_rect = lexicon_pages_local(bp, kPortRect);
    SetRect(port_rect, 0, 0, kLexoPageWidth, kLexoPageHeight);
    // The off-screen port is opened with the window's colour table, so that a colour index stands
    // for the same colour in both when the page is copied.
    const auto table = static_cast<uint16_t>(rt_call_caller_pops(GetWindowPortColorTable, from, window_port));
    rt_call_caller_pops(GR_PortOpen, from, lexo, port_rect, table, uint32_t{0});
    gg_set_word(gg::g_lexoPortOpen, 1);
    rt_call_caller_pops(SetGrPort, from, lexo);
    BitBlt(port_dc(lexo, gr_port::kDc), 0, 0, kLexoPageWidth, kLexoPageHeight, port_dc(window_port, 2), 0, 0, kLexiconPagesSrcCopy);
    if (!monochrome()) {
      rt_call_caller_pops(SetGodPaletteEntries, kPaletteCallReturn, gg_addr(gg::g_lexoColors), uint16_t{0}, uint16_t{3},
                          kLexoColourIndex);
      rt_call_caller_pops(SetBackColorIndex, from, kBackground);
    }
    FillRect(port_dc(lexo, gr_port::kDc), rect, GetStockObject(kLightGreyBrush));

    const Layout l = layout_of(from, section, i);
    const FarPtr source = lexicon_pages_local(bp, kSource), destination = lexicon_pages_local(bp, kDestination);
    // The width the picture takes from the title. It stays 0 without a picture, and the title then
    // has the whole line.
    int16_t u = 0;
    if (l.picture != 0) {
      rt_call_caller_pops(SetGameCursor, from, kPictureCursor);
      int16_t row = 0, column = 0;
      // The improvement picture is filled column by column, the others row by row. Improvement
      // cell 6 with 4 to a column is row 2, column 1; terrain cell 5 with 3 to a row is row 1,
      // column 2.
      if (section == 2) {
        row = s16(l.cell % l.per_row);
        column = s16(l.cell / l.per_row);
      } else {
        row = s16(l.cell / l.per_row);
        column = s16(l.cell % l.per_row);
      }
      const int16_t left = s16(column * l.width), top = s16(row * l.height);
      // The last cells can reach past the picture and are cut at its edge: terrain column 2 runs
      // from 286 to 429 and ends at 427.
      SetRect(source, left, top, std::min<int16_t>(s16(left + l.width), kPictureRight),
              std::min<int16_t>(s16(top + l.height), kPictureBottom));
      // An advance's picture lies in the middle of a 178 x 132 field, so the source moves to 15,
      // 11. The destination rectangle serves as that field for a moment and gets its real value
      // below.
      if (section == 1) {
        const FarPtr cell = destination;  // the centring's outer rectangle, before the destination is set
        SetRect(cell, 0, 0, 178, 132);
        rt_call_caller_pops(CenterRectInRect, from, cell, source);
      }
      // Centres the picture in a column 213 wide; advances and improvements stand 20 further left.
      // An advance gives (213 - 148) / 2 - 20 = 12 and u = 160; a unit picture fills the column,
      // with d = 0 and u = 213.
      int16_t d = s16(s16(213 - l.width) / 2);
      if (section != 3 && section != 4) d = s16(d - 20);
      SetRect(destination, 0, 0, l.width, l.height);
      OffsetRect(destination, s16(lexicon_pages_word_at(rect, 0) + d + 3), s16(lexicon_pages_word_at(rect, 1) + 3));
      u = s16(d + l.width);
    }

    const FarPtr title = lexicon_pages_local(bp, kTitleRect);
    SetRect(title, s16(lexicon_pages_word_at(rect, 0) + 3 + u), s16(lexicon_pages_word_at(rect, 1) + 10), s16(lexicon_pages_word_at(rect, 2) - 3),
            s16(lexicon_pages_word_at(rect, 1) + 38));
    OffsetRect(title, lexicon_pages_word_at(rect, 0), lexicon_pages_word_at(rect, 1));
    rt_call_caller_pops(SetQorFont, from, uint16_t{4});
    rt_call_caller_pops(DrawTextInRect, from, name, title, uint16_t{kCentredShadowed}, kTitleColour);
    rt_call_caller_pops(SetQorFont, from, uint16_t{3});
    OffsetRect(title, 0, 28);
    rt_call_caller_pops(DrawIndStringInRect, from, kKindList, l.kind, title, uint16_t{kCentred}, kTextColour);

    const FarPtr body = lexicon_pages_local(bp, kBody), bottom = lexicon_pages_local(bp, kBottom);
    copy_rect(body, rect);
    InflateRect(body, -3, -3);
    // The body starts 5 below the picture but not above 100. With the callers' area its top is
    // first 20: an advance gets 20 + 110 + 5 = 135, an entry without picture 100.
    int16_t top = std::max<int16_t>(s16(lexicon_pages_word_at(body, 1) + l.height + 5), 100);
    if (section == 3) top = s16(top + 12);
    set_word_at(body, 1, top);
    rt_call_caller_pops(SetQorFont, from, uint16_t{7});
    rt_call_caller_pops(SetForeColor, from, kTextColour);
    // Keeps the body as it is before ShowTextByName receives the rectangle; advance_facts takes
    // its lower limit from this copy.
    copy_rect(lexicon_pages_local(bp, kBodyCopy), body);
    // Gives the text's bottom a defined start, the body's own top, before the text call receives
    // it.
    vm_write16(bottom, u16(top));
    const bool descriptions = (gg_word(gg::g_gameOptions) & kDescriptionOption) != 0;
    if (descriptions) rt_call_caller_pops(ShowTextByName, from, name, body, bottom);
    gr_set_screen_font(1);

    const uint16_t key = static_cast<uint16_t>(gg_read8(gg::g_shapeTransparentColor) | kShapeKeyFlags);
    if (section == 3) {
      // The offset 96 is 64 + 32 * 1, so the header shows the unit in player 1's sprites, while
      // the advance page takes those of the human player.
      const auto tile = static_cast<uint16_t>(gg_read16(gg::g_mapSprites, static_cast<uint32_t>(96 + i)));
      const FarPtr bounds = lexicon_pages_local(bp, kBounds);
      rt_call_caller_pops(GetTileOpaqueBounds, from, tile, bounds, key);
      OffsetRect(title, 0, 27);
      rt_call_caller_pops(CenterRectInRect, from, title, bounds);
      rt_call_caller_pops(DrawTile, from, tile, lexo, u16(lexicon_pages_word_at(bounds, 0)), u16(lexicon_pages_word_at(bounds, 1)), key);
    } else if (section == 4) {
      terrain_facts(from, i, top);
    }
    // The page goes to the window before the picture is read, so the text is already there while
    // the picture loads and grows into its place.
    rt_call_caller_pops(CopyPortToWindow, from, lexo, window_port, rect, rect);
    rt_call_caller_pops(SetCurrentPort, from, window_port);

    if (l.picture != 0) {
      const FarPtr picture = lexicon_pages_local(bp, kPicturePort);
      // A result of 0 means success. If the read fails the page stays without its picture, and the
      // cursor is still set back below.
      if (rt_call_caller_pops(GR_PicRead, from, u16(l.picture), kFirstPictureColour, picture) == 0) {
        rt_call_caller_pops(CopyPortToWindow, from, lexo, window_port, rect, rect);
        if (!monochrome()) {
          // Takes over the 160 picture colours, indexes 72 to 231, for the window and then for the
          // off-screen port's table. The zoom mixes both, so they have to agree; the lexicon's own
          // colours from 233 on are not touched.
          rt_call_caller_pops(AnimatePaletteFromGrPort, kAnimateCallReturn, window_port, picture, kFirstPictureColour,
                              kPictureColours);
          rt_call_caller_pops(CopyPaletteEntries, from,
                              static_cast<uint16_t>(rt_call_caller_pops(GetPortColorTable, from, picture)),
                              kFirstPictureColour,
                              static_cast<uint16_t>(rt_call_caller_pops(GetPortColorTable, from, lexo)),
                              kFirstPictureColour, kPictureColours);
        }
        // The tile is cut out while the picture's port is still open, zoomed and disposed of, and
        // the port is closed after that. Drawing then returns to the lexicon's port.
        const auto tile = static_cast<uint16_t>(rt_call_caller_pops(TileExtract, from, picture, source));
        rt_call_caller_pops(AnimateTileZoomInRect, from, tile, window_port, lexo, destination, kZoomSteps);
        rt_call_caller_pops(TileDispose, from, tile);
        rt_call_caller_pops(GR_PortClose, from, picture);
        rt_call_caller_pops(SetGrPort, from, lexo);
      }
      rt_call_caller_pops(SetGameCursor, from, kPointerCursor);
    }

    const FarPtr answer = lexicon_pages_local(bp, kAnswer);
    // The answer starts as "go on". With descriptions off, and no terrain entry, the first loop is
    // skipped and the second page follows at once.
    vm_write16(answer, kGoOn);
    if (descriptions || section == 4) {
      rt_call_caller_pops(SetCurrentPort, from, window_port);
      rt_call_caller_pops(RunLexoModalLoop, kFirstPageLoop, window_port, answer);
    }
    gr_set_screen_font(1);

    if (vm_read16(answer) == kGoOn && section != 4) {
      rt_call_caller_pops(SetGrPort, from, lexo);
      if (!monochrome()) rt_call_caller_pops(SetBackColorIndex, from, kBackground);
      // Only the body is cleared, so title, kind and picture stay for the second page.
      FillRect(port_dc(gg_read32(gg::g_graf), 2), body, gg_word(gg::g_hGrayBrush));
      vm_write16(bottom, vm_read16(vm_far_add(body, 2)));
      // The entry's name and the second text's ending, cut to the buffer.
      const FarPtr second = lexicon_pages_local(bp, kSecondName);
      const FarPtr ending = text(gg::g_strLexoSecondPage);
      const auto ending_length = static_cast<uint32_t>(rt16::rt_call_strlen(from, ending));
      // Leaves room for the ending and the terminator: an ending of 5 characters leaves 63 - 5 =
      // 58 for the name. An ending of 63 or more leaves none of the name.
      const uint32_t room = kSecondNameBytes - 1 - std::min<uint32_t>(ending_length, kSecondNameBytes - 1);
      rt16::rt_call_strncpy(from, second, name, static_cast<uint16_t>(room));
      // strncpy writes no terminator when the name fills the room, and strcat needs one to find
      // where to append.
      vm_write8(vm_far_add(second, room), 0);
      rt16::rt_call_strcat(from, second, ending);
      vm_write8(vm_far_add(second, kSecondNameBytes - 1), 0);
      rt_call_caller_pops(SetForeColor, from, kTextColour);
      rt_call_caller_pops(ShowTextByName, from, second, body, bottom);
      // The facts start 2 logical lines below the text: a bottom of 160 pixels gives 1600 / 16 + 2
      // = 102. Section 5 has no facts and shows the text alone.
      const int16_t y = s16(s16(s16(vm_read16(bottom)) * 10) / 16 + 2);
      if (section == 1) advance_facts(from, bp, i, y);
      else if (section == 2) improvement_facts(from, i + 1, y);
      else if (section == 3) unit_facts(from, i, y);
      rt_call_caller_pops(CopyPortToWindow, from, lexo, window_port, rect, rect);
      rt_call_caller_pops(SetCurrentPort, from, window_port);
      rt_call_caller_pops(RunLexoModalLoop, kSecondPageLoop, window_port, answer);
    }

    rt_call_caller_pops(SetForeColor, from, uint16_t{gg_read8(gg::g_monoDrawColor)});
    rt_call_caller_pops(SetBackColorIndex, from, uint16_t{gg_read8(gg::g_uiColors)});
    rt_call_caller_pops(TextFont, from, uint16_t{0});
    rt_call_caller_pops(TextSize, from, uint16_t{12});
    rt_call_caller_pops(SetCurrentPort, from, window_port);
    rt_call_caller_pops(SetBackColorIndex, from, uint16_t{gg_read8(gg::g_uiColors)});
    rt_call_caller_pops(PopPalette, from);
    FillRect(port_dc(window_port, 2), rect, gg_word(gg::g_hGrayBrush));
    // Cleared before the port is closed, as it was set after the opening, so the flag is never 1
    // while the port is closed.
    gg_set_word(gg::g_lexoPortOpen, 0);
    rt_call_caller_pops(GR_PortClose, from, lexo);
  });
}

// Saves the background under the rectangle once in a memory bitmap and puts it back before each
// step, so no step draws over the one before. Each step is finished off screen and then copied,
// and the window never shows the bare background in between.
uint32_t AnimateTileZoomInRect(uint32_t ret, uint16_t tile, FarPtr window_port, FarPtr gr_port, FarPtr rect,
                               uint16_t steps) {
  return fr_framed(VM_FN(AnimateTileZoomInRect), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(AnimateTileZoomInRect);
    const int16_t left = lexicon_pages_word_at(rect, 0), top = lexicon_pages_word_at(rect, 1), right = lexicon_pages_word_at(rect, 2), bottom = lexicon_pages_word_at(rect, 3);
    const int16_t w = s16(right - left), h = s16(bottom - top);
    const int16_t cx = s16((left + right) / 2), cy = s16((top + bottom) / 2);
    const int16_t n = s16(steps);
    const uint16_t port_dc_ = port_dc(gr_port, gr_port::kDc);
    const uint16_t memory = CreateCompatibleDC(port_dc_);
    // The bitmap gets the device's planes (index 14) and bits per pixel (index 12), so that it can
    // be selected into the memory context.
    const auto bitmap = static_cast<uint16_t>(rt_call_caller_pops(
        CreatePortBitmap, from, uint16_t{0}, uint16_t{1}, u16(w), u16(h), u16(GetDeviceCaps(memory, 14)),
        u16(GetDeviceCaps(memory, 12)), FarPtr{0}));
    // The old bitmap is kept because the new one must be out of the context before it is deleted.
    const uint16_t previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, port_dc_, left, top, kLexiconPagesSrcCopy);
    for (int16_t k = 1; k <= n; ++k) {
      rt_call_caller_pops(SetGrPort, from, gr_port);
      BitBlt(port_dc_, left, top, w, h, memory, 0, 0, kLexiconPagesSrcCopy);
      rt_call_caller_pops(SetTileScale, from, u16(k), steps);
      const int16_t twice = s16(2 * n);
      // Places the tile by half its scaled size so that it grows from the centre. At width 80 and
      // step 2 of 5 this is 80 * 2 / 10 = 16 left of the centre for a tile 32 wide. With 0 steps
      // the loop does not run, so there is no division by 0.
      const int16_t x = s16(cx - s16(s16(w * k) / twice)), y = s16(cy - s16(s16(h * k) / twice));
      rt_call_caller_pops(DrawTile, from, tile, gr_port, u16(x), u16(y), uint16_t{0});
      rt_call_caller_pops(CopyPortToWindow, from, gr_port, window_port, rect, rect);
    }
    // The scale outlives this function and would shrink or enlarge later DrawTile calls, so it
    // goes back to 1 / 1.
    rt_call_caller_pops(SetTileScale, from, uint16_t{1}, uint16_t{1});
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return rt_set_ax(1);
  });
}
