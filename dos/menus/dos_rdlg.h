// Replica dialogs: six of the game's own dialogs (production choice, list, text entry, unit stack,
// purchase question, note) recognised when the game creates them and shown in the DOS look while
// they run, four records per instance. The list-like kinds are boxes of the box module; the others
// draw into a surface of their own handed to the overlay list.
#pragma once
#include <cstddef>
#include <cstdint>

#include "dos/core/surface/dos_frame.h"
#include "dos/draw/dos_fade.h"
#include "dos/dos_module_parts.h"
#include "dos/menus/dos_menu_record.h"

struct DosEngine;
struct WindowEvent;
struct CallEvent;

inline constexpr int32_t kDosRdlgRecords = 4;
inline constexpr int32_t kDosRdlgRows = 31;
inline constexpr int32_t kDosRdlgNoteText = 1024;
inline constexpr int32_t kDosRdlgNoteLinesMax = 31;  // 6 x 31 + 11 = 197 rows, inside the screen
// The note's text runs from x 64 to 8 pixels short of the box's right edge (264): 24 columns of 8.
inline constexpr int32_t kDosRdlgNoteColumns = 24;

enum DosRdlgKind : uint8_t {
  kDosRdlgFree = 0,
  kDosRdlgProduction = 1,
  kDosRdlgList = 2,
  kDosRdlgTextEntry = 3,
  kDosRdlgStack = 4,
  kDosRdlgPurchase = 5,
  kDosRdlgNote = 6,
};

inline constexpr int32_t kDosRdlgStackRows = 12;
inline constexpr int32_t kDosRdlgEditText = 64;

// The text entry's converted text, its caret and the cells shown.
struct DosRdlgEditLine {
  char text[kDosRdlgEditText + 1];
  int16_t length;
  int16_t caret;
  int16_t visible;  // cells
  int16_t first;    // the character in the first cell
};

// One unit of the stack choice.
struct DosStackRow {
  int16_t unit;
  uint8_t type;
  uint8_t veteran;
  char name[24];  // the type's name and the veteran mark
  char home[24];  // the home city's name
};

struct DosReplicaDialog {
  uint8_t kind;
  uint8_t shown;
  uint8_t built;
  uint8_t dirty;
  uint8_t layer;   // 1 over the DOS front screen, 2 over the host frame
  uint8_t closed;  // a purchase question whose window goes away
  uint16_t handle;
  uint16_t list_control;
  uint16_t edit_control;
  uint16_t click_control;
  uint16_t side_control;
  int16_t selected;
  int16_t top;
  int16_t rows;
  int16_t total;
  int16_t lead;
  uint8_t page;  // 0 unpaged, 1 or 2
  int16_t owner;
  int16_t city;
  int16_t row_values[kDosRdlgRows];  // -2 the page switch
  DosRdlgEditLine edit;
  DosBlinkTimer blink;
  uint8_t caret_on;
  int16_t caret_x, caret_w;
  int16_t stack_first;
  int16_t unit_count;
  DosStackRow units[kDosRdlgStackRows];
  DosSurface surface;
  int16_t box_x, box_y;
  int32_t host_x, host_y;
  DosOverlayItem sent;
  uint8_t note_kind;  // 1 advice, 2 error
  uint8_t note_counted;
};

// A purchase question's text as ProcessCity words it.
struct DosRdlgPurchase {
  uint8_t armed;
  char name[48];
  char first[12];
  char second[12];
  uint8_t form;  // 1 no choices, 0 two
};

struct DosPiece;
// Where the replica dialogs take the DOS program's texts, tables and pictures from. Each routine
// gives null for what it does not have; the defaults read the DOS data set and the style sheets
// and give null while the data set is not usable.
struct DosRdlgProviders {
  const uint8_t* (*text)(int32_t table, uint32_t entry, uint32_t* length);
  const uint8_t* (*table)(int32_t table, uint32_t* size);
  const DosPiece* (*picture)(DosEngine* engine, int32_t kind, int32_t index);
};

struct DosRdlgCounters {
  uint32_t creates, shows, builds, on_a, empty, keys, presses, choices, picks, escapes, refused, pages, wakes, notes,
      note_paired;
  int32_t note_ax, note_ay, note_w, note_h, note_cx, note_cy;
};

struct DosRdlgState {
  DosReplicaDialog records[kDosRdlgRecords];
  int16_t production_owner, production_city;
  int16_t stack_nation, stack_first, stack_woken;
  DosRdlgPurchase purchase;
  uint8_t note_armed;  // 0, 1 advice, 2 error
  uint16_t note_handle;
  uint32_t note_return;
  DosTextCapture note_capture;
  char note_message[kDosRdlgNoteText];
  uint32_t note_message_length;
  char note_params[kDosCaptureParams][kDosCaptureParam];
  char note_text[kDosRdlgNoteText];
  uint16_t pick_list;
  int16_t pick_selected, pick_top;
  uint8_t pick_valid;
  DosMapDrawHook draw_hook;     // kept across resets
  DosRdlgProviders providers;  // kept across resets; null routines until set
  DosRdlgCounters counters;
  char stats[384];
};

// 1 with the purchase text armed from ShowTextDialog's text (its first len bytes, up to a zero);
// 0 with it cleared.
int32_t dos_rdlg_parse_purchase(const char* text, size_t len, DosRdlgPurchase* out);
// The lines of a note's text wrapped at the note's 192 pixels of font 2, at most 31: a word wider
// than the line breaks at its last character that fits.
int32_t dos_rdlg_note_lines(const char* text, size_t len);
// Installs the text, table and picture providers; a null record or a null routine puts that default
// back.
void dos_rdlg_set_providers(DosEngine* engine, const DosRdlgProviders* providers);
// 1 when a record of any kind has the handle.
int32_t dos_rdlg_has_dialog(const DosEngine* engine, uint16_t handle);
// The host rectangles of the surface replicas on layer 2, at most max; their number.
int32_t dos_rdlg_box_rects(const DosEngine* engine, Rect* out, int32_t max);
// The record of the handle, or null (handle 0: none).
DosReplicaDialog* dos_rdlg_record(DosEngine* engine, uint16_t handle);
// Rebuilds the record now (at the core's virtual time) and finds its controls.
void dos_rdlg_rebuild(DosEngine* engine, DosReplicaDialog* record);
void dos_rdlg_find_controls(DosReplicaDialog* record);

struct DosDialogAnswer;
// The input of the replica dialogs (dos_rdlg_input.cpp). Answers: type the action (1 choose, 2 with
// the alternate key, 3 purchase choice, 4 dismiss, 5 unit, 6 the only unit, 7 selection moved by the
// pointer, 8 cancel), value the list index, choice id or unit row, handle the game's dialog.
// The live replica the layer's input goes to: over the core's active window, else the box module's.
DosReplicaDialog* dos_rdlg_of_layer(DosEngine* engine, int32_t layer);
// Moves the selection (-1 none), scrolling a list replica.
void dos_rdlg_select_row(DosEngine* engine, DosReplicaDialog* record, int32_t index);
// A key: chars has bit 15 set with its character in the low byte.
void dos_rdlg_handle_key(DosEngine* engine, int32_t layer, int32_t key, uint16_t chars, int32_t alt,
                         DosDialogAnswer* answer);
// Row of the handle's replica chosen (-1 or past its rows: none).
void dos_rdlg_choose_row(DosEngine* engine, uint16_t handle, int32_t row, int32_t alt, DosDialogAnswer* answer);
// A pointer press at a host point (layer 2) or a DOS point (layer 1).
void dos_rdlg_press_replica(DosEngine* engine, int32_t layer, int32_t right, int32_t x, int32_t y,
                            DosDialogAnswer* answer);
// 1 with the replica row under the point and its value.
int32_t dos_rdlg_row_at(DosEngine* engine, int32_t layer, uint16_t handle, int32_t x, int32_t y, int32_t* row,
                        int32_t* value);
// The kind of the layer's replica (0 none), its dialog and whether the game's dialog takes input now.
int32_t dos_rdlg_layer_kind(DosEngine* engine, int32_t layer, uint16_t* handle, int32_t* ready);
// The production or list record over the core's active window with a list control, or null.
DosReplicaDialog* dos_rdlg_current_list(DosEngine* engine);
// 1 with the centre of the production dialog's control 103.
int32_t dos_rdlg_production_centre(DosEngine* engine, int16_t* x, int16_t* y);
// 1 with the point of a unit row on the game's own stack dialog.
int32_t dos_rdlg_unit_row_point(DosEngine* engine, int32_t row, int16_t* x, int16_t* y);

struct DosScriptItem;
struct DosScriptProbe;
// The list control the planner works on: the current list dialog's, else the Qorlexicon index's
// over the active window; 0 none.
uint16_t dos_rdlg_plan_list_control(DosEngine* engine);
// The steps (click 3 input events, key 2, at most budget events and 16 steps) that make the
// game's current list box select the target; 0 already selected, -1 refused. The prediction is
// kept as the last pick.
int32_t dos_rdlg_plan_list(DosEngine* engine, int32_t target, DosScriptItem* out, int32_t budget);
// The list part of a script item (bits 6-8, the selection, whether it is the last pick's) and the
// woken unit, also its result.
int32_t dos_rdlg_plan_probe(DosEngine* engine, DosScriptProbe* probe);

// The statistics line: "rdlg" and its 21 counters.
const char* dos_rdlg_stats(DosEngine* engine);
