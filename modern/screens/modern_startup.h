// The Modern startup's state machine: which of its own full-screen views replaces the game's
// intro, title, Birth, setup and briefing screens, when each starts and ends, its own clock, the
// 1280 x 800 canvas with its dirty rectangle and the redraw of the view shown. The game keeps
// running underneath; the startup follows it through a phase record of its own, fed with the
// same call and window events as the 68000 editions' tracker. Main thread only.
#pragma once
#include <cstdint>

#include "m68/m68_routines.h"
#include "modern/screens/modern_saves.h"
#include "modern/screens/modern_startup_fame.h"
#include "modern/screens/modern_startup_input.h"
#include "modern/screens/modern_startup_kit.h"
#include "present/pres_ops.h"
#include "present/pres_surface.h"

struct CallEvent;
struct WindowEvent;

enum ModernStartupView : int32_t {
  kStartupViewGame = 0,
  kStartupViewBlack = 1,
  kStartupViewIntro = 2,
  kStartupViewMenu = 3,
  kStartupViewBirth = 4,
  kStartupViewPage = 5,
  kStartupViewBrief = 6,
  kStartupViewHold = 7,
  kStartupViewCustom = 8,
  kStartupViewFame = 9,
  kStartupViewSlots = 10,
  kStartupViewCount = 11,
};

// The intro runs 4389 ticks of 1/60 s; the last picture is held 3 s after the title or setup.
inline constexpr uint64_t kStartupIntroTicks = 4389;
inline constexpr uint64_t kStartupHoldMs = 3000;
inline constexpr uint64_t kStartupCaretMs = 530;
inline constexpr int32_t kStartupStatusBytes = 320;

struct ModernStartupState {
  // The game's phase as the startup follows it.
  GamePhaseRecord phase;

  // The canvas (made on first use); its own dirty rectangle is the surface's.
  Surface canvas;
  int32_t canvas_made;

  int32_t view;           // the view drawn last (ModernStartupView)
  int32_t chosen_view;    // what the last step chose, the hold included
  int32_t shown;          // the startup's picture replaces the game's
  int32_t shown_changed;  // for the controller, read and cleared
  int32_t drawn;          // the shown flag changed or a render left damage since the last ask
  int32_t pointer_hidden; // the pointer answer given last

  // The startup's own clock, in milliseconds.
  uint64_t now_ms;
  int32_t intro_started;
  int32_t intro_done;
  uint64_t intro_start_ms;
  uint64_t birth_key;  // the phase record's mark of the Birth movie's start
  uint64_t birth_start_ms;
  uint64_t last_birth_tick;
  int32_t last_intro_tick;
  uint64_t hold_deadline_ms;
  int32_t caret_phase_drawn;

  // The post-load hold: a game chosen for loading keeps the last picture up for a while.
  int32_t post_load_hold;
  uint64_t post_load_start_ms;

  // The menu's picture as the view left it: the Birth's fade starts from it. Owned, made on need.
  uint32_t* saved_menu;

  // Title menu.
  int32_t menu_highlight;       // 0..5
  int32_t menu_last_selection;  // -1 none

  // Setup page.
  uint32_t page_kind;
  int32_t page_highlight;
  int32_t page_last_selection;  // -1 none
  uint64_t page_refresh_ms;
  int32_t page_synced;
  int32_t page_count;
  int32_t page_competition;
  int32_t page_difficulty;
  int32_t page_tribe;
  int32_t page_custom;
  uint32_t page_name[255];
  uint64_t page_name_length;
  uint64_t page_selection_start;
  uint64_t page_selection_end;
  uint64_t page_caret;
  uint64_t page_edit_flags;  // non-zero: the name box is shown active
  uint32_t page_edit_hash;

  // Briefing: the window its text was read for, the text and the tribe of its portrait.
  int16_t brief_window;
  uint32_t brief_text[1023];
  uint64_t brief_length;
  int32_t brief_tribe;

  // The Hall of Fame as last read.
  FameEntry fame[kFameEntries];
  int32_t fame_count;

  // Pointer.
  int32_t pointer_x, pointer_y;  // -1 none
  int32_t hover_item;
  int32_t pressed_button;
  int32_t pressed_inside;
  int32_t pressed_item;
  int32_t last_clicked_item;
  int32_t focus;  // the host window has the keyboard focus
  StartupPointer drawn_pointer;  // what the last redraw was given

  // Customize World and Hall of Fame.
  int32_t custom_choice[4];
  int32_t custom_last_read[4];
  int32_t custom_row;
  int16_t custom_window;
  int16_t fame_window;

  // The saved-game screen is up.
  int32_t slots_up;
  ModernSavesState saves;

  // Pending game input.
  int32_t pending_menu_item;  // -1 none
  int32_t birth_skipped;
  ModernStartupInput input;

  // Something drawn on the current view changed: the next render redraws it.
  int32_t dirty;

  // The 1 x 1 transparent pointer that hides the host's.
  uint32_t hidden_pointer_pixel;
  char status[kStartupStatusBytes];
};

// What the step asks of the world around it: the compositor, the controller and the startup art.
// The program uses the real ones; tests put their own here.
struct ModernStartupServices {
  int32_t (*compose_is_on)();
  int32_t (*compose_ready)();
  int32_t (*active_kind)();
  uint64_t (*now_us)(uint64_t core_us);
  int32_t (*host_focus)();
  int32_t (*frame_due)();
  int32_t (*own_clock_held)();
  int32_t (*art_readiness)();
  int32_t (*art_prepare_step)();
  const char* (*art_message)();
  void (*art_release)();
  // The four world parameters the Customize World view shows; 0 when a word cannot be read.
  int32_t (*read_world_param)(int32_t index, int32_t* value);
};
ModernStartupServices modern_startup_default_services();
extern ModernStartupServices modern_startup_services;

ModernStartupState& modern_startup_state();

// Once per controller advance: the clock, the art's preparation, the view choice and the render.
void modern_startup_step(uint64_t core_us);
// The view for the state's phase record and clock (steps 4 of the step), without changing anything.
int32_t modern_startup_choose_view(const ModernStartupState& s, int32_t readiness, int32_t compose_on);
// Redraws view v when it is due (see the view dispatch) and makes it the current view.
void modern_startup_render(int32_t v);

Surface* modern_startup_surface(Rect* dirty);
Surface* modern_startup_frame();
int32_t modern_startup_active();
int32_t modern_startup_shown_changed();
int32_t modern_startup_take_drawn();
int32_t modern_startup_birth();
int32_t modern_startup_pointer_image(PointerImage* out, int32_t* changed);
const char* modern_startup_view_name();
const char* modern_startup_name_of(int32_t view);
const char* modern_startup_status();
void modern_startup_reset();

// A game chosen for loading on the saved-game screen: the last picture stays up for at most 3 s.
void modern_startup_begin_post_load_hold();

// The controller's listeners: they feed the startup's phase record.
void modern_startup_on_call(const CallEvent& event);
void modern_startup_on_window_event(const WindowEvent& event);

// The views' drawing into the canvas pixels (1280 x 800), one routine per view.
void modern_startup_draw_view(int32_t view, uint32_t* pixels, const StartupPointer& pointer);
