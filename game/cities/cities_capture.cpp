// Code segment 1038: capture and plunder, the advance a captor takes, a spaceship's end, trade
// routes, and the city text and input utilities. The 16-bit AppendCityName appends without a
// length check and a damaged saved game's name cell may lack its NUL; here every append is bounded
// by the message's 1,024 bytes and a name by its 32-byte cell, so the advance menu's 71 names stay
// within g_messageText. The capture's walk of the site layer leaves the rows off the map alone; a
// razing barbarian is looked for only where a unit stands; a trade unit without a home city or
// sent to no city pays nothing and is only deleted; a menu line past the advances offered asks
// again.
#include "game/cities/cities_capture.h"

#include <array>

#include "game/ai/ai_civil_war.h"
#include "game/ai/ai_leaders.h"
#include "game/ai/ai_objectives.h"
#include "game/ai/ai_production.h"
#include "game/cities/cities_destroy.h"
#include "game/cities/cities_founding.h"
#include "game/cities/cities_production.h"
#include "game/cities/cities_research.h"
#include "game/cities/cities_turn.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_menuz.h"
#include "game/map/map_screen_buffer.h"
#include "game/map/map_square_drawing.h"
#include "game/map/map_squares.h"
#include "game/map/map_strings.h"
#include "game/scenes/scenes_city_view.h"
#include "game/scenes/scenes_newspaper.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_goto.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_panels.h"
#include "game/units/units_stack_dialog.h"
#include "game/units/units_unit_panel.h"
#include "game/units/units_texts.h"
#include "game/units/units_utilities.h"
#include "game/world/world_customize.h"
#include "game/world/world_nations.h"
#include "game/world/world_new_game.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"
#include "w16/user/w16_user_defs.h"
#include "w16/w16_imports.h"

namespace {

using game_words::s16;
using game_words::u16;

constexpr uint16_t kCityCursor = 129;
constexpr uint16_t kPmRemove = 1;
// WaitForKeyOrClick's call of FlushInputEvents, which the presentations watch.
constexpr uint32_t kFlushCallReturn = 0x10380C3D;
constexpr uint16_t kClickBits = 0x0FFF;  // the click position is kept to 12 bits

FarPtr message() { return gg_addr(gg::g_messageText); }

// The result is at most max even when no NUL is found, so a damaged cell reads as a full one
// instead of running on into the bytes behind it.
uint16_t bounded_length(FarPtr p, uint16_t max) {
  uint16_t n = 0;
  while (n < max && vm_read8(vm_far_add(p, n)) != 0) ++n;
  return n;
}

// A pixel of the dialog in the game's logical units.
uint16_t logical(uint16_t pixel) {
  // The product is cut to signed 16 bits before the division, and the mask comes last. Pixel 320
  // gives 1600 / 8 = 200; pixel -8 gives -40 / 8 = -5, which the 12 bits turn into 4091, so a
  // click beyond the left or top edge comes out as a large positive position.
  return static_cast<uint16_t>(s16(static_cast<uint16_t>(s16(pixel) * 5)) / 8) & kClickBits;
}

}  // namespace

FarPtr append_message_text(FarPtr text, uint16_t limit) {
  // A message without a NUL measures as exactly the limit. That leaves a room of 0, so nothing is
  // copied, and the NUL written at the end terminates it.
  const uint16_t used = bounded_length(message(), kMessageTextLimit);
  const FarPtr end = vm_far_add(message(), used);
  const uint16_t room = static_cast<uint16_t>(kMessageTextLimit - used);
  // The smaller of the caller's limit and the room left wins. Because the limit also bounds the
  // scan, a 32-byte name cell is not read past its 31 characters even if its NUL is gone.
  const uint16_t n = bounded_length(text, limit < room ? limit : room);
  vm_copy_far(end, text, n);
  vm_write8(vm_far_add(end, n), 0);
  return end;
}

FarPtr set_message_text(FarPtr text, uint16_t limit) {
  // Only the first byte is cleared, which is enough for the append to measure a length of 0. A
  // text that begins at g_messageText itself would therefore read as empty.
  vm_write8(message(), 0);
  return append_message_text(text, limit);
}

uint32_t AppendCityName(uint32_t ret, uint16_t city) {
  return fr_framed(VM_FN(AppendCityName), ret, [&](uint16_t) {
    if (s16(city) == -1) return rt_set_dx_ax(append_message_text(gg_addr(gg::g_strNoCity)));
    // The record is not tested for being free. CaptureCity depends on this: when a city has been
    // razed, its name is still wanted for the news after DestroyCity has freed the record, which
    // leaves the name index in place.
    const FarPtr name = gg_addr(gg::g_cityNames, city_record(city).name_index());
    return rt_set_dx_ax(append_message_text(name, kCityNameLimit));
  });
}

uint32_t WaitForKeyOrClick(uint32_t ret) {
  return fr_framed(VM_FN(WaitForKeyOrClick), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(WaitForKeyOrClick);
    rt_call_caller_pops(SetGameCursor, from, kCityCursor);
    rt_call_caller_pops(FlushInputEvents, kFlushCallReturn);
    const FarPtr msg = gg_addr(gg::g_msg);
    for (;;) {
      // PeekMessage does not block, so the loop polls until something arrives. A message is
      // removed as it is read, and the key or click that ends the wait is not dispatched to its
      // window.
      if (PeekMessage(msg, 0, 0, 0, kPmRemove) == 0) continue;
      const uint16_t message = gg_read16(gg::g_msgMessage);
      if (message == kWmChar) return rt_set_ax(gg_read16(gg::g_msgWParam));
      if (message == kWmLButtonDown) {
        const FarPtr dialog = gg_read32(gg::g_currentDialogPort);
        // The first word of both structures is compared, the window handle in the case of the
        // message. A press in any other window still ends the wait with 1, but leaves the click
        // globals as they were.
        if (dialog != 0 && vm_read16(msg) == vm_read16(dialog)) {
          const uint32_t lparam = gg_read32(gg::g_msgLParam);
          gg_set_word(gg::g_mouseClickButton, 1);
          // For a mouse message the low word of lParam is the x position and the high word the y
          // position, both in pixels of the window's client area.
          gg_set_word(gg::g_clickX, logical(static_cast<uint16_t>(lparam)));
          gg_set_word(gg::g_clickY, logical(static_cast<uint16_t>(lparam >> 16)));
        }
        return rt_set_ax(1);
      }
      // TranslateMessage is what posts WM_CHAR for a key press. Without it a typed key would never
      // reach the test above and only a click could end the wait.
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
  });
}

void append_message_number(uint32_t from, uint16_t value) {
  const FarPtr number = gg_addr(gg::g_numberTextBuffer);
  rt_call_caller_pops(rt16::itoa, from, value, number, uint16_t{10});
  // The limit is one less than the buffer's size, so the read stays inside g_numberTextBuffer
  // whatever itoa left there.
  append_message_text(number, gg::g_numberTextBuffer.count - 1);
}

namespace {

// On capture 0xAE clears bits 0, 4 and 6; a city that still stands then loses bits 2, 5 and 6
// through 0x9B. Of the old status 0x8A can survive both.
constexpr uint8_t kStatusKeptOnCapture = 0xAE, kStatusKeptInCity = 0x9B;  // see CaptureCity
// Improvement n is bit n - 1: 1, 4, 7 and 11 are 0x001, 0x008, 0x040 and 0x400. The palace is
// improvement 1, so this mask removes it too.
constexpr uint32_t kImprovementsLost = 0x449;      // improvements 1, 4, 7 and 11
constexpr uint16_t kEveryOtherImprovement = 0xAAAA;  // shifted by the draw: the even or the odd ones
constexpr uint16_t kPalace = 1;
constexpr uint16_t kReplayCapture = 9;
constexpr int16_t kCaptorContact = -2, kLoserContact = -1;
constexpr int16_t kRazingAttack = 2;
constexpr uint32_t kUnitAttackField = 8;
constexpr uint16_t kSettlerGoals = 0, kGoalsNear = 4;
constexpr uint16_t kPeacefulGovernment = 4;
constexpr uint16_t kOptionPictures = 0x0008;
constexpr uint16_t kEmbassy = 0x0040;
constexpr uint16_t kCityViewKeptOpen = 0xFFFE;
constexpr uint16_t kStopSound = 1;
constexpr uint32_t kSoundField = 6;  // word 3 of a people's attributes
constexpr uint16_t kLastCaptureSite = 19;  // direction entries 0-19 of the site layer
constexpr uint16_t kTextX = 100, kTextY = 80, kLeaderX = 20, kLeaderY = 139, kLeaderMenuColumns = 2;
constexpr uint16_t kAdvanceNames = 130, kTradeOpenings = 142;
constexpr uint16_t kCityScreen = 1;
constexpr int16_t kAdvanceTradeCut1 = 49, kAdvanceTradeCut2 = 38;

uint16_t human() { return gg_word(gg::g_humanPlayer); }
int16_t nation_word(const GameGlobal& g, uint16_t n) { return n < kGgNations ? s16(gg_read16(g, n)) : 0; }
// The sum is stored in 16 bits and wraps beyond 32,767. Unlike nation_word there is no range test,
// so the nation must be a valid index.
void add_nation_word(const GameGlobal& g, uint16_t n, int32_t v) { gg_write16(g, n, u16(s16(gg_read16(g, n)) + v)); }
uint16_t relation(uint16_t a, uint16_t b) {
  return a < kGgNations && b < kGgNations ? gg_read16(gg::g_diplomacyStatus, a * kGgNations + b) : 0;
}
bool knows(uint32_t from, uint16_t nation, int16_t advance) {
  return rt_call_caller_pops(PlayerKnowsAdvance, from, nation, u16(advance)) != 0;
}
FarPtr advance_name(uint32_t from, int16_t a) { return rt_call_caller_pops(GetIndCString, from, kAdvanceNames, u16(a)); }
void append_name(const GameGlobal& names, uint16_t n) { append_message_text(gg_addr(names, n), kCityNameLimit); }
void append_city(uint32_t from, uint16_t city) { rt_call_caller_pops(AppendCityName, from, city); }
int16_t show_text(uint32_t from) {
  return s16(rt_call_caller_pops(ShowTextDialog, from, gg_addr(gg::g_messageText), kTextX, kTextY));
}
bool no_audience() { return s16(gg_read16(gg::g_audienceResponse)) == -1; }
// An audience response of -1 means the plain text dialog; otherwise the leader's screen shows the
// same g_messageText. Both hand back the dialog's signed result, which TakeAdvanceFromQor uses as
// a menu line.
int16_t show_menu_or_speech(uint32_t from) {
  if (no_audience()) return show_text(from);
  gg_set_word(gg::g_menuColumns, kLeaderMenuColumns);
  return s16(rt_call_caller_pops(ShowLeaderMessage, from, gg_addr(gg::g_messageText), kLeaderX, kLeaderY));
}
// Improvement codes are left out, since the table has one cell per nation and unit type. Whoever
// changes a city's production or owner must take the old order out before putting the new one in,
// or the totals drift.
void count_in_production(uint16_t nation, int8_t code, int32_t by) {
  if (!production_is_unit(code) || nation >= kGgNations) return;
  const uint32_t i = nation * static_cast<uint32_t>(kGgUnitTypes) + static_cast<uint32_t>(code);
  gg_write16(gg::g_unitsInProduction, i, u16(s16(gg_read16(gg::g_unitsInProduction, i)) + by));
}

// The captor marks the squares round the city in the site layer; a row off the map is not part of it.
void mark_sites(uint32_t from, const CityRecord& c, uint16_t captor) {
  for_each_site_square(from, c.x(), c.y(), 0, kLastCaptureSite, [&](uint16_t, int16_t column, int16_t row) {
    // The site layer lies beside the map in the screen buffer, one map width to the right.
    // DestroyCity later overwrites these marks from the layer's second copy, 50 rows lower.
    rt_call_caller_pops(SetScreenBufferPixel, from, u16(column + kGgMapWidth), u16(row), captor);
  });
}

void tell_others(uint32_t from, uint16_t city, uint16_t captor, uint16_t loser) {
  const CityRecord c = city_record(city);
  gg_set_word(gg::g_messagePicture, 0);
  set_message_text(gg_addr(gg::g_strCaptureNewsHead));
  append_name(gg::g_qorPluralNames, captor);
  // Size 0 selects the razed wording, so CaptureCity must have set the final size before the news
  // is told.
  append_message_text(gg_addr(c.size() != 0 ? gg::g_strCaptureNewsTaken : gg::g_strCaptureNewsRazed));
  append_name(gg::g_qorAdjectives, loser);
  append_message_text(gg_addr(gg::g_strCaptureNewsCity));
  append_city(from, city);
  append_message_text(gg_addr(gg::g_strCaptureNewsEnd));
  show_text(from);
}

void tell_human(uint32_t from, uint16_t city, uint16_t captor, uint16_t loser, int16_t plunder) {
  const CityRecord c = city_record(city);
  const uint16_t x = c.x(), y = c.y();
  rt_call_caller_pops(SyncKnownTileImprovements, from, x, y);
  if (loser == human()) rt_call_caller_pops(EnsureSquareInMapView, from, human(), x, y);
  rt_call_caller_pops(RestoreBlockXY, from, x, y);
  set_message_text(gg_addr(gg::g_qorPluralNames, captor), kCityNameLimit);
  append_message_text(gg_addr(gg::g_strCaptureHead));
  append_city(from, city);
  append_message_text(gg_addr(gg::g_strCapturePlunder));
  append_message_number(from, u16(plunder));
  append_message_text(gg_addr(gg::g_strCaptureTail));
  const uint16_t people = gg_read16(gg::g_playerQorId, captor);
  // The sound belongs to the people the captor plays, not to its nation number, hence the step
  // through g_playerQorId before the attributes are indexed.
  rt_call_caller_pops(PlaySoundEffect, from, vm_read16(vm_far_add(gg_addr_wrapped(gg::g_qorAttributes, s16(people)), kSoundField)),
                      uint16_t{1});
  if ((gg_word(gg::g_gameOptions) & kOptionPictures) != 0) {
    rt_call_caller_pops(ShowCityView, from, city, kCityViewKeptOpen);
    rt_call_caller_pops(TransitionStub_1108_01A9, from, uint16_t{0}, uint16_t{1});
    rt_call_caller_pops(PlayCityCaptureAnimation, from, captor);
    rt_call_caller_pops(TransitionStub_1108_01A9, from, uint16_t{1}, uint16_t{1});
  } else {
    rt_call_caller_pops(ShowNewspaper, from, city);
  }
  rt_call_caller_pops(PlaySoundEffect, from, kStopSound, uint16_t{1});
  // This comes after the city view or newspaper. A city the human now owns gets 0; for one the
  // human lost, the size left after the capture is stored as the size last seen.
  c.set_seen_size(captor == human() ? 0 : c.size());
}

// The loser's capital fell: a civil war, or else the loser begins a palace in its most central city.
void capital_lost(uint32_t from, const CityRecord& c, uint16_t captor, uint16_t loser) {
  if (s16(rt_call_caller_pops(StartCivilWar, from, loser)) != 0) return;
  // The falling city is lent to the captor while the most central city is sought, so that a search
  // by owner passes it over. The loser is put back afterwards because GetCityPlunderGold and
  // DestroyCity still read the owner from the record.
  c.set_owner(captor);
  const int16_t capital = s16(rt_call_caller_pops(FindMostCentralCity, from, loser));
  // A result outside the table, such as -1 when no city is found, leaves production alone. The
  // code is cut to one byte because production_code reads it back as a signed byte.
  if (capital >= 0 && capital < static_cast<int16_t>(gg::g_cities.count))
    city_record(u16(capital)).set_production(u16(production_of_improvement(kPalace)) & 0xFFu);
  c.set_owner(loser);
}

// A barbarian unit of little attack razes what it takes, unless the city goes over by revolt.
bool razed_by_barbarians(uint32_t from, const CityRecord& c) {
  const int16_t slot = s16(rt_call_caller_pops(FindUnitAtTile, from, uint16_t{c.x()}, uint16_t{c.y()}));
  if (slot < 0 || slot >= static_cast<int16_t>(kGgUnitSlots)) return false;
  const uint16_t type = unit_record(0, u16(slot)).type();
  if (type >= kGgUnitTypes) return false;
  const int16_t attack = s16(vm_read16(gg_byte_addr(gg::g_unitTypes, type * gg::g_unitTypes.element_bytes + kUnitAttackField)));
  return attack <= kRazingAttack && gg_word(gg::g_cityDefectionInProgress) == 0;
}

}  // namespace

// The order matters. The record keeps the loser as owner through the capital's fall, the plunder
// and any DestroyCity call, which all work from it; only then does the captor become owner. The
// loser and the square are copied first because the later news, advance and unit steps still need
// them.
uint32_t CaptureCity(uint32_t ret, uint16_t captor, uint16_t city, uint16_t by_revolt) {
  return fr_framed(VM_FN(CaptureCity), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(CaptureCity);
    const CityRecord c = city_record(city);
    const uint16_t loser = c.owner(), x = c.x(), y = c.y(), h = human();
    if (captor == h) gg_write16(gg::g_qorContactTurn, loser, u16(kCaptorContact));
    // The civil war or new palace needs all of these: a computer loser, the palace here, a
    // conquest instead of a revolt, at least five cities, and a rank number above the human's.
    if (loser != h && c.has_improvement(kPalace) && by_revolt == 0 && nation_word(gg::g_qorCityCount, loser) > 4 &&
        nation_word(gg::g_qorRank, loser) > nation_word(gg::g_qorRank, h))
      capital_lost(from, c, captor, loser);
    // The palace must be tested before the improvements are stripped below, as that clears its
    // bit. A revolt of the capital ends the spaceship as well.
    if (c.has_improvement(kPalace)) rt_call_caller_pops(CancelSpaceship, from, loser);
    if (loser == h) gg_write16(gg::g_qorContactTurn, captor, u16(kLoserContact));
    // Worked out while the size is still whole and the owner still the loser, because the formula
    // divides by the size and reads the owner's treasury. The clamp keeps a payment from exceeding
    // what the loser has.
    const int16_t plunder = s16(rt_call_caller_pops(ClampInt, from, rt_call_caller_pops(GetCityPlunderGold, from, city),
                                                    uint16_t{0}, gg_read16(gg::g_treasury, loser)));

    if (captor == 0 && razed_by_barbarians(from, c)) {
      rt_call_caller_pops(DestroyCity, from, city, x, y);
      // DestroyCity frees the record without touching the size; the 0 makes the news say razed.
      c.set_size(0);
    } else {
      c.set_shields(0);
      c.set_status(c.status() & kStatusKeptOnCapture);
      c.set_improvements(c.improvements() & ~kImprovementsLost);
      if (by_revolt == 0) {
        const uint16_t r = u16(rt_call_caller_pops(RandomBelow, from, uint16_t{2}));
        // A draw of 0 keeps the even improvements and a draw of 1 the odd ones. From 0x00FF the
        // fixed losses leave 0x00B6; then 0xAAAA leaves 0x00A2 (2, 6 and 8), or 0x5555 leaves
        // 0x0014 (3 and 5).
        c.set_improvements(c.improvements() & vm_shr16(kEveryOtherImprovement, r));
        // A conquest costs one point of size even at size 1, which brings the city to 0 and
        // destroys it below. A revolt spares a city of size 1.
        c.set_size(c.size() - 1u);
      } else if (c.size() >= 2) {
        c.set_size(c.size() - 1u);
      }
      // The owner is still the loser here, so DestroyCity lowers the loser's city count and
      // production totals and not the captor's.
      if (c.size() == 0) rt_call_caller_pops(DestroyCity, from, city, x, y);
    }

    add_nation_word(gg::g_treasury, loser, -plunder);
    // Barbarians are nation 0 and keep no plunder: the loser pays and the gold is gone.
    if (captor != 0) add_nation_word(gg::g_treasury, captor, plunder);
    // A destroyed city has the free mark in its status byte. Masking that byte would spoil the
    // mark, and the site squares DestroyCity has just given up must not be claimed again.
    if (!c.is_free()) {
      rt_call_caller_pops(AddReplayEvent, from, kReplayCapture, uint16_t{4}, captor, uint16_t{c.name_index()}, x, y);
      rt_call_caller_pops(RemoveAiStrategicGoalsNear, from, captor, kSettlerGoals, x, y, kGoalsNear);
      c.set_status(c.status() & kStatusKeptInCity);
      mark_sites(from, c, captor);
    }
    c.set_owner(captor);

    if (captor != h && loser != h) {
      // A capture between two computer players is news only if the human has an embassy with at
      // least one of them.
      if (((relation(h, captor) | relation(h, loser)) & kEmbassy) != 0) tell_others(from, city, captor, loser);
    } else {
      tell_human(from, city, captor, loser, plunder);
    }

    rt_call_caller_pops(TakeAdvanceFromQor, from, captor, loser);
    rt_call_caller_pops(SetTileOwner, from, captor, x, y);
    for (uint16_t slot = 0; slot < kGgUnitSlots; ++slot) {
      const UnitRecord u = unit_record(loser, slot);
      if (u.type() == kGgFreeSlot || u.home_city() != city) continue;
      // If the city still stands, the loser's units on its very square are passed over; those
      // homed here but standing elsewhere are deleted. For a destroyed city the square makes no
      // difference.
      if (!c.is_free() && u.x() == x && u.y() == y) continue;
      rt_call_caller_pops(DeleteUnit, from, loser, slot);
    }
    if (captor == h && nation_word(gg::g_government, captor) < kPeacefulGovernment)
      c.set_status(c.status() | CITY_DISORDER);

    if (!c.is_free()) {
      // The city still holds the loser's order at this point. It has to leave the loser's total
      // before a new order replaces it, as the code could not be recovered afterwards.
      count_in_production(loser, c.production_code(), -1);
      if (captor == h) {
        rt_call_caller_pops(ProcessCity, from, city, kCityScreen);
      } else {
        // The order is emptied first, so the computer's choice starts from code 0 and not from
        // what the loser was building.
        c.set_production(0);
        c.set_production(rt_call_caller_pops(ChooseCityProduction, from, captor, city) & 0xFFu);
        count_in_production(captor, c.production_code(), +1);
      }
    }
    // Left to the end, when the city has its new owner and the units homed there are dealt with,
    // so the check sees what the loser really has left.
    rt_call_caller_pops(CheckQorvaniaDestroyed, from, loser, captor);
  });
}

uint32_t CancelSpaceship(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(CancelSpaceship), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(CancelSpaceship);
    // Each nation has two bits in one word, launched in the low byte and begun in the high byte.
    // For nation 3 they are 0x0008 and 0x0800.
    const uint16_t launched = static_cast<uint16_t>(1u << (nation & 15u)), begun = vm_shl16(1, nation + 8u);
    const uint16_t flags = gg_word(gg::g_spaceshipFlags);
    set_message_text(gg_addr(gg::g_qorAdjectives, nation), kCityNameLimit);
    append_message_text(gg_addr(gg::g_strSpaceshipLost));
    // The message is composed in any case but shown only if a ship was begun, so a call for a
    // nation without one still overwrites g_messageText. The flags and the ship are reset either
    // way.
    if ((flags & begun) != 0) {
      append_message_text(gg_addr((flags & launched) != 0 ? gg::g_strSpaceshipLostLaunched : gg::g_strSpaceshipLostBuilding));
      show_text(from);
    }
    gg_set_word(gg::g_spaceshipFlags, flags & ~(launched | begun));
    rt_call_caller_pops(ResetSpaceship, from, nation);
  });
}

uint32_t GetCityPlunderGold(uint32_t ret, uint16_t city) {
  return fr_framed(VM_FN(GetCityPlunderGold), ret, [&](uint16_t) {
    const CityRecord c = city_record(city);
    const uint16_t owner = c.owner();
    const int16_t size = static_cast<int16_t>(c.size());
    const int16_t treasury = nation_word(gg::g_treasury, owner);
    // The added 1 keeps the divisor above 0 for a nation whose total city size is 0, and keeps the
    // share of a sole city below the whole treasury.
    const int16_t share = s16(nation_word(gg::g_qorTotalCitySize, owner) + 1);
    // The product is taken in 16 bits; a rich treasury is divided first.
    if (treasury < vm_idiv16(32000, size)) return rt_set_ax(u16(vm_idiv16(s16(treasury * size), share)));
    return rt_set_ax(u16(s16(vm_idiv16(treasury, share) * size)));
  });
}

uint32_t TakeAdvanceFromQor(uint32_t ret, uint16_t taker, uint16_t giver) {
  return fr_framed(VM_FN(TakeAdvanceFromQor), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(TakeAdvanceFromQor);
    // Barbarians neither take nor give an advance, so a capture by or from nation 0 ends here.
    if (taker == 0 || giver == 0) return;
    set_message_text(gg_addr(gg::g_strTakeAdvanceHead));
    std::array<int16_t, kAdvanceCount> lines{};
    int16_t count = 0, best = -1, choice = kNoAdvance;
    // One pass builds the human's menu and finds the computer's choice. Advances are met from the
    // highest number down, and lines keeps which advance stands on which menu line.
    for (int16_t a = kRepeatableAdvance; a >= 0; --a) {
      if (knows(from, taker, a) || !knows(from, giver, a)) continue;
      append_message_text(gg_addr(gg::g_strTakeAdvanceItem));
      append_message_text(advance_name(from, a));
      lines[static_cast<uint32_t>(count++)] = a;
      const int16_t weight = s16(rt_call_caller_pops(GetAIAdvanceWeight, from, taker, u16(a)));
      // Only a greater weight replaces the choice, so of two equal ones the higher number wins:
      // with weight 5 for both 40 and 12, 40 is taken. Starting from -1 lets a weight of 0 count.
      if (weight > best) {
        best = weight;
        choice = a;
      }
    }
    if (count == 0) return;
    if (taker == human()) {
      int16_t line = -1;
      while (line < 0 || line >= count) line = show_menu_or_speech(from);
      rt_call_caller_pops(GiveAdvance, from, taker, u16(lines[static_cast<uint32_t>(line)]), giver);
      return;
    }
    if (choice == kNoAdvance) return;  // every weight below 0: nothing is taken
    if (giver == human()) {
      // The menu text gathered above is thrown away here; a human giver is only told which advance
      // was lost.
      set_message_text(gg_addr(gg::g_qorPluralNames, taker), kCityNameLimit);
      append_message_text(gg_addr(gg::g_strTakeAdvanceTaken));
      append_message_text(advance_name(from, choice));
      append_message_text(gg_addr(gg::g_strTakeAdvanceEnd));
      show_menu_or_speech(from);
    }
    rt_call_caller_pops(GiveAdvance, from, taker, u16(choice), giver);
    rt_call_caller_pops(AIReconsiderCityProduction, from, taker, u16(-1));
  });
}

namespace {

constexpr uint32_t kRouteSlots = 3;

// A route's worth to the home city: the partner's trade, doubled for another nation's city; an
// empty slot (or a number that names no city) -1.
int16_t route_value(uint16_t home_owner, uint32_t partner) {
  // An empty slot holds the free mark, which lies beyond the city table. Its -1 ranks below a
  // route of no trade at all.
  if (partner >= gg::g_cities.count) return -1;
  const CityRecord p = city_record(partner);
  return static_cast<int16_t>(p.owner() != home_owner ? 2 * p.trade() : p.trade());
}

void record_route(const CityRecord& home, uint16_t target) {
  const int16_t value = route_value(home.owner(), target);
  // The new route's own value is the bar, so only a strictly poorer slot gives way. With slots
  // worth 12, 5 and 9, a route worth 8 replaces the 5, while one worth 5 changes nothing. Of
  // several empty slots the first is used.
  int16_t least = value;
  int32_t chosen = -1;
  for (uint32_t k = 0; k < kRouteSlots; ++k) {
    const uint8_t partner = home.trade_city(k);
    // A route that already exists is not recorded twice. Leaving in mid-loop is harmless to the
    // slots, since nothing is written until all three have been compared.
    if (partner == target) return;
    const int16_t v = route_value(home.owner(), partner);
    if (v < least) {
      least = v;
      chosen = static_cast<int32_t>(k);
    }
  }
  if (chosen >= 0) home.set_trade_city(static_cast<uint32_t>(chosen), target);
}

}  // namespace

uint32_t EstablishTradeRoute(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t target) {
  return fr_framed(VM_FN(EstablishTradeRoute), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(EstablishTradeRoute);
    const uint16_t home_city = unit_record(nation, unit).home_city();
    if (home_city >= gg::g_cities.count || target >= gg::g_cities.count) {
      rt_call_caller_pops(DeleteUnit, from, nation, unit);
      return rt_set_ax(1);
    }
    const CityRecord home = city_record(home_city), to = city_record(target);
    const int16_t distance = s16(rt_call_caller_pops(MapDistance, from, uint16_t{home.x()}, uint16_t{to.x()},
                                                     uint16_t{home.y()}, uint16_t{to.y()}));
    // Distance 20 with trades of 10 and 14 gives 30 * 24 / 24 = 30. The product is cut to 16 bits
    // before the division.
    int16_t revenue = s16(s16((distance + 10) * (home.trade() + to.trade())) / 24);
    // Two cities on the same body are worth half, and a target of the nation's own halves it
    // again: 30 becomes 15, then 7.
    if (rt_call_caller_pops(GetBodyId, from, uint16_t{home.x()}, uint16_t{home.y()}) ==
        rt_call_caller_pops(GetBodyId, from, uint16_t{to.x()}, uint16_t{to.y()}))
      revenue = s16(revenue / 2);
    if (to.owner() == nation) revenue = s16(revenue / 2);
    // The target owner's advances count, not the trader's. Each cut takes a third of what is left,
    // rounded down: 30 becomes 20, then 14.
    if (knows(from, to.owner(), kAdvanceTradeCut1)) revenue = s16(revenue - revenue / 3);
    if (knows(from, to.owner(), kAdvanceTradeCut2)) revenue = s16(revenue - revenue / 3);
    // The full revenue is credited twice, once as gold and once as research; it is not split
    // between them.
    add_nation_word(gg::g_treasury, nation, revenue);
    add_nation_word(gg::g_qorResearchProgress, nation, revenue);
    if (nation == human()) {
      // The low three bits of the unit's slot pick one of eight opening texts, so the same slot
      // gets the same opening.
      set_message_text(rt_call_caller_pops(GetIndCString, from, kTradeOpenings, u16(unit & 7u)));
      append_message_text(gg_addr(gg::g_strTradeRouteHead));
      append_city(from, home_city);
      append_message_text(gg_addr(gg::g_strTradeRouteTo));
      append_city(from, target);
      append_message_text(gg_addr(gg::g_strTradeRouteRevenue));
      append_message_number(from, u16(revenue));
      append_message_text(gg_addr(gg::g_strTradeRouteEnd));
      show_text(from);
      rt_call_caller_pops(DrawStatusQorPanels, from);
    }
    rt_call_caller_pops(DeleteUnit, from, nation, unit);
    // The payment above does not depend on this: a route too poor for a slot, or one already held,
    // has still paid its revenue and used up the unit.
    record_route(home, target);
    return rt_set_ax(1);
  });
}
