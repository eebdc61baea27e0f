// The title module: follows the game from RunIntroAndTitleMenu to play through the watched calls
// and window events, keeps DosTitleState, runs the intro and Birth players and hands the game one
// Escape per Birth. One DosTitleModule per instance (DosEngine::title).
#pragma once
#include <cstdint>

#include "dos/core/draw/dos_menu.h"
#include "dos/core/seq/dos_seq.h"
#include "dos/draw/dos_palette.h"
#include "dos/dos_module_answers.h"
#include "dos/play/dos_birth.h"
#include "dos/play/dos_intro.h"

struct CallEvent;
struct DosEngine;
struct InputEvent;
struct WindowEvent;

inline constexpr int32_t kDosTitleWatches = 22;
inline constexpr int32_t kDosTitleControls = 8;
inline constexpr int32_t kDosTitleMilestones = 16;
// The problems the module counts (dos_data_count).
inline constexpr int32_t kDosTitleProblem = 22;
inline constexpr int32_t kDosTitleEscapeNote = 24;

struct DosTitleWatch {
  uint16_t probe;
  uint32_t return_address;  // seg:off after the call
};
// The game's calls the module follows, by number.
extern const DosTitleWatch kDosTitleWatchTable[kDosTitleWatches];

struct DosTitleControl {
  uint16_t handle;
  uint16_t parent;
  uint8_t enabled;
};

using DosTitleMilestone = void (*)(void* data, uint32_t value, uint64_t time);
struct DosTitleMilestones {
  uint32_t values[kDosTitleMilestones];
  int32_t count;
  int32_t next;
  DosTitleMilestone callback;
  void* data;
};

// Replace reading the game's AX at call exits, and g_menuSelection.
struct DosTitleReaders {
  uint16_t (*result)();
  int32_t (*row)(int16_t* out);  // 1 when read
};

inline constexpr int32_t kDosTitleMenuLines = 16;
inline constexpr int32_t kDosTitleMenuText = 192;

// The title menu replica: its box, its lines, and the title picture kept while the game's dialogs
// draw over it.
struct DosTitleMenu {
  uint8_t menu_state;  // 0 no box, 1 up and following the game, 2 a row chosen, 3 waiting for the script
  uint8_t box_done;
  int8_t current_row;
  uint8_t box_pending;
  DosMenu menu;
  int32_t line_count;
  char text[kDosTitleMenuText];
  const char* lines[kDosTitleMenuLines];
  uint8_t picture_saved;
  uint8_t picture[320 * 200];
  DosPalette palette;
  int32_t generation_mark;
};

struct DosTitleModule {
  DosTitleState record;
  uint8_t intro_active;
  uint8_t birth_active;
  uint8_t setup_started;
  DosSequencePlayer intro_player;
  DosIntroData intro_data;  // the intro player's work area
  DosSequencePlayer birth_player;
  DosSequencePlayer birth_player2;
  DosBirthData birth_data;
  int16_t watch_site[kDosTitleWatches];
  uint8_t watch_usable[kDosTitleWatches];
  uint32_t watch_missing;
  uint16_t last_dialog;
  uint16_t last_template;
  DosTitleControl controls[kDosTitleControls];
  int32_t control_count;
  uint8_t intro_dialog_opening;
  uint8_t load_filled;
  int8_t last_title_choice;
  uint8_t picture_kept;
  uint8_t setup_unsettled;
  uint8_t last_setup_is_menu;  // the last setup result came from a MenuZ, else from the text input
  uint64_t title_step_time;
  uint32_t title_step_count;
  uint8_t keys_enabled;
  uint8_t keys_done;
  uint8_t game_skip_seen;
  uint32_t press_count;
  uint32_t press_mark;
  uint32_t keys_sent_count;
  DosStepObserver observer;
  void* observer_data;
  uint8_t readers_set;
  DosTitleReaders readers;
  int32_t (*shown_check)();
  int32_t (*shown_check2)();
  void (*key_note)(void* data, void* caller);
  void* key_note_data;
  DosTitleMilestones milestones[2];  // A the intro player, B the main Birth player
  DosTitleMenu title_menu;
  // The TITLE_MENU text, replaceable; the DOS data's table by default.
  const uint8_t* (*menu_text)(uint32_t* length);
};

DosTitleModule* dos_title_module(DosEngine* engine);
DosTitleState* dos_title_record(DosEngine* engine);
// 1 when the event is the watched call n.
int32_t dos_title_matches(const DosEngine* engine, const CallEvent* event, int32_t n);

// Frames of the instance since the intro player's start, and the time of frame n from a start.
uint32_t dos_title_frames(const DosEngine* engine, uint64_t time);
uint64_t dos_title_frame_time(const DosEngine* engine, uint64_t start, uint32_t n);

DosSequencePlayer* dos_birth_player(DosEngine* engine);
DosSequencePlayer* dos_birth_player2(DosEngine* engine);
int32_t dos_title_intro_active(const DosEngine* engine);
int32_t dos_title_birth_active(const DosEngine* engine);
int32_t dos_title_intro_opening(const DosEngine* engine);
int32_t dos_title_last_choice(const DosEngine* engine);
int32_t dos_title_birth_waiting(const DosEngine* engine);

// Hands each report to the engine observer set with dos_set_step_observer; keeps the intro's
// "title" step's time and count. data is the engine.
void dos_step_forward(void* engine, const DosStepReport* report);
void dos_set_step_observer(DosEngine* engine, DosStepObserver observer, void* data);
int32_t dos_title_set_reader(DosEngine* engine, const DosTitleReaders* readers);
void dos_title_set_shown_check(DosEngine* engine, int32_t (*check)());
void dos_title_set_shown_check2(DosEngine* engine, int32_t (*check)());
void dos_title_set_key_note(DosEngine* engine, void (*note)(void* data, void* caller), void* data);
// At most 16 frame numbers kept ascending, equal ones in their order; the last stored, 0 cleared.
uint32_t dos_title_set_milestones(DosEngine* engine, const uint32_t* frames, int32_t count, DosTitleMilestone callback,
                                  void* data);
uint32_t dos_birth_set_milestones(DosEngine* engine, const uint32_t* frames, int32_t count, DosTitleMilestone callback,
                                  void* data);
void dos_title_set_state(DosEngine* engine, uint8_t state, uint64_t time);
int32_t dos_title_expect_state(DosEngine* engine, uint8_t state, uint64_t time);
void dos_title_set_intro_active(DosEngine* engine, int32_t on);
void dos_title_set_birth_active(DosEngine* engine, int32_t on);
void dos_title_abandon(DosEngine* engine, uint64_t time);
void dos_title_leave(DosEngine* engine, uint64_t time);
uint32_t dos_title_keys_sent(const DosEngine* engine);
int32_t dos_title_keys_enabled(const DosEngine* engine);
uint32_t dos_title_watch_missing(const DosEngine* engine);
uint32_t dos_title_press_count(const DosEngine* engine);
// Slot 5 with the caller's data: 0 or the two events of one Escape.
int32_t dos_title_escape(DosEngine* engine, InputEvent* out, int32_t capacity, void* caller);

// The instance's intro player's answers (dos_intro.h).
int32_t dos_intro_title_shown(const DosEngine* engine);
// 1 when the intro player plays one of the intro step routines, so that its replica can stand in for
// the game's intro screens.
int32_t dos_intro_replicable(const DosEngine* engine);
int32_t dos_intro_preselect(const DosEngine* engine);
// 1 when the main Birth player plays a Birth step routine, so that its replica can stand in for
// the game's Birth screens.
int32_t dos_birth_replicable(const DosEngine* engine);
// The setup pages' report callback: a report of kind 2 counted in frames since the main Birth
// player's start, handed to the engine observer. data is the engine.
void dos_title_setup_report(void* engine, const char* name, const char* place, int32_t value, uint64_t time);

// The engine parts, and the module's own steps the parts and the advance run.
void dos_title_reset(DosEngine* engine);
void dos_title_call(DosEngine* engine, const CallEvent* event);
void dos_title_message(DosEngine* engine, const WindowEvent* event);
void dos_title_update_screens(DosEngine* engine);
void dos_title_birth_check(DosEngine* engine);
void dos_title_setup_step(DosEngine* engine, uint64_t time, int32_t phase);

// The title menu replica's steps the state machine runs (dos_title_menu.cpp).
void dos_title_menu_clear(DosEngine* engine);
void dos_title_box_check(DosEngine* engine);
void dos_title_menu_mirror(DosEngine* engine, uint64_t time);
void dos_title_menu_choice(DosEngine* engine, uint64_t time);
void dos_title_menu_reopen(DosEngine* engine, uint64_t time);
void dos_title_load_fill(DosEngine* engine, uint64_t time);
void dos_title_picture_save(DosEngine* engine);
void dos_title_picture_draw(DosEngine* engine, uint64_t time);
void dos_title_menu_show(DosEngine* engine, int32_t row, uint8_t state, const char* name, const char* place,
                         uint32_t count, uint64_t time);
