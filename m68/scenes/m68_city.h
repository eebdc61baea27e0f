// Scene 7, the city screen: the game's own city window redrawn in the edition's look. The scene
// follows ProcessCity and the calls inside it (the worked squares' yields, the happiness rows, the
// game's improvement list), gathers the city from the current-city globals and the world snapshot
// when the game copies its window to the screen, composes a 320 x 200 page, and turns clicks and
// keys on it into the game's own keys and clicks, with three keyboard selection modes and a sell
// that scrolls the game's list. One source for both editions; each edition's core keeps its
// M68CityModule in states[kM68SceneCity].
#pragma once
#include <cstdint>

#include "host/host_input.h"
#include "m68/core/m68_canvas.h"
#include "m68/core/m68_map_art.h"
#include "present/probe.h"

struct EditionSource;
struct WindowEvent;

struct M68CityUnit {
  uint8_t record[12];  // the game's UnitRecord's first 12 bytes as they stand
  uint8_t food_mark;
  uint8_t shield_mark;
  uint8_t unhappy_mark;
  char home_name[40];  // units on the city square only
};

struct M68CityBuilding {
  uint8_t number;  // 1-24 improvement, 25-45 = 24 + wonder number
  uint8_t wonder;
  char name[64];   // upper case
};

struct M68CityData {
  char heading[128];
  char production_name[96];
  int32_t city, owner, viewer, x, y, size, specialists;
  uint16_t specialist_kinds;
  int32_t happy, unhappy, overflow;
  int32_t food_stock, shield_stock, box_scale, production, production_cost;
  int32_t food_total, shield_total, trade, food_upkeep, shield_support, corruption, luxury, tax, science;
  int32_t half_box, auto_flag, panel_mode;
  uint32_t worked;
  int16_t radius_dx[21], radius_dy[21];
  int16_t square_yields[21][3];
  uint8_t other_cities[25];  // (dx + 2) x 5 + (dy + 2)
  uint8_t visible[21];
  M68CityUnit supported[128];
  M68CityUnit present[18];
  int32_t supported_count, present_count;
  M68CityBuilding list[46];
  int32_t list_count, list_first;
  char trade_texts[3][96];
  int32_t pollution, capital_x;
  int32_t partner_x[3], partner_y[3];
  uint32_t improvements;
  int16_t rows[5][3];
  int32_t sold, blocked;
  int32_t content_buildings[3], content_count;
  int32_t martial_kinds[3], martial_count;
  int32_t military_unhappy;
};

// What the scene follows of the game, one per edition; gather_time is the Atari ST's.
struct M68CityState {
  int32_t active, city, nesting, waiting, drawn, yield_square, list_scroll;
  uint16_t window;
  int32_t generation;
  int16_t square_yields[21][3];
  uint8_t yield_masks[21];
  uint8_t key_latch[256];
  int32_t button_latch;
  int32_t game_list_count, game_list_first, game_list_valid;
  int32_t game_list[45];
  int16_t rows[5][3];
  int32_t rows_mask;
  int32_t mode, cursor, pending_sell;
  int32_t scroll_issued;
  uint16_t request_window;
  int32_t list_updates, list_updates_at_scroll;
  uint64_t selection_start, blink, deadline;
  uint64_t gather_time;
};

struct M68CityScene {
  M68Canvas screen;
  M68Canvas page;
  M68MapArt art;
  M68CityData data;
  int32_t composed;
};

struct M68CityModule {
  M68CityScene scene;
  M68CityState state;
};

// The screen's entries (m68/core/m68_core.h), an M68CityModule their context.
int32_t m68_city_init(M68Edition* edition, void* context, const EditionSource* source);
void m68_city_release(void* context);
void m68_city_reset(void* context);
void m68_city_on_message(void* context, const WindowEvent* event);
void m68_city_on_call(void* context, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_city_update(void* context, uint64_t now);
M68Canvas* m68_city_canvas(void* context);
int32_t m68_city_hides_pointer(const void* context);
// The city into the scene's data from the game and the snapshot: 1, or 0 when it cannot be shown.
int32_t m68_city_gather(M68CityModule* module, const WorldSnapshot* snapshot);
// The game's test of a wonder in force for a nation; a failed read clears ok.
int32_t m68_city_wonder_active(const WorldSnapshot* snapshot, int32_t nation, int32_t wonder, int32_t* ok);
// The edition's name of building number n (block 113), cut to size - 1, upper-cased when asked.
void m68_city_building_name(const EditionSource* source, int32_t number, char* buffer, int32_t size, int32_t upper);
uint16_t m68_city_arg(const CallEvent* event, int32_t n);
uint32_t m68_city_arg_far(const CallEvent* event, int32_t n);

// Drawing (m68_city_draw.cpp).
void m68_city_draw(M68Canvas* page, const M68MapArt* art, const WorldSnapshot* snapshot, const M68CityData* data);
void m68_city_redraw_buildings(M68Canvas* page, const M68MapArt* art, const M68CityData* data);
// The per-frame overlays over the copied page: production phase and selection phase 0/1.
void m68_city_draw_overlays(M68Canvas* screen, const M68MapArt* art, const M68CityData* data, int32_t mode,
                            int32_t cursor, int32_t selection_phase, int32_t production_phase);

// Input (m68_city_input.cpp): events written for the game, 0 eaten or nothing.
int32_t m68_city_input(void* context, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_city_wants_input(const void* context, const InputEvent* event);
int32_t m68_city_poll_input(void* context, InputEvent* out, int32_t capacity);
// A click at game point (v, w) of the city window: 3, or 0.
int32_t m68_city_click(const M68CityModule* module, int32_t v, int32_t w, InputEvent* out, int32_t capacity);

// The screen record the core drives (m68/core/m68_core.h), the module's state its context.
struct M68Screen;
extern const M68Screen kM68CityScreen;
