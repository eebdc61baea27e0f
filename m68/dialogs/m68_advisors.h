// Scene 12, the advisors' reports: the game's science, military and casualty, trade, attitude, city
// status and intelligence pages and a nation's dossier, followed through the report calls and shown
// in the edition's look when the game copies a finished page. The player's next key or click closes
// the report with Escape; on the intelligence list a nation key or button chooses that nation. At
// most two reports are followed at once (a dossier opened from the intelligence list). One source
// for both editions; each edition's core keeps its M68AdvisorsModule in states[kM68SceneAdvisors].
#pragma once
#include <cstdint>

#include "host/host_input.h"
#include "m68/core/m68_canvas.h"
#include "m68/core/m68_map_art.h"
#include "present/probe.h"

struct EditionSource;
struct WindowEvent;

// Report kinds.
inline constexpr int32_t kM68AdvisorsScience = 1, kM68AdvisorsMilitary = 2, kM68AdvisorsTrade = 3,
                         kM68AdvisorsAttitude = 4, kM68AdvisorsCityStatus = 5, kM68AdvisorsIntelligence = 6,
                         kM68AdvisorsDossier = 7, kM68AdvisorsCasualties = 8;

// One followed report.
struct M68AdvisorsReport {
  int32_t kind;
  int32_t nation;
  int32_t valid;       // cleared when anything does not fit: the level then shows nothing
  int32_t shown_flag;  // shown holds something to show
  int32_t page_open;   // drawing calls are taken onto page
  int32_t in_wait;     // the game is inside the report's wait for a key or click
  int32_t awaiting_input;
  int32_t input_sent;
  int32_t leave_clicked;  // intelligence: the leaving click went, or a key came after a dossier
  int32_t pen_x, pen_y;
  int32_t row_y, row_count;
  int32_t unit_type;
  int32_t name_list, name_index;
  int32_t city;
  int32_t row_phase;
  int32_t bulb_x, bulb_step, bulb_count;
  int32_t luxury, tax, science;
  int32_t size;
  int32_t specialists, happy, unhappy, unhappy_marked;
  uint16_t specialist_kinds;
  int16_t report_window;  // the game's report dialog (template 148), 0 while none was seen
  int16_t start_window;   // the game's active window when the report began
  int16_t hook;
  uint32_t improvements;
  uint8_t city_record[28];
  uint8_t nation_rows;  // intelligence: bit n, the nation button of row n was drawn
  char city_name[128];
  int32_t dossier_returned;
  int32_t fade_state;  // 0 none, 1 fading, 2 faded, 3 Escape sent after the fade
  uint64_t fade_start;
  uint8_t saved_palette[768];
};

struct M68AdvisorsState {
  M68Canvas page[2];   // per level: the page being drawn, never shown directly
  M68Canvas shown[2];  // per level: the picture the framework shows
  M68MapArt art;
};

// What the scene learns from the game, cleared by its reset.
struct M68AdvisorsFollow {
  M68AdvisorsReport levels[2];
  int32_t depth;     // the current level, 0 or 1
  int32_t active;    // a report is followed
  int32_t overflow;  // report calls nested beyond the second level and not yet returned
  int32_t buttons;   // bit 0 a left press the scene took is held, bit 1 a right one
  uint8_t keys_down[256];
};

struct M68AdvisorsModule {
  M68AdvisorsState state;
  M68AdvisorsFollow follow;
};

// The screen's entries (m68/core/m68_core.h), an M68AdvisorsModule their context.
int32_t m68_advisors_init(M68Edition* edition, void* context, const EditionSource* source);
void m68_advisors_release(void* context);
void m68_advisors_reset(void* context);
// Runs the fade of the intelligence page; draws nothing else.
int32_t m68_advisors_update(void* context, uint64_t now);
// The current level's shown canvas while the report it shows is the game's active window, else null.
M68Canvas* m68_advisors_canvas(void* context);
void m68_advisors_on_message(void* context, const WindowEvent* event);
void m68_advisors_on_call(void* context, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_advisors_input(void* context, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_advisors_wants_input(const void* context, const InputEvent* event);
int32_t m68_advisors_poll_input(void* context, InputEvent* out, int32_t capacity);
// The page's drawing (m68_advisors_page.cpp). The report code's drawing call, while the page is
// open; a call that does not fit gives the report up.
void m68_advisors_draw_call(M68AdvisorsModule* module, const CallEvent* event);
void m68_advisors_replay_text(M68AdvisorsModule* module, const CallEvent* event);
// Font 1, shortened with "." to a limit of 1 or more, centred on x when asked, a shadow in colour 0
// one row lower first; the pen moves to its end.
void m68_advisors_draw_text(M68AdvisorsModule* module, const char* text, int32_t x, int32_t y, int32_t colour,
                            int32_t centred, int32_t shadow, int32_t limit);
// A text cut to a width limit of 1 or more, one character at a time, each new last character
// becoming "." unless a blank stands before it; its width in font 1.
int32_t m68_advisors_shorten(const M68AdvisorsModule* module, char* text, int32_t limit);
void m68_advisors_draw_people(M68AdvisorsModule* module);
int32_t m68_advisors_draw_portrait(M68AdvisorsModule* module, int32_t portrait);  // 0-3; 1/0
void m68_advisors_draw_nation_box(M68AdvisorsModule* module, const CallEvent* event);
// A game colour on the page: 16-23 the nations' colours, else its low five bits.
uint8_t m68_advisors_colour(const M68AdvisorsModule* module, int32_t colour);
// The edition's name of an advance (list 130), improvement (131) or unit (132); null for none.
const char* m68_advisors_name_text(const M68AdvisorsModule* module, int32_t list, int32_t index);
// The city a report processes, with the game's figures of it, into the current level: 1/0.
int32_t m68_advisors_read_city(M68AdvisorsModule* module, int32_t city);
// The page of the current level begun again: its background and title (at the report header).
void m68_advisors_restart_page(M68AdvisorsModule* module);

// The screen record the core drives (m68/core/m68_core.h), the module's state its context.
struct M68Screen;
extern const M68Screen kM68AdvisorsScreen;
