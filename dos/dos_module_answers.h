// What the input routing's tests script of the screen modules, installed on an instance by
// tests/support/dos_modules_double.h (DosEngine::answers): the calls of the modules' input operations,
// and what the replica dialogs answer for a layer or window their module holds no replica for. A
// running program installs none and is answered "nothing shows" (there is no replica to answer for).
#pragma once
#include <climits>
#include <cstdint>

#include "dos/core/input/dos_input_actions.h"
#include "host/host_input.h"

struct DosMenu;

// The title module's record of the game's way from its intro through the title menu and the new-game
// setup to play (dos/play/dos_title_module.h keeps it, one per instance).
struct DosTitleState {
  uint8_t state;            // 0-9: 1 the intro movie, 2 the title menu, 7 the Birth, 8 the setup, 9 in play
  uint8_t in_menu;          // between the entry and the exit of any MenuZ
  uint8_t menu_polling;     // that MenuZ has asked IsKeyPending
  uint8_t menu_kind;        // 1 the title menu, 2 a setup menu, 3 any other
  int8_t menu_row;          // the game's highlighted row, -1 not read
  uint8_t menu_item_count;  // controls 500-520 made during the MenuZ, stops at 255
  uint16_t menu_owner;      // parent of the first control 400 or 500-520 made during the MenuZ
  uint8_t setup_kind;       // 0-4
  uint8_t world_creating;
  uint8_t world_created;
  int8_t title_choice;      // -1 none
  uint16_t intro_dialog;    // the intro dialog (template 148), 0 none
  uint64_t state_time;
  uint32_t key_polls;       // IsKeyPending inside MenuZ
  int8_t setup_choice_flag; // -1 none
  uint8_t setup_menu_result;
  uint8_t setup_menu_kind;
  uint8_t text_input_active;
  uint16_t text_input_result;
  uint16_t load_result;
  uint16_t custom_dialog;   // template 143
  uint16_t setup_dialog_1;  // template 144
  uint16_t setup_dialog_2;  // template 151
  uint16_t text_control;    // control 450, the leader's name
  uint8_t text_control_focused;
  uint64_t text_control_events;
  uint64_t text_control_event_time;
  uint64_t setup_menu_count;
};

// One call of a module's input operation: its name and its first arguments.
struct DosModuleCall {
  const char* routine;
  int32_t args[4];
};
inline constexpr int32_t kDosModuleCallsMax = 16;
inline constexpr int32_t kDosScriptItemsMax = 16;

struct DosModuleAnswers {
  // menus: the replica dialogs, by layer 1 and 2
  uint8_t dialog_type[3];
  uint16_t dialog_window[3];
  uint8_t dialog_ready[3];
  int32_t dialog_row, dialog_item;  // under every point, row -1 none
  // What the routing last asked a module to select, until the modules keep their own highlights:
  // 1 a replica dialog, 2 a DOS box, 4 the title menu; 0 nothing (the setup pages keep their own).
  int32_t selected_by;
  uint16_t selected_window;
  int32_t selected_item;
  // What the routing asked of the modules' input operations, in order, the first 16 kept: the
  // replica dialogs' without a replica and STAND-IN(dos) the two services no design gives yet, the
  // leader box's note (dos_leader_note_box) and the custom-world screen's key (dos_custom_key).
  DosModuleCall calls[kDosModuleCallsMax];
  int32_t call_count;
  // menus: the replica dialogs' answer to an input, their script items and probe facts, the focused
  // control's centre and the choice box's place
  DosDialogAnswer dialog_answer;
  DosScriptItem script_items[kDosScriptItemsMax];
  int32_t script_item_count;
  uint8_t focus_centre_known;
  int16_t focus_centre_x, focus_centre_y;
  uint8_t choice_box_known;
  int16_t choice_box_x, choice_box_y;
};

// Notes the call in an installed record while there is room.
inline void dos_module_note(DosModuleAnswers* answers, const char* routine, int32_t a = 0, int32_t b = 0,
                            int32_t c = 0, int32_t d = 0) {
  if (answers == nullptr || answers->call_count >= kDosModuleCallsMax) return;
  answers->calls[answers->call_count++] = DosModuleCall{routine, {a, b, c, d}};
}

inline void dos_module_answers_clear(DosModuleAnswers* answers) {
  *answers = DosModuleAnswers{};
  answers->dialog_row = -1;
  answers->dialog_item = -1;
}

// The installed record, or the one of "nothing shows" a running program is answered from.
inline const DosModuleAnswers& dos_module_answers_of(const DosModuleAnswers* installed) {
  static const DosModuleAnswers nothing_shows = [] {
    DosModuleAnswers a;
    dos_module_answers_clear(&a);
    return a;
  }();
  return installed != nullptr ? *installed : nothing_shows;
}
