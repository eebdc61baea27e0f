// The core watch's slots and font rules, and the file-dialog recogniser.
#include "dos/core/dos_corewatch.h"

#include "dos/core/dos_engine.h"
#include "formats/dos/dosfmt_data.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "w16/user/w16_observer_queries.h"

namespace {

constexpr FarPtr kGraf = 0x14209960;         // g_graf, the current GR port
constexpr FarPtr kScreenPort = 0x14202990;   // g_pScreenPort
constexpr FarPtr kPlayerQorIds = 0x12D84454; // g_playerQorId, a word a leader
constexpr FarPtr kLeaderQor = 0x13780058;    // g_leaderQor

struct FontPlaceRule {
  int16_t font;
  uint32_t place;
  int16_t dos_class;
};

// The fonts some screens select at a known place but drew in another DOS font.
constexpr FontPlaceRule kPlaceRules[] = {
    {4, 0x10680A0E, 6},  // ShowLexoEntry: the entry's name
    {3, 0x10680A2E, 7},  // ShowLexoEntry: the category
    {7, 0x10680A9B, 7},  // ShowLexoEntry
    {0, 0x11000A45, 1},  // TextFont
    {8, 0x12082027, 1},  // DrawCityLabels
    {8, 0x11100B70, 1},  // DrawMapTile: the city size digits
    {7, 0x10180234, 1},  // DrawReportHeader
    {7, 0x10800AFC, 1},  // ShowTopFiveCities
};
constexpr int16_t kFontIntroCaption = 333;
constexpr int16_t kFontAboutBox = 216;
constexpr int32_t kLeaderFontFirst = 200, kLeaderFontLast = 215;

bool class_is(const char* name, const char* upper) {
  for (; *upper != '\0'; ++name, ++upper) {
    const char c = *name >= 'a' && *name <= 'z' ? static_cast<char>(*name - 'a' + 'A') : *name;
    if (c != *upper) return false;
  }
  return *name == '\0';
}

// The leader shown, for the leader fonts only; -1 when it cannot be read.
int32_t current_leader_code() {
  int32_t ok = 0;
  const uint16_t i = core_read16(kLeaderQor, &ok);
  if (!ok || i > 7) return -1;
  const uint16_t code = core_read16(kPlayerQorIds + 2u * i, &ok);
  return ok && code <= 15 ? code : -1;
}

void note_selection(DosEngine* engine, const CallEvent& event, int16_t value) {
  const int16_t font = static_cast<int16_t>(core_call_arg16(event, 0));
  if (font >= kLeaderFontFirst && font <= kLeaderFontLast) engine->corewatch.leader_code = current_leader_code();
  int32_t ok = 0;
  uint32_t port = core_read32(kGraf, &ok);
  if (!ok) port = 0;
  dos_corewatch_remember(engine, port, font, value, event.return_address);
}

}  // namespace

void dos_corewatch_reset(DosEngine* engine) {
  DosCoreWatch& w = engine->corewatch;
  const uint8_t* codes = w.leader_codes;
  w = DosCoreWatch{};
  w.last_slot = -1;
  w.leader_code = -1;
  w.leader_codes = codes;
}

void dos_corewatch_call(DosEngine* engine, const CallEvent& event) {
  if (event.phase != 1) return;
  if (event.hook == kHookSetQorFont)
    note_selection(engine, event, -1);
  else if (event.hook == kHookSetTextFontSizeColor)
    note_selection(engine, event, static_cast<int16_t>(core_call_arg16(event, 1)));
}

void dos_corewatch_remember(DosEngine* engine, uint32_t port, int16_t font, int16_t value, uint32_t place) {
  DosCoreWatch& w = engine->corewatch;
  int32_t slot = -1;
  for (int32_t i = 0; i < kDosFontSlots && slot < 0; ++i)
    if (w.slots[i].serial != 0 && w.slots[i].port == port) slot = i;
  for (int32_t i = 0; i < kDosFontSlots && slot < 0; ++i)
    if (w.slots[i].serial == 0) slot = i;
  if (slot < 0) {
    slot = 0;
    for (int32_t i = 1; i < kDosFontSlots; ++i)
      if (w.slots[i].serial < w.slots[slot].serial) slot = i;
  }
  if (w.counter == 0xFFFFFFFFu) {
    for (DosFontSlot& s : w.slots)
      if (s.serial != 0) s.serial = 1;
    w.counter = 1;
  }
  w.last_slot = slot;
  ++w.counter;
  w.slots[slot] = DosFontSlot{port, font, value, place, w.counter, static_cast<int8_t>(w.leader_code)};
  int32_t known = 0;
  dos_corewatch_font_class(engine, font, place, w.leader_code, &known, 1);
}

int32_t dos_corewatch_dialog_kind(DosEngine* engine, uint32_t port, int16_t* font, int16_t* value) {
  for (const DosFontSlot& s : engine->corewatch.slots) {
    if (s.serial == 0 || s.port != port) continue;
    *font = s.font;
    *value = s.value;
    int32_t known = 0;
    return dos_corewatch_font_class(engine, s.font, s.place, s.leader_code, &known, 0);
  }
  *font = 0;
  *value = -1;
  return 0;
}

int32_t dos_core_dialog_of(DosEngine* engine, uint32_t place, int16_t* font) {
  *font = 0;
  int32_t ok = 0;
  const uint32_t port = core_read32(kScreenPort, &ok);
  if (!ok || port == 0) return 0;
  const uint16_t f = core_read16(port + 16, &ok);
  if (!ok) return 0;
  *font = static_cast<int16_t>(f);
  int32_t known = 0;
  return dos_corewatch_font_class(engine, *font, place, engine->corewatch.leader_code, &known, 1);
}

void dos_corewatch_set_leader_codes(DosEngine* engine, const uint8_t* codes) { engine->corewatch.leader_codes = codes; }

int32_t dos_leader_kind_code(uint8_t code) { return code == 2 ? 3 : code + 8; }

int32_t dos_corewatch_font_class(const DosEngine* engine, int32_t font, uint32_t place, int32_t leader_code,
                                 int32_t* known, int32_t count) {
  int32_t rule_class = -2;  // no rule
  for (const FontPlaceRule& r : kPlaceRules)
    if (r.font == font && r.place == place) {
      rule_class = r.dos_class;
      break;
    }
  if (rule_class == -2) {
    if (font >= 1 && font <= 8)
      rule_class = 0;
    else if (font == kFontIntroCaption || font == kFontAboutBox)
      rule_class = -1;
  }
  if (rule_class != -2) {
    *known = 1;
    return rule_class == 0 ? font : rule_class == -1 ? 0 : rule_class;
  }
  const uint8_t* codes = engine->corewatch.leader_codes;
  if (font >= kLeaderFontFirst && font <= kLeaderFontLast && codes != nullptr && leader_code >= 0 &&
      leader_code < kDosLeaderCodes) {
    *known = 1;
    return dos_leader_kind_code(codes[leader_code]);
  }
  *known = 0;
  if (count) dos_data_count(kDosProblemFontUnmapped);
  return 1;
}

uint16_t dos_find_file_dialog() {
  const uint16_t active = core_active_window();
  W16WindowInfo info;
  if (active == 0 || !core_window_info(active, &info)) return 0;
  if (info.parent != core_desktop_window() || !info.shown || !info.enabled) return 0;
  bool list103 = false, list104 = false, confirm = false, cancel = false, third = false, name = false;
  bool label104 = false, label106 = false;
  int32_t children = 0;
  for (uint16_t c = core_first_child(active); c != 0; c = core_next_sibling(c)) {
    W16WindowInfo child;
    if (++children > 64 || !core_window_info(c, &child)) return 0;
    if (child.id == 2) return 0;
    if (class_is(child.class_name, "LISTBOX")) {
      if (!child.shown || (child.id != 103 && child.id != 104)) return 0;
      (child.id == 103 ? list103 : list104) = true;
    } else if (class_is(child.class_name, "BUTTON")) {
      if (child.id == 101) confirm = true;
      if (child.id == 102) cancel = true;
      if (child.id == 103) third = true;
    } else if (class_is(child.class_name, "EDIT")) {
      if (!child.shown || child.id != 103) return 0;
      name = true;
    } else if (class_is(child.class_name, "STATIC")) {
      if (child.id == 104) label104 = true;
      if (child.id == 106) label106 = true;
    }
  }
  if (!confirm || !cancel) return 0;
  const bool open_list = list103 && !list104 && !third && !name;
  const bool folder_list = list104 && third && label106 && !list103 && !name;
  const bool name_field = name && label104 && !list103 && !list104 && !third;
  return open_list || folder_list || name_field ? active : 0;
}
