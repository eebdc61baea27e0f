// Code segment 11F0: MoveQorUnits, one nation's movement in one game turn. The human's units become
// active one at a time and take orders by key, menu command or click; the computer's take theirs from
// its strategy; gotos and settlers' work continue in the same loop. Its parts (the passes, the order
// tables, the clicks and dialogs) are plain code of the one game function, as in the 16-bit program;
// the only game functions here are MoveQorUnits and FindNextNonShipUnitInStack.
#include "game/units/units_active_loop.h"

#include "game/ai/ai_diplomacy.h"
#include "game/ai/ai_objectives.h"
#include "game/ai/ai_orders.h"
#include "game/ai/ai_production.h"
#include "game/cities/cities_capture.h"
#include "game/cities/cities_destroy.h"
#include "game/cities/cities_founding.h"
#include "game/cities/cities_pass.h"
#include "game/cities/cities_turn.h"
#include "game/cities/cities_score.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_ports.h"
#include "game/map/map_menuz.h"
#include "game/map/map_screen_buffer.h"
#include "game/map/map_square_drawing.h"
#include "game/map/map_squares.h"
#include "game/map/map_startup.h"
#include "game/map/map_window.h"
#include "game/reports/reports_advisors.h"
#include "game/reports/reports_lexicon.h"
#include "game/reports/reports_lexicon_entry.h"
#include "game/reports/reports_notes.h"
#include "game/reports/reports_replay.h"
#include "game/reports/reports_fame.h"
#include "game/reports/reports_history.h"
#include "game/reports/reports_world.h"
#include "game/scenes/scenes_events.h"
#include "game/scenes/scenes_newspaper.h"
#include "game/shell/shell_hooks.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_combat.h"
#include "game/units/units_air_way_back.h"
#include "game/units/units_goto.h"
#include "game/units/units_huts.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_panels.h"
#include "game/units/units_settler_work.h"
#include "game/units/units_stack_dialog.h"
#include "game/units/units_texts.h"
#include "game/units/units_unit_panel.h"
#include "game/units/units_utilities.h"
#include "game/world/world_nations.h"
#include "game/world/world_new_game.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

// Both names are 128 on purpose of use: slots run from 0 to 127, so the first index past the table
// doubles as the "no unit" value that has_unit() tests with a plain less-than.
constexpr uint16_t kSlots = 128, kNoSlot = 128;  // 128: no unit, the human's end-of-turn state
// 255 in a record's type marks a free slot. The same byte in the goto column, the last direction
// or the stack link means that there is none.
constexpr uint8_t kFree = 255, kNone8 = 255;
// The word-sized "none" that the finders for units, cities and owners return. It differs from
// every nation and slot number, so it can be compared with them directly.
constexpr uint16_t kActiveLoopNone = 0xFFFF;
// The comparison with this is signed, so a free slot's 255 reads as -1 and passes as valid. Test
// for kFree before testing for a corrupt type.
constexpr int16_t kLastTypeNumber = 27;

// Unit status bits.
constexpr uint8_t kSentry = 0x01, kFlyingHome = 0x02, kFortifying = 0x04, kFortified = 0x08;
// The two work bits form a code together with 0x02, which air units use for flying home;
// continuing_order() decodes them. A unit with one of these bits set, mask 0xC2, carries on
// without asking the player.
constexpr uint8_t kWorkA = 0x40, kWorkB = 0x80, kWorkBits = kFlyingHome | kWorkA | kWorkB;

// Byte offsets of 16-bit fields inside one record of the unit type table, for type_word().
constexpr uint32_t kTypeDomain = 2, kTypeMoves = 4, kTypeTurns = 6, kTypeAttack = 8, kTypeCost = 12, kTypeCapacity = 16;
constexpr int16_t kDomainLand = 0, kDomainAir = 1, kDomainSea = 2;
constexpr uint16_t kTypeSettlers = 0, kTypeTrireme = 16, kTypeCarrier = 23, kTypeNoPillage = 14,
                   kLastPillagingType = 25;
constexpr uint16_t kRaiderA = 3, kRaiderB = 7, kTypeFighter = 14, kTypeBomber = 15, kTypeSubmarine = 22,
                   kTypeNuclear = 25, kTypeDiplomat = 26, kTypeCaravan = 27;
// A computer's unit that moves keeps only these status bits: its fortification, sentry and work end.
constexpr uint8_t kKeptByComputerMove = 0x30;
// Bits of one word of the diplomacy table, as relation() reads it.
constexpr uint16_t kActiveLoopPeace = 0x02, kContactBit = 0x40;
constexpr uint8_t kCityAttacked = 0x10;
constexpr uint32_t kCityWalls = 0x80;
// A city's production is a signed byte, and values below this are wonders: -25 is one, -24 is not.
constexpr int8_t kWonderProduction = -24;
// A distance of 9 still counts as near home and 10 as far. kCarryWalk bounds the walk along a
// stack's links, so a ring of links can't hold carry() for ever.
constexpr int16_t kTradeDistance = 9, kShieldsPerCost = 10, kCarryWalk = 20;
constexpr uint16_t kNoTradeRouteChoice = 2, kSoundRefused = 37, kDrawnDelayTicks = 10, kShortMovesY = 16;
constexpr uint16_t kOcean = kGgTerrainOcean;
constexpr uint16_t kCityBit = 0x01, kIrrigation = 0x02, kMine = 0x04, kRoad = 0x08, kRailroad = 0x10;
// Both city rows are inclusive. A city of size 9 can still be joined and becomes 10, one of size
// 10 can't. A home city must be larger than 2, so 3 is the first size that serves.
constexpr int16_t kCityRowsFrom = 2, kCityRowsTo = 47, kMaxJoinedSize = 10, kSmallestHomeCity = 2;
constexpr uint16_t kSeaWonderA = 4, kSeaWonderB = 8;
constexpr int16_t kAdviceTurnA = 20, kAdviceTurnB = 60, kAdviceTurnC = 40, kAdviceTurnD = 80;
constexpr uint16_t kOptionZocNote = 0x01, kOptionEndOfTurnAlways = 0x04, kOptionToggled = 0x10, kOptionShowOthers = 0x20;
// Four orders in a row without a completed move are let through; the fifth is replaced by a space,
// which ends the unit's turn.
constexpr int16_t kAiOrderLimit = 4;
constexpr uint16_t kCentreDelayTicks = 30;
constexpr uint16_t kCursorNormal = 129, kCursorComputer = 132;
constexpr uint16_t kDialogX = 100, kDialogY = 80, kRevolutionX = 64;
constexpr uint16_t kSquarePixels = 32;
constexpr uint16_t kTerrainSection = 3;
constexpr int16_t kTribes = 16, kAttitudeWords = 3, kAttitudeChoices = 3;
// Rates are stored in tenths, so the tax, science and luxury of a nation add up to 10, and a
// stored 4 is shown as 40.
constexpr uint16_t kTenths = 10;

// The watched call sites: the return addresses the presentations match.
constexpr uint32_t kStackDialogCall = 0x11F00BFF, kRevolutionCall = 0x11F03B8A, kTaxCall = 0x11F03D01,
                   kLuxuryCall = 0x11F03E4F, kQuitCall = 0x11F0401F;

// Reads one word of a type's record, signed. The type is not checked, so callers must rule out a
// free slot's 255 first, which would index far past the table.
int16_t type_word(uint8_t type, uint32_t field) {
  return s16(vm_read16(gg_byte_addr(gg::g_unitTypes, type * gg::g_unitTypes.element_bytes + field)));
}
int16_t sword(const GameGlobal& g, uint32_t i = 0) { return s16(gg_read16(g, i)); }

// The key codes of the eight directions, north first and clockwise; c is no move.
constexpr uint16_t kDirectionKeys[8] = {'8', '9', '6', '3', '2', '1', '4', '7'};
// The scroll commands and the directions they scroll in.
struct Scroll {
  // The direction uses the numbering of the whole file: 1 is north and the count goes clockwise to
  // 8, north-west. It indexes g_dirDX and g_dirDY.
  uint16_t code, direction;
};
constexpr Scroll kScrolls[] = {{851, 6}, {852, 5}, {853, 4}, {854, 7}, {856, 3}, {857, 8}, {859, 1}, {860, 2}};

// The state of one nation's movement, made anew for each MoveQorUnits call. run() passes over the
// slots and hands each unit that can act to unit_loop(), which takes an order, carries it out and
// repeats until the movement is spent. The methods talk to each other through the members: an
// order handler sets clean_, take_any_, resume_, leave_ or continue_at_, and run() reads them to
// decide which slot comes next and whether another pass is needed.
class ActiveUnitLoop {
 public:
  explicit ActiveUnitLoop(uint16_t nation) : nation_(nation) {}
  uint16_t run();

 private:
  // The return address given to the called game functions. The dialogs whose call sites are
  // watched pass their own constant instead, and lose their presentation if they are given this
  // one.
  static constexpr uint32_t from = VM_FROM(MoveQorUnits);
  // kNone goes on with the next unit, kMovementEnds makes run() return 0 and kAbandonTurn makes it
  // return 1.
  enum class Exit { kNone, kMovementEnds, kAbandonTurn };

  // Needs has_unit(), since slot 128 has no record. The setters write through to the game's
  // memory, so a record made later for the same slot sees the change.
  UnitRecord unit() const { return unit_record(nation_, active_); }
  // Asks the mask, while is_human() compares with the one current human player. start() cuts the
  // mask down to that player's bit when the human's own movement begins. This one decides where
  // orders come from.
  bool played_by_human() const { return ((gg_word(gg::g_humanQorsMask) >> (nation_ & 15u)) & 1u) != 0; }
  bool is_human() const { return nation_ == gg_word(gg::g_humanPlayer); }
  bool quit() const { return gg_word(gg::g_quitRequested) != 0; }
  bool has_unit() const { return active_ < kNoSlot; }
  // Valid for an occupied slot only, because the type indexes the table.
  int16_t domain() const { return type_word(unit().type(), kTypeDomain); }
  void end_turn() const { unit().set_moves_left(0); }
  void redraw() const { rt_call_caller_pops(RedrawUnitSquareIfVisibleToHuman, from, nation_, active_); }
  uint16_t improvements(uint16_t x, uint16_t y) const {
    return u16(rt_call_caller_pops(GetTileImprovements, from, x, y));
  }
  uint16_t terrain(uint16_t x, uint16_t y) const { return u16(rt_call_caller_pops(GetTerrainType, from, x, y)); }
  void note(const GameGlobal& text) const { rt_call_caller_pops(ShowErrorNote, from, gg_addr(text)); }
  FarPtr message() const { return gg_addr(gg::g_messageText); }
  void set_message(FarPtr text) const { rt_call_caller_pops(rt16::strcpy, from, message(), text); }
  void add_message(FarPtr text) const { rt_call_caller_pops(rt16::strcat, from, message(), text); }
  // The digits go through one shared buffer that the next number overwrites, so they are appended
  // to the message at once.
  void add_number(int16_t n) const {
    const FarPtr number = gg_addr(gg::g_numberTextBuffer);
    rt_call_caller_pops(rt16::itoa, from, u16(n), number, uint16_t{10});
    add_message(number);
  }

  // A rate dialog's text: its head, then lines 0 to last of the rate chosen and the rest to last.
  void rate_lines(const GameGlobal& head, const GameGlobal& line, const GameGlobal& middle, const GameGlobal& tail,
                  int16_t last) const {
    set_message(gg_addr(head));
    // Line i stands for a rate of i tenths, so the line number picked in the dialog can be stored
    // as the rate. With last = 3 the lines read 0 and 30, 10 and 20, 20 and 10, 30 and 0.
    for (int16_t i = 0; i <= last; ++i) {
      add_message(gg_addr(line));
      add_number(s16(i * kTenths));
      add_message(gg_addr(middle));
      add_number(s16((last - i) * kTenths));
      add_message(gg_addr(tail));
    }
  }

  void start();
  bool well_inside_view(int16_t x, int16_t y) const;
  void fortified(uint16_t slot);
  Exit unit_loop();
  Exit human_intake(bool* picked);
  void computer_intake();
  uint16_t continuing_order() const;
  void click();
  void after_loop();
  void unit_orders();
  void direction_codes();
  Exit commands();

  void pillage();
  void build_city();
  void home();
  void unload();
  void tax_rate();
  void luxury_rate();
  void revolution();

  // What a step in a direction came to: a completed move, refused (the goto dropped, the movement
  // kept), stopped (the movement spent), nothing (movement and goto kept) or over without a move.
  enum class Step { kMoved, kRefused, kStopped, kNothing, kOver };
  // The destination of a step, as its checks share it.
  struct Square {
    // d is the direction, nx and ny the wrapped or clamped square, to its terrain, dest its
    // improvement bits and r the unit slot found there, or 0xFFFF when it is empty.
    uint16_t d, nx, ny, to, dest, r;
    // The square being left is ocean, which for a land unit means that it stands on a ship.
    bool from_sea;
  };
  // A step whose outcome is nothing keeps the unit's movement; under the human's goto it would be
  // taken again at once, for ever, so it ends the goto. A computer unit needs no such end: its
  // orders stop after a few without a completed move, and its goto and draws stay as they are.
  void step(uint16_t d) {
    const bool by_goto = goto_step_ && played_by_human();
    if (move(d) == Step::kNothing && by_goto && has_unit() && unit().type() != kFree) unit().set_goto_x(kNone8);
  }
  Step move(uint16_t d);
  Step caravan_mission(uint16_t city, const Square& s);
  void carry(uint8_t next, uint16_t x, uint16_t y, const Square& s);
  Step attack(const Square& s);
  // Leaves the movement alone, so the player can give the unit another order. The goto has to go,
  // or it would try the same step again.
  Step refuse() const {
    unit().set_goto_x(kNone8);
    return Step::kRefused;
  }
  // Zero movement ends unit_loop() for this unit, and later passes skip it.
  Step stop() const {
    unit().set_moves_left(0);
    return Step::kStopped;
  }
  // Visibility and seen_by are byte masks with one bit per nation, so a nation from 0 to 7 has its
  // bit here.
  uint8_t human_bit() const { return static_cast<uint8_t>(1u << (gg_word(gg::g_humanPlayer) & 15u)); }
  // The visibility map is stored column by column: x times the map's height, plus y.
  bool human_has_seen(uint16_t x, uint16_t y) const {
    return (gg_read8(gg::g_tileVisibility, u16(x * kGgMapHeight + y)) & human_bit()) != 0;
  }
  // Without a city in the table it gives 0xFFFF, which equals no nation, so callers can compare
  // the result without a test of their own.
  uint16_t nearest_city_owner(uint16_t x, uint16_t y) const {
    const uint16_t c = u16(rt_call_caller_pops(FindNearestCity, from, x, y));
    return c < gg::g_cities.count ? uint16_t{city_record(c).owner()} : kActiveLoopNone;
  }
  // The table has one row per nation, and a's word about b is a different one from b's about a.
  // The order of the arguments matters.
  static uint16_t relation(uint16_t a, uint16_t b) { return gg_read16(gg::g_diplomacyStatus, a * kGgNations + b); }
  // Revealing the map shows the other nations' units but leaves out nation 0, whose units still
  // need the human's bit in seen_by.
  bool shown_to_human() const {
    return (unit().seen_by() & human_bit()) != 0 || is_human() || (gg_word(gg::g_revealAll) != 0 && nation_ != 0);
  }
  // A barbarian near the human's land is seen by whoever sees its square.
  void barbarian_seen_near_human(uint16_t x, uint16_t y, uint16_t to) const {
    // The cheap tests come first and the search for the nearest city last. When all hold, the
    // square's whole visibility mask is merged in, so other nations that see the square get their
    // bit too.
    const UnitRecord u = unit();
    if (nation_ != 0 || to == kOcean || !human_has_seen(x, y) || (u.seen_by() & human_bit()) != 0 ||
        nearest_city_owner(x, y) != gg_word(gg::g_humanPlayer))
      return;
    u.set_seen_by(static_cast<uint8_t>(u.seen_by() | gg_read8(gg::g_tileVisibility, u16(x * kGgMapHeight + y))));
  }
  // A work order; the terrain it looked at becomes the target terrain.
  void work(uint16_t order) {
    // The order may yield no terrain, and then the earlier target terrain stays.
    if (const auto t = settler_work_order(from, nation_, active_, order)) target_terrain_ = *t;
  }

  const uint16_t nation_;
  // 0 to 127, or 128 in the end-of-turn state. A click can change it in the middle of unit_loop(),
  // so don't keep a copy across human_intake().
  uint16_t active_ = 0;
  // The slot at which a pass starts to accept units outside the view. The first value is the last
  // slot, so one full pass offers the units in view before the map is moved for another.
  uint16_t resume_ = kSlots - 1;
  // clean_ says that the pass left no unit waiting. take_any_ allows a unit outside the view,
  // offered_ records that the player was asked about some unit, and leave_ ends unit_loop() with
  // movement left. advised_ holds back further advice and also the sight update at the top of each
  // pass.
  bool clean_ = true, take_any_ = false, offered_ = false, advised_ = false, leave_ = false;
  // A key, a menu code or a direction from 1 to 8; -1 is no order.
  int16_t order_ = -1;
  bool goto_step_ = false;  // the order is the goto's next step
  uint16_t direction_ = 0;
  // The computer's orders for this unit since its last completed move. move() sets it back to 0,
  // so a unit that makes progress isn't cut off.
  int16_t repeat_ = 0;
  int16_t target_terrain_ = 0;
  // Set by unload() to send run() to a certain slot instead of the one after active_. run() clears
  // it after each unit.
  bool continue_at_set_ = false;
  uint16_t continue_at_ = 0;
};

void ActiveUnitLoop::start() {
  gg_set_word(gg::g_activeQor, nation_);
  if (is_human()) {
    // Narrows the mask to this player's bit, so played_by_human() holds for no other nation
    // afterwards.
    gg_set_word(gg::g_humanQorsMask, 1u << (gg_word(gg::g_humanPlayer) & 15u));
    const int16_t turn = sword(gg::g_gameTurn);
    if (turn == kAdviceTurnA || turn == kAdviceTurnB)
      rt_call_caller_pops(ShowInstantAdvice, from, gg_addr(gg::g_strAdviceTurn20));
    if (turn == kAdviceTurnC || turn == kAdviceTurnD)
      rt_call_caller_pops(ShowInstantAdvice, from, gg_addr(gg::g_strAdviceTurn40));
  }
  for (uint16_t s = 0; s < kSlots; ++s) {
    const UnitRecord u = unit_record(nation_, s);
    // Has to come before the type is used: 255 is not a corrupt type to repair but an empty slot.
    if (u.type() == kFree) continue;
    // A corrupt type is repaired before its movement is read from the table.
    if (static_cast<int8_t>(u.type()) > kLastTypeNumber) u.set_type(1);
    // Movement is counted in thirds so that a road step can cost 1. A type with 2 moves starts
    // with 6.
    int16_t moves = s16(type_word(u.type(), kTypeMoves) * 3);
    // The two tests are joined by "or", so a nation with both wonders still gains one move, not
    // two: a ship with 3 moves gets 12 thirds.
    if (type_word(u.type(), kTypeDomain) == kDomainSea &&
        (rt_call_caller_pops(QorHasActiveWonder, from, nation_, kSeaWonderA) != 0 ||
         rt_call_caller_pops(QorHasActiveWonder, from, nation_, kSeaWonderB) != 0))
      moves = s16(moves + 3);
    u.set_moves_left(static_cast<uint8_t>(moves));
  }
}

// True when the square lies inside the view and not on its outermost ring, so the neighbours a
// unit may step to are visible as well. The position is the unit's map square, not a pixel.
bool ActiveUnitLoop::well_inside_view(int16_t x, int16_t y) const {
  const int16_t left = sword(gg::g_mapViewLeft), top = sword(gg::g_mapViewTop);
  const int16_t cols = sword(gg::g_mapViewCols), rows = sword(gg::g_mapViewRows);
  // With left 10 and 15 columns, x passes from 11 to 23. When the view runs over the map's right
  // edge the second form applies: with left 70 and 15 columns, x passes above 70 or below 4, which
  // is why the two halves are joined by "or".
  const bool across = left + cols <= static_cast<int16_t>(kGgMapWidth)
                          ? left < x && x < left + cols - 1
                          : x > left || x < left + cols - 81;
  return across && top < y && y < top + rows - 1;
}

// A fortifying unit is fortified at its nation's next movement; it may store itself in its home city.
void ActiveUnitLoop::fortified(uint16_t slot) {
  const UnitRecord u = unit_record(nation_, slot);
  // The two bits replace each other. Once fortified, the unit is skipped by the passes until
  // something clears the bit.
  u.set_status(static_cast<uint8_t>((u.status() & ~kFortifying) | kFortified));
  u.set_moves_left(0);
  rt_call_caller_pops(RedrawUnitSquareIfVisibleToHuman, from, nation_, slot);
  const uint16_t x = u.x(), y = u.y();
  // This runs before the comparison with the home city below, so a computer's unit that has just
  // been given this city as home can be stored in it on the same call.
  if (!is_human() && (improvements(x, y) & kCityBit) != 0) {
    const uint16_t city = u16(rt_call_caller_pops(FindCityAt, from, x, y));
    if (city != kActiveLoopNone && city_record(city).size() > kSmallestHomeCity) u.set_home_city(static_cast<uint8_t>(city));
  }
  if ((improvements(x, y) & kCityBit) == 0) return;
  // A home city byte of 255 becomes 0xFFFF when it is widened, the same as "no city found"; the
  // test before it keeps those two from matching. A foreign unit next to the city keeps the
  // defenders from being stored.
  const uint16_t city = u16(rt_call_caller_pops(FindCityAt, from, x, y));
  if (city != kActiveLoopNone && city == static_cast<uint16_t>(static_cast<int8_t>(u.home_city())) &&
      rt_call_caller_pops(IsAdjacentToForeignUnit, from, nation_, x, y) == 0)
    rt_call_caller_pops(StoreCityFortifiedUnits, from, city);
}

// Returns 1 if the turn is abandoned and 0 otherwise. A pass goes through all slots; passes repeat
// while clean_ has been cleared. Only then is the end of turn considered.
uint16_t ActiveUnitLoop::run() {
  start();
  for (;;) {
    clean_ = true;
    uint16_t s = 0;
    while (s < kSlots) {
      rt_call_caller_pops(UpdateActiveAnimation, from);
      // Reached when a round since the last centring is complete: the units in view had their
      // chance, so from here on the map may move.
      if (s == resume_) take_any_ = true;
      const UnitRecord u = unit_record(nation_, s);
      if (u.type() == kFree) {
        ++s;
        continue;
      }
      if (static_cast<int8_t>(u.type()) > kLastTypeNumber) u.set_type(1);
      if (!advised_)
        rt_call_caller_pops(UpdateUnitSightAndContacts, from, uint16_t{u.x()}, uint16_t{u.y()}, nation_, s,
                            uint16_t{0});
      // Sentries, fortified units and units without movement need nothing. Because this test
      // precedes the next, a unit with both fortify bits is treated as already fortified.
      if ((u.status() & (kSentry | kFortified)) != 0 || u.moves_left() == 0) {
        ++s;
        continue;
      }
      if ((u.status() & kFortifying) != 0) {
        fortified(s);
        ++s;
        continue;
      }
      // A unit that is working or flying home doesn't ask the player, so the map isn't moved for
      // it. Others outside the view are put off, and clearing clean_ makes sure that another pass
      // comes back for them.
      if (is_human() && (u.status() & kWorkBits) == 0 && !well_inside_view(u.x(), u.y())) {
        if (!take_any_) {
          clean_ = false;
          ++s;
          continue;
        }
        // Gives the player time to see the result of the last move before the map jumps.
        rt_call_caller_pops(DelayTimerTicks, from, kCentreDelayTicks);
        rt_call_caller_pops(CenterMapViewOn, from, nation_, uint16_t{u.x()}, uint16_t{u.y()});
        // The search for units in the new view now runs once round the slots. If slot 5 was
        // centred, 4 is stored, so slots 6 to 127 and then 0 to 4 are tried before the map moves
        // again. For slot 0 the mask turns -1 into 127.
        resume_ = u16((s - 1) & (kSlots - 1));
        if (sword(gg::g_gameTurn) == 0) rt_call_caller_pops(DrawUnitInfoPanel, from, nation_, s);
        take_any_ = false;
      }
      active_ = s;
      const Exit exit = unit_loop();
      if (exit == Exit::kAbandonTurn) return 1;
      if (exit == Exit::kMovementEnds) return 0;
      // Counts on from active_ and not from s, since a click may have made another unit the active
      // one.
      s = continue_at_set_ ? continue_at_ : u16(active_ + 1);
      continue_at_set_ = false;
    }
    // Units were put off or still have movement, so the slots are gone through again. A request to
    // quit overrides this.
    if (!clean_ && !quit()) continue;
    // A computer nation is finished here. The human is too if some unit was offered, unless the
    // option asks for the stop at every turn; with no unit offered, the stop is made so that the
    // turn doesn't pass unnoticed.
    if (quit() || !played_by_human() || (offered_ && (gg_word(gg::g_gameOptions) & kOptionEndOfTurnAlways) == 0))
      return 0;
    // The end-of-turn state: one step with no unit, then a new pass, so that units woken meanwhile come back.
    active_ = kNoSlot;
    // In the end-of-turn state there is no unit to advise on, and the passes after it also leave
    // out the sight update.
    advised_ = true;
    clean_ = false;
    // With no unit, Enter, space or the end-of-turn click gives kMovementEnds. Other commands and
    // clicks return here, and the next pass looks for units that can move again.
    const Exit exit = unit_loop();
    if (exit == Exit::kAbandonTurn) return 1;
    if (exit == Exit::kMovementEnds) return 0;
    continue_at_set_ = false;
    if (quit()) return 0;
  }
}

// Runs one active unit until its movement is spent, it is left waiting or the game is quit. Each
// round goes intake, goto, unit orders, directions, commands. It also serves the end-of-turn
// state, in which the parts that need a unit are skipped and the loop runs once.
ActiveUnitLoop::Exit ActiveUnitLoop::unit_loop() {
  // Drops keys and clicks made before this unit became active, which would otherwise be taken as
  // its orders.
  if (played_by_human()) rt_call_caller_pops(FlushInputEvents, from);
  gg_set_word(gg::g_gotoMode, 0);
  repeat_ = 0;
  leave_ = false;
  do {
    order_ = -1;
    goto_step_ = false;
    bool picked = false;
    if (played_by_human()) {
      const Exit exit = human_intake(&picked);
      if (exit != Exit::kNone) return exit;
    } else {
      computer_intake();
    }
    // In this kind of loop, continue jumps to the condition at the bottom. The new unit is
    // therefore tested for movement there before the next round asks for its order.
    if (picked) continue;
    if (has_unit()) {
      if (unit().goto_x() == kNone8) unit().set_last_dir(kNone8);
      else {
        // The goto takes precedence over the order from the intake. For a human's unit that has
        // only a goto, continuing_order() gives 'r', and this line replaces it before it could
        // start any work.
        order_ = s16(rt_call_caller_pops(GetGotoStepDirection, from, nation_, active_));
        goto_step_ = true;
      }
    }
    if (has_unit()) unit_orders();
    // An order above may have deleted the unit, so the slot is tested again before its type is
    // used.
    if (has_unit() && unit().type() != kFree) direction_codes();
    // Runs without a unit as well, since reports, rates and scrolling also work in the end-of-turn
    // state.
    const Exit exit = commands();
    if (exit != Exit::kNone) return exit;
  } while (has_unit() && static_cast<int8_t>(unit().moves_left()) > 0 && !leave_ && !quit());
  after_loop();
  return Exit::kNone;
}

// Turns the status bits back into the key that started the work, so each turn repeats the order.
// 0x40 alone gives 'i' for settlers, 0x80 alone 'm', 0xC0 'f' and 0xC2 'p'. With neither work bit
// the answer is 'r', which covers 0x02 alone on a land unit.
uint16_t ActiveUnitLoop::continuing_order() const {
  const UnitRecord u = unit();
  const uint8_t status = u.status();
  uint16_t order;
  if ((status & (kWorkA | kWorkB)) == kWorkA) order = u.type() == kTypeSettlers ? 'i' : 'm';
  else if ((status & (kWorkA | kWorkB)) == 0) order = 'r';
  else if ((status & kFlyingHome) != 0) order = 'p';
  else if ((status & kWorkA) != 0) order = 'f';
  else order = 'm';
  // Comes last because for an air unit 0x02 means flying home, whatever the decoding above made of
  // it.
  if (type_word(u.type(), kTypeDomain) == kDomainAir) order = 'h';
  return order;
}

ActiveUnitLoop::Exit ActiveUnitLoop::human_intake(bool* picked) {
  // A unit at work or under a goto doesn't stop to ask. If it has a goto, the order set here is
  // replaced in unit_loop().
  if (has_unit() && ((unit().status() & kWorkBits) != 0 || unit().goto_x() != kNone8)) {
    order_ = s16(continuing_order());
    return Exit::kNone;
  }
  rt_call_caller_pops(DrawUnitInfoPanel, from, nation_, active_);
  if (sword(gg::g_gameTurn) == 0 && !advised_) {
    rt_call_caller_pops(rt16::strcpy, from, gg_addr(gg::g_textSubstParams), gg_addr(gg::g_qorPluralNames, nation_));
    rt_call_caller_pops(ShowInstantAdvice, from, gg_addr(gg::g_strAdviceFirstTurn));
    advised_ = true;
  }
  if (has_unit() && unit().type() == kTypeSettlers && !advised_) {
    rt_call_caller_pops(GiveSettlerAdvice, from, nation_, active_);
    advised_ = true;
  }
  // Returns when there is a key or a click; the code below finds out which.
  rt_call_caller_pops(BlinkActiveUnitUntilInput, from, nation_, active_);
  if (active_ != kNoSlot) offered_ = true;
  // A mouse button takes precedence over a pending key. Only the low byte of the answer counts.
  if (gg_word(gg::g_mouseClickButton) == 0 && (rt_call_caller_pops(IsKeyPending, from) & 0xFF) != 0) {
    const uint16_t key = u16(rt_call_caller_pops(GetQueuedKey, from));
    // The abandon code is obeyed at once, with or without a unit. The end-of-turn click counts
    // only when no unit is active; otherwise it passes on as an ordinary order code.
    if (key == kOrderAbandonTurn) return Exit::kAbandonTurn;
    if (key == kOrderEndOfTurnClick && active_ == kNoSlot) return Exit::kMovementEnds;
    order_ = s16(key);
    return Exit::kNone;
  }
  // click() reports a chosen unit only by changing active_, so the old value is kept for
  // comparison.
  const uint16_t before = active_;
  click();
  // The click is taken: its button must not make the next key, pending before the poll runs again,
  // another click at the same place.
  gg_set_word(gg::g_mouseClickButton, 0);
  rt_call_caller_pops(FlushInputEvents, from);
  // The click has already done its work, so the rest of the round gets no order.
  order_ = -1;
  *picked = active_ != before;
  return Exit::kNone;
}

void ActiveUnitLoop::computer_intake() {
  // An order of 0 leaves the unit to its goto, if it has one; another order cancels the goto so
  // that unit_loop() doesn't override it.
  order_ = s16(rt_call_caller_pops(ChooseAiUnitOrder, from, nation_, active_));
  if (order_ != 0) unit().set_goto_x(kNone8);
  // Without this limit, a unit whose steps come to nothing would keep its movement and be asked
  // for ever. Dropping the goto matters here, as it would replace the space that ends the turn.
  if (++repeat_ > kAiOrderLimit) {
    unit().set_last_dir(kNone8);
    unit().set_goto_x(kNone8);
    order_ = ' ';
  }
}

void ActiveUnitLoop::click() {
  const int16_t cx = sword(gg::g_clickX), cy = sword(gg::g_clickY);
  // Pixels become squares of 32, counted from the view's corner and then wrapped round the map.
  // With the view at column 10 and no scroll offset, a click at pixel 100 gives 10 + 3 = 13.
  const uint16_t sx = u16(rt_call_caller_pops(
      WrapMapX, from, u16(sword(gg::g_mapViewLeft) + (cx + sword(gg::g_mapScrollX)) / kSquarePixels)));
  const uint16_t sy = u16(sword(gg::g_mapViewTop) + (cy + sword(gg::g_mapScrollY)) / kSquarePixels);
  const uint16_t human = gg_word(gg::g_humanPlayer);
  const bool seen =
      (gg_read8(gg::g_tileVisibility, u16(sx * kGgMapHeight + sy)) & (1u << (human & 15u))) != 0;
  const uint16_t button = gg_word(gg::g_mouseClickButton);
  // The second button opens the terrain entry, and for a square the human hasn't seen it does
  // nothing, so it gives no hint about the terrain.
  if (button == 2) {
    if (seen) rt_call_caller_pops(ShowQorlexiconEntry, from, terrain(sx, sy), kTerrainSection);
    return;
  }
  if (button != 1) return;
  if (gg_word(gg::g_gotoMode) != 0 && has_unit()) {
    target_terrain_ = s16(terrain(sx, sy));
    const int16_t d = domain();
    const bool ocean = target_terrain_ == kOcean;
    // Ships go to ocean, land units to land, both also to a city, and air units anywhere. The
    // square must have been seen. A refused square leaves the unit's goto as it was.
    if (seen && ((d == kDomainSea && ocean) || (d == kDomainLand && !ocean) || (improvements(sx, sy) & kCityBit) != 0 ||
                 d == kDomainAir)) {
      unit().set_goto_x(static_cast<uint8_t>(sx));
      unit().set_goto_y(static_cast<uint8_t>(sy));
      // Forgets the last direction, which belongs to the way travelled before the new goal.
      unit().set_last_dir(kNone8);
    }
    // Goto mode ends with this click whether or not the goal was accepted.
    rt_call_caller_pops(SetGameCursor, from, kCursorNormal);
    gg_set_word(gg::g_gotoMode, 0);
    return;
  }
  // Opens the human's own cities, or anyone's when the map is revealed. Clearing clean_ brings
  // another pass, as units may have been changed on the city screen.
  if ((improvements(sx, sy) & kCityBit) != 0 &&
      (u16(rt_call_caller_pops(GetTileOwner, from, sx, sy)) == human || gg_word(gg::g_revealAll) != 0)) {
    const uint16_t owner = u16(rt_call_caller_pops(GetTileOwner, from, sx, sy));
    rt_call_caller_pops(ShowCityScreen, from, owner, u16(rt_call_caller_pops(FindCityAt, from, sx, sy)));
    rt_call_caller_pops(DrawStatusQorPanels, from);
    clean_ = false;
    return;
  }
  const uint16_t found = u16(rt_call_caller_pops(FindUnitAtTile, from, sx, sy));
  // The search leaves the unit's nation in g_foundUnitQor. An empty square or another nation's
  // unit just centres the map.
  if (found == kActiveLoopNone || gg_word(gg::g_foundUnitQor) != nation_) {
    rt_call_caller_pops(CenterMapViewOn, from, nation_, sx, sy);
    return;
  }
  const uint16_t chosen = u16(rt_call_caller_pops(ShowUnitStackDialog, kStackDialogCall, gg_word(gg::g_foundUnitQor), found));
  // Rejects a dialog that was left without a choice, and a unit that is still on sentry or
  // fortified, because the passes would skip it.
  if (chosen >= kSlots || (unit_record(nation_, chosen).status() & (kSentry | kFortified)) != 0) return;
  active_ = chosen;
  clean_ = false;
  take_any_ = false;
  // Units are now sought onward from the chosen one, going once round the slots before the map may
  // move.
  resume_ = u16((chosen - 1) & (kSlots - 1));
}

void ActiveUnitLoop::after_loop() {
  // DeleteUnit has freed the slot, so neither its fuel nor its panel may be read.
  if (has_unit() && unit().type() == kFree) return;
  if (has_unit() && static_cast<int8_t>(unit().moves_left()) < 1) {
    const UnitRecord u = unit();
    const int16_t turns = type_word(u.type(), kTypeTurns);
    if (turns != 0) {
      // A city or a carrier in the stack refills the counter before this turn's fuel is taken.
      // With 2 turns a unit in a city ends on 1, a turn in the open brings it to 0, and the next
      // one to -1, when it is lost. With 1 turn, the first turn ended in the open is the last.
      if ((improvements(u.x(), u.y()) & kCityBit) != 0 ||
          rt_call_caller_pops(CountStackUnitsOfType, from, nation_, active_, kTypeCarrier) != 0)
        u.set_counter(static_cast<uint8_t>(turns));
      u.set_counter(static_cast<uint8_t>(u.counter() - 1));
      if (static_cast<int8_t>(u.counter()) < 0) {
        rt_call_caller_pops(DeleteUnit, from, nation_, active_);
        note(gg::g_strOutOfFuel);
      }
    }
    // The human's triremes that have spent their movement risk this on about half the turns. One
    // neighbouring square that isn't ocean, in any of the eight directions, saves the ship. A unit
    // lost for fuel above no longer has this type.
    if (u.type() == kTypeTrireme && is_human() && rt_call_caller_pops(RandomBelow, from, uint16_t{2}) != 0) {
      bool coast = false;
      for (uint32_t d = 1; d <= 8 && !coast; ++d)
        coast = terrain(u16(u.x() + sword(gg::g_dirDX, d)), u16(u.y() + sword(gg::g_dirDY, d))) != kOcean;
      if (!coast) {
        rt_call_caller_pops(DeleteUnit, from, nation_, active_);
        note(gg::g_strLostAtSea);
      }
    }
  }
  // The unit was left with movement, so the turn can't end before another pass has offered it
  // again.
  if (has_unit() && unit().type() != kFree && static_cast<int8_t>(unit().moves_left()) > 0) clean_ = false;
  if (played_by_human()) {
    // A unit lost for fuel or at sea has no panel: its freed slot would be read as a type past the table.
    if (!has_unit() || unit().type() != kFree) rt_call_caller_pops(DrawUnitInfoPanel, from, nation_, active_);
  } else {
    gg_set_word(gg::g_unitPanelQor, kActiveLoopNone);
    rt_call_caller_pops(SetGameCursor, from, kCursorComputer);
  }
}

void ActiveUnitLoop::unit_orders() {
  const UnitRecord u = unit();
  switch (order_) {
    case ' ':
      end_turn();
      break;
    case 'D':
      // The movement is cleared before the deletion so that unit_loop() finds nothing left in the
      // freed slot and stops.
      end_turn();
      rt_call_caller_pops(DeleteUnit, from, nation_, active_);
      break;
    case 'P':
      pillage();
      break;
    case 'b':
      build_city();
      break;
    case 'f':
      if (domain() != kDomainLand) break;
      if (u.type() == kTypeSettlers) {
        work('f');
        break;
      }
      // Only marks the start; at the nation's next movement fortified() turns it into the lasting
      // state.
      u.set_status(static_cast<uint8_t>(u.status() | kFortifying));
      end_turn();
      redraw();
      if (!is_human() && (improvements(u.x(), u.y()) & kCityBit) != 0)
        u.set_home_city(static_cast<uint8_t>(rt_call_caller_pops(FindCityAt, from, uint16_t{u.x()}, uint16_t{u.y()})));
      break;
    case 'g':
      // A second 'g' switches the mode off again. While it is on, the next left click sets the
      // goal.
      gg_set_word(gg::g_gotoMode, gg_word(gg::g_gotoMode) ^ 1u);
      break;
    case 'h':
      home();
      break;
    case 'i':
    case 'm':
    case 'p':
    case 'r':
      work(static_cast<uint16_t>(order_));
      break;
    case 's':
      u.set_status(static_cast<uint8_t>(u.status() | kSentry));
      end_turn();
      redraw();
      break;
    case 'u':
      unload();
      break;
    case 'w':
      // The unit waits with its movement kept. The next unit may be taken even if it is outside
      // the view, and the cleared clean_ brings this one back in a later pass.
      leave_ = true;
      take_any_ = true;
      clean_ = false;
      break;
    default:
      break;
  }
}

void ActiveUnitLoop::direction_codes() {
  const auto code = static_cast<uint16_t>(order_);
  // Gotos and computer orders give directions as 1 to 8. The digit keys below are character codes,
  // '1' being 49, so the two ranges don't meet.
  if (code >= 1 && code <= 8) {
    direction_ = code;
    step(direction_);
    return;
  }
  for (uint16_t d = 1; d <= 8; ++d)
    if (code == kDirectionKeys[d - 1]) {
      direction_ = d;
      step(direction_);
      return;
    }
  if (code == 'c') rt_call_caller_pops(CenterMapViewOn, from, nation_, uint16_t{unit().x()}, uint16_t{unit().y()});
}

// A direction's step: the checks, the cost and the move itself, or the attack it becomes.
ActiveUnitLoop::Step ActiveUnitLoop::move(uint16_t d) {
  const UnitRecord u = unit();
  const uint16_t n = nation_, human = gg_word(gg::g_humanPlayer);
  const uint8_t type = u.type();
  const int16_t dom = domain();
  const uint16_t x = u.x(), y = u.y();

  // A barbarian on irrigation or a mine spends its movement there instead of moving.
  if (n == 0 && type != kTypeDiplomat) {
    const uint16_t here = improvements(x, y);
    if ((here & (kIrrigation | kMine)) != 0 && (here & kCityBit) == 0) {
      // Two raider types, and barbarians on land nearest to another nation's city, leave the
      // improvements standing, but their movement is spent below all the same.
      if (type != kRaiderA && type != kRaiderB && nearest_city_owner(x, y) == human)
        rt_call_caller_pops(ClearTileImprovementBits, from, uint16_t{kIrrigation | kMine}, x, y);
      if (human_has_seen(x, y)) {
        rt_call_caller_pops(SyncKnownTileImprovements, from, x, y);
        rt_call_caller_pops(RedrawMapSquare, from, x, y);
      }
      return stop();
    }
  }

  Square s;
  s.d = d;
  // Columns wrap round the map while rows are clamped to it, so a step over the top or bottom edge
  // keeps the row within the map.
  s.nx = u16(rt_call_caller_pops(WrapMapX, from, u16(x + sword(gg::g_dirDX, d))));
  s.ny = u16(rt_call_caller_pops(ClampInt, from, u16(y + sword(gg::g_dirDY, d)), uint16_t{0},
                                 u16(kGgMapHeight - 1)));
  const uint16_t nx = s.nx, ny = s.ny;
  const uint16_t from_terrain = terrain(x, y);
  s.to = terrain(nx, ny);
  target_terrain_ = s16(s.to);
  s.dest = improvements(nx, ny);
  s.r = u16(rt_call_caller_pops(FindUnitAtTile, from, nx, ny));
  const bool empty = s.r == kActiveLoopNone;
  s.from_sea = from_terrain == kOcean;
  const bool city_dest = (s.dest & kCityBit) != 0;
  // Reads the nation that the search for a unit left behind. It means something only when empty is
  // false, so test that first.
  const auto other = [] { return gg_word(gg::g_foundUnitQor2); };

  if (dom == kDomainLand) {
    // A land unit may not go from one square next to foreign units straight to another. Boarded
    // units, diplomats and caravans are exempt, and so is a step onto a square that holds units,
    // which is a fight or a joining of stacks.
    if (empty && rt_call_caller_pops(IsSquareInForeignZOC, from, n, x, y) != 0 &&
        rt_call_caller_pops(IsSquareInForeignZOC, from, n, nx, ny) != 0 && type < kTypeDiplomat && !s.from_sea) {
      if (n == human) {
        rt_call_caller_pops(PlaySoundEffect, from, kSoundRefused, uint16_t{1});
        if ((gg_word(gg::g_gameOptions) & kOptionZocNote) != 0) note(gg::g_strZocRefused);
      }
      return refuse();
    }
    if (type == kTypeDiplomat || type == kTypeCaravan) {
      const uint16_t k = u16(rt_call_caller_pops(FindCityAt, from, nx, ny));
      if (k >= gg::g_cities.count) {
        // A diplomat meeting a foreign unit outside a city tries to bribe it. If the square still
        // counts as foreign further down, attack() answers kNothing for a diplomat, so no fight
        // follows.
        if (type == kTypeDiplomat && !empty && other() != n) {
          rt_call_caller_pops(DiplomatBribeUnit, from, other(), s.r, n);
          u.set_goto_x(kNone8);
        }
      } else {
        const CityRecord city = city_record(k);
        const uint16_t o = city.owner();
        // Neither a diplomat nor a caravan may enter a foreign city directly from a ship.
        if (o != n && s.from_sea) return Step::kNothing;
        if (type == kTypeDiplomat && o != n) {
          if (o == human) {
            u.set_seen_by(static_cast<uint8_t>(u.seen_by() | human_bit()));
            rt_call_caller_pops(EnsureSquareInMapView, from, human, x, y);
            rt_call_caller_pops(DelayTimerTicks, from, kCentreDelayTicks);
            rt_call_caller_pops(AnimateUnitMove, from, n, active_, d);
          }
          rt_call_caller_pops(DiplomatEntersCity, from, k, n, active_);
          return Step::kOver;
        }
        if (type == kTypeCaravan) {
          const Step caravan = caravan_mission(k, s);
          // kMoved means that no mission was carried out; the caravan goes on through the ordinary
          // checks like any other unit.
          if (caravan != Step::kMoved) return caravan;
        }
      }
    }
  }

  if (s.to == kOcean && dom == kDomainLand) {
    // A land unit can go to sea only by boarding: the square must hold the nation's own units with
    // room for at least one more.
    if (empty || other() != n || s16(rt_call_caller_pops(GetStackFreeCargoSpace, from, n, s.r)) < 1)
      return Step::kNothing;
    // The passenger becomes a sentry so that it doesn't ask for orders at sea. Exactly 3 thirds of
    // movement let it past the test for 0 and past the random draw below, so boarding isn't
    // stopped by chance.
    u.set_status(static_cast<uint8_t>((u.status() | kSentry) & ~(kFortifying | kFortified)));
    u.set_moves_left(3);
  } else if (!empty && other() != n) {
    // Everything below can take the square as empty or held by this nation's own units.
    return attack(s);
  }

  if (dom == kDomainSea && s.to != kOcean && !city_dest) return refuse();
  // Foreign units have been dealt with above, so this is an undefended foreign city. Ships and
  // aircraft can't take it, only a nuclear unit acts here, and it is used up.
  if (dom != kDomainLand && city_dest && u16(rt_call_caller_pops(GetTileOwner, from, nx, ny)) != n) {
    if (type == kTypeNuclear) {
      rt_call_caller_pops(DeleteUnit, from, n, active_);
      rt_call_caller_pops(NuclearStrike, from, n, nx, ny);
      return Step::kOver;
    }
    note(gg::g_strNoForeignCityLanding);
    return refuse();
  }
  if (u.moves_left() == 0) return Step::kNothing;

  // The cost in thirds of a move. Railroads are free only for the human player's own direct orders.
  int16_t cost;
  const uint16_t here = improvements(x, y);
  if (dom != kDomainLand) {
    cost = 3;
  } else if ((s.dest & kRoad) != 0 && (here & kRoad) != 0) {
    // The road bit is needed on both squares, the railroad bit only on the one being left. Under a
    // goto the human pays 1 as others do.
    cost = (here & kRailroad) != 0 && n == human && u.goto_x() == kNone8 ? 0 : 1;
  } else {
    // Terrain cost 2 makes 6 thirds.
    cost = s16(3 * static_cast<int8_t>(
                       vm_read8(gg_byte_addr(gg::g_terrainTypes, s.to * gg::g_terrainTypes.element_bytes))));
    if (u.moves_left() != 3) {
      // A unit with 2 thirds left that faces a cost of 6 draws from 0 to 5: 0, 1 and 2 let it go,
      // 3, 4 and 5 end its turn where it stands. A unit with exactly 3 isn't tested, so a one-move
      // unit with its full movement can enter any terrain.
      const int16_t draw = s16(rt_call_caller_pops(RandomBelow, from, u16(cost)));
      if (static_cast<int8_t>(u.moves_left()) < draw) return stop();
    }
  }
  const int16_t left = s16(static_cast<int8_t>(u.moves_left()) - cost);
  // The last step may cost more than is left; the byte is held at 0 so that it doesn't wrap to a
  // large number.
  u.set_moves_left(static_cast<uint8_t>(left < 0 ? 0 : left));

  if (n != human) {
    // The expression gives the opposite direction: for a last step of 1 it is (0 xor 4) + 1 = 5,
    // for 7 it is (6 xor 4) + 1 = 3. A weak computer stack that would turn straight back loses its
    // turn instead of going to and fro.
    if (u.last_dir() != kNone8 && d == (((u.last_dir() - 1u) ^ 4u) + 1u) &&
        s16(rt_call_caller_pops(SumStackStat, from, n, active_, uint16_t{2})) <= 2) {
      u.set_last_dir(kNone8);
      u.set_goto_x(kNone8);
      return stop();
    }
    u.set_last_dir(static_cast<uint8_t>(d));
    // Keeps the computer from piling units up outside cities. The limit is 2 if this step uses up
    // the movement and 4 if the unit could still go on. The cost has already been paid, though the
    // unit stays.
    if (!empty && other() == n && !city_dest && (dom == kDomainLand || (dom == kDomainAir && u.counter() != 0)) &&
        s16(rt_call_caller_pops(SumStackStat, from, n, s.r, uint16_t{2})) >= (u.moves_left() == 0 ? 2 : 4))
      return Step::kOver;
  }

  // Land that another nation's city works.
  const auto w = static_cast<int8_t>(rt_call_caller_pops(GetScreenBufferPixel, from, u16(nx + kGgMapWidth), ny));
  // A second map lies beside the first in the screen buffer, one map width to the right, and holds
  // the number of the nation whose city works the square. 0 is nobody.
  const bool worked = w >= 1 && w <= 7 && static_cast<uint16_t>(w) != n;
  // The treaty matters only when the human is one of the two sides, and only on squares with a
  // city, irrigation, mine or road.
  if (worked && s.to != kOcean && !s.from_sea && type < kTypeDiplomat && (s.dest & 0x0F) != 0 &&
      dom == kDomainLand && u16(rt_call_caller_pops(GetTileUnitQor, from, nx, ny)) != n &&
      (n == human || static_cast<uint16_t>(w) == human)) {
    if (n == human) {
      u.set_goto_x(kNone8);
      // The answer -1 keeps the treaty and the unit stays. Otherwise the peace flag is cleared on
      // both sides before the move is made.
      if (s16(rt_call_caller_pops(ConfirmBreakPeaceTreaty, from, u16(w))) == -1) return Step::kOver;
      rt_call_caller_pops(ClearMutualDiplomacyFlag, from, n, u16(w), uint16_t{2});
    } else if ((relation(u16(w), n) & kActiveLoopPeace) != 0) {
      // A computer nation at peace with the human doesn't enter the human's worked land; its
      // unit's turn ends.
      return stop();
    }
  }
  if (worked && (s.dest & (kIrrigation | kMine | kRoad)) != 0)
    u.set_seen_by(static_cast<uint8_t>(u.seen_by() | (1u << (static_cast<uint16_t>(w) & 7u))));

  // Read before SetTileOwner below changes it; the capture depends on the former owner.
  const uint16_t o = u16(rt_call_caller_pops(GetTileOwner, from, nx, ny));
  barbarian_seen_near_human(x, y, s.to);
  // Bits set in seen_by from the worked-land test to here decide whether this move is shown. They
  // are wiped when the unit arrives and worked out again for the new square.
  if (city_dest && o != n && human_has_seen(nx, ny) &&
      ((relation(human, n) & kContactBit) != 0 || (o < kGgNations && (relation(human, o) & kContactBit) != 0)))
    u.set_seen_by(static_cast<uint8_t>(u.seen_by() | human_bit()));
  if (s.to == kOcean && (s.dest & kIrrigation) != 0 && o < kGgNations)
    u.set_seen_by(static_cast<uint8_t>(u.seen_by() | (1u << o)));

  if (shown_to_human()) {
    if (n == human || (gg_word(gg::g_gameOptions) & kOptionShowOthers) != 0) {
      rt_call_caller_pops(EnsureSquareInMapView, from, human, nx, ny);
      rt_call_caller_pops(AnimateUnitMove, from, n, active_, d);
    } else {
      // The move isn't animated under this option, so the square that the unit leaves is merely
      // restored.
      rt_call_caller_pops(RestoreBlockXY, from, x, y);
    }
  }

  // Must be taken before the unit leaves the square, which changes its links. carry() starts from
  // here to find the cargo left behind.
  const uint8_t next = u.next_in_stack();
  rt_call_caller_pops(RemoveUnitFromTile, from, n, active_, x, y);
  rt_call_caller_pops(AddUnitToTile, from, n, active_, nx, ny);
  u.set_x(static_cast<uint8_t>(nx));
  u.set_y(static_cast<uint8_t>(ny));
  // Who has seen the unit holds for one square only, so it starts from nothing here.
  u.set_seen_by(0);
  // A mask of 0x30 also drops the sentry bit that boarding set. Air units keep their status, or
  // they would forget that they are flying home.
  if (n != human && dom != kDomainAir) u.set_status(static_cast<uint8_t>(u.status() & kKeptByComputerMove));
  // An enemy unit on the square stops the other nation's city from being recorded as working it.
  if (worked) rt_call_caller_pops(SetScreenBufferPixel, from, u16(nx + kGgMapWidth), ny, uint16_t{0});
  if (u.goto_x() == nx && u.goto_y() == ny) {
    u.set_last_dir(kNone8);
    u.set_goto_x(kNone8);
    // A computer's unit rests on arrival, while the human's may use up what it has left.
    if (n != human) u.set_moves_left(0);
  }
  // Going ashore takes the rest of the turn.
  if (s.from_sea && s.to != kOcean && dom != kDomainAir) u.set_moves_left(0);

  // The ship is on its new square by now, so the cargo can be added to its stack there.
  carry(next, x, y, s);

  if (city_dest && o != n) {
    // The former owner sees the unit that takes its city.
    if (o < kGgNations) u.set_seen_by(static_cast<uint8_t>(u.seen_by() | (1u << o)));
    rt_call_caller_pops(CaptureCity, from, n, u16(rt_call_caller_pops(FindCityAt, from, nx, ny)), uint16_t{0});
    // A nation that lost its last city may start again beside it, sending away the barbarians near
    // its new start: the captor among them is gone, and its square is left as the start made it.
    if (u.type() == kFree) {
      u.set_moves_left(0);
      return Step::kOver;
    }
    rt_call_caller_pops(MarkTileOccupied, from, nx, ny);
  }
  rt_call_caller_pops(SetTileOwner, from, n, nx, ny);
  // Comes after the move and the new owner, because sight and contacts are worked out from the
  // square reached.
  rt_call_caller_pops(UpdateUnitSightAndContacts, from, nx, ny, n, active_, uint16_t{1});
  if (rt_call_caller_pops(HasHut, from, s.to, nx, ny) != 0) {
    rt_call_caller_pops(ResolveTribalHut, from, n, active_);
    // The same column-by-column index as in human_has_seen(). The bit set is that of nation 0.
    const uint32_t i = nx * kGgMapHeight + ny;
    gg_write8(gg::g_tileVisibility, i, gg_read8(gg::g_tileVisibility, i) | 0x01u);
  }
  // A unit that has boarded wakes the ship in its stack. An aircraft over ocean takes this path
  // too.
  if (s.to == kOcean && dom != kDomainSea)
    rt_call_caller_pops(ForEachUnitInStack, from, n, active_, FarPtr{VM_FROM(WakeShipCallback)});
  barbarian_seen_near_human(nx, ny, s.to);
  if (shown_to_human()) {
    if (n == human || (gg_word(gg::g_gameOptions) & kOptionShowOthers) != 0) {
      rt_call_caller_pops(EnsureSquareInMapView, from, human, nx, ny);
      rt_call_caller_pops(DrawUnit, from, n, active_);
      if (n != human) rt_call_caller_pops(DelayTimerTicks, from, kCentreDelayTicks);
    } else if (rt_call_caller_pops(DrawUnit, from, n, active_) != 0) {
      rt_call_caller_pops(DelayTimerTicks, from, kDrawnDelayTicks);
    }
  }
  const int16_t turns = type_word(type, kTypeTurns);
  // Uses the type read at the start of the step. Landing in a city ends the flight; after_loop()
  // then refills the fuel counter because the movement is 0.
  if (city_dest && turns != 0) {
    u.set_status(static_cast<uint8_t>(u.status() & ~kFlyingHome));
    u.set_moves_left(0);
    u.set_goto_x(kNone8);
  }
  if (turns != 0 && dom == kDomainAir && rt_call_caller_pops(CountStackUnitsOfType, from, n, active_, kTypeCarrier) != 0) {
    u.set_status(static_cast<uint8_t>(u.status() & ~kFlyingHome));
    u.set_moves_left(0);
    // after_loop() takes one turn off this again, so the unit leaves the carrier's square with the
    // same count as one based in a city.
    u.set_counter(static_cast<uint8_t>(turns));
  }
  // The move is complete, so a computer's unit gets its full number of orders again.
  repeat_ = 0;
  return Step::kMoved;
}

// A caravan at a city: its mission, or kMoved when it enters like any unit. A caravan without a home
// city has no home square: it is never near home nor on home's continent, and the city table is not
// read for it.
ActiveUnitLoop::Step ActiveUnitLoop::caravan_mission(uint16_t k, const Square& s) {
  const UnitRecord u = unit();
  const CityRecord city = city_record(k);
  const bool own = city.owner() == nation_;
  const bool wonder = static_cast<int8_t>(city.production()) < kWonderProduction;
  const auto home = static_cast<int8_t>(u.home_city());
  bool far = false, near = false, other_body = false;
  // The byte is read as signed, so 255 is -1 and fails here before it can index the city table.
  if (home >= 0 && static_cast<uint32_t>(home) < gg::g_cities.count) {
    const CityRecord h = city_record(u16(home));
    const int16_t distance =
        s16(rt_call_caller_pops(MapDistance, from, uint16_t{h.x()}, s.nx, uint16_t{h.y()}, s.ny));
    far = distance > kTradeDistance;
    near = !far;
    other_body = rt_call_caller_pops(GetBodyId, from, uint16_t{h.x()}, uint16_t{h.y()}) !=
                 rt_call_caller_pops(GetBodyId, from, s.nx, s.ny);
  }
  // An own city near home, on the same body and not building a wonder offers no mission, so there
  // is nothing to ask.
  if (own && !wonder && !far && !other_body) return Step::kMoved;
  set_message(gg_addr(gg::g_strCaravanChoice));
  // In a foreign city no question is put, and the value 1 leads straight to the trade route.
  int16_t c = 1;
  if (own) {
    if (wonder) add_message(gg_addr(gg::g_strCaravanWonder));
    // The dialog can still come up near home because of the wonder; the trade route is then
    // switched off in it.
    if (near) gg_set_word(gg::g_menuDisabledMask, kNoTradeRouteChoice);
    c = s16(rt_call_caller_pops(ShowTextDialog, from, message(), kDialogX, kDialogY));
  }
  if (c == 1) {
    rt_call_caller_pops(EstablishTradeRoute, from, nation_, active_, k);
    return Step::kOver;
  }
  if (c == 2) {
    // Each unit of the type's cost is worth 10 shields: cost 5 adds 50. The type has to be read
    // before the unit is deleted on the next line.
    city.set_shields(u16(city.shields() + kShieldsPerCost * type_word(u.type(), kTypeCost)));
    rt_call_caller_pops(DeleteUnit, from, nation_, active_);
    return Step::kOver;
  }
  return Step::kMoved;
}

// The units a ship or carrier takes along from the square it left.
void ActiveUnitLoop::carry(uint8_t next, uint16_t x, uint16_t y, const Square& s) {
  const uint8_t type = unit().type();
  const int16_t capacity = type_word(type, kTypeCapacity);
  // A carrier counts even with capacity 0. Without another unit behind the ship in the old stack
  // there is nothing to take.
  if ((capacity == 0 && type != kTypeCarrier) || next == kNone8) return;
  // A ship with a capacity takes land units; a carrier without one takes aircraft.
  const int16_t wanted = capacity != 0 ? kDomainLand : kDomainAir;
  int16_t carried = 0;
  uint8_t g = next;
  for (int16_t i = 0; i < kCarryWalk && g != kNone8; ++i) {
    const UnitRecord c = unit_record(nation_, g);
    // Read before the unit changes squares, since its link then belongs to the new stack.
    const uint8_t following = c.next_in_stack();
    // Leaving an ocean square takes every unit of the right domain, as none could stay there. From
    // land or a city the human's must be on sentry, while a computer nation also takes units that
    // are not fortified, except the last in the chain.
    const bool eligible =
        type_word(c.type(), kTypeDomain) == wanted &&
        ((c.status() & kSentry) != 0 || s.from_sea ||
         (!is_human() && (c.status() & (kFortifying | kFortified)) == 0 && c.next_in_stack() != kNone8));
    if (eligible) {
      rt_call_caller_pops(RemoveUnitFromTile, from, nation_, uint16_t{g}, x, y);
      rt_call_caller_pops(AddUnitToTile, from, nation_, uint16_t{g}, s.nx, s.ny);
      c.set_x(static_cast<uint8_t>(s.nx));
      c.set_y(static_cast<uint8_t>(s.ny));
      c.set_seen_by(0);
      c.set_last_dir(kNone8);
      if (capacity != 0) c.set_status(static_cast<uint8_t>(c.status() | kSentry));
      const int16_t t = type_word(c.type(), kTypeTurns);
      // One less than full, the value a unit has after a turn ended in a city.
      if (t != 0) c.set_counter(static_cast<uint8_t>(t - 1));
      ++carried;
    }
    // The barbarians' ships take every eligible unit of those examined.
    if (carried >= capacity && type != kTypeCarrier && nation_ != 0) break;
    g = following;
  }
}

// The attack a step onto another nation's units becomes; the attacker never moves onto the square.
ActiveUnitLoop::Step ActiveUnitLoop::attack(const Square& s) {
  const UnitRecord u = unit();
  const uint16_t n = nation_, human = gg_word(gg::g_humanPlayer);
  const uint8_t type = u.type();
  const int16_t dom = domain();
  const bool city_dest = (s.dest & kCityBit) != 0;
  const auto other = [] { return gg_word(gg::g_foundUnitQor2); };
  if (dom == kDomainLand && s.from_sea) {
    note(gg::g_strNoAttackFromShip);
    return refuse();
  }
  // These cases come to nothing without a message. The unit keeps its movement, and step() ends a
  // human's goto that led here.
  if ((type == kTypeSubmarine && s.to != kOcean) || (n != human && type_word(type, kTypeAttack) == 0) ||
      type == kTypeDiplomat)
    return Step::kNothing;
  // Inside a city, aircraft are on the ground and any attacker may fight them.
  if (type_word(unit_record(other(), s.r).type(), kTypeDomain) == kDomainAir && type != kTypeFighter && !city_dest) {
    note(gg::g_strOnlyFightersHitAir);
    return refuse();
  }
  const auto moves = static_cast<int8_t>(u.moves_left());
  if (moves < 3) {
    if (n == human) {
      set_message(gg_addr(gg::g_strShortMovesHead));
      add_number(moves);
      add_message(gg_addr(gg::g_strShortMovesTail));
      // Only the first choice goes on with the weakened attack. A computer's unit needs at least 2
      // thirds.
      if (s16(rt_call_caller_pops(ShowTextDialog, from, message(), kDialogX, kShortMovesY)) != 1) return refuse();
    } else if (moves < 2) {
      return Step::kNothing;
    }
  }
  if (other() == human) rt_call_caller_pops(EnsureSquareInMapView, from, human, s.nx, s.ny);
  const uint16_t defender = u16(rt_call_caller_pops(FindBestDefenderInStack, from, other(), s.r));
  // The flag is raised just for the combat call and lowered right after it, so that other fights
  // aren't counted.
  if (n == human || other() == human) gg_set_word(gg::g_countCasualties, 1);
  const int16_t result = s16(rt_call_caller_pops(ResolveCombat, from, n, active_, other(), defender, uint16_t{1}));
  u.set_goto_x(kNone8);
  gg_set_word(gg::g_countCasualties, 0);
  // Combat reported -1, so no movement is taken and the city is left alone.
  if (result == -1) return Step::kOver;
  if (u.type() == kFree) {
    // The attacker is lost. Clearing the movement of the freed slot stops unit_loop() from going
    // on with it.
    u.set_moves_left(0);
    return Step::kOver;
  }
  const int16_t left = s16(static_cast<int8_t>(u.moves_left()) - 3);
  // A fight costs one whole move: 6 thirds become 3, and 2 become 0. A bomber has one attack a
  // turn.
  u.set_moves_left(static_cast<uint8_t>(left < 0 || type == kTypeBomber ? 0 : left));
  if (!city_dest) return Step::kOver;
  const uint16_t k = u16(rt_call_caller_pops(FindCityAt, from, s.nx, s.ny));
  if (k >= gg::g_cities.count) return Step::kOver;  // the map's city bit without a city in the table
  const CityRecord city = city_record(k);
  if (city.owner() != human) city.set_status(static_cast<uint8_t>(city.status() | kCityAttacked));
  // A successful attack costs the city one size, except behind walls, from an ocean square, or
  // against the human at the lowest difficulty level.
  if ((city.improvements() & kCityWalls) == 0 && !s.from_sea &&
      (sword(gg::g_difficultyLevel) != 0 || other() != human))
    city.set_size(static_cast<uint8_t>(city.size() - 1));
  // Size 1 falls to 0 and the city is razed. Afterwards the owner is checked for having lost its
  // last city.
  if (city.size() == 0) {
    rt_call_caller_pops(DestroyCity, from, k, s.nx, s.ny);
    rt_call_caller_pops(CheckQorvaniaDestroyed, from, other(), n);
    if (n == human) {
      const uint16_t v = u16(rt_call_caller_pops(FindUnitAtTile, from, s.nx, s.ny));
      if (v != kActiveLoopNone) {
        const UnitRecord seen = unit_record(other(), v);
        seen.set_seen_by(static_cast<uint8_t>(seen.seen_by() | human_bit()));
      }
    }
  }
  if (n == human || other() == human || gg_word(gg::g_revealAll) != 0) {
    city.set_seen_size(city.size());
    rt_call_caller_pops(RedrawMapSquare, from, s.nx, s.ny);
  }
  // When the last defender is gone, the computer owner chooses its production on this body anew.
  if (u16(rt_call_caller_pops(GetTileUnitQor, from, s.nx, s.ny)) == kActiveLoopNone && other() != human)
    rt_call_caller_pops(AIReconsiderCityProduction, from, other(),
                        u16(rt_call_caller_pops(GetBodyId, from, s.nx, s.ny)));
  return Step::kOver;
}

ActiveUnitLoop::Exit ActiveUnitLoop::commands() {
  const uint16_t human = gg_word(gg::g_humanPlayer);
  const auto code = static_cast<uint16_t>(order_);
  switch (code) {
    case 13:
    case ' ':
      // With a unit active, Enter does nothing here, and a space has already ended the unit's turn
      // in unit_orders().
      if (active_ == kNoSlot) return Exit::kMovementEnds;
      break;
    case '+':
    case '=':
      tax_rate();
      break;
    case '-':
    case '_':
      luxury_rate();
      break;
    case '/':
    case '?':
      rt_call_caller_pops(ShowFindCityDialog, from);
      break;
    case 't': {
      // The drawing mode holds only until the next key or click; both redraws keep the view where
      // it is.
      gg_set_word(gg::g_mapDrawMode, 1);
      rt_call_caller_pops(SetMapViewAndRedraw, from, nation_, gg_word(gg::g_mapViewLeft), gg_word(gg::g_mapViewTop));
      rt_call_caller_pops(WaitForKeyOrClick, from);
      gg_set_word(gg::g_mapDrawMode, 0);
      rt_call_caller_pops(SetMapViewAndRedraw, from, nation_, gg_word(gg::g_mapViewLeft), gg_word(gg::g_mapViewTop));
      break;
    }
    case 304:
      rt_call_caller_pops(ShowWorldMap, from, uint16_t{1});
      break;
    case 305:
      rt_call_caller_pops(ShowCityStatus, from, human);
      break;
    case 306:
      rt_call_caller_pops(ShowMilitaryReport, from, human);
      break;
    case 307:
      rt_call_caller_pops(ShowIntelligenceAdvisor, from);
      break;
    case 308:
      rt_call_caller_pops(ShowAttitudeAdvisor, from, human);
      break;
    case 309:
      rt_call_caller_pops(ShowTradeReport, from, human);
      break;
    case 310:
      rt_call_caller_pops(ShowScienceReport, from, human);
      break;
    case 311:
      rt_call_caller_pops(ShowWondersOfTheWorld, from);
      break;
    case 312:
      if (gg_word(gg::g_revealAll) != 0) {
        rt_call_caller_pops(ShowPowerGraph, from);
        rt_call_caller_pops(RunReplayMenu, from);
      } else {
        rt_call_caller_pops(ShowTopFiveCities, from);
      }
      break;
    case 313:
      rt_call_caller_pops(ShowQorvaniaScore, from, human, uint16_t{1});
      break;
    case 360:
      rt_call_caller_pops(ShowInstantAdvice, from, gg_addr(gg::g_strHiddenNote1));
      rt_call_caller_pops(ShowInstantAdvice, from, gg_addr(gg::g_strHiddenNote2));
      break;
    case kOrderQuit: {
      set_message(gg_addr(gg::g_strQuitQuestion));
      const uint16_t answer = u16(rt_call_caller_pops(ShowTextDialog, kQuitCall, message(), kDialogX, kDialogY));
      if (answer == 1) {
        if (!quit()) gg_set_word(gg::g_quitRequested, 1);
        // Without an active unit, unit_loop() stops and after_loop() leaves the unit alone. run()
        // then sees the request and returns.
        active_ = kNoSlot;
      } else {
        // Answering no also withdraws a request that was made before the question.
        gg_set_word(gg::g_quitRequested, 0);
      }
      break;
    }
    case 370:
      for (int16_t tribe = 0; tribe < kTribes; ++tribe)
        for (int16_t j = 0; j < kAttitudeWords; ++j) {
          const int16_t r = s16(rt_call_caller_pops(RandomBelow, from, u16(kAttitudeChoices)));
          // A draw of 0, 1 or 2 is stored as -1, 0 or 1.
          vm_write16(gg_byte_addr(gg::g_qorAttributes, tribe * gg::g_qorAttributes.element_bytes + 2u * j), u16(r - 1));
        }
      rt_call_caller_pops(ShowTextDialog, from, gg_addr(gg::g_strNewAttitudes), kDialogX, kDialogY);
      break;
    case 374: {
      gg_set_word(gg::g_gameOptions, gg_word(gg::g_gameOptions) ^ kOptionToggled);
      set_message(gg_addr(gg::g_strOptionHead));
      add_message(gg_addr((gg_word(gg::g_gameOptions) & kOptionToggled) != 0 ? gg::g_strOptionOn : gg::g_strOptionOff));
      rt_call_caller_pops(ShowTextDialog, from, message(), kDialogX, kDialogY);
      break;
    }
    case kOrderRevolution:
      revolution();
      break;
    default:
      for (const Scroll& s : kScrolls)
        if (s.code == code) {
          // Moves the view four squares at a time. The redraw then reads the origin back from the
          // globals, so it uses whatever position SetMapViewOrigin settled on.
          rt_call_caller_pops(SetMapViewOrigin, from, u16(sword(gg::g_mapViewLeft) + 4 * sword(gg::g_dirDX, s.direction)),
                              u16(sword(gg::g_mapViewTop) + 4 * sword(gg::g_dirDY, s.direction)));
          rt_call_caller_pops(SetMapViewAndRedraw, from, human, gg_word(gg::g_mapViewLeft), gg_word(gg::g_mapViewTop));
        }
      break;
  }
  return Exit::kNone;
}

void ActiveUnitLoop::pillage() {
  const UnitRecord u = unit();
  const uint16_t x = u.x(), y = u.y();
  if ((improvements(x, y) & kCityBit) != 0 || u.type() > kLastPillagingType || u.type() == kTypeNoPillage) {
    note(gg::g_strNoPillageHere);
    return;
  }
  const uint16_t city = u16(rt_call_caller_pops(FindNearestCity, from, x, y));
  // With no city anywhere there is no owner to ask or to tell; the square is pillaged all the same.
  const bool owned = city < gg::g_cities.count;
  const uint16_t owner = owned ? city_record(city).owner() : kActiveLoopNone;
  if (u.moves_left() == 0) return;
  // The question comes after the test for movement, so the player isn't asked about an order that
  // can't be carried out.
  if (owned && u16(rt_call_caller_pops(ConfirmBreakPeaceTreaty, from, owner)) == kActiveLoopNone) return;
  const uint16_t now = improvements(x, y);
  // One layer goes per order, and irrigation and mine go first. A square with irrigation, railroad
  // and road takes three orders: 0x06, then 0x10, then 0x08. A bare square still costs the turn.
  const uint16_t bits = (now & (kIrrigation | kMine)) != 0 ? (kIrrigation | kMine) : (now & kRailroad) != 0 ? kRailroad : kRoad;
  rt_call_caller_pops(ClearTileImprovementBits, from, bits, x, y);
  if (owned && owner == gg_word(gg::g_humanPlayer)) rt_call_caller_pops(SyncKnownTileImprovements, from, x, y);
  rt_call_caller_pops(RedrawMapSquareIfSeenByHuman, from, x, y);
  if (owned) {
    rt_call_caller_pops(ClearMutualDiplomacyFlag, from, gg_word(gg::g_humanPlayer), owner, uint16_t{2});
    // The owner gets an objective at this square, but not when a nation pillages its own land.
    if (owner != nation_) rt_call_caller_pops(AddAiObjective, from, owner, x, y, uint16_t{1}, uint16_t{4});
  }
  end_turn();
}

void ActiveUnitLoop::build_city() {
  const UnitRecord u = unit();
  if (u.type() != kTypeSettlers) {
    note(gg::g_strOnlySettlersBuild);
    return;
  }
  const uint16_t x = u.x(), y = u.y();
  // Ocean and the rows outside 2 to 47 are refused without a message.
  if (terrain(x, y) == kOcean || s16(y) < kCityRowsFrom || s16(y) > kCityRowsTo) return;
  rt_call_caller_pops(SetGrPort, from, gg_addr(gg::g_mapOffscreenPort));
  if ((improvements(x, y) & kCityBit) != 0) {
    const uint16_t city = u16(rt_call_caller_pops(CityAt, from, x, y));
    if (city >= gg::g_cities.count) return;  // the map says city where the table has none: dropped
    const CityRecord c = city_record(city);
    // The settlers are added to the city, which can reach size 10 at most this way.
    if (static_cast<int8_t>(c.size()) < kMaxJoinedSize) {
      c.set_size(static_cast<uint8_t>(c.size() + 1));
      end_turn();
      rt_call_caller_pops(DeleteUnit, from, nation_, active_);
      redraw();
    } else {
      note(gg::g_strCityTooBigToJoin);
    }
    return;
  }
  // The turn is spent before the attempt, so it is gone even when no city comes of it. The
  // settlers are deleted only on success.
  end_turn();
  if (u16(rt_call_caller_pops(FoundCity, from, nation_, active_, x, y, uint16_t{1})) != kActiveLoopNone) {
    rt_call_caller_pops(DeleteUnit, from, nation_, active_);
    redraw();
  }
}

void ActiveUnitLoop::home() {
  const UnitRecord u = unit();
  const uint16_t city = u16(rt_call_caller_pops(FindNearestCity, from, uint16_t{u.x()}, uint16_t{u.y()}));
  // The search leaves its distance here. 0 means that the unit stands in the city, which becomes
  // its home, and for an aircraft no flight follows.
  if (gg_word(gg::g_nearestDistance) == 0) {
    u.set_home_city(static_cast<uint8_t>(city));
    return;
  }
  if (domain() != kDomainAir) return;
  const uint16_t d = u16(rt_call_caller_pops(GetAirUnitReturnDirection, from, nation_, active_));
  if (d != 0) {
    // The bit makes continuing_order() repeat 'h' each round, so the aircraft flies on by itself
    // until it lands.
    u.set_status(static_cast<uint8_t>(u.status() | kFlyingHome));
    direction_ = d;
    step(direction_);
  } else if (is_human()) {
    // No way back was found. The human's aircraft goes back to asking for orders; a computer's is
    // given up.
    u.set_status(static_cast<uint8_t>(u.status() & ~kFlyingHome));
  } else {
    end_turn();
    rt_call_caller_pops(DeleteUnit, from, nation_, active_);
  }
}

void ActiveUnitLoop::unload() {
  const UnitRecord u = unit();
  if ((type_word(u.type(), kTypeCapacity) == 0 && u.type() != kTypeCarrier) || u.next_in_stack() == kNone8) return;
  rt_call_caller_pops(ForEachUnitInStack, from, nation_, active_, FarPtr{VM_FROM(ActivateCargoUnitCallback)});
  // Gives the ship's own slot when the stack holds nothing else, and run() then continues with the
  // ship itself.
  const uint16_t next = u16(rt_call_caller_pops(FindNextNonShipUnitInStack, from, nation_, active_));
  leave_ = true;
  continue_at_set_ = true;
  continue_at_ = next;
  // Starting the round just behind the unloaded unit lets units in the present view go first. For
  // slot 12 the round ends at 11.
  resume_ = u16((next - 1) & (kSlots - 1));
  take_any_ = false;
  clean_ = false;
}

void ActiveUnitLoop::tax_rate() {
  const int16_t t = sword(gg::g_taxRate, nation_), s = sword(gg::g_scienceRate, nation_);
  // Only tax and science are shared out anew, so luxury stays as it is. With tax 4 and science 5
  // the lines run from 0 to 9, and choosing 7 leaves science 2.
  rate_lines(gg::g_strTaxDialogHead, gg::g_strTaxLineHead, gg::g_strTaxLineMiddle, gg::g_strTaxLineTail, s16(t + s));
  gg_set_word(gg::g_menuInitialSelection, u16(t));
  const int16_t r = s16(rt_call_caller_pops(ShowTextDialog, kTaxCall, message(), kDialogX, kDialogY));
  // The dialog was left without a choice, so both rates stay.
  if (r == -1) return;
  gg_write16(gg::g_scienceRate, nation_, u16(t + s - r));
  gg_write16(gg::g_taxRate, nation_, u16(r));
  rt_call_caller_pops(DrawStatusQorPanels, from);
}

void ActiveUnitLoop::luxury_rate() {
  const int16_t t = sword(gg::g_taxRate, nation_), s = sword(gg::g_scienceRate, nation_);
  // Tax stays fixed here and luxury is exchanged for science. With tax 4 and science 5, luxury
  // starts at 1 and the lines run to 6; choosing 3 gives science 10 - 3 - 4 = 3.
  rate_lines(gg::g_strLuxuryDialogHead, gg::g_strLuxuryLineHead, gg::g_strLuxuryLineMiddle, gg::g_strLuxuryLineTail,
             s16(kTenths - t));
  gg_set_word(gg::g_menuInitialSelection, u16(kTenths - t - s));
  const int16_t r = s16(rt_call_caller_pops(ShowTextDialog, kLuxuryCall, message(), kDialogX, kDialogY));
  if (r == -1) return;
  // Luxury has no field of its own: it is whatever tax and science leave of 10.
  gg_write16(gg::g_scienceRate, nation_, u16(kTenths - r - t));
  rt_call_caller_pops(DrawStatusQorPanels, from);
}

void ActiveUnitLoop::revolution() {
  // Starts the shared message buffer empty before the king's text is loaded.
  vm_write8(message(), 0);
  rt_call_caller_pops(LoadKingText, from, gg_addr(gg::g_strRevolutionKingText));
  // Any answer but 1 leaves the government as it is.
  if (u16(rt_call_caller_pops(ShowTextDialog, kRevolutionCall, message(), kRevolutionX, kDialogY)) != 1) return;
  gg_write16(gg::g_government, nation_, 0);
  set_message(gg_addr(gg::g_strRevolutionNewsHead));
  add_message(gg_addr(gg::g_qorPluralNames, nation_));
  add_message(gg_addr(gg::g_strRevolutionNewsTail));
  rt_call_caller_pops(ShowNewspaper, from, kActiveLoopNone);
  rt_call_caller_pops(LoadAdvisors, from);
}

}  // namespace

// Puts the result in AX: 0 when the movement ended, 1 when the turn was abandoned. The panel is
// cleared only after a normal end of the human's movement.
uint32_t MoveQorUnits(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(MoveQorUnits), ret, [&](uint16_t) {
    ActiveUnitLoop loop(nation);
    const uint16_t result = loop.run();
    if (result == 0 && nation == gg_word(gg::g_humanPlayer))
      rt_call_caller_pops(DrawUnitInfoPanel, VM_FROM(MoveQorUnits), kActiveLoopNone, uint16_t{0});
    return rt_set_ax(result);
  });
}

// Finds the next unit in the stack by slot number, going round from 127 to 0, and not by the order
// of the links. From slot 120, slot 3 is 3 + 128 - 120 = 11 ahead and slot 119 is 127 ahead, so 3
// is chosen. Returns the given slot when the stack has no other unit that isn't a ship.
uint32_t FindNextNonShipUnitInStack(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(FindNextNonShipUnitInStack), ret, [&](uint16_t) {
    constexpr int16_t kWalk = 16;
    uint8_t f = unit_record(nation, unit).next_in_stack();
    if (f == kNone8) return rt_set_ax(unit);
    // Larger than the greatest possible distance, 127, so the first candidate is taken whatever
    // its slot.
    int16_t best = 999;
    uint16_t result = unit;
    // Stops at the end of the chain, on coming back to the start, or after 16 links, which bounds
    // the walk if the links form a ring that leaves out the starting unit.
    for (int16_t n = 0; n < kWalk && f != unit && f != kNone8; ++n) {
      if (type_word(unit_record(nation, f).type(), kTypeDomain) != kDomainSea) {
        const int16_t ahead = f > unit ? s16(f - unit) : s16(f + kSlots - unit);
        if (ahead < best) {
          best = ahead;
          result = f;
        }
      }
      f = unit_record(nation, f).next_in_stack();
    }
    return rt_set_ax(result);
  });
}
