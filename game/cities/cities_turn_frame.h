// The city's turn shares one 16-bit frame among its steps (segment 1030's ProcessCity): the frame's
// places, the view of it the steps take, and the small helpers they all use. The steps live in
// several files of the room; each is a part of ProcessCity's body and marks its positions in 1030.
#pragma once
#include <cstdint>

#include "game/cities/cities_research.h"
#include "game/cities/cities_turn.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace city_turn_frame {

using game_words::s16;
using game_words::u16;

constexpr uint16_t kCityScreenMode = 1;

inline bool knows(uint32_t from, uint16_t nation, uint16_t advance) {
  return rt_call_caller_pops(PlayerKnowsAdvance, from, nation, advance) != 0;
}

inline int16_t clamp(uint32_t from, int32_t v, int32_t low, int32_t high) {
  return s16(rt_call_caller_pops(ClampInt, from, u16(v), u16(low), u16(high)));
}

// ProcessCity's frame, the values its steps share, as offsets below BP.
constexpr uint16_t kFrameX = 2, kFrameY = 4, kFrameCostFactor = 6, kFrameGovernment = 8, kFrameViewLeft = 10,
                   kFrameViewTop = 12, kFrameTakenGrid = 38, kFrameBlocked = 60, kFrameFreeCitizens = 62,
                   kFrameShieldsAdded = 64, kFrameRawShields = 66, kFrameRawTrade = 68;

constexpr uint16_t kGridCells = 25, kGridCentre = 12;
constexpr uint16_t kCityTurnMode = 0;
constexpr uint32_t kSegment = 0x10300000;

inline void mark(uint16_t position) { vm_statement(kSegment | position); }

struct CityTurn {
  uint16_t bp, city, mode;
  uint32_t from;
  CityRecord rec;

  bool turn() const { return mode == kCityTurnMode; }
  bool screen() const { return mode == kCityScreenMode; }
  FarPtr at(uint16_t below) const { return vm_stack_ptr(u16(bp - below)); }
  int16_t get(uint16_t below) const { return s16(vm_read16(at(below))); }
  void set(uint16_t below, int32_t v) const { vm_write16(at(below), u16(v)); }
  bool taken(uint32_t cell) const { return vm_read8(vm_far_add(at(kFrameTakenGrid), cell)) != 0; }
  void set_taken(uint32_t cell, uint8_t v) const { vm_write8(vm_far_add(at(kFrameTakenGrid), cell), v); }
  bool blocked(uint32_t k) const { return vm_read8(vm_far_add(at(kFrameBlocked), k)) != 0; }
  void set_blocked(uint32_t k, uint8_t v) const { vm_write8(vm_far_add(at(kFrameBlocked), k), v); }
  int16_t x() const { return get(kFrameX); }
  int16_t y() const { return get(kFrameY); }
  int16_t owner() const { return s16(gg_read16(gg::g_cityOwner)); }
  int16_t size() const { return static_cast<int16_t>(rec.size()); }
  bool human_owner() const { return rec.owner() == gg_read16(gg::g_humanPlayer); }
  int16_t settler_food() const {
    const int16_t settlers = s16(gg_read16(gg::g_citySupportedSettlers));
    return get(kFrameGovernment) <= 1 ? settlers : s16(2 * settlers);
  }
  int16_t square_yield(uint32_t k, uint16_t kind) const {
    const uint16_t sx = u16(x() + s16(gg_read16(gg::g_cityRadiusDX, k)));
    const uint16_t sy = u16(y() + s16(gg_read16(gg::g_cityRadiusDY, k)));
    return s16(rt_call_caller_pops(GetSquareYield, from, sx, sy, kind));
  }
  int16_t clamp_call(int32_t v, int32_t low, int32_t high) const { return clamp(from, v, low, high); }
};

inline int16_t word_at(const GameGlobal& g) { return s16(gg_read16(g)); }
inline void add_word(const GameGlobal& g, int32_t v) { gg_set_word(g, u16(word_at(g) + v)); }
inline uint32_t grid_cell(int32_t dx, int32_t dy) { return static_cast<uint32_t>((dx + 2) * 5 + (dy + 2)); }

// The production completion (step 16) declares its steps here.
// The turn's shields into the stock and what they complete, and the human's automatic production
// chosen again; false when settlers took the last citizen (the city destroyed, its nation checked).
bool complete_production(const CityTurn& t);

// Disorder and celebration, science, pollution and upkeep (step 22) declare their steps here.
// Disorder or order with the city's gold, celebration and its growth, science and score; for the
// human's own cities pollution, meltdown and the buildings' upkeep (cities_turn_disorder.cpp).
void settle_disorder_to_upkeep(CityTurn& t);

// The city screen's steps (set-up, drawing, tear-down) declare theirs here. What the open screen
// keeps for the whole call lies in the frame too: the dialog record's pointer (GR_DialogOpen
// writes it), the procedure instance and the procedure it replaced, the background brush, the
// three buttons, the saved scroll offsets, a rectangle, the building list's first row, row count
// and row table, the units listed in the info panel, the title's people step, the production's
// blocked flag and the production menu item's text.
constexpr uint16_t kFrameDialog = 132, kFrameProcInstance = 136, kFrameOldProc = 140, kFrameBrush = 142,
                   kFrameButtons = 148, kFrameSavedScrollX = 150, kFrameSavedScrollY = 152, kFrameRect = 160,
                   kFrameListFirst = 162, kFrameListCount = 164, kFrameListRows = 256, kFrameUnitsShown = 258,
                   kFrameUnitSlots = 294, kFrameTitleStep = 296, kFrameProductionBlocked = 298,
                   kFrameMenuText = 362;
constexpr uint16_t kListRows = 46, kMostUnitsShown = 18, kMenuTextBytes = 64;
// The screen's input keeps its own values there as well: the key of the pass, the key of the
// action that caused the last redraw, the button pressed since the pass began, the blocked
// notice's colour and the event record a consumed click is read into.
constexpr uint16_t kFrameKey = 70, kFramePreviousKey = 72, kFramePressedButton = 74, kFrameBlinkColour = 76,
                   kFrameEvent = 96;

// Step 2: 0 when the screen is open, else GR_DialogOpen's result (nothing else is opened).
int16_t open_city_screen(const CityTurn& t);
// Step 7: the overlay cleared, the map panel and its squares drawn, the map view on the city.
void draw_city_map(const CityTurn& t);
// Step 12: the double frames round the squares another city works.
void frame_taken_squares(const CityTurn& t);
// Step 13: menu item 703 named after the kind of production.
void name_production_menu_item(const CityTurn& t);
// How one action on the city screen ends: everything again from the record (restart point A), a
// recompute from the raw square totals (B, the driver puts them back), or the screen left.
enum class CityScreenEnding { RestartA, RestartB, Leave };
// The input's values before the first pass of a call: no key yet, no blink colour.
void start_city_screen_input(const CityTurn& t);
// Step 24: the player's keys and clicks until one of them needs a recompute or leaves; another
// nation's city waits for one key or click and is left.
CityScreenEnding take_city_screen_input(const CityTurn& t);
// Step 27: everything the set-up opened released and the map window given back.
void close_city_screen(const CityTurn& t);

// The happiness panel's drawing, one call after each stage of the happiness step (1 base to 5
// wonders). At stage 4 `military` holds the slots of up to three military units found on the city's
// square (governments 0-3) and `m` the unhappiness each unit away causes (governments 4 and 5); at
// stage 5 `changed` tells whether the wonders changed happy less unhappy.
struct HappinessPanel {
  int16_t y = 168;
};
void draw_happiness_stage(const CityTurn& t, HappinessPanel& panel, int stage);
void draw_military_stage(const CityTurn& t, HappinessPanel& panel, const int16_t (&military)[3], int16_t found,
                         int16_t m);
void draw_wonder_stage(const CityTurn& t, HappinessPanel& panel, bool changed);
// The units box and the info panel's list of the units in the city, drawn by the support loop.
struct UnitsPanel {
  int16_t x = 2, y = 111;     // the next supported unit's place
  int16_t lx = 250, ly = 170;  // the next unit in the city's place
  int16_t m = 0;              // unhappiness of a unit away under governments 4 and 5
};
void start_units_panel(const CityTurn& t, UnitsPanel& panel);
void draw_supported_unit(const CityTurn& t, UnitsPanel& panel, uint16_t slot);
void list_unit_in_city(const CityTurn& t, UnitsPanel& panel, uint16_t slot);
// Step 23: the buildings, production, food and resources, the title, the trade routes and the
// pollution, then the overlay laid over the screen and the picture copied to the window.
void draw_city_screen(const CityTurn& t);

// Buying and selling on the city screen (cities_turn_buysell.cpp); both end at restart point A
// whatever the answer. The offer of the rest of the current production for gold (the key 'b').
void offer_purchase(const CityTurn& t);
// The offer of improvement bit `bit` for gold, from a click on its row of the buildings list; the
// caller has found that the city has it and has sold nothing this turn. A sale scrolls the list
// back to its top.
void offer_sale(const CityTurn& t, uint16_t bit);

}  // namespace city_turn_frame
