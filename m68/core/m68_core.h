// The 68000-edition presentation core: the record behind each edition's presentation (M68Core,
// reached from the edition record), the table of its screens (M68Screen) and the routines
// that open the edition, drive the modules in their fixed orders, choose the scene shown each
// advance and keep game dialogs tracked over frozen pictures. One source serves both editions.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "m68/core/m68_canvas.h"
#include "m68/core/m68_edition.h"
#include "m68/core/m68_input.h"
#include "m68/core/m68_menu_list.h"
#include "m68/core/m68_pointer.h"
#include "m68/m68_routines.h"
#include "present/game_screens.h"
#include "present/pres_ops.h"

struct EditionSource;
struct M68Core;

// The scene numbers, kM68Scene<name> (m68_scenes.def).
#define M68_SCENE(number, name, text, ...) inline constexpr int32_t kM68Scene##name = number;
#define M68_SCREEN_FOLLOWED(screen, where)
#define M68_SCREEN_NOT_SHOWN(screen)
#include "m68/core/m68_scenes.def"
#undef M68_SCENE
#undef M68_SCREEN_FOLLOWED
#undef M68_SCREEN_NOT_SHOWN

// Every game screen is shown by a scene or named once in the list after the scenes, never both.
constexpr bool m68_scenes_cover_every_game_screen() {
  int32_t shown[kGameScreenCount] = {}, listed[kGameScreenCount] = {};
#define M68_SCENE(number, name, text, ...)                     \
  for (const uint16_t screen : {kGameScreenNone, __VA_ARGS__}) \
    if (screen < kGameScreenCount) ++shown[screen];
#define M68_SCREEN_FOLLOWED(screen, where) ++listed[screen];
#define M68_SCREEN_NOT_SHOWN(screen) ++listed[screen];
#include "m68/core/m68_scenes.def"
#undef M68_SCENE
#undef M68_SCREEN_FOLLOWED
#undef M68_SCREEN_NOT_SHOWN
  for (uint16_t i = 0; i < kGameScreenCount; ++i)
    if (listed[i] > 1 || (shown[i] > 0) == (listed[i] > 0)) return false;
  return true;
}
static_assert(m68_scenes_cover_every_game_screen(), "each game screen has a scene or is listed as followed or not shown");

// The index-th game screen a scene shows, in m68_scenes.def's order; kGameScreenNone past its last
// and for a number that is no scene.
constexpr uint16_t m68_scene_screen(int32_t scene, int32_t index) {
#define M68_SCENE(number, name, text, ...)                                                            \
  if (scene == number) {                                                                              \
    const uint16_t screens[] = {kGameScreenNone, __VA_ARGS__};                                        \
    const int32_t count = static_cast<int32_t>(sizeof screens / sizeof screens[0]) - 1;               \
    return index >= 0 && index < count ? screens[index + 1] : static_cast<uint16_t>(kGameScreenNone); \
  }
#define M68_SCREEN_FOLLOWED(screen, where)
#define M68_SCREEN_NOT_SHOWN(screen)
#include "m68/core/m68_scenes.def"
#undef M68_SCENE
#undef M68_SCREEN_FOLLOWED
#undef M68_SCREEN_NOT_SHOWN
  return kGameScreenNone;
}
constexpr bool m68_scene_shows(int32_t scene, uint16_t screen) {
  for (int32_t i = 0; m68_scene_screen(scene, i) != kGameScreenNone; ++i)
    if (m68_scene_screen(scene, i) == screen) return true;
  return false;
}
inline constexpr int32_t kM68SceneCount = kM68SceneTrackedWindow + 1;
inline constexpr int32_t kM68Tracked = 8;

// One screen of the look as the core drives it: the record its module defines in its own file,
// named after the screen, listing the module's own functions. The core makes the module's state
// (state_size bytes, zeroed) before init and frees it after release, and hands it to every entry
// as the context, which the module's functions cast back once; a record without state gets a null
// context. A null entry does nothing: init succeeds, update reports the scene not shown, canvas is
// none. A record names only the entries it has. The edition comes with init (a module keeps it if
// it needs it later) and with draw, whose briefing record has no state to keep it in.
struct M68Screen {
  const char* name = nullptr;  // what m68_init names when the module cannot be initialised
  uint32_t state_size = 0;
  int32_t (*init)(M68Edition* edition, void* context, const EditionSource* source) = nullptr;  // 0 on failure
  void (*release)(void* context) = nullptr;
  void (*reset)(void* context) = nullptr;
  // The per-frame step: draws what changed and answers non-zero while the scene is to be shown. t
  // is presentation microseconds, for the intro and Birth the ticks since their start; a screen
  // that follows only the game's calls leaves it unread.
  int32_t (*update)(void* context, uint64_t t) = nullptr;
  M68Canvas* (*canvas)(void* context) = nullptr;  // the scene's (first) canvas, null when none
  void (*on_message)(void* context, const WindowEvent* event) = nullptr;
  // backdrop: the canvas shown when the call came, for the screens drawn over what lay behind them.
  void (*on_call)(void* context, const CallEvent* event, M68Canvas* backdrop) = nullptr;
  int32_t (*hides_pointer)(const void* context) = nullptr;
  int32_t (*finished)(const void* context) = nullptr;  // intro, Birth: the sequence has ended
  void (*draw_title)(void* context) = nullptr;         // intro: the title picture instead of the sequence
  // Setup: draws the block's screen; the briefing (scene 6): draws the core's briefing canvas, block
  // null. 0 on failure.
  int32_t (*draw)(M68Edition* edition, void* context, const M68SetupBlock* block) = nullptr;
  int32_t (*card_shown)(const void* context) = nullptr;  // endings: the end card wins over every scene
  int32_t (*box_open)(const void* context) = nullptr;    // dialog replica: a box of its own
  int32_t (*list_open)(const void* context) = nullptr;   // dialog replica: a list with a known list box
  void (*forget_view)(void* context) = nullptr;          // map: drawn, origin set, zoom changed 0, last unit -1
  int32_t (*menu_shown)(const void* context) = nullptr;  // map: drawn, its drop-down mirrors the game's popup
  M68MenuList* (*menu_list)(void* context) = nullptr;    // setup: its menu list while the list is active, else null
  // Input: 1 while the scene takes the event; its events for one (prepared by m68_scene_event);
  // those it writes while the game idles.
  int32_t (*wants_input)(const void* context, const InputEvent* event) = nullptr;
  int32_t (*input)(void* context, const InputEvent* event, InputEvent* out, int32_t capacity) = nullptr;
  int32_t (*idle_input)(void* context, InputEvent* out, int32_t capacity) = nullptr;
  // Map and remaining dialogs: the game window and menu-tracking serial a release or a drag is for
  // (0: none), the event when both scenes claim it, and forgetting the press of the event's button
  // when the other scene took it.
  int32_t (*press_target)(const void* context, const InputEvent* event, uint16_t* window, int32_t* serial) = nullptr;
  int32_t (*route_press)(void* context, const InputEvent* event, InputEvent* out, int32_t capacity) = nullptr;
  void (*press_clear)(void* context, const InputEvent* event) = nullptr;
  // Remaining dialogs: what the core tells it every frame before its update (the game window the
  // core shows itself, the canvas of the scene chosen so far, whether the map shows its menu bar).
  void (*frame_fields)(void* context, uint16_t shown_window, M68Canvas* chosen, int32_t map_menus) = nullptr;
};

// What every screen asks of the framework: the active graphics kind, the presentation clock
// (microseconds) and the scene the core shows; tests put their own.
struct M68ScreenHost {
  int32_t (*active_kind)();
  uint64_t (*clock_now)(const M68Edition* edition);
  int32_t (*current_scene)(const M68Edition* edition);
};
extern M68ScreenHost m68_screen_host;

// The screens by scene number; null for 0 (the game's own screen), 2 (the intro's record draws the
// title menu) and 20 (a game window over a frozen picture).
struct M68SceneTable {
  const M68Screen* rows[kM68SceneCount];
};
// The screens in force for both editions (m68/scenes/m68_screens.cpp).
extern const M68SceneTable kM68Scenes;
// The record of a scene number, an empty one for a null row (its module's state is
// core->states[scene]).
const M68Screen& m68_screen(const M68Core* core, int32_t scene);

struct M68TrackedWindow {
  M68Canvas snapshot;       // the scene canvas shown when the dialog opened
  uint32_t open_site;       // return address of its GR_DialogOpen
  uint16_t window;          // 0 until its window is created
  uint16_t owner;           // the active window at the open; 0 once that handle was reused
  uint16_t dialog_id;
  uint32_t in_use;
  uint32_t closed_pending;  // the open call returned while the window exists
  uint32_t full_screen;
};

struct M68Core {
  int32_t made;                  // the record has its start values
  const M68SceneTable* scenes;  // kM68Scenes unless a test puts its own
  void* states[kM68SceneCount];  // each screen module's state (M68Screen::state_size), made by m68_init
  EditionSource* source;         // null: unavailable
  char status_text[256];
  GamePhaseRecord phase;
  int32_t scene;
  int32_t scene_changed;
  Rect pending_damage;
  uint16_t scene_window;
  M68Canvas* advisors_canvas;
  M68Canvas* diplomacy_canvas;
  M68Canvas* endings_canvas;
  M68Canvas* world_canvas;
  M68Canvas* dialog_replica_canvas;
  M68Canvas* saves_canvas;
  M68Canvas briefing_canvas;
  M68MenuList title_list;
  int32_t title_highlight;
  int32_t title_seen_selection;
  int32_t title_drawn, title_drawn_highlight;
  uint32_t setup_drawn_counter;
  int32_t setup_drawn_blink;
  int32_t birth_start_known;
  uint64_t birth_start_seen;
  int32_t intro_skipped, birth_skipped;
  M68PointerImage pointer;
  int32_t initialised[kM68SceneCount];  // the modules m68_init initialised

  // Tracked game windows and the holds.
  M68TrackedWindow tracked[kM68Tracked];
  int32_t track_depth;
  int32_t track_slot[kM68Tracked];
  int32_t shown_tracked;
  M68Canvas frozen_canvas;
  int32_t frozen_valid, frozen_full_screen;
  uint16_t frozen_window;
  M68Canvas preplay_snapshot;
  int32_t preplay_snapshot_valid, show_preplay_snapshot, tracked_window_shows_snapshot;
  int32_t map_open_depth;
  int32_t load_hold;
  uint32_t load_world_serial, load_view_serial;
  int32_t briefing_hold;
  int32_t scene_end_hold;
  uint16_t scene_end_window;
  int32_t scene_call_returned;
  uint16_t preplay_window, preplay_gone_window;
  uint16_t list_dialog, list_dialog_owner;
  M68InputState input;
};

// The edition's core (never null for a record of m68_edition).
M68Core* m68_core(M68Edition* edition);

// Opens the edition source through the reader and initialises every module; 1, or 0 with the
// reason in the status text and everything released.
int32_t m68_init(M68Edition* edition, M68ReadRoutine read, void* context);
void m68_release(M68Edition* edition);
void m68_reset(M68Edition* edition);
void m68_on_message(M68Edition* edition, const WindowEvent* event);
void m68_on_call(M68Edition* edition, const CallEvent* event);
// Chooses the scene for the core time; m68_frame_at for a presentation time (the event handlers').
void m68_frame(M68Edition* edition, uint64_t core_us);
void m68_frame_at(M68Edition* edition, uint64_t t);
void m68_invalidate(M68Edition* edition, const Rect* damage);
Surface* m68_surface(M68Edition* edition);
Surface* m68_surface_dirty(M68Edition* edition, Rect* out);
int32_t m68_picture(M68Edition* edition, uint8_t** pixels, int32_t* width, int32_t* height, uint8_t* palette);
int32_t m68_pointer_image(M68Edition* edition, PointerImage* out, int32_t* changed);
uint8_t m68_scene_kind(M68Edition* edition);
int32_t m68_in_play(M68Edition* edition);
int32_t m68_available(M68Edition* edition, const char** reason);

// The canvas of a scene number, null when it has none now or the number is outside 1 to 20.
M68Canvas* m68_scene_canvas(M68Edition* edition, int32_t scene);
// 1 for the opening calls of the game screens after whose entry the scene is chosen at once.
int32_t m68_is_scene_call(uint16_t hook);

// Tracked windows and holds.
int32_t m68_tracked_window_index(M68Edition* edition);
void m68_untrack_window(M68Edition* edition, int32_t record);
void m68_settle_tracked_window(M68Edition* edition, int32_t record, uint64_t t);
int32_t m68_call_ends_tracking(M68Edition* edition, const CallEvent* event);
int32_t m68_dialog_is_tracked(uint32_t return_address, uint16_t dialog_id);
void m68_freeze_canvas(M68Edition* edition, M68Canvas* source, uint16_t window);
void m68_snapshot_preplay(M68Edition* edition);
int32_t m68_game_window_shown(M68Edition* edition);
int32_t m68_preplay_window_active(M68Edition* edition);
uint32_t m68_canvas_full_screen(M68Edition* edition, const M68Canvas* canvas);
// The core's side of window events and named calls (called by the routing).
void m68_track_window_event(M68Edition* edition, const WindowEvent* event);
void m68_track_window_event_after(M68Edition* edition, const WindowEvent* event);
void m68_track_call(M68Edition* edition, const CallEvent* event, int32_t title_load);

// Queries.
int32_t m68_current_scene(M68Edition* edition);
int32_t m68_window_scene_shown(M68Edition* edition);
int32_t m68_scene_full_screen(M68Edition* edition);
int32_t m68_scene_rect(M68Edition* edition, Rect* out);
int32_t m68_map_panel_rects(M68Edition* edition, Rect* out);
const char* m68_status_text(M68Edition* edition);
const char* m68_st_status_text(M68Edition* edition);
// The input translation's services. An event prepared for scene n's input entry: 0 when it is not
// for the scene (or a pointer is null), else 1 with out a copy, a point of the shown scene mapped
// into its canvas, a move or release elsewhere marked as outside (tag 0, character 1).
int32_t m68_scene_event(M68Edition* edition, int32_t scene, const InputEvent* in, InputEvent* out);
// The title list while the title menu shows, the setup's list while its list is active, else null.
M68MenuList* m68_scene_menu_list(M68Edition* edition);
void m68_list_highlight(M68Edition* edition, int32_t item);
int32_t m68_list_current(M68Edition* edition);
// The player skipped the intro or the Birth story (whichever shows).
void m68_story_skip_mark(M68Edition* edition);
GamePhaseRecord* m68_phase_record(M68Edition* edition);

// The two presentation records ("amiga", "atarist").
const PresentationOps* m68_presentation(int32_t edition);
