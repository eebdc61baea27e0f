// Code segment 1030, ProcessCity's drawing of the city screen in screen mode: the happiness panel's
// rows of citizens after each stage of the happiness step, the box of supported units and the info
// panel's list of the units in the city from the support loop, then the buildings, the production,
// food and resource boxes, the title, the trade routes and the pollution marks, the overlay laid
// over the screen port and the picture copied to the window. Sprites go to the overlay port,
// boxes and texts to the screen port. Nothing here changes the game's state beyond the menu's
// items 2 and 701 and the frame values the input loop reads.
#include "game/cities/cities_capture.h"
#include "game/cities/cities_panels.h"
#include "game/cities/cities_screen.h"
#include "game/cities/cities_turn_frame.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_screen_text.h"
#include "game/map/map_square_drawing.h"
#include "game/map/map_strings.h"
#include "game/map/map_tiles.h"
#include "game/shell/shell_dialogs.h"
#include "game/gr/gr_toolbox.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_texts.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_arith.h"
#include "w16/w16_imports.h"

namespace city_turn_frame {

namespace {

// The first three map sprites are picked as kFoodSprite + r by draw_resources, so 8, 9 and 10 must
// stay in the order of the yield rows.
constexpr uint16_t kFoodSprite = 8, kShieldSprite = 9, kGoldSprite = 11, kScienceSprite = 12,
                   kUnhappySprite = 13, kLuxurySprite = 14, kUnitSprites = 64, kNationSprites = 32;
// These index shape tables, not the map sprites: the first three g_cityIconShapes, the last
// g_roadRailShapes.
constexpr uint16_t kMissingFoodShape = 0, kMissingShieldShape = 1, kCorruptionShape = 2, kPollutionShape = 32;
constexpr uint16_t kKeyHigh = 0x1200;
// The copy of the whole drawn screen to its window returns here; the presentations gather the city
// as it passes.
constexpr uint32_t kCityScreenCopySite = 0x1030571A;
constexpr int16_t kPanelUnits = 0, kPanelHappiness = 1;
constexpr int16_t kRowX = 246, kRowWidth = 257, kRowStep = 30;
constexpr uint16_t kImprovement4 = 4, kImprovement11 = 11, kImprovement14 = 14, kAdvance29 = 29, kWonder16 = 16;
// A negative production code, negated, falls into three ranges: up to 21 a building, 22 to 24 a
// spaceship part, from 25 a wonder.
constexpr uint16_t kGranary = 3, kLastBuilding = 21, kFirstWonder = 25;
// Byte offsets into a unit type's record, for unit_word.
constexpr uint32_t kUnitDomain = 2, kUnitAttack = 8, kUnitCost = 12;
constexpr uint16_t kDomainAir = 1, kSettlers = 0;
constexpr int16_t kMostUnits = 127;
constexpr uint16_t kImprovementNames = 131;
constexpr uint16_t kGreyed = 1, kEnabled = 0;
constexpr uint16_t kBuildItem = 2;
constexpr uint16_t kScrollUp = 151, kScrollDown = 152, kListPage = 13;
constexpr uint16_t kCityCursor = 129;

// Both operands are cut to 16 bits before the division, so callers that multiply a pixel by 10
// must keep it under 3277. The divisor must not be zero.
int16_t div16(int32_t a, int32_t b) { return vm_idiv16(s16(static_cast<uint32_t>(a)), s16(static_cast<uint32_t>(b))); }
// Turns a screen pixel into the units that the text, line and icon calls take, ten for every
// sixteen pixels: 471 gives 4710 / 16 = 294.
int16_t logical(int32_t pixel) { return div16(pixel * 10, 16); }
FarPtr screen_port() { return gg_addr(gg::g_cityScreenPort); }
FarPtr message() { return gg_addr(gg::g_messageText); }
int16_t panel_mode() { return word_at(gg::g_cityInfoPanelMode); }
uint16_t map_window() { return vm_read16(gg_addr(gg::g_mapWindowPort)); }

// The key word carries the transparent colour in its low byte beside the fixed high byte.
// Coordinates are cut to 16 bits.
void sprite(const CityTurn& t, uint16_t shape, int32_t x, int32_t y) {
  const uint16_t key = u16(kKeyHigh | gg_read8(gg::g_shapeTransparentColor));
  rt_call_caller_pops(DrawTileToPortPixels, t.from, shape, gg_addr(gg::g_cityOverlayPort), u16(x), u16(y), key);
}
void map_sprite(const CityTurn& t, uint32_t n, int32_t x, int32_t y) { sprite(t, gg_read16(gg::g_mapSprites, n), x, y); }
// Each owner has a block of 32 sprites: owner 2, type 5 gives 64 + 64 + 5 = 133. A type of 32 or
// more would land in the next owner's block.
uint32_t unit_sprite(uint16_t owner, uint32_t type) { return kUnitSprites + kNationSprites * owner + type; }

void panel_box(const CityTurn& t, int32_t l, int32_t top, int32_t r, int32_t b) {
  rt_call_caller_pops(DrawCityPanelBox, t.from, screen_port(), u16(l), u16(top), u16(r), u16(b));
}
void solid_box(const CityTurn& t, int32_t l, int32_t top, int32_t r, int32_t b) {
  rt_call_caller_pops(DrawCitySolidPanelBox, t.from, screen_port(), u16(l), u16(top), u16(r), u16(b));
}

int16_t unit_word(uint32_t type, uint32_t field) { return s16(vm_read16(vm_far_add(gg_addr(gg::g_unitTypes, type), field))); }

// One row of the happiness panel at its current height, which then moves down.
void people_row(const CityTurn& t, HappinessPanel& panel) {
  // The row is drawn at the height before the move, so a caller that decorates it afterwards must
  // take kRowStep off panel.y again.
  rt_call_caller_pops(DrawCityPeopleRowToOverlay, t.from, t.city, u16(kRowX), u16(panel.y),
                      u16(t.get(kFrameFreeCitizens)), u16(kRowWidth));
  panel.y = s16(panel.y + kRowStep);
}

void icon(const CityTurn& t, uint16_t improvement, int32_t x, int32_t y) {
  rt_call_caller_pops(DrawImprovementIconLogical, t.from, improvement, u16(x), u16(y));
}

// The text at `text` copied to the message buffer.
void set_message(const CityTurn& t, FarPtr text) { rt_call_caller_pops(rt16::strcpy, t.from, message(), text); }

}  // namespace

// The stages share panel.y: each row drawn pushes the next one down, so they must be called in
// order. Stage 1 comes first because it paints the box behind the others.
void draw_happiness_stage(const CityTurn& t, HappinessPanel& panel, int stage) {
  const bool shown = panel_mode() == kPanelHappiness;
  switch (stage) {
    case 1:
      // The units list and the happiness rows use the same area, so the box is drawn for either
      // mode.
      if (panel_mode() == kPanelUnits || shown) panel_box(t, 247, 167, 511, 319);
      if (shown) people_row(t, panel);
      break;
    case 2:
      // Without happy citizens the stage leaves no row and no gap, as panel.y stays where it was.
      if (!shown || word_at(gg::g_cityHappyCount) == 0) break;
      people_row(t, panel);
      // people_row has already moved the height down, so the step is taken off to put the luxury
      // sprite on the row just drawn.
      map_sprite(t, kLuxurySprite, 493, panel.y - kRowStep + 8);
      break;
    case 3: {
      if (!shown) break;
      const CityRecord& c = t.rec;
      // This is logical(panel.y + 8) written out: a row at 170 gives 1780 / 16 = 111.
      const int16_t y = div16(panel.y * 10 + 80, 16);
      int16_t x = 471;
      // Icons fill from the right. The first place is pixel 471, which is the literal 294 in
      // logical units; each icon drawn moves the next one 40 pixels left, so three stand at 471,
      // 431 and 391.
      if (c.has_improvement(kImprovement14)) {
        icon(t, kImprovement14, 294, y);
        x = 431;
      }
      if (knows(t.from, c.owner(), kAdvance29) && c.has_improvement(kImprovement11)) {
        icon(t, kImprovement11, logical(x), y);
        x = s16(x - 40);
      }
      if (c.has_improvement(kImprovement4)) icon(t, kImprovement4, logical(x), y);
      if (c.has_improvement(kImprovement4) || c.has_improvement(kImprovement11) || c.has_improvement(kImprovement14))
        people_row(t, panel);
      break;
    }
    default: break;
  }
}

// Up to government 3 the row shows the units in military; above that it shows m unhappy faces for
// each unit counted as away. The citizens' row follows either way, even when there is nothing to
// mark.
void draw_military_stage(const CityTurn& t, HappinessPanel& panel, const int16_t (&military)[3], int16_t found,
                         int16_t m) {
  if (panel_mode() != kPanelHappiness) return;
  const uint16_t owner = t.rec.owner();
  if (t.get(kFrameGovernment) <= 3) {
    // found may exceed the array, so the loop also stops at its three entries.
    for (int16_t k = 0; k < found && k < 3; ++k)
      map_sprite(t, unit_sprite(owner, unit_record(owner, u16(military[k])).type()), 478 - 4 * k, panel.y - 2);
  } else {
    // Three units away with m at 2 give six faces, overlapping by 4-pixel steps from 492 down to
    // 472.
    const int16_t faces = s16(word_at(gg::g_cityMilitaryUnitsAway) * m);
    for (int16_t k = 0; k < faces; ++k) map_sprite(t, kUnhappySprite, 492 - 4 * k, panel.y + 8);
  }
  people_row(t, panel);
}

void draw_wonder_stage(const CityTurn& t, HappinessPanel& panel, bool changed) {
  if (panel_mode() != kPanelHappiness || !changed) return;
  // The height is kept before people_row moves it, so that the label stands beside its own row.
  const int16_t y = panel.y;
  people_row(t, panel);
  rt_call_caller_pops(DrawScreenText, t.from, gg_addr(gg::g_strCityWondersRow), uint16_t{290},
                      u16(div16(y * 10 + 100, 16)), uint16_t{0});
}

// Must run before the units are drawn: it resets the positions and works out m, the unhappy faces
// each unit away from home causes. Government 4 gives 1 and higher ones 2, less one with the
// active wonder, so government 4 with the wonder gives none.
void start_units_panel(const CityTurn& t, UnitsPanel& panel) {
  panel = UnitsPanel{};
  const int16_t government = t.get(kFrameGovernment);
  if (government >= 4) {
    panel.m = government == 4 ? 1 : 2;
    if (rt_call_caller_pops(QorHasActiveWonder, t.from, uint16_t{t.rec.owner()}, kWonder16) != 0)
      panel.m = s16(panel.m - 1);
  }
  // list_unit_in_city uses this count as the next free index, so it has to start at zero.
  t.set(kFrameUnitsShown, 0);
  panel_box(t, 0, 109, 210, 184);
}

// Draws one unit with its upkeep marks along the foot of its cell, then moves panel to the next
// cell. The unit's own sprite goes on last.
void draw_supported_unit(const CityTurn& t, UnitsPanel& panel, uint16_t slot) {
  const uint16_t owner = t.rec.owner();
  const UnitRecord u = unit_record(owner, slot);
  const int16_t x = panel.x, y = panel.y;
  if (word_at(gg::g_cityShieldSupport) != 0) map_sprite(t, kShieldSprite, x + 16, y + 24);
  const int16_t government = t.get(kFrameGovernment);
  if (u.type() == kSettlers) {
    map_sprite(t, kFoodSprite, x, y + 24);
    // Settlers cost one food, and a second from government 2 up; the second mark overlaps the
    // first.
    if (government >= 2) map_sprite(t, kFoodSprite, x + 4, y + 24);
  } else if (government >= 4 && panel.m != 0 && unit_word(u.type(), kUnitAttack) != 0) {
    // An air unit never counts as at home, even on the city's square, so it brings unhappiness
    // wherever it stands. Other units do so only off the square.
    const bool at_home = unit_word(u.type(), kUnitDomain) != kDomainAir && u.x() == t.rec.x() && u.y() == t.rec.y();
    if (!at_home) {
      map_sprite(t, kUnhappySprite, x, y + 24);
      if (panel.m == 2) map_sprite(t, kUnhappySprite, x + 4, y + 24);
    }
  }
  map_sprite(t, unit_sprite(owner, u.type()), x, y);
  panel.x = s16(x + 32);
  // From x = 2 a row holds six units, at 2 to 162, since the next place, 194, is past the limit.
  if (panel.x >= 186) {
    panel.x = 2;
    panel.y = s16(y + 36);
    // When a new row would fall below 147 it goes 12 pixels above the current one instead,
    // overlapping earlier rows: after 147 comes 135, then 123, then 111, and from there 147 again.
    if (panel.y > 147) panel.y = s16(y - 12);
  }
}

void list_unit_in_city(const CityTurn& t, UnitsPanel& panel, uint16_t slot) {
  if (panel_mode() != kPanelUnits) return;
  const int16_t shown = t.get(kFrameUnitsShown);
  // The limit also keeps the write into the frame's slot array below within its size.
  if (shown >= kMostUnitsShown) return;
  const uint16_t owner = t.rec.owner();
  const UnitRecord u = unit_record(owner, slot);
  // The position test alone is not enough: a free slot's coordinates do not belong to a unit.
  if (u.type() == kGgFreeSlot || u.x() != t.rec.x() || u.y() != t.rec.y()) return;
  rt_call_caller_pops(DrawUnitAt, t.from, owner, slot, u16(logical(panel.lx)), u16(logical(panel.ly)));
  // AppendCityName adds to the buffer, so the buffer is emptied first.
  vm_write8(message(), 0);
  rt_call_caller_pops(AppendCityName, t.from, u16(static_cast<int8_t>(u.home_city())));
  // The home city's name is cut to three letters and a dot, as in "Chi.". A name shorter than
  // three letters keeps its own terminator before the dot, so the dot does not show.
  vm_write8(vm_far_add(message(), 3), '.');
  vm_write8(vm_far_add(message(), 4), 0);
  rt_call_caller_pops(DrawScreenText, t.from, message(), u16(logical(panel.lx)), u16(div16(panel.ly * 10 + 300, 16)),
                      uint16_t{0});
  // The slot is stored at the index of its place in the list, so that a place on the screen leads
  // back to the unit.
  vm_write16(vm_far_add(t.at(kFrameUnitSlots), 2u * u16(shown)), slot);
  t.set(kFrameUnitsShown, shown + 1);
  panel.lx = s16(panel.lx + 36);
  // Six units make a row, 36 pixels apart from 250; the next row starts 44 pixels lower.
  if ((shown + 1) % 6 == 0) {
    panel.lx = 250;
    panel.ly = s16(panel.ly + 44);
  }
}

namespace {

// Whether the production can neither be completed nor bought.
bool production_blocked(const CityTurn& t) {
  const CityRecord& c = t.rec;
  const int8_t p = c.production_code();
  const uint16_t owner = c.owner();
  // A unit is blocked once its owner already has 127.
  if (p >= 0) return s16(gg_read16(gg::g_qorUnitCount, owner)) >= kMostUnits;
  // Improvements are stored negated: -5 is improvement 5.
  const uint16_t improvement = u16(-p);
  if (improvement <= kLastBuilding) return c.has_improvement(improvement);
  // All three spaceship parts hang on the one flag bit of the owner.
  if (improvement < kFirstWonder) return (gg_read16(gg::g_spaceshipFlags) >> owner & 1u) != 0;
  // Wonder entries count from 1, so improvement 25 reads entry 1. Any value but -1 means that a
  // city has it.
  return s16(gg_read16(gg::g_wonderCities, improvement - (kFirstWonder - 1))) != -1;
}

void draw_production(const CityTurn& t, uint16_t menu) {
  const CityRecord& c = t.rec;
  const uint32_t from = t.from;
  solid_box(t, 123, 186, 244, 319);
  const bool blocked = production_blocked(t);
  t.set(kFrameProductionBlocked, blocked ? 1 : 0);
  const int8_t p = c.production_code();
  // The space for the shields: w, despite its use beside widths, is the height for 14-pixel rows,
  // eight in 120. A unit's picture takes the upper part, leaving 99, or seven rows, from 221.
  int16_t w = 120, top = 200;
  if (blocked) {
    EnableMenuItem(menu, kBuildItem, kGreyed);
    set_message(t, gg_addr(gg::g_strCityProductionBlocked));
    rt_call_caller_pops(DrawCenteredScreenText, from, message(), uint16_t{114}, uint16_t{117}, uint16_t{12});
  } else {
    EnableMenuItem(menu, kBuildItem, kEnabled);
    if (p < 0) {
      set_message(t, rt_call_caller_pops(GetIndCString, from, kImprovementNames, u16(-p)));
      rt_call_caller_pops(TruncateStringToLogicalWidth, from, message(), uint16_t{121});
      rt_call_caller_pops(DrawCenteredScreenText, from, message(), uint16_t{114}, uint16_t{117}, uint16_t{15});
    } else {
      map_sprite(t, unit_sprite(c.owner(), static_cast<uint32_t>(p)), 167, 188);
      w = 99;
      top = 221;
    }
  }
  const int16_t cost = p >= 0 ? unit_word(static_cast<uint32_t>(p), kUnitCost)
                              : s16(vm_read16(gg_byte_addr(gg::g_improvementTypes,
                                                           gg::g_improvementTypes.element_bytes * u16(-p))));
  // k is the number of shields that one point of cost needs. It divides below, so it must not be
  // zero.
  const int16_t k = t.get(kFrameCostFactor), stock = s16(c.shields());
  // per_row is how many cost points share a row so that all rows fit: cost 20 in eight rows gives
  // 19 / 8 + 1 = 3. A large stock raises the lower bound, and the bound of at least 1 for a stock
  // of zero or more keeps the later divisions valid.
  const int16_t per_row = t.clamp_call(div16(cost - 1, div16(w, 14)) + 1, div16(stock - 1, 100) + 1, 99);
  const int16_t s = div16(115, k);
  // With k 10 and per_row 3, s is 11 and the box is 110 + 28 / 3 = 119 wide; cost 20 then takes 19
  // / 3 + 1 = 7 rows.
  const int16_t bw = s16(s * k + div16(14 * per_row - 14, per_row));
  const int16_t rows = s16(div16(cost - 1, per_row) + 1);
  int16_t m = div16(120 - bw, 2);
  if (m < 0) m = 0;
  panel_box(t, 123 + m, top, 124 + m + bw, top + 1 + 14 * rows);
  const int16_t row_shields = s16(per_row * k);
  // Each row holds per_row * k shields, squeezed to s / per_row pixels apart. In the same example
  // shield 31 is the second of the second row: x = 11 / 3 + 123 = 126, y = 14 + 200 + 1 = 215.
  for (int16_t i = 0; i < stock; ++i)
    map_sprite(t, kShieldSprite, div16(vm_imod16(i, row_shields) * s, per_row) + m + 123,
               div16(i, row_shields) * 14 + top + 1);
}

void draw_food(const CityTurn& t) {
  const CityRecord& c = t.rec;
  const uint32_t from = t.from;
  solid_box(t, 0, 186, 120, 319);
  rt_call_caller_pops(DrawCenteredScreenText, from, gg_addr(gg::g_strCityFoodLabel), uint16_t{37}, uint16_t{116},
                      uint16_t{15});
  // The size is a divisor, so the city must have at least one citizen.
  const int16_t size = t.size(), k = t.get(kFrameCostFactor);
  // Columns are at most 16 pixels apart and close up as the city grows: size 5 gives 16 and a
  // margin of 11, size 20 gives 5 and a margin of 1.
  const int16_t f = t.clamp_call(div16(104, size), 1, 16);
  const int16_t h = s16(div16(110, k) + 1);
  int16_t m = div16(102 - f * size, 2);
  if (m < 0) m = 0;
  panel_box(t, m, 198, m + f * size + 18, 319);
  // The box holds k rows of size + 1 food. A larger store is drawn as a full box and a negative
  // one as empty.
  const int16_t shown = t.clamp_call(s16(c.food()), 0, k * (size + 1));
  for (int16_t i = 0; i < shown; ++i)
    map_sprite(t, kFoodSprite, vm_imod16(i, s16(size + 1)) * f + m + 3, div16(i, s16(size + 1)) * h + 199);
  if (!c.has_improvement(kGranary)) return;
  const uint16_t colour = gg_word(gg::g_monochromeMode) != 0 ? 15 : 0;
  // The granary line runs across the box in logical units. With k 10, h is 12 and the line lies at
  // pixel 4 * 12 + 212 = 260, near the start of the sixth of ten rows at 259. Two neighbouring
  // lines make it thicker.
  const int16_t x1 = div16(m * 10 + 30, 16), x2 = div16(m * 10 + size * f * 10 + 170, 16);
  const int16_t y = div16(h * 40 + 2120, 16);
  for (const int16_t line : {y, s16(y + 1)})
    rt_call_caller_pops(DrawScreenLine, from, u16(x1), u16(line), u16(x2), u16(line), colour);
}

void draw_resources(const CityTurn& t) {
  panel_box(t, 0, 43, 210, 107);
  // Two food for each citizen, plus what the settlers eat.
  const int16_t eaten = s16(2 * t.size() + t.settler_food());
  const int16_t food = word_at(gg::g_cityYields);
  const int16_t support = word_at(gg::g_cityShieldSupport);
  const int16_t net_trade = s16(word_at(gg::g_cityTrade) - word_at(gg::g_cityCorruption));
  constexpr int16_t kRowY[] = {46, 62, 77};
  for (uint32_t r = 0; r < 3; ++r) {
    const int16_t count = s16(gg_read16(gg::g_cityYields, r));
    // The food row is spaced for the larger of food made and food eaten, so that the missing-food
    // marks added later fit at the same spacing.
    const int16_t n = r == 0 ? t.clamp_call(food, eaten, 999) : count;
    const int16_t d = t.clamp_call(div16(189, n + 2), 1, 16);
    int16_t x = 4;
    bool corrupt = false;
    for (int16_t i = 0; i < count; ++i) {
      // A gap parts what is used up from the surplus: the first eaten food, or the first support
      // shields, stand to its left.
      if (r == 0 && i == eaten) x = s16(x + 8);
      if (r == 1 && support != 0 && i == support) x = s16(x + 8);
      // The last icons of the trade row are the lost ones: with trade 10 and corruption 2, icons 8
      // and 9 take the corruption shape after a small gap.
      if (r == 2 && i == net_trade) {
        x = s16(x + 4);
        corrupt = true;
      }
      if (corrupt) sprite(t, gg_read16(gg::g_cityIconShapes, kCorruptionShape), x, kRowY[r]);
      else map_sprite(t, kFoodSprite + r, x, kRowY[r]);
      x = s16(x + d);
    }
  }
  const int16_t luxury = word_at(gg::g_cityLuxury), tax = word_at(gg::g_cityTax), science = word_at(gg::g_cityScience);
  // x and d count half pixels in this row, hence the division by 2 when drawing. A sum of 14 gives
  // 362 / 18 = 20, or 10 pixels apart; the least step of 1 puts two sprites on most pixels.
  const int16_t d = t.clamp_call(div16(362, luxury + tax + word_at(gg::g_cityCorruption) + science + 4), 1, 32);
  int16_t x = 4;
  const auto run = [&](uint16_t kind, int16_t n, bool gap_after) {
    for (int16_t i = 0; i < n; ++i) {
      map_sprite(t, kind, div16(x, 2), 93);
      x = s16(x + d);
    }
    // An empty run adds no gap, so the next kind starts where this one would have.
    if (gap_after && n > 0) x = s16(x + 16);
  };
  run(kLuxurySprite, luxury, true);
  run(kGoldSprite, tax, true);
  run(kScienceSprite, science, false);
  if (food < eaten) {
    const int16_t step = t.clamp_call(div16(189, eaten + 2), 1, 16);
    // The marks take the places the absent food would have had, shifted right: food 3 of 6 eaten
    // gives a step of 16 and marks at 64, 80 and 96.
    for (int16_t i = food; i < eaten; ++i)
      sprite(t, gg_read16(gg::g_cityIconShapes, kMissingFoodShape), i * step + 16, 46);
  }
  const int16_t shields = word_at(gg::g_cityShieldTotal);
  if (shields < support) {
    const int16_t step = t.clamp_call(div16(189, shields + 2), 1, 16);
    for (int16_t i = shields; i < support; ++i)
      sprite(t, gg_read16(gg::g_cityIconShapes, kMissingShieldShape), i * step + 16, 62);
  }
}

void draw_trade_routes(const CityTurn& t) {
  const CityRecord& c = t.rec;
  const uint32_t from = t.from;
  for (uint32_t i = 0; i < 3; ++i) {
    const uint8_t partner = c.trade_city(i);
    // A free slot is skipped but keeps its line, because the text height below depends on i and
    // not on the number of routes drawn.
    if (partner == kGgFreeSlot) continue;
    const CityRecord p = city_record(partner);
    vm_write8(message(), 0);
    rt_call_caller_pops(AppendCityName, from, uint16_t{partner});
    rt_call_caller_pops(rt16::strcat, from, message(), gg_addr(gg::g_strCityRouteLineHead));
    // Both trade values are read as signed bytes before they are added.
    const int16_t sum = s16(static_cast<int8_t>(c.trade()) + static_cast<int8_t>(p.trade()) + 4);
    // A route to another player's city is worth twice one to the owner's own: trades of 20 and 16
    // make 40, so 5 against 2.
    const int16_t value = div16(sum, p.owner() == c.owner() ? 16 : 8);
    rt_call_caller_pops(rt16::itoa, from, u16(value), gg_addr(gg::g_numberTextBuffer), uint16_t{10});
    rt_call_caller_pops(rt16::strcat, from, message(), gg_addr(gg::g_numberTextBuffer));
    rt_call_caller_pops(rt16::strcat, from, message(), gg_addr(gg::g_strCityRouteLineTail));
    if (panel_mode() == kPanelUnits)
      rt_call_caller_pops(DrawScreenText, from, message(), uint16_t{157}, u16(179 + 6 * i), uint16_t{0});
  }
}

void draw_pollution(const CityTurn& t) {
  if (panel_mode() != kPanelUnits) return;
  // Production and population each add to the count and 20 is forgiven: 30 shields with divisor 1,
  // and size 8 with factor 2, give 30 + 4 - 20 = 14 marks. The divisor must not be zero.
  const int16_t n = s16(div16(word_at(gg::g_cityShieldTotal), word_at(gg::g_cityShieldPollutionDivisor)) +
                        div16(word_at(gg::g_cityPopPollutionFactor) * t.size(), 4) - 20);
  if (n < 1) return;
  // The inner clamp bounds the divisor, the outer one the spacing: 14 marks stand 7 pixels apart.
  const int16_t d = t.clamp_call(div16(100, t.clamp_call(n, 1, 99)), 1, 16);
  for (int16_t i = 0; i < n; ++i)
    sprite(t, gg_read16(gg::g_roadRailShapes, kPollutionShape), 252 + d * i, (i & 1) == 0 ? 253 : 254);
}

}  // namespace

// Everything is drawn into the two ports first, then merged and copied to the window once. A
// sprite drawn after Superimpose would miss this picture.
void draw_city_screen(const CityTurn& t) {
  const uint32_t from = t.from;
  rt_call_caller_pops(DrawCityImprovementList, from, t.city, t.at(kFrameListFirst), t.at(kFrameListCount),
                      t.at(kFrameListRows));
  // Read only after DrawCityImprovementList, which is handed the addresses of these frame values.
  const int16_t first = t.get(kFrameListFirst);
  rt_call_caller_pops(SetCityScrollButtonDisabled, from, kScrollUp, u16(first == 0 ? 1 : 0));
  // Scrolling down stops when fewer than a page remains: of 20 entries, first 7 leaves 13 and
  // keeps the button, first 8 leaves 12 and disables it.
  rt_call_caller_pops(SetCityScrollButtonDisabled, from, kScrollDown,
                      u16(t.get(kFrameListCount) - first < kListPage ? 1 : 0));
  const uint16_t menu = GetMenu(map_window());
  draw_production(t, menu);
  draw_food(t);
  draw_resources(t);
  t.set(kFrameTitleStep, s16(rt_call_caller_pops(DrawCityScreenTitle, from, t.city, u16(t.get(kFrameFreeCitizens)))));
  draw_trade_routes(t);
  draw_pollution(t);

  const FarPtr r = t.at(kFrameRect);
  const FarPtr port = screen_port();
  SetRect(r, 0, 0, s16(vm_read16(vm_far_add(port, gr_port::kWidth))), s16(vm_read16(vm_far_add(port, gr_port::kHeight))));
  // This lays the sprites over the boxes and texts of the screen port, so it has to come before
  // the copy.
  rt_call_caller_pops(Superimpose, from, gg_addr(gg::g_cityOverlayPort), port, r);
  const FarPtr window = gg_read32(gg::g_cityScreenWindow);
  // The return address passed here marks this copy as the finished city picture for whoever
  // watches it; another value would hide it from them.
  rt_call_caller_pops(CopyPortToWindow, kCityScreenCopySite, port, window, r, r);
  // ValidRect is given a rectangle but no window, so the city window is made current first.
  rt_call_caller_pops(SetCurrentPort, from, window);
  rt_call_caller_pops(ValidRect, from, r);
  // The buttons are drawn straight to the window after the copy, which would otherwise paint over
  // them.
  rt_call_caller_pops(DrawCityScreenButtons, from, window);
  rt_call_caller_pops(SetGameCursor, from, kCityCursor);
}

}  // namespace city_turn_frame
