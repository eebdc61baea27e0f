// Scene 5, the main map: the game's world, status window and menu bar in the edition's look. The
// scene follows the game through its calls and window events into M68MapState, keeps its view of
// the world in M68MapScene and draws a frame only when something it shows has changed. One source
// for both editions; each edition's core keeps its M68MapModule in states[kM68SceneMap].
#pragma once
#include <cstdint>

#include "m68/core/m68_canvas.h"
#include "m68/core/m68_map_art.h"
#include "m68/scenes/m68_drop_down.h"
#include "host/host_input.h"
#include "present/probe.h"

struct EditionSource;
struct WindowEvent;

inline constexpr int32_t kM68MapScreenMaxW = 1360, kM68MapScreenMaxH = 808;
// The work canvas of the largest view: at level -2 a 1280 x 800 view shows 2560 x 1600 world
// pixels, 163 x 103 squares with the margin and the fractions.
inline constexpr int32_t kM68MapWorkW = 16 * 163 + 80, kM68MapWorkH = 16 * 103 + 8;

struct M68StatusPanel {
  char lines[12][128];
  int32_t line_count;
  int32_t palace[9];  // tile index 0-59 of the mini palace, -1 empty
  int32_t icons[2];   // 0-3, -1 none
  int32_t peace;
  int32_t nation, unit;  // unit 128: no active unit (the end-of-turn box)
  int32_t valid;
  uint8_t units[32][12];
  uint8_t unit_nations[32];
  int32_t unit_count;
  int32_t more;
};

struct M68MapState {
  M68StatusPanel shown_status;
  uint16_t status_bitmap;
  M68StatusPanel shown_unit;
  int32_t status_nesting;
  M68StatusPanel drawing_status;
  int32_t unit_nesting;
  M68StatusPanel drawing_unit;
  int32_t palace_nesting;
  int32_t palace_x;
  int32_t change;
  int32_t press_state[2], ring[2], menu[2];
  uint16_t press_window[2];
  int32_t press_serial[2];
  int32_t tracking_serial;
  int16_t target_x[2], target_y[2];
  uint16_t target_window[2];
  int32_t blinking, blink_nation, blink_unit;
  uint64_t blink_start;
  int32_t moving, move_step, move_nation, move_unit, move_dx, move_dy;
  uint8_t move_copy[12];
  int32_t in_combat, blast_armed, combat_wait;
  int32_t anim_frame, anim_kind, anim_x, anim_y;
  int32_t attacker_nation, attacker_unit;
  int32_t anim_pending;
  int32_t lunge, hit, blast;
  int32_t lunge_dx, lunge_dy, lunge_x0, lunge_y0;
  int32_t hit_x, hit_y;
  int32_t blast_x, blast_y;
  uint64_t lunge_start, hit_start, blast_start;
  uint8_t attacker_copy[12];
  int32_t unit_draw_nesting;
  int32_t pending_choice;
  uint16_t pending_window;
  uint64_t pending_deadline;
  uint8_t fkey_marks[10];
  int32_t advance8_known;
};

struct M68MapScene {
  M68Canvas screen;  // what the framework shows, 320 x 200 to 1360 x 808
  M68Canvas panel;   // 80 x 200
  M68Canvas work;    // kM68MapWorkW x kM68MapWorkH: the squares at 16 pixels before scaling
  M68MapArt art;
  int32_t view_column, view_row;
  int32_t small_column, small_row;
  uint32_t last_generation, last_view_serial;
  uint32_t last_change;
  uint64_t last_blink_tick;
  int32_t drawn;
  int32_t last_unit;
  int32_t zoom;
  int32_t origin_x, origin_y;
  int32_t origin_set;
  int32_t zoom_changed;
  uint32_t last_view_x0, last_view_y0, last_view_w, last_view_h;
  uint32_t last_centre_serial;
  M68DropDown drop_down;
  uint32_t last_drop_down_generation;
  // The scaling's maps, made once per screen size and level.
  int32_t scale_w, scale_h, scale_level;
  int32_t column_map[kM68MapScreenMaxW];
  int32_t row_map[kM68MapScreenMaxH];
  M68Canvas label;  // the caption canvas m68_render_label keeps
};

// The scene and its follow state, one per edition.
struct M68MapModule {
  M68MapScene scene;
  M68MapState state;
};

// The controller's answers the scene asks for: the canvas size of the host view (0: none, the
// scene keeps 320 x 200) and a host point on the game screen; tests put their own.
struct M68MapHost {
  int32_t (*canvas_size)(int32_t* width, int32_t* height);
  int32_t (*client_to_game)(int32_t x, int32_t y, int32_t* gx, int32_t* gy);
  int32_t (*ring_press)(const InputEvent* event, InputEvent* out, int32_t capacity);  // the zoom layer's
  int32_t (*screen_size)(int32_t* width, int32_t* height);  // the game's screen, 0 without one
  int32_t (*native_windows)();  // the game's windows are drawn by the host
  int32_t (*window_mode)();     // the host's 68000 window mode
};
extern M68MapHost m68_map_host;

// The zoom pair of a level (a run of L world pixels on M canvas pixels); outside -2 to 2 level 0's.
void m68_map_pair(int32_t level, int32_t* m, int32_t* l);
// Canvas pixels to the world pixels they show, rounded up.
int32_t m68_map_visible(int32_t canvas_pixels, int32_t level);

// The screen's entries (m68/core/m68_core.h), an M68MapModule their context.
int32_t m68_map_init(M68Edition* edition, void* context, const EditionSource* source);
void m68_map_release(void* context);
void m68_map_reset(void* context);
void m68_map_forget_view(void* context);
int32_t m68_map_update(void* context, uint64_t now);
M68Canvas* m68_map_canvas(void* context);
// 1 while drawn with its drop-down mirroring the game's popup.
int32_t m68_map_menu_shown(const void* context);
void m68_map_on_call(void* context, const CallEvent* event, M68Canvas* backdrop);
void m68_map_on_message(void* context, const WindowEvent* event);
int32_t m68_map_hides_pointer(const void* context);
void m68_map_clamp_origin(M68MapModule* module, int32_t level);
void m68_map_zoom(M68MapModule* module, int32_t level, int32_t anchored, int32_t host_x, int32_t host_y);
int32_t m68_map_point_in_view(const M68MapModule* module, int32_t host_x, int32_t host_y);
int32_t m68_map_game_ready(M68MapModule* module);
int32_t m68_map_panel_colours(const M68MapModule* module, uint32_t* out);
// A dialog scene's 320 x 200 backdrop from src, a larger scene canvas (the map's screen): a w x h
// part around the game window (mode 0), above the status window (mode 1) or the top left (mode 2),
// placed at (offset x, offset y) of it. 1 without doing anything when src shows no drawn map.
int32_t m68_map_capture_around(M68Canvas* dst, M68Canvas* src, uint16_t window, int32_t offset_x, int32_t offset_y,
                               int32_t w, int32_t h, int32_t mode);
int32_t m68_render_label(M68MapModule* module, const char* text, uint32_t colour, uint32_t background,
                         uint32_t* out, int32_t w, int32_t h, int32_t* width_out);
// Input (the scene's canvas points, the edition's tag): events written for the game, 0 eaten.
int32_t m68_map_input(void* context, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_map_poll_input(void* context, InputEvent* out, int32_t capacity);
int32_t m68_map_wants_input(const void* context, const InputEvent* event);
// The game window and menu-tracking serial a release or a drag belongs to, 1/0; forgetting the
// press of a released button.
int32_t m68_map_press_target(const void* context, const InputEvent* event, uint16_t* window, int32_t* serial);
void m68_map_press_clear(void* context, const InputEvent* event);
int32_t m68_map_route_press(void* context, const InputEvent* event, InputEvent* out, int32_t capacity);

// The edition's map module, null before its row was initialised.
M68MapModule* m68_map_module(M68Edition* edition);

// The screen record the core drives (m68/core/m68_core.h), the module's state its context.
struct M68Screen;
extern const M68Screen kM68MapScreen;
