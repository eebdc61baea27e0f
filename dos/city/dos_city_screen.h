// The city screen replica: the module that follows the game's city screen through its visits
// (ProcessCity, the city dialog, its two off-screen ports and the tiles drawn into them), claims
// them in the bitmap cache as the provider "city", decides after every event whether the city
// screen is on top, and redraws the DOS city screen from a fresh snapshot of the game's memory
// whenever the game copies its finished picture into its window. One DosCityModule per instance
// (DosEngine::city); the instances differ only by their front screen and refresh period.
#pragma once
#include <cstdint>

#include "dos/city/dos_city.h"
#include "dos/core/seq/dos_seq.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/dos_map_source.h"

struct CallEvent;
struct DosBitmapEntry;
struct DosEngine;
struct DosPicture;
struct DosPiece;
struct WindowEvent;

inline constexpr int32_t kDosCityRadius = 21;
inline constexpr int32_t kDosCityLayoutUnits = 18;
inline constexpr int32_t kDosCityText = 64;  // every text buffer of the city drawing
inline constexpr int32_t kDosCityCount = 128;

// The reads of the game and of the DOS data the module makes, replaceable as a whole.
struct DosCitySource {
  uint32_t (*read)(uint32_t address, void* buffer, uint32_t count);  // bytes copied
  const DosPiece* (*picture)(DosEngine* engine, int32_t kind, int32_t index);
  const uint8_t* (*table_copy)(int32_t table, uint32_t row, uint32_t* length);
  const uint8_t* (*table)(int32_t table, uint32_t* size);
};

// The palace module's reads; its reset installs the defaults when the read slot is empty.
struct DosPalaceSource {
  uint32_t (*read)(uint32_t address, void* buffer, uint32_t count);
  uint32_t (*ax)();  // the probed call's 16-bit result, not sign-extended
  const DosPicture* (*picture)(int32_t index);
  uint16_t (*table_word)(int32_t table, uint32_t element);
  uint8_t (*table_byte)(int32_t table, uint32_t offset);
  const uint8_t* (*table_copy)(int32_t table, uint32_t row, uint32_t* length);
};

// What input needs of the last drawing.
struct DosCityLayout {
  int32_t citizen_spacing;
  int16_t units[kDosCityLayoutUnits];
  int32_t unit_count;
  int32_t wonder_rows, improvement_rows;
  int32_t size, specialists, status, owner, human, x, y;
  int16_t radius_dx[kDosCityRadius], radius_dy[kDosCityRadius];
};

struct DosCityVisit {
  uint8_t active;
  uint8_t showing;       // the city screen is the topmost open screen
  uint8_t window_armed;  // still waiting for the city dialog
  uint8_t drawn;
  uint8_t fade_wanted;   // the return fade of kind 1 when the visit ends
  uint8_t previous_improvements;
  uint8_t saved_flag_25, saved_flag_97;
  int16_t city;
  int16_t nesting;
  int16_t stack_index;  // the screen-97 entry when the visit began, -1 when it was not on top
  uint16_t window;
  uint32_t port_pointer_1, port_pointer_2;
  uint16_t port_bitmap_1, port_bitmap_2;
  uint8_t port_pending;  // 1 or 2 while that GR_PortOpen call runs
  uint8_t tile_pending;
  uint16_t tile_bitmaps[4];
  uint8_t tile_bitmap_count;
  int16_t first_row, next_first_row;
  uint8_t has_more;
  char submode;  // 0, 'a' unit cursor, 's' sale cursor, 'p' map cursor
  int16_t cursor;
  int16_t square_dx, square_dy;
  uint64_t submode_since;
  int32_t submode_phase;
  uint8_t square_background[32 * 32];
  uint8_t button_blink_armed;
  uint64_t button_blink_since;
  int32_t button_phase;
  DosCityLayout layout;
};

// The game's city record (28 bytes) as the drawing reads it.
struct DosCityRecord {
  uint8_t bytes[28];
};

struct DosCitySnapshot {
  int32_t city, owner, human, size, x, y, status, production, food_stock, shield_stock, specialists;
  uint32_t improvements, worked_squares;
  uint16_t specialist_types;
  const uint8_t* record;  // inside cities
  DosCityRecord cities[kDosCityCount];
  uint8_t units[1536];
  uint8_t unit_types[616];
  uint8_t improvement_types[276];
  int16_t government[8], qor_city_count[8], tax_rate[8], science_rate[8], qor_unit_count[8], capital_x[8],
      qor_rank[8];
  uint16_t known_advances[8][5];
  int16_t wonder_cities[22], wonder_obsolete[22];
  int16_t radius_dx[kDosCityRadius], radius_dy[kDosCityRadius];
  int16_t difficulty, rule_flags, spaceship_flags, year;
  int16_t food, shields, trade, luxury, tax, science, corruption, shield_support, settlers_supported,
      pollution_divisor, pollution_pop_factor, happy, unhappy, unhappy_overflow, units_away, current_city;
  int16_t info_mode, list_at_top;
};

struct DosCityModule {
  DosCityVisit visit;
  DosCitySnapshot snapshot;
  DosCitySource source;
  DosMapSource map;
  uint8_t map_set;
  DosStepObserver observer;
  void* observer_data;
  uint64_t last_time;
  // The provider data of the module's claims: the city window's entry and the two ports'.
  uint8_t window_marker, port_marker;
  DosPort city_port;
  DosPort* icon_port;
  uint8_t blocked;  // the last drawing found the production blocked
};

// ---- the data sources
void dos_city_sources_init(DosEngine* engine);  // both records' defaults, as at program start
uint32_t dos_city_default_read(uint32_t address, void* buffer, uint32_t count);
uint32_t dos_palace_default_read(uint32_t address, void* buffer, uint32_t count);
uint32_t dos_palace_default_ax();
const DosPicture* dos_palace_default_picture(int32_t index);
// The defaults of the other three city slots: none while the DOS data is not usable.
const DosPiece* dos_city_default_picture(DosEngine* engine, int32_t kind, int32_t index);
const uint8_t* dos_city_default_table_copy(int32_t table, uint32_t row, uint32_t* length);
const uint8_t* dos_city_default_table(int32_t table, uint32_t* size);
// Installs all the defaults of the record when its read slot is empty; else changes nothing.
void dos_city_source_fill(DosCitySource* source);
void dos_palace_source_fill(DosPalaceSource* source);

// ---- the module (dos_city_visits.cpp); reset, message, call, watch, frame and busy are in
// dos/dos_module_parts.h
int32_t dos_city_reset_module(DosEngine* engine);  // the reset's registration result: 0, or -1
void dos_city_set_observer(DosEngine* engine, DosStepObserver observer, void* data);
void dos_city_end(DosEngine* engine, uint64_t time);
int32_t dos_is_city_bitmap(DosEngine* engine, const DosBitmapEntry* entry);
// One step report to the module's observer (kind 1, count 0).
void dos_city_report(DosEngine* engine, const char* name, DosPlaceMark mark, uint64_t time, int32_t value);
// The blink phase from a start: ten display frames of the instance a phase.
uint32_t dos_city_blink_phase(const DosEngine* engine, uint64_t since, uint64_t time);

// ---- the drawing (dos_city_draw.cpp)
void dos_city_draw(DosEngine* engine, uint64_t time);
int32_t dos_city_read_snapshot(DosEngine* engine, DosCitySnapshot* snapshot, int32_t city);
void dos_city_bind_ports(DosEngine* engine);
void dos_city_panel_fill(DosEngine* engine, int32_t x, int32_t y, int32_t w, int32_t h);
void dos_city_panel(DosEngine* engine, int32_t x, int32_t y, int32_t w, int32_t h);
void dos_city_button(DosEngine* engine, int32_t x, int32_t y, int32_t w, int32_t face, int32_t dark, int32_t table,
                     int32_t row);
void dos_city_name(DosEngine* engine, const DosCitySnapshot* snapshot, int32_t city, char* out, int32_t capacity);
void dos_city_append_number(char* out, int32_t capacity, int32_t n);
void dos_city_append_text_row(DosEngine* engine, char* out, int32_t capacity, int32_t table, int32_t row);
// The title line: the name in capitals, the population figure and their texts.
void dos_city_title(DosEngine* engine, const DosCitySnapshot* snapshot, char* out, int32_t capacity);
int32_t dos_city_cost_factor(const DosCitySnapshot* snapshot);
int32_t dos_city_knows(const DosCitySnapshot* snapshot, int32_t nation, int32_t advance);
int32_t dos_city_wonder_city(const DosCitySnapshot* snapshot, int32_t wonder);
int32_t dos_city_wonder_active(const DosCitySnapshot* snapshot, int32_t nation, int32_t wonder);
// Steps 15 and 16 of the drawing: the fade wish of improvement bit 7 and the button blink's arming.
void dos_city_note_improvements(DosEngine* engine, uint32_t improvements);
void dos_city_arm_blink(DosEngine* engine, int32_t blocked, int32_t owner, int32_t human, uint64_t time);

// ---- the panels (dos_city_panels.cpp): steps 6 to 14 of the drawing, the blocked test its result
int32_t dos_city_draw_panels(DosEngine* engine, const DosCitySnapshot* snapshot);
// One citizens row; the spacing it used.
int32_t dos_city_draw_citizens(DosEngine* engine, const DosCitySnapshot* snapshot, int32_t x, int32_t y,
                               int32_t width, int32_t happy, int32_t unhappy, int32_t overflow);
void dos_city_draw_top_row(DosEngine* engine, const DosCitySnapshot* snapshot);
void dos_city_draw_resources(DosEngine* engine, const DosCitySnapshot* snapshot);
void dos_city_draw_food_box(DosEngine* engine, const DosCitySnapshot* snapshot);
void dos_city_draw_happiness(DosEngine* engine, const DosCitySnapshot* snapshot, int32_t draw);
void dos_city_draw_info_pane(DosEngine* engine, const DosCitySnapshot* snapshot);
void dos_city_draw_units(DosEngine* engine, const DosCitySnapshot* snapshot);
void dos_city_draw_improvements(DosEngine* engine, const DosCitySnapshot* snapshot);
void dos_city_draw_production(DosEngine* engine, const DosCitySnapshot* snapshot);
void dos_city_draw_pane_extras(DosEngine* engine, const DosCitySnapshot* snapshot);
int32_t dos_city_draw_buttons(DosEngine* engine, const DosCitySnapshot* snapshot);
int32_t dos_city_production_blocked(const DosCitySnapshot* snapshot);
// Picture a: improvement a up to 24, wonder a - 24 from 25 on.
void dos_city_improvement_picture(DosEngine* engine, int32_t a, int32_t x, int32_t y);
void dos_city_improvement_name(DosEngine* engine, int32_t record, char* out, int32_t capacity);
// The world inset's x of a map column, and its 2 x 2 dot of a square.
int32_t dos_city_inset_x(const DosCitySnapshot* snapshot, int32_t x);
void dos_city_inset_dot(DosEngine* engine, const DosCitySnapshot* snapshot, int32_t x, int32_t y, int32_t colour);

// ---- input (dos_city_input.cpp): the answers to keys and presses and the cursors they open
// DosCityAnswer and the entries dos_city_key, dos_city_press: dos/city/dos_city.h.
// The look of the open cursor: the marked one for an even phase, the plain one for an odd.
void dos_city_cursor_look(DosEngine* engine, int32_t phase);
void dos_city_hide_cursor(DosEngine* engine);
void dos_city_leave_submode(DosEngine* engine);
void dos_city_redraw(DosEngine* engine, uint64_t time);
// The click on the game's own list for the n-th improvement row listed; the answer stays empty
// when the game's list is not at its top.
void dos_city_sale_answer(DosEngine* engine, int32_t n, DosCityAnswer* answer);
int32_t dos_city_square_explored(DosEngine* engine, int32_t x, int32_t y, int32_t nation);

// ---- the city map (dos_city_map.cpp)
void dos_city_draw_map(DosEngine* engine, const DosCitySnapshot* snapshot);
void dos_city_others_worked(const DosCitySnapshot* snapshot, uint8_t mask[5][5]);
void dos_city_draw_worked(DosEngine* engine, const DosCitySnapshot* snapshot);
int32_t dos_city_square_yield(DosEngine* engine, const DosCitySnapshot* snapshot, int32_t x, int32_t y, int32_t kind);
