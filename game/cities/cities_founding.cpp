// Code segment 1040: founding a city and the city disasters. The 16-bit walks around a square do
// not keep to the map: here a neighbour off the map counts as no terrain and the site layer is
// never written outside rows 0-49. A name walk that would start outside the name table (a nation
// of identity 0) reads those entries as taken, and a production choice that gives up keeps the
// first unit rather than storing its 99. A named text without a carriage return is shown whole.
#include "game/cities/cities_founding.h"

#include "game/ai/ai_objectives.h"
#include "game/cities/cities_capture.h"
#include "game/cities/cities_pass.h"
#include "game/cities/cities_production.h"
#include "game/cities/cities_research.h"
#include "game/cities/cities_turn.h"
#include "game/map/map_menuz.h"
#include "game/map/map_name_dialog.h"
#include "game/map/map_screen_buffer.h"
#include "game/map/map_squares.h"
#include "game/map/map_strings.h"
#include "game/map/map_window.h"
#include "game/reports/reports_notes.h"
#include "game/scenes/scenes_events.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_texts.h"
#include "game/units/units_unit_panel.h"
#include "game/units/units_utilities.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

// The call of PromptCityName that the presentations watch, by its return address.
constexpr uint32_t kPromptCityNameReturn = 0x10400104;

constexpr uint16_t kNameGroupSize = 16, kSpareNamesFirst = 224, kLastName = 255;
constexpr uint16_t kReplayCity = 1, kReplayBytes = 4;
constexpr uint16_t kMineAndFortress = 0x24, kCityAndRoad = 0x09, kIrrigation = 0x02, kCityBit = 0x01;
constexpr int16_t kIrrigatedBelow = -1;  // word 0 of a terrain's improvement rules
constexpr uint8_t kFirstUnit = 1, kBetterUnit = 4, kBestUnit = 5;
constexpr uint16_t kBetterUnitAdvance = 34, kBestUnitAdvance = 64;
constexpr uint32_t kPalace = 0x00000001u;
constexpr uint16_t kOcean = 10, kMountains = 5, kRiver = 11, kHills = 4;
constexpr int16_t kLakeSquares = 256;  // a body this small makes a computer's city no port
constexpr uint16_t kNeighbourFirst = 1, kNeighbourLast = 8, kRadiusLast = 20, kNearRingLast = 24, kOuterLast = 44;
constexpr uint8_t kSiteNobody = 8;  // a site layer value above 7: no nation works the square
constexpr uint16_t kSiteColumn = 80;
constexpr uint16_t kAnimatedPictures = 0x0008;
constexpr int16_t kWonderSeesCities = 19;
constexpr int16_t kChoiceGivenUp = 99;
constexpr uint16_t kPictureKing = 4, kPictureReport = 2;

// The disasters: improvement numbers (improvement j is bit j - 1) and advances.
constexpr uint16_t kImprovementNames = 131;
constexpr uint32_t kImprovements2To16 = 0x0000FFFEu;
constexpr uint16_t kPalaceImprovement = 1, kImp2 = 2, kImp3 = 3, kImp4 = 4, kImp5 = 5, kImp7 = 7, kImp8 = 8,
                   kImp9 = 9, kImp11 = 11;
constexpr uint16_t kAdvanceAverts1 = 10, kAdvanceRiotWants11 = 29;
constexpr uint16_t kDraws = 10, kRandomImprovementDraw = 24, kRiotOpenings = 3;
constexpr uint16_t kNameSlot = 3, kImprovementSlot = 0;
constexpr int16_t kDefectionCities = 3, kDefectionScoreAbove = 4, kHappinessWeight = 32;
constexpr uint32_t kImprovementAdvanceField = 4;
constexpr uint8_t kCarriageReturn = 13;

FarPtr message() { return gg_addr(gg::g_messageText); }
void clear_message() { vm_write8(message(), 0); }
bool message_empty() { return vm_read8(message()) == 0; }

int16_t human() { return s16(gg_word(gg::g_humanPlayer)); }
bool played_by_human(uint16_t nation) { return (gg_word(gg::g_humanQorsMask) >> (nation & 15u) & 1u) != 0; }

bool on_map(int16_t x, int16_t y) {
  return x >= 0 && x < static_cast<int16_t>(kGgMapWidth) && y >= 0 && y < static_cast<int16_t>(kGgMapHeight);
}

uint32_t visibility_index(int16_t x, int16_t y) { return static_cast<uint32_t>(x) * kGgMapHeight + u16(y); }
bool human_sees(int16_t x, int16_t y) {
  const int16_t h = human();
  if (h < 0 || !on_map(x, y)) return false;
  return (gg_read8(gg::g_tileVisibility, visibility_index(x, y)) >> (h & 7) & 1u) != 0;
}

bool knows(uint32_t from, uint16_t nation, uint16_t advance) {
  return rt_call_caller_pops(PlayerKnowsAdvance, from, nation, advance) != 0;
}
uint16_t improvement_advance(uint16_t improvement) {
  return vm_read16(gg_byte_addr(gg::g_improvementTypes,
                                improvement * gg::g_improvementTypes.element_bytes + kImprovementAdvanceField));
}

bool name_taken(int16_t n) { return n < 0 || n > kLastName || gg_read8(gg::g_cityNameSiteX, u16(n)) != kGgFreeSlot; }

// The first free name of the nation's group, then of the spare names from 224, then of all from 0;
// name 0 when all are taken.
int16_t choose_name(uint16_t nation) {
  int16_t group = s16(u16(s16(gg_read16(gg::g_playerQorId, nation)) - 1));
  if (group >= 7) --group;
  const int16_t start = s16(u16(group * kNameGroupSize));
  int16_t n = start;
  for (int wraps = 0;;) {
    if (!name_taken(n)) return n;
    if (n == start + kNameGroupSize - 1) {
      n = kSpareNamesFirst;
    } else if (n == kLastName) {
      if (++wraps == 2) return 0;
      n = 0;
    } else {
      ++n;
    }
  }
}

// Blanks at the end of the name cell become NULs; the walk passes NULs and stops at anything else.
void cut_trailing_blanks(uint16_t name) {
  const FarPtr cell = gg_addr(gg::g_cityNames, name);
  for (uint16_t i = gg::g_cityNames.element_bytes - 1; i >= 1; --i) {
    const uint8_t c = vm_read8(vm_far_add(cell, i));
    if (c != ' ' && c != 0) break;
    vm_write8(vm_far_add(cell, i), 0);
  }
}

bool other_city_of(uint16_t nation, uint16_t city) {
  for (uint16_t c = 0; c < gg::g_cities.count; ++c) {
    const CityRecord r = city_record(c);
    if (c != city && !r.is_free() && r.owner() == nation) return true;
  }
  return false;
}

void show_message(uint32_t from) { rt_call_caller_pops(ShowTextDialog, from, message(), uint16_t{0}, uint16_t{0}); }

}  // namespace

uint32_t FoundCity(uint32_t ret, uint16_t nation, uint16_t, uint16_t x, uint16_t y, uint16_t size) {
  return fr_framed(VM_FN(FoundCity), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(FoundCity);
    rt_call_caller_pops(RemoveAiStrategicGoalsNear, from, nation, uint16_t{0}, x, y, uint16_t{4});

    uint16_t city = 0;
    while (city < gg::g_cities.count && !city_record(city).is_free()) ++city;
    if (city == gg::g_cities.count) {
      if (s16(nation) == human()) {
        gg_set_word(gg::g_messagePicture, kPictureKing);
        clear_message();
        rt_call_caller_pops(LoadKingText, from, gg_addr(gg::g_strNoCitySlotKingText));
        show_message(from);
      }
      return rt_set_ax(0xFFFF);
    }
    const CityRecord rec = city_record(city);

    const uint16_t name = u16(choose_name(nation));
    rec.set_name_index(name);
    gg_write8(gg::g_cityNameSiteX, name, x);
    gg_write8(gg::g_cityNameSiteY, name, y);
    if (played_by_human(nation) && rt_call_caller_pops(PromptCityName, kPromptCityNameReturn, city) == 0)
      return rt_set_ax(0xFFFF);
    cut_trailing_blanks(name);
    rt_call_caller_pops(AddReplayEvent, from, kReplayCity, kReplayBytes, nation, name, x, y);

    rt_call_caller_pops(ClearTileImprovementBits, from, kMineAndFortress, x, y);
    const uint16_t terrain = u16(rt_call_caller_pops(GetTerrainType, from, x, y));
    const bool irrigated = s16(vm_read16(gg_addr(gg::g_terrainImprovementRules, terrain))) < kIrrigatedBelow;
    rt_call_caller_pops(SetTileImprovementBits, from, u16(kCityAndRoad | (irrigated ? kIrrigation : 0)), x, y);

    rec.set_status(0);
    rec.set_x(x);
    rec.set_y(y);
    rec.set_size(size);
    rec.set_seen_size(0);
    rec.set_worked_squares(0);
    rec.set_trade(0);
    rec.set_food(0);
    rec.set_shields(0);
    rec.set_improvements(0);
    uint8_t production = kFirstUnit;
    if (knows(from, nation, kBetterUnitAdvance)) production = kBetterUnit;
    if (knows(from, nation, kBestUnitAdvance)) production = kBestUnit;
    rec.set_production(production);
    rec.set_stored_unit(0, kGgFreeSlot);
    rec.set_stored_unit(1, kGgFreeSlot);
    const bool first = !other_city_of(nation, city);
    if (first) rec.set_improvements(kPalace);
    rec.set_owner(nation);
    for (uint32_t k = 0; k < 3; ++k) rec.set_trade_city(k, kGgFreeSlot);
    rec.set_specialists(0);

    for (uint16_t d = kNeighbourFirst; d <= kNeighbourLast; ++d) {
      const int16_t sx = s16(u16(x + s16(gg_read16(gg::g_dirDX, d))));
      const int16_t sy = s16(u16(y + s16(gg_read16(gg::g_dirDY, d))));
      if (!on_map(sx, sy)) continue;
      const uint16_t t = u16(rt_call_caller_pops(GetTerrainType, from, u16(sx), u16(sy)));
      if (t == kOcean &&
          (s16(rt_call_caller_pops(GetBodySize, from, u16(sx), u16(sy))) > kLakeSquares || s16(nation) == human()))
        rec.set_status(rec.status() | CITY_COASTAL);
      if (t == kMountains || t == kRiver) rec.set_status(rec.status() | CITY_SPECIAL_SITE);
    }
    if (first && s16(nation) == human())
      rt_call_caller_pops(ShowInstantAdvice, from, gg_addr(gg::g_strAdviceFirstCity));

    for_each_site_square(from, s16(x), s16(y), 0, kOuterLast, [&](uint16_t d, int16_t column, int16_t row) {
      const uint16_t sx = u16(column + kSiteColumn), sy = u16(row);
      if (d <= kRadiusLast) {
        rt_call_caller_pops(SetScreenBufferPixel, from, sx, sy, nation);
      } else if (u16(rt_call_caller_pops(GetScreenBufferPixel, from, sx, sy)) > 7) {
        rt_call_caller_pops(SetScreenBufferPixel, from, sx, sy, uint16_t{kSiteNobody});
      }
      if (s16(nation) == human() || d > kNearRingLast) return;
      if ((rt_call_caller_pops(GetTileImprovements, from, u16(column), u16(row)) & kCityBit) == 0) return;
      if (s16(rt_call_caller_pops(GetTileOwner, from, u16(column), u16(row))) != human()) return;
      rec.set_seen_size(1);
      rt_call_caller_pops(SyncKnownTileImprovements, from, x, y);
    });

    if (s16(nation) == human()) {
      if ((gg_word(gg::g_gameOptions) & kAnimatedPictures) != 0)
        rt_call_caller_pops(ShowCityFoundedAnimation, from, city);
      rt_call_caller_pops(ShowCityScreen, from, nation, city);
    } else {
      const int16_t choice = s16(rt_call_caller_pops(ChooseCityProduction, from, nation, city));
      if (choice != kChoiceGivenUp) rec.set_production(u16(choice));
      const int16_t h = human();
      if (h >= 0 && rt_call_caller_pops(QorHasActiveWonder, from, u16(h), u16(kWonderSeesCities)) != 0) {
        const uint32_t i = visibility_index(s16(x), s16(y));
        gg_write8(gg::g_tileVisibility, i, gg_read8(gg::g_tileVisibility, i) | (1u << (h & 7)));
        rec.set_seen_size(1);
        rt_call_caller_pops(SyncKnownTileImprovements, from, x, y);
      }
    }
    return rt_set_ax(city);
  });
}

namespace {

struct Disaster {
  uint32_t from;
  uint16_t city;
  CityRecord rec;

  uint16_t owner() const { return rec.owner(); }
  int16_t x() const { return static_cast<int16_t>(rec.x()); }
  int16_t y() const { return static_cast<int16_t>(rec.y()); }
  int8_t size() const { return static_cast<int8_t>(rec.size()); }
  void set_size(int32_t v) const { rec.set_size(static_cast<uint8_t>(v)); }
  bool has(uint16_t improvement) const { return rec.has_improvement(improvement); }
  bool has_any_2_to_16() const { return (rec.improvements() & kImprovements2To16) != 0; }
  bool owner_knows(uint16_t advance) const { return knows(from, owner(), advance); }
  // Lacks the improvement whose advance the owner already knows.
  bool unprotected(uint16_t improvement) const {
    return !has(improvement) && owner_knows(improvement_advance(improvement));
  }
  int16_t random_below(uint16_t n) const { return s16(rt_call_caller_pops(RandomBelow, from, n)); }
  void king_text(const GameGlobal& name) const { rt_call_caller_pops(LoadKingText, from, gg_addr(name)); }
  void append_city_name(uint16_t c) const { rt_call_caller_pops(AppendCityName, from, c); }

  // Draws among improvements 2-24 the city has and removes it; the caller has made sure one of
  // 2-16 is there, so the draw ends.
  uint16_t remove_random_improvement() const {
    int16_t k = 0;
    do k = random_below(kRandomImprovementDraw);
    while (k == 0 || !has(u16(k + 1)));
    rec.set_improvements(rec.improvements() & ~(1u << k));
    return u16(k + 1);
  }
  FarPtr improvement_name(uint16_t improvement) const {
    return rt_call_caller_pops(GetIndCString, from, kImprovementNames, improvement);
  }
  void redraw_square() const { rt_call_caller_pops(RedrawMapSquareIfSeenByHuman, from, u16(x()), u16(y())); }
  int16_t compute(uint16_t c) const {
    rt_call_caller_pops(ProcessCity, from, c, u16(-1));
    return s16(u16(s16(gg_word(gg::g_cityHappyCount)) - s16(gg_word(gg::g_cityUnhappyCount))));
  }

  void riot() const;
  void defect() const;
};

void Disaster::riot() const {
  rt_call_caller_pops(ProcessCity, from, city, u16(-1));
  clear_message();
  if (s16(gg_word(gg::g_cityUnhappyCount)) <= s16(gg_word(gg::g_cityHappyCount))) return;
  static const GameGlobal* const kOpenings[kRiotOpenings] = {&gg::g_strRiotOpening0, &gg::g_strRiotOpening1,
                                                             &gg::g_strRiotOpening2};
  append_message_text(gg_addr(*kOpenings[random_below(kRiotOpenings)]));
  append_city_name(city);
  append_message_text(gg_addr(gg::g_strRiotMiddle));
  const GameGlobal* wants = &gg::g_strRiotWants4;
  if (has(kImp4)) wants = !has(kImp7) ? &gg::g_strRiotWants7 : !has(kImp5) ? &gg::g_strRiotWants5 : nullptr;
  if (wants == nullptr)
    wants = !owner_knows(kAdvanceRiotWants11) || has(kImp11) ? &gg::g_strRiotWantsMore : &gg::g_strRiotWants11;
  append_message_text(gg_addr(*wants));
  if (played_by_human(owner())) {
    show_message(from);
    redraw_square();
    clear_message();
  }
  rec.set_food(0);
  rec.set_shields(0);
  defect();
}

// A city without the palace of a nation with more than three cities may go over to the city of a
// lower number whose content outweighs its distance most.
void Disaster::defect() const {
  if (has(kPalaceImprovement) || s16(gg_read16(gg::g_qorCityCount, owner() & 7u)) <= kDefectionCities) return;
  int16_t best_score = kDefectionScoreAbove, best = -1;
  for (uint16_t o = 0; o < gg::g_cities.count && o != city; ++o) {
    const CityRecord other = city_record(o);
    if (other.is_free()) break;
    const int16_t d = s16(rt_call_caller_pops(MapDistance, from, rec.x(), other.x(), rec.y(), other.y()));
    const int16_t score = s16(u16(compute(o) * kHappinessWeight)) / d;
    if (score > best_score) {
      best_score = score;
      best = s16(o);
    }
  }
  if (best < 0 || city_record(u16(best)).owner() == owner()) return;
  if (human_sees(x(), y())) {
    set_message_text(gg_addr(gg::g_strDefectionHead));
    append_city_name(city);
    append_message_text(gg_addr(gg::g_strDefectionMiddle));
    append_city_name(u16(best));
    append_message_text(gg_addr(gg::g_strDefectionTail));
    show_message(from);
  }
  rt_call_caller_pops(TransferCityByRevolt, from, city, uint16_t{city_record(u16(best)).owner()});
  clear_message();
}

}  // namespace

uint32_t ProcessCityDisaster(uint32_t ret, uint16_t city) {
  return fr_framed(VM_FN(ProcessCityDisaster), ret, [&](uint16_t) {
    const Disaster c{VM_FROM(ProcessCityDisaster), city, city_record(city)};
    const uint32_t from = c.from;
    uint16_t terrains = 0;
    for (uint16_t d = 0; d <= kNeighbourLast; ++d) {
      const int16_t sx = s16(u16(c.x() + s16(gg_read16(gg::g_dirDX, d))));
      const int16_t sy = s16(u16(c.y() + s16(gg_read16(gg::g_dirDY, d))));
      if (!on_map(sx, sy)) continue;
      terrains |= u16(1u << (rt_call_caller_pops(GetTerrainType, from, u16(sx), u16(sy)) & 15u));
    }
    const auto near = [terrains](uint16_t t) { return (terrains >> t & 1u) != 0; };
    clear_message();
    c.append_city_name(city);
    set_text_slot(kNameSlot, message());
    clear_message();

    switch (c.random_below(kDraws)) {
      case 0:
        if (!near(kHills) || !c.has_any_2_to_16()) break;
        {
          const uint16_t lost = c.remove_random_improvement();
          append_message_text(gg_addr(gg::g_strDisasterHillsHead));
          c.append_city_name(city);
          append_message_text(gg_addr(gg::g_strDisasterHillsMiddle));
          append_message_text(c.improvement_name(lost));
          append_message_text(gg_addr(gg::g_strDisasterHillsTail));
        }
        break;
      case 1:
        if (c.owner_knows(kAdvanceAverts1) || !c.unprotected(kImp9)) break;
        c.king_text(gg::g_strDisasterKingText1);
        c.set_size(c.size() - c.size() / 4);
        break;
      case 2:
        if (!near(kRiver) || !c.unprotected(kImp8)) break;
        c.king_text(gg::g_strDisasterKingText2);
        if (c.size() >= 2) c.set_size(c.size() - c.size() / 4);
        break;
      case 3:
        if (!near(kMountains) || !c.unprotected(kImp4)) break;
        c.king_text(gg::g_strDisasterKingText3);
        if (c.size() >= 2) c.set_size(c.size() - c.size() / 3);
        break;
      case 4:
        if (c.size() == 0 || !c.unprotected(kImp3)) break;
        c.king_text(gg::g_strDisasterKingText4);
        c.rec.set_food(0);
        c.set_size(c.size() - c.size() / 3);
        append_message_text(gg_addr(gg::g_strDisasterFoodLost));
        break;
      case 5:
        if (!c.has_any_2_to_16() || !c.unprotected(kImp9)) break;
        set_text_slot(kImprovementSlot, c.improvement_name(c.remove_random_improvement()));
        c.king_text(gg::g_strDisasterKingText5);
        break;
      case 6:
        if (!near(kOcean) || c.has(kImp2)) break;
        c.king_text(gg::g_strDisasterKingText6);
        c.rec.set_food(0);
        c.rec.set_shields(0);
        break;
      default: c.riot(); break;
    }

    if (message_empty()) return;
    if (played_by_human(c.owner())) {
      gg_set_word(gg::g_messagePicture, kPictureKing);
      show_message(from);
      c.redraw_square();
    } else if (human_sees(c.x(), c.y())) {
      for (uint16_t i = 0; i < kMessageTextLimit; ++i) {
        const uint8_t ch = vm_read8(vm_far_add(message(), i));
        if (ch == 0) break;
        if (ch == kCarriageReturn) {
          vm_write8(vm_far_add(message(), i + 1u), 0);
          break;
        }
      }
      gg_set_word(gg::g_messagePicture, kPictureReport);
      show_message(from);
      rt_call_caller_pops(CenterMapViewOn, from, u16(human()), u16(c.x()), u16(c.y()));
    }
  });
}
