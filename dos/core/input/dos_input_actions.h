// Acting on a chosen input rule: the dispatcher with its eight actions and six selections, the plan
// runner whose first part is written at once and whose later parts wait in the expected-input
// script, the eighteen plan steps with their emitters and menu paths, and the answer plans of the
// replica dialogs, the Qorlexicon, the city screen and the setup lists. Nothing is allocated: a
// part is built in a fixed buffer and copied out.
#pragma once
#include <cstdint>

#include "host/host_input.h"

struct DosEngine;
struct DosInputContext;
struct DosInputRule;
struct DosPlanElement;
struct DosPressRecord;
struct DosEventClass;

// The engine's problems the routing counts (dos_data_count).
inline constexpr int32_t kDosProblemAdapt = 25;       // a rule that cannot be carried out
inline constexpr int32_t kDosProblemPend = 26;        // a plan or its room failed, a deferral refused
inline constexpr int32_t kDosProblemPair = 27;        // a release without its press
inline constexpr int32_t kDosProblemPendCancel = 28;  // a script ended other than by the player

inline constexpr int32_t kDosPlanPartsMax = 6;
inline constexpr int32_t kDosPlanPartSteps = 4;
// A part is built here before it is copied out; more than 8 of it never goes at once.
inline constexpr int32_t kDosPlanBuffer = 12;
inline constexpr int32_t kDosPlanPartEventsMax = 8;

struct DosPlanStep {
  uint8_t code;       // 1-18
  int16_t value;      // the rule value, the same for every step of the plan
  InputEvent event;   // step 1: the routed event; else zero
};

struct DosPlanPart {
  uint8_t wait;             // 0 now, 1-8 a wait condition of the script
  int16_t wait_argument;
  uint16_t wait_argument2;  // compared by condition 1 on a setup menu; the plan runner leaves it 0
  uint8_t step_count;       // 1-4
  DosPlanStep steps[kDosPlanPartSteps];
};

// What a replica dialog or the Qorlexicon answers an input; cleared before the call. (The city
// screen answers with its own DosCityAnswer.)
struct DosDialogAnswer {
  uint8_t type;
  uint8_t character;  // spare
  int16_t value;      // the plan value
  uint16_t handle;    // a core window
  uint8_t flag;       // spare
};

// One control of the core dialog as the script clicks or presses it.
struct DosScriptItem {
  uint8_t pointer;  // 1 a click at (x, y), else the key pressed
  int16_t x, y;
  uint16_t key, scan;
};

// The rule for the context and classes, carried out; the number of events written for the core.
int32_t dos_rule_execute(DosEngine* engine, const InputEvent* event, const DosEventClass* cls,
                         const DosInputContext* context, uint64_t time, DosPressRecord* record, InputEvent* out,
                         int32_t room);
// The highlight change that follows a rule carried out.
void dos_rule_select(DosEngine* engine, const DosInputRule* rule, const DosEventClass* cls,
                     const DosInputContext* context, const InputEvent* event, uint64_t time);

// The plan's first part written now (when it waits for nothing) and the rest handed to the script;
// events written or -1. passes: some step hands the routed event on.
int32_t dos_plan_run(DosEngine* engine, const DosInputRule* rule, const DosPlanElement* elements, int32_t count,
                     int32_t value, const InputEvent* event, uint64_t time, InputEvent* out, int32_t room,
                     int32_t* passes);
int32_t dos_rule_run_plan(DosEngine* engine, const DosInputRule* rule, int32_t value, const InputEvent* event,
                          uint64_t time, InputEvent* out, int32_t room, int32_t* passes);
// The events of one part, or -1.
int32_t dos_plan_part_events(DosEngine* engine, const DosPlanPart* part, InputEvent* out, int32_t room);

// Emitters: each writes at index i of out (room entries in all) and returns the next index, or -1
// when the room is short.
int32_t dos_emit_click(InputEvent* out, int32_t i, int32_t room, int32_t x, int32_t y);
int32_t dos_emit_key_press(InputEvent* out, int32_t i, int32_t room, uint16_t key, uint16_t scan, uint16_t character);
int32_t dos_emit_alt_press(InputEvent* out, int32_t i, int32_t room);
int32_t dos_emit_ctrl_char(InputEvent* out, int32_t i, int32_t room, int32_t character);
// The core menu bar's mnemonic path to the command, with Alt around its first letter unless the
// core holds Alt already.
int32_t dos_emit_menu_path(DosEngine* engine, InputEvent* out, int32_t i, int32_t room, int32_t command);
// The same path but its last letter, which opens again the drop-down holding the command.
int32_t dos_emit_menu_reopen(DosEngine* engine, InputEvent* out, int32_t i, int32_t room, int32_t command);
// Scan-code set 1 of a letter (either case) or a digit; 0 for anything else.
uint16_t dos_scan_code(int32_t character);

void dos_rdlg_pass_event(DosEngine* engine, const InputEvent* event, const DosEventClass* cls,
                         const DosInputContext* context, DosDialogAnswer* answer);
int32_t dos_rdlg_answer_plan(DosEngine* engine, const DosDialogAnswer* answer, const DosInputRule* rule,
                             const InputEvent* event, uint64_t time, InputEvent* out, int32_t room, int32_t* passes);
int32_t dos_city_action(DosEngine* engine, const InputEvent* event, uint64_t time, const DosInputContext* context,
                        InputEvent* out, int32_t room, int32_t* re_evaluate, int32_t* pass);
// What the engine makes of a city screen's answer to the event: a character, a click through the
// context's target window, Escape or the closing key passed on; -1 for an answer it cannot carry out.
struct DosCityAnswer;
int32_t dos_city_answer_input(DosEngine* engine, const DosCityAnswer* answer, const InputEvent* event,
                              const DosInputContext* context, InputEvent* out, int32_t room, int32_t* pass);
// -1 when the case does not apply and the caller does its own default.
int32_t dos_setup_list_action(DosEngine* engine, const InputEvent* event, int32_t action,
                              const DosInputContext* context, InputEvent* out, int32_t room);
