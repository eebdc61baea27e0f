// The fixture of the cities' tests: the GR fixture's machine with the string lists of advances
// (130, "<A12>"), improvements and wonders (131, "<I5>") and unit types (132, "<U3>") and the
// boast's king text, a human player during play with no audience under way, and a listener that
// keeps what the watched dialogs were given at the moment they were called: the text dialog's
// text, position, picture and list flag, the newspaper's city and message, the leader audiences'
// arguments and texts, the Qorlexicon pages, the cursors set. Any real dialog would be reported the same way.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/ai/ai_leaders.h"
#include "game/cities/cities_capture.h"
#include "game/cities/cities_research.h"
#include "gr_fixture.h"
#include "support/rsc_writer.h"

// A city founded afresh in slot `slot`: nothing worked, no food stored.
inline CityRecord fresh_city(GameWorld& world, uint16_t slot, uint16_t x, uint16_t y, uint16_t owner, uint8_t size) {
  city_record(slot).set_status(255);
  const CityRecord c = world.city(slot, x, y, owner, size);
  c.set_worked_squares(0);
  c.set_food(0);
  return c;
}

// ProcessCity's positions in segment 1030 as its body passes them, for a test's statement callback:
// kept in order, and each handed to the hook a test sets.
struct CityTurnMarks {
  static inline std::vector<uint16_t> seen;
  static inline std::function<void(uint16_t)> on_mark;
  static void statement(uint32_t statement) {
    if ((statement >> 16) != 0x1030) return;
    seen.push_back(static_cast<uint16_t>(statement));
    if (on_mark) on_mark(static_cast<uint16_t>(statement));
  }
};

class CitiesTest : public GrTest {
 protected:
  static constexpr uint32_t kShowTextDialog = 0x122000D2, kShowNewspaper = 0x11380000,
                            kRequestLeaderAudience = 0x116020C0, kShowLeaderMessage = 0x1160328E,
                            kShowQorlexiconEntry = 0x10200000, kFlushInputEvents = 0x11F04EA0,
                            kSetGameCursor = 0x1098096C;
  static constexpr int16_t kHuman = 1;
  static constexpr const char* kBoast = "<$0 boasts of $3>";

  struct Dialog {
    std::string text;
    int16_t x, y;
    uint16_t picture, underscore_list;
    bool in_message;  // the text shown is g_messageText itself
  };
  struct Newspaper {
    int16_t city;
    std::string text;
  };

  void SetUp() override {
    GrTest::SetUp();
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &CitiesTest::on_event, this}), 0);
    std::vector<std::string> advances, improvements, units;
    for (int i = 0; i < 72; ++i) advances.push_back(advance(i));
    for (int i = 0; i < 46; ++i) improvements.push_back(improvement(i));
    for (int i = 0; i < 28; ++i) units.push_back(unit(i));
    // The advisor portraits of every court style, which the advances that change the court load.
    static const std::vector<MacrscWriterRes> portraits = rsc_court_portraits();
    std::vector<MacrscWriterRes> resources = {
        rsc_string_list(130, advances), rsc_string_list(131, improvements), rsc_string_list(132, units),
        rsc_text(1, std::string(GameRules::kKingTextPrefix) + "_" + GameRules::kAdvanceBoastText, kBoast)};
    resources.insert(resources.end(), portraits.begin(), portraits.end());
    open_resources(resources);
    vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
    world().human(kHuman);
    gg_set_word(gg::g_gameTurn, 50);
    gg_set_word(gg::g_audienceResponse, 0xFFFF);
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    // No leader dialog opens here: a speech is taken as shown with no line chosen.
    ai_leader_menu_answer = [](FarPtr) { return int16_t{-1}; };
  }
  void TearDown() override {
    ai_leader_menu_answer = nullptr;
    GrTest::TearDown();
  }

  static std::string advance(int i) { return "<A" + std::to_string(i) + ">"; }
  static std::string improvement(int i) { return "<I" + std::to_string(i) + ">"; }
  static std::string unit(int i) { return "<U" + std::to_string(i) + ">"; }
  static std::string plural(int nation) { return GameRules::kPluralNames[nation]; }
  static std::string message() { return read_text(gg_addr(gg::g_messageText), 1100); }
  static void set_message(const std::string& text) {
    vm_write_bytes(gg_addr(gg::g_messageText), text.c_str(), static_cast<uint32_t>(text.size() + 1));
  }

  // The advances' names and the nations' leaders, adjectives and plurals (lists 130, 140, 148, 149); each name of a
  // nation list is its head, the identity and its tail.
  using NameForm = std::pair<std::string, std::string>;
  static std::vector<MacrscWriterRes> nation_name_lists(const NameForm& leader, const NameForm& adjective,
                                                        const NameForm& plural) {
    std::vector<std::string> advances, leaders, adjectives, plurals;
    for (int i = 0; i < 72; ++i) advances.push_back(advance(i));
    const auto name = [](const NameForm& f, int i) { return f.first + std::to_string(i) + f.second; };
    for (int i = 0; i < 16; ++i) {
      leaders.push_back(name(leader, i));
      adjectives.push_back(name(adjective, i));
      plurals.push_back(name(plural, i));
    }
    return {rsc_string_list(130, advances), rsc_string_list(140, leaders), rsc_string_list(148, adjectives),
            rsc_string_list(149, plurals)};
  }

  static void on_event(void* context, const CallEvent& e) {
    auto* self = static_cast<CitiesTest*>(context);
    const auto word = [&](uint32_t i) { return static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, e.args + 2 * i))); };
    const auto far = [&](uint32_t i) { return vm_read32(vm_far(kVmDataSelector, e.args + 2 * i)); };
    if (e.phase == kVmHookEventLeave) {
      if (e.callee == kFlushInputEvents) {
        self->flush_sites.push_back(e.site < 0 ? "" : kProbeCallSites[e.site].label);
        if (self->after_flush) self->after_flush();
      }
      return;
    }
    switch (e.callee) {
      case kShowTextDialog:
        self->dialogs.push_back(Dialog{read_text(far(0), 1100), word(2), word(3), gg_word(gg::g_messagePicture),
                                       gg_word(gg::g_messageUnderscoreAsList), far(0) == gg_addr(gg::g_messageText)});
        break;
      case kShowNewspaper: self->newspapers.push_back(Newspaper{word(0), message()}); break;
      case kRequestLeaderAudience: self->audiences.push_back({word(0), word(1), word(2)}); break;
      case kShowLeaderMessage: self->leader_texts.push_back(read_text(far(0), 1100)); break;
      case kShowQorlexiconEntry: self->lexicon.push_back({word(0), word(1)}); break;
      case kSetGameCursor: self->cursors.push_back(word(0)); break;
      default: break;
    }
  }

  std::vector<Dialog> dialogs;
  std::vector<Newspaper> newspapers;
  std::vector<std::vector<int16_t>> audiences;
  std::vector<std::string> leader_texts;
  std::vector<std::vector<int16_t>> lexicon;
  std::vector<int16_t> cursors;         // SetGameCursor's ids
  std::vector<std::string> flush_sites;  // the watched call site of each FlushInputEvents
  std::function<void()> after_flush;     // runs as FlushInputEvents leaves
};
