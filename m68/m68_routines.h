// What the lower layers call of the 68000-edition presentation framework: start-up opens the Amiga
// and Atari ST editions' files through a reader it supplies (and reads the names of those files),
// the controller asks for the presentations and their state. The framework fills the table once
// at start-up; until then every slot holds its least working body.
#pragma once
#include <cstdint>
#include <cstdio>

struct Rect;        // host/host_rect.h

// --- Edition sources ---------------------------------------------------------------------------

// Reads one file of an edition: without a buffer its size, with one its bytes into at most
// capacity bytes; -1 for a file that is missing, unreadable or empty.
using M68ReadRoutine = int64_t (*)(void* user, const char* name, uint8_t* buffer, uint64_t capacity);

inline constexpr uint64_t kM68SourceFileLimit = 16777216;

// The Amiga edition's files, every one needed (the font folder's files by their paths), in the
// order of the source's file list.
inline constexpr uint32_t kM68AmigaFileCount = 173;
inline constexpr const char* kM68AmigaFiles[] = {
#define M68_AMIGA_FILE(name, size, width, height, kind) name,
#include "m68/m68_amiga_files.def"
#undef M68_AMIGA_FILE
};
static_assert(sizeof kM68AmigaFiles / sizeof kM68AmigaFiles[0] == kM68AmigaFileCount);
// The Amiga edition's music, which plays when present.
inline constexpr uint32_t kM68AmigaMusicCount = 23;
inline constexpr const char* kM68AmigaMusic[kM68AmigaMusicCount] = {
    "title", "evoltn", "lincoln", "monty", "ramses", "shaka", "napoleon", "ceasar", "stalin", "alexander",
    "elizabeth", "hamarabi", "mao", "ghengis", "ghandi", "saladin", "war", "winspace", "sadorch", "sword", "explode",
    "nuke", "building",
};
// The Atari ST edition's files: the program, its pictures, then its texts; all needed.
inline constexpr uint32_t kM68AtariFileCount = 110;
inline constexpr const char* kM68AtariFiles[] = {
    "game.prg",
#define M68_ATARI_PICTURE(name, width, height) name,
#define M68_ATARI_TEXT(name) name,
#include "m68/m68_atari_files.def"
#undef M68_ATARI_PICTURE
#undef M68_ATARI_TEXT
};
static_assert(sizeof kM68AtariFiles / sizeof kM68AtariFiles[0] == kM68AtariFileCount);

// An opened edition's files (m68/core/m68_source.h), read only through the framework's source
// operations; start-up only opens one to check a chosen folder and closes it again.
struct EditionSource;

// Until the framework installs its sources, no source opens: the reason is the edition's
// status text.
inline EditionSource* m68_unset_refuse(const char* text, char* reason, uint32_t reason_size) {
  if (reason != nullptr && reason_size != 0) std::snprintf(reason, reason_size, "%s", text);
  return nullptr;
}
inline const char* m68_unset_status_text(int32_t edition);
inline EditionSource* m68_unset_source_open(int32_t edition, M68ReadRoutine, void*, char* reason,
                                            uint32_t reason_size) {
  return m68_unset_refuse(m68_unset_status_text(edition), reason, reason_size);
}
inline void m68_unset_source_close(EditionSource*) {}
inline const char* m68_unset_source_status(const EditionSource*) { return "Atari files unavailable"; }

// --- The game phase tracker ---------------------------------------------------------------------

struct CallEvent;    // present/probe.h
struct WindowEvent;  // present/core_events.h

// What the setup screens draw from, the tracker's fields from setup step to edit focused as one
// block the setup scene takes whole.
struct M68SetupBlock {
  int32_t setup_step;        // 0 difficulty, 1 nations, 2 nation menu, 3 custom nation's name, 4 leader's name
  int32_t setup_highlight;   // highlighted line of the setup menu, adjusted
  int32_t step0_answer;      // -1 after reset
  int32_t step1_answer;
  int32_t step2_answer;      // adjusted past the nations taken
  char committed_name[256];  // the name text when the step-3 name dialog returned
  char name_text[256];       // the edit control's text in ASCII
  int16_t caret;             // in the converted text
  int16_t selection_low;
  int16_t selection_high;
  uint32_t edit_focused;
};
static_assert(sizeof(M68SetupBlock) == 544);

// Where the game's start-up stands, inferred from its calls and window events. The Amiga and
// Atari ST presentations each keep one, and so do the SNES presentation and the Modern startup
// screens, through the table's phase routines.
struct GamePhaseRecord {
  int32_t phase;            // 0 none, 1 intro, 2 title menu, 3 Birth, 4 setup, 5 play, 6 title side dialog, 7 briefing
  int32_t menu_kind;        // of the MenuZ last entered: 1 title, 2 setup, 3 any other
  int32_t menu_open;        // from MenuZ's entry to its exit
  int32_t menu_polled;      // the open menu's first key poll was seen
  int32_t selection;        // the game's menu selection as last read; -1 after reset and at each MenuZ entry
  int32_t control_count;    // setup controls (500-520) learned for the open menu
  int32_t text_input_open;  // the setup's name dialog is open
  int32_t selection_seen;   // its edit control reported a selection change
  int32_t title_choice;     // -1 after reset
  int32_t title_shown;
  int32_t birth_shown;
  int32_t world_created;
  int32_t last_setup_step;    // -1 after reset and after the name dialog
  int32_t last_setup_answer;  // -1 after reset
  int32_t step2_zero;         // the nation menu answered 0: a custom nation
  int16_t menu_window;        // parent of the setup controls
  int16_t controls[21];       // handles of controls 500-520
  int16_t edit_handle;        // the name dialog's edit control (450)
  int16_t dialog148;
  int16_t briefing_window;    // the dialog of template 151
  int32_t key_wait;
  int32_t key_flushed;
  int32_t change_counter;     // 1 after reset
  int32_t poll_counter;
  uint64_t intro_start;       // virtual microseconds of the events
  uint64_t birth_start;
  uint64_t last_text_time;
  M68SetupBlock setup;
};

// --- The presentations ---------------------------------------------------------------------

struct PresentationOps;

inline constexpr int32_t kM68Amiga = 0;
inline constexpr int32_t kM68Atarist = 1;

// ---- the presentations (edition 0 amiga, 1 atarist): until the framework fills them, neither
// exists, their status texts say their files have not been located and no scene is shown.
// m68_install_routines fills these with the Amiga and Atari ST presentations.
inline const PresentationOps* m68_unset_presentation(int32_t) { return nullptr; }
inline const char* m68_unset_status_text(int32_t edition) {
  return edition == kM68Atarist ? "The Atari ST files have not been located." : "The Amiga files have not been located.";
}
inline int32_t m68_unset_edition_zero(int32_t) { return 0; }
// The map scenes' caption colours and label font; until the install neither exists.
inline int32_t m68_unset_panel_colours(int32_t, uint32_t*) { return 0; }
inline int32_t m68_unset_render_label(int32_t, const char*, int32_t, int32_t, uint8_t*, int32_t, uint32_t,
                                      int32_t* width_out) {
  if (width_out != nullptr) *width_out = 0;
  return 0;
}

// ---- the phase tracker; until the framework fills it a reset gives the reset values and events
// change nothing.
inline void m68_unset_phase_reset(GamePhaseRecord* record) {
  if (record == nullptr) return;
  *record = GamePhaseRecord{};
  record->selection = record->title_choice = record->last_setup_step = record->last_setup_answer = -1;
  record->setup.step0_answer = -1;
  record->change_counter = 1;
}
inline void m68_unset_phase_call(GamePhaseRecord*, const CallEvent*) {}
inline void m68_unset_phase_message(GamePhaseRecord*, const WindowEvent*) {}
// The map scenes' slots; until the install no map scene is shown.
inline int32_t m68_unset_map_zoom(int32_t, int32_t, int32_t, int32_t, int32_t, char* message) {
  if (message != nullptr) message[0] = 0;
  return 0;
}
inline int32_t m68_unset_point_in_view(int32_t, int32_t, int32_t) { return 0; }

// ---- start-up's initialisation of each framework over its opened source; until the frameworks
// exist neither initialises and neither presentation is available.
// m68_install_routines fills these with the Amiga and Atari ST frameworks.
inline int32_t m68_unset_init(int32_t, M68ReadRoutine, void*) { return -1; }
inline int32_t m68_unset_available(int32_t edition, const char** message) {
  if (message != nullptr) *message = m68_unset_status_text(edition);
  return 0;
}
inline const char* m68_unset_st_note() { return ""; }

// --- The table -----------------------------------------------------------------------------------
struct M68Routines {
  // Edition sources (start-up's checks of a chosen Amiga or Atari ST source, edition kM68Amiga or
  // kM68Atarist). Null with "file: reason" in reason (emptied first) when the files are not the
  // edition's.
  EditionSource* (*source_open)(int32_t edition, M68ReadRoutine read, void* user, char* reason,
                                uint32_t reason_size) = m68_unset_source_open;
  void (*m68_source_close)(EditionSource* source) = m68_unset_source_close;  // null is ignored
  // An opened Atari ST source's note for the chooser ("" when none; "Atari files unavailable"
  // for none).
  const char* (*m68_st_source_status)(const EditionSource* source) = m68_unset_source_status;
  // ---- the presentations
  const PresentationOps* (*presentation)(int32_t edition) = m68_unset_presentation;
  const char* (*status_text)(int32_t edition) = m68_unset_status_text;
  // Number of the scene shown (0 the game itself, 1 to 20).
  int32_t (*current_scene)(int32_t edition) = m68_unset_edition_zero;
  // The zoom layer's calls into the map scene: a new zoom level (anchored at a host point, a
  // message out), whether a host point lies on the map, whether the map scene is shown.
  int32_t (*map_zoom)(int32_t edition, int32_t level, int32_t anchored, int32_t host_x, int32_t host_y,
                      char* message) = m68_unset_map_zoom;
  int32_t (*map_point_in_view)(int32_t edition, int32_t host_x, int32_t host_y) = m68_unset_point_in_view;
  int32_t (*map_shown)(int32_t edition) = m68_unset_edition_zero;

  // ---- the game phase tracker over a caller's record (the SNES and Modern startup keep their own)
  void (*phase_reset)(GamePhaseRecord* record) = m68_unset_phase_reset;
  void (*phase_on_call)(GamePhaseRecord* record, const CallEvent* event) = m68_unset_phase_call;
  void (*phase_on_message)(GamePhaseRecord* record, const WindowEvent* event) = m68_unset_phase_message;

  // ---- the map scene's panel captions (native windows): four RGB colours out, 0 when none; a text
  // in the edition's font 1 as a two-colour array (width at most 1024, height at most 64), its width out
  int32_t (*map_panel_colours)(int32_t edition, uint32_t* colours) = m68_unset_panel_colours;
  int32_t (*render_label)(int32_t edition, const char* text, int32_t width, int32_t height, uint8_t* pixels,
                          int32_t capacity, uint32_t colour, int32_t* width_out) = m68_unset_render_label;

  // ---- start-up: open the edition's source through the reader and initialise every scene (0 ok);
  // 1 when the edition's presentation can be used (message: its status text otherwise)
  int32_t (*init)(int32_t edition, M68ReadRoutine read, void* source) = m68_unset_init;
  int32_t (*available)(int32_t edition, const char** message) = m68_unset_available;
  // The Atari ST source's note for the data intake ("" when none).
  const char* (*m68_st_status_text)() = m68_unset_st_note;
};
inline M68Routines m68_routines;  // the table in force

// Fills the table with what the framework has built (the programs call it at start-up).
void m68_install_routines();
