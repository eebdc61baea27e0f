// PresentationOps: the fifteen routine slots (and their context) by which the controller drives a graphics style,
// then what the controller asks of a style instead of naming it (its own input and saved-game screen),
// the graphics kinds that name the styles, the screen kinds stamped into input events and the
// pointer image a presentation hands out. Every presentation provides one static record.
#pragma once
#include <cstdint>

#include "present/pres_surface.h"

struct WindowEvent;
struct CallEvent;
struct InputEvent;

// 0x00RRGGBB, row after row.
struct PointerImage {
  uint32_t* pixels;
  int32_t width;
  int32_t height;
  int32_t hot_x;
  int32_t hot_y;
};

// Any routine slot may be null; the controller then does what its comment says. Every slot is
// handed the record's context first, so one set of routines serves every instance of a look.
struct PresentationOps {
  const char* name = nullptr;                                                // names the record
  int32_t (*available)(void* context, const char** reason) = nullptr;        // null: never registered
  void (*reset)(void* context) = nullptr;                                    // null: nothing
  void (*on_window_event)(void* context, const WindowEvent* event) = nullptr;  // null: no window listener
  void (*on_call)(void* context, const CallEvent* event) = nullptr;            // null: no call listener
  void (*invalidate)(void* context, const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                     const Rect* damage) = nullptr;                           // null: skipped
  void (*frame)(void* context, uint64_t virtual_us) = nullptr;                // null: skipped
  int32_t (*follows_core_frames)(void* context) = nullptr;                    // never null in the active record
  Surface* (*surface_with_damage)(void* context, Rect* damage) = nullptr;     // never null in the active record
  Surface* (*surface)(void* context) = nullptr;                               // never null in the active record
  int32_t (*pointer_image)(void* context, PointerImage* out, int32_t* changed) = nullptr;  // never null when active
  int32_t (*picture)(void* context, uint8_t** pixels, int32_t* width, int32_t* height,
                     uint8_t* palette) = nullptr;                             // null: 0
  uint8_t (*screen_kind)(void* context) = nullptr;                            // null: 0
  int32_t (*keep_native_aspect)(void* context) = nullptr;                     // null: 0
  int32_t (*in_gameplay)(void* context) = nullptr;                            // null: 0
  void* context = nullptr;  // the instance the slots serve; the controller only passes it on

  // Input a style translates itself: events whose target is its input_target go to translate_input,
  // and while wants_input says so, any event does. Idle input is polled in rising idle_turn.
  uint8_t input_target = 0;  // 0: no target of its own
  uint8_t idle_turn = 0;
  int32_t (*wants_input)(void* context, const InputEvent* event) = nullptr;  // null: 0
  int32_t (*translate_input)(void* context, const InputEvent* event, InputEvent* out,
                             int32_t capacity) = nullptr;                    // null: 0 events
  int32_t (*poll_input)(void* context, InputEvent* out, int32_t capacity) = nullptr;  // null: 0 events
  // The style's own saved-game screen. saves_open opens it when the game's saved-game state is the
  // one given (1: opened); saves_event is null where the screen is the DOS picker, which takes the
  // picker's commands; saves_stays says whether the screen goes on while its record is in force.
  int32_t (*saves_open)(void* context, int32_t state) = nullptr;           // null: never opens
  int32_t (*saves_event)(void* context, const InputEvent* event, char* name) = nullptr;
  int32_t (*saves_wants_key)(void* context, const InputEvent* event) = nullptr;  // null: 0
  void (*saves_close)(void* context) = nullptr;                            // null: nothing
  int32_t (*saves_stays)(void* context) = nullptr;                         // null: 1
  // 1 while the style's picture stands where the game's windows are, so the host's input is the
  // presentation's to route (null: 0).
  int32_t (*holds_input)(void* context) = nullptr;
  // 1 while the style shows a screen of its own that fills the window in place of the game's
  // (a full-screen scene, the Modern startup's screens), which the layout frames alone (null: 0).
  int32_t (*own_screen_shown)(void* context) = nullptr;
  // 1: the style's picture is the game's own windows, which the Modern compositor draws over, the
  // host's frame hold keeps and the click regions map (0: a picture the style draws itself).
  uint8_t shows_game_windows = 0;
  // 1: the style hears every call and window event while another style is shown (0: those that
  // only redraw rest until it is shown again).
  uint8_t listens_when_hidden = 0;
  // 1: the style draws the birth sequence, so while it runs the style keeps its full frame rate
  // and hears AdvanceMovie though another style is shown.
  uint8_t draws_birth_sequence = 0;
  // 1: the style's picture is the shown DOS instance's, so choosing another instance counts as a
  // switch of style, stepping through the styles passes the enabled instances first, and the
  // instances' input handlers take input.
  uint8_t shows_dos_instances = 0;
  // 1: on its screen kinds 0 and 2 the style's picture is the game's screen drawn again, which the
  // popup and tool magnifiers and the host's native-window list work on while it has the size of
  // the Windows style's picture.
  uint8_t redraws_game_screen = 0;
  // The screen kind on which the style magnifies the game's popups itself through the layout (0
  // none; a style with play_scene_rect does so while its scene in play has a picture).
  uint8_t own_popup_screen = 0;
  // 1: the style has a window mode, which lays the scene in play out beside the map's panels.
  uint8_t scene_in_window = 0;
  // The look of the panels' captions in the window mode (1 or 2; 0 none).
  uint8_t caption_style = 0;
  // The scene shown while the game is in play; 0 outside play or while none is (null: 0).
  int32_t (*play_scene)(void* context) = nullptr;
  // In play, where the shown scene's picture lies (1 in its canvas, 2 in its backdrop); 0 none or
  // outside play (null: 0).
  int32_t (*play_scene_rect)(void* context, Rect* out) = nullptr;
  // In play, the map's small-map and status panels (two rectangles out): 1, or 0 outside play
  // (null: 0).
  int32_t (*play_panel_rects)(void* context, Rect* out) = nullptr;
  // The panels' four caption colours (0x00RRGGBB out), 0 when the style has none (null: 0).
  int32_t (*panel_colours)(void* context, uint32_t* colours) = nullptr;
};

enum PresKind : int32_t {
  kKindWindows = 0,
  kKindDos = 1,
  kKindAmiga = 2,
  kKindAtarist = 3,
  kKindSnes = 4,
  kKindModern = 5,
};
inline constexpr int32_t kPresRegistrySize = 5;

enum PresScreenKind : uint8_t {
  kScreenGame = 0,
  kScreenDosWhole = 1,
  kScreenDosOverGame = 2,
  kScreenAmiga = 5,
  kScreenAtarist = 6,
  kScreenSnes = 7,
  kScreenModernStartup = 8,
};
