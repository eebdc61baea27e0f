// Code segment 10E8, the nations' half: a slot's start, the balancing of the first starts and the
// end of a nation. The start search relaxes its thresholds as it goes; the human's search at the
// first turn is the one that never gives up by itself, so after kHumanStartSearchLimit draws it
// takes the first free land square of the start area instead of hanging on a world without one.
#include "game/world/world_nations.h"

#include "game/ai/ai_objectives.h"
#include "game/cities/cities_capture.h"
#include "game/cities/cities_research.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_menuz.h"
#include "game/map/map_screen_buffer.h"
#include "game/map/map_squares.h"
#include "game/map/map_strings.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_utilities.h"
#include "game/world/world_generate.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

// Sets up a nation slot, evens out the opening positions and removes a nation that has lost its
// last city, working on global tables indexed by slot. InitQorvania clears the slot's rows, picks
// an identity and searches for a start square; if it places the nation it creates its first unit,
// and if it retires the slot it drops it from the alive mask. BalanceStartPositions reads those
// first units, so it belongs after the slots have been placed. CheckQorvaniaDestroyed announces
// the loss, deletes the units and calls InitQorvania again, which either brings in a successor or
// retires the slot.
constexpr uint16_t kNationsOcean = 10, kNationsGrassland = 2, kNationsRiver = 11, kNationsCityBit = 0x01;
// Type 255 marks an empty unit slot. Position fields of such a slot may be left over, so loops
// here test the type before using a unit.
constexpr uint16_t kFreeType = 255;
constexpr uint16_t kUnitSlots = 128, kAdvances = 72, kBodies = 16, kUnitTypes = 28, kAdvanceWords = 5;
constexpr uint16_t kLeaderNames = 140, kAdjectives = 148, kPluralNames = 149;
constexpr int16_t kNoCity = -1, kNoCityDistance = 30;
constexpr uint16_t kStartLeft = 8, kStartTop = 8, kStartWidth = 64, kStartHeight = 34;
constexpr int16_t kGiveUp = 2000;
// Nation ids come in pairs that differ by 8: the low three bits give the slot, and flipping bit 3
// gives the counterpart, as 3 and 11 for slot 3.
constexpr uint16_t kDiscovererBits = 7, kAltNation = 8;
constexpr uint16_t kEmbassy = 0x40;
constexpr uint16_t kPictureAlly = 5, kPictureOther = 2, kPictureHuman = 3;
constexpr uint16_t kDestroyedX = 100, kDestroyedY = 80, kReplayDestroyed = 13;
constexpr uint32_t kAttributeScience = 4;

uint16_t word_of(const GameGlobal& g, uint32_t i = 0) { return gg_read16(g, i); }

void copy_name(uint32_t from, const GameGlobal& table, uint16_t slot, uint16_t list, uint16_t nation) {
  const FarPtr name = rt_call_caller_pops(GetIndCString, from, list, nation);
  rt16::rt_call_strcpy(from, gg_addr(table, slot), name);
}

// Takes two (x, y) pairs, but MapDistance wants both x values first and then both y values; the
// reordering happens here.
int16_t distance(uint32_t from, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  return s16(u16(rt_call_caller_pops(MapDistance, from, x1, x2, y1, y2)));
}

uint16_t terrain(uint32_t from, uint16_t x, uint16_t y) {
  return u16(rt_call_caller_pops(GetTerrainType, from, x, y));
}

bool has_hut(uint32_t from, uint16_t x, uint16_t y) {
  return u16(rt_call_caller_pops(HasHut, from, terrain(from, x, y), x, y)) != 0;
}

// Clears slot n's rows and fills cities_on_body with the number of cities on each body, summed
// over the slots from 1 up, so slot 0 is left out. Units are only marked free, without DeleteUnit,
// so a slot that still has units on the map must have them deleted first, as
// CheckQorvaniaDestroyed does.
void reset_tables(uint16_t n, uint16_t (&cities_on_body)[kBodies]) {
  gg_write16(gg::g_spaceshipHabitation, n, 0);
  gg_write16(gg::g_historianPoints, n, 0);
  gg_write16(gg::g_qorTechCount, n, 0);
  gg_write16(gg::g_qorResearchProgress, n, 0);
  gg_write16(gg::g_treasury, n, 0);
  gg_write16(gg::g_government, n, 1);
  gg_write16(gg::g_taxRate, n, 4);
  gg_write16(gg::g_scienceRate, n, 4);
  for (uint16_t body = 0; body < kBodies; ++body) {
    vm_write16(gg_byte_addr(gg::g_aiContinentPolicy, (n * kBodies + body) * 2u), 0);
    uint16_t count = 0;
    for (uint16_t other = 1; other < kGgNations; ++other)
      count = u16(count + word_of(gg::g_qorCitiesPerContinent, other * kBodies + body));
    cities_on_body[body] = count;
  }
  gg_write16(gg::g_qorCityCount, n, 0);
  gg_write16(gg::g_qorUnitCount, n, 0);
  gg_write16(gg::g_qorRegionCount, n, 1);
  gg_write16(gg::g_qorSettlersCount, n, 1);
  // 0xFFFF reads as -1 in a signed word, which cannot be confused with contact on turn 0.
  gg_write16(gg::g_qorContactTurn, n, 0xFFFF);
  for (uint16_t a = 0; a < kAdvances; ++a) gg_write8(gg::g_advanceSource, n * kAdvances + a, 0xFF);
  for (uint16_t u = 0; u < kUnitSlots; ++u) {
    const UnitRecord unit = unit_record(n, u);
    unit.set_type(kFreeType);
    unit.set_status(0);
  }
  gg_write16(gg::g_qorResetWords, n, 0);
  gg_write16(gg::g_qorScore, n, 0);
}

struct NationsSquare {
  uint16_t x, y;
};

// The first land square without a hut in the start area, row by row; the last one drawn if none.
NationsSquare fallback_square(uint32_t from, NationsSquare drawn) {
  // The scan covers the same area as the random draws: columns 8 to 71 and rows 8 to 41.
  for (uint16_t y = kStartTop; y < kStartTop + kStartHeight; ++y)
    for (uint16_t x = kStartLeft; x < kStartLeft + kStartWidth; ++x)
      if (terrain(from, x, y) != kNationsOcean && !has_hut(from, x, y)) return {x, y};
  return drawn;
}

// The tests of one drawn square; the thresholds fall as the attempt count c grows.
bool square_fits(uint32_t from, NationsSquare at, int16_t v, int16_t d, int32_t c, int16_t turn, int16_t year,
                 const uint16_t (&cities_on_body)[kBodies]) {
  if (terrain(from, at.x, at.y) == kNationsOcean) return false;
  // The required value starts at 12 and drops by one every 32 draws: at draw 320 it is 2, and from
  // draw 384 a value of 0 is enough.
  if (v < 12 - c / 32) return false;
  // The distance demanded falls from 10 by one every 64 draws and reaches 0 at draw 640.
  if (d < 10 - c / 64) return false;
  // The mask keeps the body number within the 16 entries of cities_on_body.
  const uint16_t body = u16(rt_call_caller_pops(GetBodyId, from, at.x, at.y)) & 0x0Fu;
  // The body needs fewer city sites as the game ages and the search drags on: 32 at the start, but
  // on turn 160 at draw 640 it is 32 - 10 - 10 = 12.
  if (s16(word_of(gg::g_bodyCitySiteCounts, body)) < 32 - turn / 16 - c / 64) return false;
  // Once the year is positive, a body with a city of slot 1 or above is refused however long the
  // search runs; this test does not relax.
  if (year > 0 && cities_on_body[body] != 0) return false;
  if (has_hut(from, at.x, at.y)) return false;
  // Once the distance threshold has fallen to 0, a long search would take a square holding a city or
  // another nation's units, putting two nations on one square: such a square never starts a nation.
  // The barbarians near a new start are sent away after it is placed.
  if ((u16(rt_call_caller_pops(GetTileImprovements, from, at.x, at.y)) & kNationsCityBit) != 0) return false;
  const uint16_t holder = u16(rt_call_caller_pops(GetTileUnitQor, from, at.x, at.y));
  // Slot 0 is accepted because its units near the start are deleted after placement; a value of
  // kGgNations or more names no slot.
  return holder == 0 || holder >= kGgNations;
}

}  // namespace

// Returns 0 in ax when the human's slot is refused after the first turn or when the slot is
// retired, otherwise 1. Slot 0 and slots outside the alive mask also return 1: their tables are
// reset, but they get no name, square or unit.
uint32_t InitQorvania(uint32_t ret, uint16_t n) {
  return fr_framed(VM_FN(InitQorvania), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(InitQorvania);
    const uint16_t human = gg_word(gg::g_humanPlayer);
    const int16_t turn = s16(gg_word(gg::g_gameTurn));
    const bool is_human = n == human;
    // This must come before reset_tables, or a call for the human later in the game would wipe the
    // human's treasury, units and advances.
    if (is_human && turn != 0) return rt_set_ax(0);

    uint16_t cities_on_body[kBodies];
    reset_tables(n, cities_on_body);
    if (is_human) rt_call_caller_pops(FillScreenBufferRect, from, 240, 0, 80, 50, 0);
    rt_call_caller_pops(ClearAiStrategicGoals, from, n);
    // Both the row and the column are cleared, so neither the slot's own attitudes nor those of
    // others towards it carry over from a predecessor.
    for (uint16_t j = 0; j < kGgNations; ++j) {
      gg_write16(gg::g_diplomacyStatus, n * kGgNations + j, 0);
      gg_write16(gg::g_diplomacyStatus, j * kGgNations + n, 0);
    }
    // Five words give 80 bits, enough for the 72 advances. They are cleared before the loop below
    // hands any out.
    for (uint16_t w = 0; w < kAdvanceWords; ++w) gg_write16(gg::g_qorKnownAdvances, n * kAdvanceWords + w, 0);

    if (turn != 0)
      for (uint16_t a = 0; a < kAdvances; ++a) {
        if (rt_call_caller_pops(PlayerKnowsAdvance, from, human, a) == 0) continue;
        const uint16_t first = word_of(gg::g_advanceFirstDiscoverer, a) & kDiscovererBits;
        // A successor can only inherit advances the human knows but another nation, not slot 0,
        // discovered first; each of these is granted on a one-in-two draw.
        if (first == 0 || first == human) continue;
        if (rt_call_caller_pops(RandomBelow, from, 2) == 0) rt_call_caller_pops(GiveAdvance, from, n, a, n);
      }

    const uint16_t alive = gg_word(gg::g_aliveQorsMask);
    if (n != 0 && (alive >> n & 1u) != 0) {
      if (!is_human) {
        if (turn == 0) {
          for (;;) {
            const uint16_t id = u16(rt_call_caller_pops(RandomBelow, from, 16));
            gg_write16(gg::g_playerQorId, n, id);
            // Of the 16 ids only n and n + 8 pass, so slot 3 settles on 3 or 11. The id is stored
            // before it is tested, which is why the search for duplicates skips slot n itself.
            if ((id & 7u) != n) continue;
            bool taken = false;
            for (uint16_t other = 0; other < kGgNations; ++other)
              taken = taken || (other != n && word_of(gg::g_playerQorId, other) == id);
            if (!taken) break;
          }
        } else {
          // A successor takes the counterpart of the id the slot held before, so 3 becomes 11 and
          // 11 becomes 3.
          gg_write16(gg::g_playerQorId, n, word_of(gg::g_playerQorId, n) ^ kAltNation);
        }
      }

      const int16_t year = s16(gg_word(gg::g_gameYear));
      const bool unbounded = is_human && turn == 0;
      NationsSquare at{0, 0};
      int32_t c = 0;
      for (;;) {
        at.x = u16(rt_call_caller_pops(RandomBelow, from, kStartWidth) + kStartLeft);
        at.y = u16(rt_call_caller_pops(RandomBelow, from, kStartHeight) + kStartTop);
        const int16_t city = s16(u16(rt_call_caller_pops(FindNearestCity, from, at.x, at.y)));
        // With no city on the map the distance counts as 30, well above the 10 first demanded, so
        // the test passes unless an earlier start is close.
        int16_t d = kNoCityDistance;
        if (city != kNoCity) {
          const CityRecord r = city_record(u16(city));
          d = distance(from, at.x, at.y, r.x(), r.y());
        }
        // On the first turn there may be no cities to keep away from, so unit 0 of each lower slot
        // stands for its start. This relies on slots being set up in ascending order.
        if (turn == 0)
          for (uint16_t earlier = 1; earlier < n; ++earlier) {
            const UnitRecord first = unit_record(earlier, 0);
            const int16_t e = distance(from, at.x, at.y, first.x(), first.y());
            if (e < d) d = e;
          }
        // The value tested against the falling threshold is read from the map buffer 80 columns to
        // the right of the square, so the buffer must still hold it when the search runs.
        const int16_t v = s16(u16(rt_call_caller_pops(GetScreenBufferPixel, from, u16(at.x + 80), at.y)));
        ++c;
        // Giving up leaves c at 2001, and the check against kGiveUp further down reads that as a
        // failed search and retires the slot.
        if (c > kGiveUp && !unbounded) break;
        if (square_fits(from, at, v, d, c, turn, year, cities_on_body)) break;
        if (unbounded && c >= static_cast<int32_t>(kHumanStartSearchLimit)) {
          at = fallback_square(from, at);
          break;
        }
      }

      const uint16_t nation = word_of(gg::g_playerQorId, n);
      const bool second = (gg_word(gg::g_altQorSetMask) >> n & 1u) != 0;
      // The Earth map replaces whatever the search found with a fixed byte pair per nation id.
      // Setting c to 0 keeps a failed search from retiring the slot.
      if (turn == 0 && gg_word(gg::g_playOnEarth) != 0) {
        at.x = vm_read8(gg_byte_addr(gg::g_earthStartPositions, nation * 2u));
        at.y = vm_read8(gg_byte_addr(gg::g_earthStartPositions, nation * 2u + 1));
        c = 0;
      } else if (turn != 0 && ((nation > 7 && second) || (nation < 8 && !second))) {
        // Forces the failure path when the id has come back to the set its mask bit stands for.
        // With the bit clear, a slot that began as 3 may return as 11, but when 11 falls the flip
        // to 3 is refused.
        c = kGiveUp;
      }
      if (!is_human) {
        // Science becomes the nation's attribute plus 3 and tax takes the rest of 9: an attribute
        // of 1 gives science 4 and tax 5. The human keeps the 4 and 4 from reset_tables.
        const uint16_t science =
            u16(vm_read16(gg_byte_addr(gg::g_qorAttributes, nation * gg::g_qorAttributes.element_bytes +
                                                                 kAttributeScience)) + 3);
        gg_write16(gg::g_scienceRate, n, science);
        gg_write16(gg::g_taxRate, n, u16(9 - science));
      }

      // The last turn on which a computer nation can start is 350 less 50 per difficulty level: at
      // level 2 it is turn 250, and from turn 251 the slot is retired.
      const int16_t last_turn = s16(u16(350 - s16(gg_word(gg::g_difficultyLevel)) * 50));
      if (!is_human && (last_turn < turn || c >= kGiveUp)) {
        // Flips the id back, so a slot refused after the first turn keeps the id of the nation
        // that fell.
        gg_write16(gg::g_playerQorId, n, nation ^ kAltNation);
        const uint16_t mask = u16(gg_word(gg::g_aliveQorsMask) & ~(1u << n));
        gg_set_word(gg::g_aliveQorsMask, mask);
        // Without a human (slot -1) the human's bit is none: the 16-bit shift by 31 leaves 0.
        const uint16_t human_bit = human < kGgNations ? u16(1u << human) : 0;
        // Only slot 0 and the human are left, so retiring this slot ends the game as a conquest.
        if (mask == (1u | human_bit)) {
          gg_set_word(gg::g_quitRequested, 1);
          gg_set_word(gg::g_conquestVictory, 1);
        }
        return rt_set_ax(0);
      }

      copy_name(from, gg::g_leaderNames, n, kLeaderNames, nation);
      // A human adjective that is already filled in is kept together with the plural name; an
      // empty first byte means both come from the lists. The leader name is copied either way.
      if (!is_human || vm_read8(gg_addr(gg::g_qorAdjectives, n)) == 0) {
        copy_name(from, gg::g_qorAdjectives, n, kAdjectives, nation);
        copy_name(from, gg::g_qorPluralNames, n, kPluralNames, nation);
      }
      rt_call_caller_pops(SetTileOwner, from, n, at.x, at.y);
      rt_call_caller_pops(CreateUnit, from, n, 0, at.x, at.y);
      gg_write16(gg::g_capitalX, n, at.x);
      for (uint16_t u = 0; u < kUnitSlots; ++u) {
        const UnitRecord b = unit_record(0, u);
        if (b.type() == kFreeType) continue;
        // Clears slot 0's units within distance 8, including one that square_fits allowed on the
        // start square itself.
        if (distance(from, at.x, at.y, b.x(), b.y()) <= 8) rt_call_caller_pops(DeleteUnit, from, 0, u);
      }
      gg_write16(gg::g_qorTechCount, n, 1);
    }

    for (uint16_t t = 0; t < kUnitTypes; ++t) {
      gg_write16(gg::g_unitsLost, n * kUnitTypes + t, 0);
      gg_write16(gg::g_activeUnits, n * kUnitTypes + t, 0);
      gg_write16(gg::g_unitsInProduction, n * kUnitTypes + t, 0);
    }
    return rt_set_ax(1);
  });
}

// Scores each placed nation from 0 to 8 by its room, nearby terrain and body size, then makes up
// the gap to the best score with an extra unit and completed research.
uint32_t BalanceStartPositions(uint32_t ret) {
  return fr_framed(VM_FN(BalanceStartPositions), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(BalanceStartPositions);
    int16_t score[kGgNations] = {};
    int16_t best = 0;
    const auto placed = [](uint16_t i) { return unit_record(i, 0).type() != kFreeType; };
    for (uint16_t i = 1; i < kGgNations; ++i) {
      if (!placed(i)) continue;
      const UnitRecord me = unit_record(i, 0);
      const uint16_t x = me.x(), y = me.y();
      const uint16_t body = u16(rt_call_caller_pops(GetBodyId, from, x, y));
      // Stays -1 when no other nation started on the same body, which earns the full 4 points
      // below; rivals on other bodies do not count.
      int16_t nearest = -1;
      for (uint16_t j = 1; j < kGgNations; ++j) {
        if (j == i || !placed(j)) continue;
        const UnitRecord other = unit_record(j, 0);
        if (u16(rt_call_caller_pops(GetBodyId, from, other.x(), other.y())) != body) continue;
        const int16_t d = distance(from, x, y, other.x(), other.y());
        if (nearest < 0 || d < nearest) nearest = d;
      }
      int16_t s = nearest < 0 ? 4 : nearest >= 20 ? 2 : nearest >= 10 ? 1 : 0;
      int16_t rivers = 0, grass = 0;
      for (uint16_t k = 0; k < 9; ++k) {
        const uint16_t t = terrain(from, u16(x + gg_read16(gg::g_dirDX, k)), u16(y + gg_read16(gg::g_dirDY, k)));
        rivers = s16(u16(rivers + (t == kNationsRiver)));
        grass = s16(u16(grass + (t == kNationsGrassland)));
      }
      // Rivers take precedence: two or more give 2 points, and only otherwise do three grassland
      // squares give 1.
      s = s16(u16(s + (rivers >= 2 ? 2 : grass >= 3 ? 1 : 0)));
      // Whole-number division sets the steps: a size of 99 gives 1 and no points, 100 gives 2 and
      // one point, 200 gives 4 and two points.
      const int16_t size = s16(u16(rt_call_caller_pops(GetBodySize, from, x, y))) / 50;
      s = s16(u16(s + (size >= 4 ? 2 : size >= 2 ? 1 : 0)));
      score[i] = s;
      if (s > best) best = s;
    }
    for (uint16_t j = 1; j < kGgNations; ++j) {
      if (!placed(j)) continue;
      // The extra unit counts as 3 points and is given only for a gap above 3. With a best of 8
      // and a score of 2, the nation gets the unit, rises to 5 and then completes three advances;
      // a gap of exactly 3 brings three advances and no unit.
      if (best - score[j] > 3) {
        score[j] = s16(u16(score[j] + 3));
        const UnitRecord me = unit_record(j, 0);
        rt_call_caller_pops(CreateUnit, from, j, 0, me.x(), me.y());
      }
      for (int16_t k = 0; best - score[j] > k; ++k) rt_call_caller_pops(CompleteResearch, from, j, 0);
    }
  });
}

// Does nothing while the slot owns a city, and ignores slot 0 and the human. The steps after that
// are ordered, because InitQorvania at the end overwrites the names and unit records the earlier
// ones use.
uint32_t CheckQorvaniaDestroyed(uint32_t ret, uint16_t slot, uint16_t destroyer) {
  return fr_framed(VM_FN(CheckQorvaniaDestroyed), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(CheckQorvaniaDestroyed);
    const uint16_t human = gg_word(gg::g_humanPlayer);
    if (slot == 0 || slot == human) return;
    for (uint32_t c = 0; c < gg::g_cities.count; ++c) {
      const CityRecord city = city_record(c);
      if (!city.is_free() && city.owner() == slot) return;
    }
    const FarPtr text = gg_addr(gg::g_messageText);
    // The message is put together while the adjective is still that of the fallen nation; a
    // successor's would replace it.
    rt16::rt_call_strcpy(from, text, gg_addr(gg::g_qorAdjectives, slot));
    rt16::rt_call_strcat(from, text, gg_addr(gg::g_strQorDestroyedBy));
    rt16::rt_call_strcat(from, text, gg_addr(gg::g_qorPluralNames, destroyer));
    rt16::rt_call_strcat(from, text, gg_addr(gg::g_strQorDestroyedEnd));
    // A game without a human (slot -1) has no embassy to tell it from.
    const bool embassy =
        human < kGgNations && (gg_read16(gg::g_diplomacyStatus, human * kGgNations + slot) & kEmbassy) != 0;
    uint16_t picture = embassy ? kPictureAlly : kPictureOther;
    // Tested last, so a victory by the human overrides the embassy picture.
    if (destroyer == human) picture = kPictureHuman;
    gg_set_word(gg::g_messagePicture, picture);
    rt_call_caller_pops(ShowTextDialog, from, text, kDestroyedX, kDestroyedY);
    rt_call_caller_pops(CancelSpaceship, from, slot);
    rt_call_caller_pops(AddReplayEvent, from, kReplayDestroyed, 2, slot, destroyer, 0, 0);
    for (uint16_t u = 0; u < kUnitSlots; ++u)
      if (unit_record(slot, u).type() != kFreeType) rt_call_caller_pops(DeleteUnit, from, slot, u);
    // Clears only this slot's bit on every tile, so a successor does not inherit the explored map
    // while other nations keep theirs.
    const uint8_t keep = static_cast<uint8_t>(~(1u << slot));
    for (uint32_t i = 0; i < gg::g_tileVisibility.count; ++i)
      gg_write8(gg::g_tileVisibility, i, gg_read8(gg::g_tileVisibility, i) & keep);
    rt_call_caller_pops(InitQorvania, from, slot);
  });
}
