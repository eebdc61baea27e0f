// The custom-world screen of one DOS engine instance: while the game's own custom-world dialog
// runs underneath, CUSTOM.PIC with one box per question added as the player answers, each box
// highlighting the game's current answer read back from g_worldParams; and, while the game's help
// note is open, the DOS help page of the current question from HELP.TXT over a saved copy of the
// screen. The title module drives it; the input routing asks its row, choices and controls.
#pragma once
#include <cstdint>

#include "dos/core/draw/dos_menu.h"
#include "dos/core/seq/dos_seq.h"

struct DosEngine;
struct DosTitleState;
struct WindowEvent;

inline constexpr int32_t kDosCustomRows = 4;
inline constexpr int32_t kDosCustomLines = 6;
inline constexpr int32_t kDosCustomTextBytes = 160;
inline constexpr int32_t kDosCustomChoices = 3;
inline constexpr int32_t kDosCustomKeyBytes = 24;
inline constexpr int32_t kDosCustomHelpBytes = 2048;
inline constexpr int32_t kDosCustomPageBytes = 640 * 400;  // the largest front page, PC-98's

// The states of DosCustomState::state.
enum : uint8_t {
  kDosCustomClosed = 0,
  kDosCustomIntro = 1,
  kDosCustomChoosing = 2,
  kDosCustomHelp = 3,
  kDosCustomEnded = 4,
  kDosCustomOpened = 5,
};

struct DosCustomRow {
  DosMenu box;  // first: the input routing takes the record as its menu
  char text[kDosCustomTextBytes];  // the lines, each with its NUL, one after another
  const char* lines[kDosCustomLines];
  int32_t line_count;
  uint8_t choices[kDosCustomChoices];  // answer k of question r: 4 r + k
  int32_t choice_count;
  uint8_t drawn;
};

struct DosCustomState {
  uint8_t state;
  int8_t row;  // the current question 0-3, 4 past the last; -1 closed or only opened
  uint16_t dialog;
  uint16_t help_dialog;
  uint16_t help_tried;  // the help note the help page was last tried for
  int16_t values[kDosCustomRows];  // the game's answers 0-2, -1 unreadable or out of range
  uint8_t read_failed;
  DosCustomRow rows[kDosCustomRows];
  uint8_t saved_page[kDosCustomPageBytes];
  int32_t saved_bytes;
  char help_key[kDosCustomKeyBytes];
  char help_text[kDosCustomHelpBytes];
  DosSequencePlayer player;
  DosStepObserver observer;
  void* observer_data;
};

// ---- the entries the title module calls
void dos_custom_reset(DosEngine* engine);
void dos_custom_set_observer(DosEngine* engine, DosStepObserver observer, void* data);
// The game has entered its custom-world dialog from the title menu.
void dos_custom_open(DosEngine* engine);
// The game's dialog is made: the title record holds its handle (0 for a dialog of another template).
void dos_custom_start(DosEngine* engine, const DosTitleState* title, uint64_t time);
void dos_custom_frame(DosEngine* engine, uint64_t time);
// The update after every game call and window event (reread 1) and every frame advance (0).
void dos_custom_end(DosEngine* engine, const DosTitleState* title, uint64_t time, int32_t reread);
void dos_custom_message(DosEngine* engine, const WindowEvent* event);
void dos_custom_abandon(DosEngine* engine, uint64_t time);

// ---- the input routing's operation and questions (dos/leader/dos_leader.h declares the rest)
// The next question's box: 1 in the choosing state with a question 0-3, else 0.
int32_t dos_custom_next(DosEngine* engine, uint64_t time);
int32_t dos_custom_busy(const DosEngine* engine);
// The current row's choice numbers and their count while its box stands, else none (count 0).
const uint8_t* dos_custom_row_choices(const DosEngine* engine, int32_t* count);
uint16_t dos_custom_help_window(const DosEngine* engine);
// The game dialog's child with that control id while the screen is open, else 0.
uint16_t dos_custom_control(const DosEngine* engine, uint16_t id);

// ---- the screen's own routines
void dos_custom_read_params(DosEngine* engine);
int32_t dos_custom_intro_step(DosSequencePlayer* player, int32_t reason);
void dos_custom_box(DosEngine* engine, int32_t row, uint64_t time);
// 1 with the help page shown.
int32_t dos_custom_help(DosEngine* engine, uint64_t time);
// The help key: the prefix as it stands and the name in capitals; 0 when it would pass 23 characters.
int32_t dos_custom_help_key(const uint8_t* prefix, uint32_t prefix_length, const uint8_t* name, uint32_t name_length,
                            char out[kDosCustomKeyBytes]);
// A question's text into the row: its lines (up to 6, each ended by LF) and its choice numbers.
void dos_custom_split(DosCustomRow* row, int32_t question, const uint8_t* text, uint32_t length);
void dos_custom_save_page(DosEngine* engine);
void dos_custom_restore_page(DosEngine* engine);
