// Dialog descriptions: what the DOS drawing needs to know of each of the core's running menu
// dialogs, collected while the core runs (the dialog call's text and arguments, the text-dialog
// call that led to it and where in the game that was called from, the keyed message text the game
// loaded for it), on stacks of eight, newest last. The module's probe entries feed them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "dos/menus/dos_menu_record.h"

struct DosEngine;

inline constexpr int32_t kDosDescriptions = 8;
inline constexpr int32_t kDosDescriptionText = 512;
inline constexpr int32_t kDosCallSiteRows = 7;
inline constexpr int32_t kDosCapturedText = 1024;

struct DosDialogDescription {
  uint16_t window;  // bound to, 0 unbound
  uint8_t bound;
  uint8_t rebuild;
  uint16_t arg4;
  uint16_t arg5;
  uint8_t row_seen;
  uint8_t row;
  int16_t template_id;  // -1 before binding
  uint8_t answer_kind;
  uint8_t answer_row;  // 255 none
  uint8_t tag;
  uint8_t picture;  // message picture + 1, 0 none
  char text[kDosDescriptionText];
  uint8_t position_given;
  int16_t x;
  int16_t y;
  uint16_t captured_length;  // of the captured message text the text begins with, 0 none
  DosTextCapture capture;
  uint8_t match_kind;
  uint8_t item_count;
  int32_t key_hash;
  uint32_t blank_count;  // of a keyed DOS text and its choices, in the box's font
  int32_t text_width;
};

struct DosTextDialogFrame {
  int16_t site;  // call-site record index, -1 none
  uint8_t consumed;
  uint16_t arg2;
  uint16_t arg3;
  uint32_t return_address;
};

struct DosCallSiteRow {
  int16_t site;
  uint8_t answer_kind;
  uint8_t tag;
};

// The held advisor box's hold as far as the descriptions drive it: armed when a description of
// the advisor's call place binds, ended at the second ShowTextDialog exit once the box is held.
struct DosAdvisorHold {
  uint8_t state;      // 0 none, 1 shown, 2 Enter sent, 3 held
  uint8_t exit_seen;  // a ShowTextDialog exit since the hold began
  uint16_t window;    // the advisor dialog
  uint32_t shown, posted, held, ended;
};

inline constexpr uint16_t kDosAdvisorBoxKey = 0xFF50;

struct DosDescriptionState {
  DosDialogDescription descriptions[kDosDescriptions];
  int32_t count;
  DosTextDialogFrame frames[kDosDescriptions];
  int32_t frame_count;
  DosCallSiteRow call_sites[kDosCallSiteRows];
  DosTextCapture capture;
  char captured[kDosCapturedText];
  int32_t captured_length;
  uint32_t key_polls_seen;
  DosAdvisorHold advisor;
};

struct CallEvent;

// Clears the stacks and the advisor hold and resolves the call-site table.
void dos_descriptions_reset(DosEngine* engine);
// The text-dialog call's entry and exit (its call-site record, arguments 2 and 3, return address);
// the exit moves a held advisor box towards its end.
void dos_text_dialog_enter(DosEngine* engine, int16_t site, uint16_t arg2, uint16_t arg3, uint32_t return_address);
void dos_text_dialog_leave(DosEngine* engine);
// The probes the descriptions follow (MenuZ, ShowTextDialog, LoadTextResource, SubstituteTextTokens)
// read from the game, then the binding and the description pass, as after every probe.
void dos_descriptions_call(DosEngine* engine, const CallEvent* event);
// The menu dialog's entry with its arguments 4 and 5, its text as read (at most 512 bytes) and the
// message picture (-1 when it could not be read); its exit drops the newest description and closes
// the box of a leader replica's dialog (template 142) it was bound to.
void dos_menu_dialog_enter(DosEngine* engine, uint16_t arg4, uint16_t arg5, const char* text, size_t len,
                           int32_t picture);
void dos_menu_dialog_leave(DosEngine* engine);
// The keyed text load (section tag and key) and the token substitution's exit with the five
// parameters and the message text as read.
void dos_capture_load(DosEngine* engine, const char* tag, const char* key);
void dos_capture_substituted(DosEngine* engine, const char params[kDosCaptureParams][kDosCaptureParam],
                             const char* message, size_t len);
// Binds the newest description to the core's menu window once its key polls moved (arming the
// advisor hold for the advisor's call place), and follows the menu's row after.
void dos_descriptions_bind(DosEngine* engine);
// The box of a bound description (dos_box_build.cpp): at its remembered, given or MenuZ position,
// the DOS program's own wording of the question when a text source recognises it, else the game's
// message and the window's choices 500 to 520 converted, placed by its tag; closed when there is
// nothing to show.
void dos_description_build_box(DosEngine* engine, DosDialogDescription* description);
// Tag 16 at (80, 64); tag 17 in font 2 at x 8 above the status line by the lines given, or by the
// text's carriage returns when lines is negative.
void dos_preskin_place_by_tag(const DosDialogDescription* description, DosMenuRecord* record, int32_t lines);
// Shows a built box and keeps its template id, anchor mode and given position on its record.
void dos_preskin_build_box(DosEngine* engine, const DosMenuRecord* content, int16_t template_id,
                           uint8_t anchor_mode, uint16_t given_x, int16_t given_y);
struct WindowEvent;
// What a window event does to the descriptions and their boxes: a window destroyed or hidden
// closes its box (the advisor's is held on as box 0xFF50 on the shown instance, or once its Enter
// was sent), unbinds its descriptions and marks its window covers closing; hidden, shown, a text
// or an enabling changed mark its description (or its parent's) for rebuilding. Then the pass.
void dos_descriptions_message(DosEngine* engine, const WindowEvent* event);
// The description pass after every window event and probe: the wished box builds, then the
// see-through boxes whose front page changed are redrawn.
void dos_descriptions_pass(DosEngine* engine);
// The row the core's dialog of the window answers with Escape, from its newest description: -1 when
// there is none or it is unbound or of no answer kind; kind 1 its answer row when 0 to 127, else -1;
// kind 2 that row when 0 or 2 to 127, else 0; kind 3 row 0.
int32_t dos_preskin_answer_row(const DosEngine* engine, uint16_t window);
// Marks the newest description of the window for rebuilding, else the newest of its parent.
void dos_descriptions_mark(DosEngine* engine, uint16_t window, uint16_t parent);
