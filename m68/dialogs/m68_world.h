// Scene 17, the World reports: the wonders, the top five cities, the score, the world map, the
// demographics, the historian, the power graph, the Hall of Fame and the rating ranking, followed
// through the report calls and shown when the game copies its page or waits. The player's next key
// or click closes the report with Escape, after a fade of the page on the score report. At most two
// reports are followed at once. One source for both editions; each edition's core keeps its
// M68WorldModule in states[kM68SceneWorld].
#pragma once
#include <cstdint>

#include "dos/dos_routines.h"
#include "host/host_input.h"
#include "m68/core/m68_canvas.h"
#include "m68/core/m68_map_art.h"
#include "present/probe.h"

struct EditionSource;
struct WindowEvent;

// Report kinds.
inline constexpr int32_t kM68WorldWonders = 1, kM68WorldTopFive = 2, kM68WorldScore = 3, kM68WorldMap = 4,
                         kM68WorldDemographics = 5, kM68WorldHistorian = 6, kM68WorldPowerGraph = 7,
                         kM68WorldHallOfFame = 8, kM68WorldRating = 9;

struct M68WorldReport {
  int32_t kind;
  int32_t valid;       // cleared when anything does not fit: the level then shows nothing
  int32_t shown_flag;  // shown holds something to show
  int32_t page_open;   // drawing calls are taken onto page
  int32_t in_wait;     // the game is inside the report's wait for a key or click
  int32_t awaiting_input;
  int32_t input_sent;
  int32_t city, owner;  // the current top-five row's city (-1 none) and its owner
  int32_t row_count, icon_count;
  int32_t palace_depth, palace_x, palace_y;
  int32_t icon_x, icon_y;  // the score's citizen icons' cursor
  int32_t row_y;
  int16_t hook;
  int16_t report_window;  // the game's report dialog (template 148), 0 while none was seen
  int16_t start_window;   // the game's active window when the report began
  char text[512];         // kept for later drawing (wonders, top five)
  int32_t fade_state;     // 0 none, 1 fading, 2 faded, 3 Escape sent after the fade
  uint64_t fade_start;
  uint8_t saved_palette[768];
};

struct M68WorldState {
  M68MapArt art;
  M68Canvas page[2];   // per level: the page being drawn
  M68Canvas shown[2];  // per level: the picture the framework shows
  DosWorldMap world_map;  // the world read for the world map page
};

// What the scene learns from the game, cleared by its reset.
struct M68WorldFollow {
  M68WorldReport levels[2];
  int32_t depth, active, overflow, buttons;
  uint8_t keys_down[256];
  // The score and rating calls whose entry was not followed, innermost in bit 0: their exits are
  // passed by as their entries were, whatever their condition says by then.
  uint32_t passed_calls;
  int32_t conditional_depth;
};

struct M68WorldModule {
  M68WorldState state;
  M68WorldFollow follow;
};

// The screen's entries (m68/core/m68_core.h), an M68WorldModule their context.
int32_t m68_world_init(M68Edition* edition, void* context, const EditionSource* source);
void m68_world_release(void* context);
void m68_world_reset(void* context);
// Runs the score report's fade.
int32_t m68_world_update(void* context, uint64_t now);
M68Canvas* m68_world_canvas(void* context);
void m68_world_on_message(void* context, const WindowEvent* event);
void m68_world_on_call(void* context, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_world_input(void* context, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_world_wants_input(const void* context, const InputEvent* event);
int32_t m68_world_poll_input(void* context, InputEvent* out, int32_t capacity);
int32_t m68_world_hides_pointer(const void* context);
// The page's drawing (m68_world_page.cpp): the report code's calls not of the report stack, texts
// in an edition font shortened to a limit, lines with both ends, a top-five city's citizens.
void m68_world_draw_call(M68WorldModule* module, const CallEvent* event);
void m68_world_replay_text(M68WorldModule* module, const CallEvent* event);
void m68_world_draw_text(M68WorldModule* module, const char* text, int32_t x, int32_t y, int32_t colour,
                         int32_t centred, int32_t shadow, int32_t font, int32_t limit);
void m68_world_draw_line(M68WorldModule* module, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour);
void m68_world_draw_people(M68WorldModule* module, int32_t city, int32_t y, int32_t specialists);
// The Hall of Fame's whole page with an entry highlighted: 1, or 0 when the table cannot be read or
// an entry's difficulty has no title. The rating ranking's border and its top (a failure gives up).
int32_t m68_world_draw_hall_of_fame(M68WorldModule* module, int32_t highlighted);
// A filled entry's three lines (78 bytes of the game's table, its index): 1, or 0 without a title
// for its difficulty; the second line empty without the difficulty's score suffix.
int32_t m68_world_fame_lines(const M68WorldModule* module, const uint8_t* entry, int32_t index, char (*lines)[1024]);
void m68_world_draw_border(M68WorldModule* module);
void m68_world_draw_rating_top(M68WorldModule* module);
// The power graph's lines of the nations shown, at the report's wait (a failed read gives up).
void m68_world_draw_power_graph(M68WorldModule* module);
// The world map's whole page from the game's world: 1, or 0 when it cannot be read.
int32_t m68_world_draw_world_map(M68WorldModule* module);
// The reader the DOS reports' readers are handed: bytes of the game's memory, the count copied.
uint32_t m68_world_read_block(uint32_t address, void* buffer, uint32_t count);
// The current level's page begun again: the kind's background, the counters from their start.
void m68_world_restart_page(M68WorldModule* module);

// The screen record the core drives (m68/core/m68_core.h), the module's state its context.
struct M68Screen;
extern const M68Screen kM68WorldScreen;
