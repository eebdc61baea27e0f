// What the lower layers call of the DOS engine's drawing: the style sheets that the DOS data set
// builds from its pictures. The DOS engine fills it once at start-up; until then every slot holds
// its least working body (no sheets, every build succeeds).
#pragma once
#include <cstdint>

#include "dos/core/dos_ops.h"
#include "dos/core/surface/dos_surface.h"  // the surfaces the instances hand out are read by field
#include "host/host_files.h"
#include "host/host_input.h"

struct DosPicture;
struct PresentationOps;

// What the data set needs of one sheet descriptor: the picture it is cut from (0 SP299.PIC,
// 1 TER257.PIC, 2 SP257.PIC, 3 SPRITES.PIC, 4 TORCH.PIC) and its type.
struct DosSheetSource {
  uint8_t source;
  uint8_t type;
};

// Until dos_install_routines fills the table (dos/draw's sheets of the DOS VGA instance): no sheets,
// and every build succeeds.
inline void dos_unset_style_sheets_reset() {}
inline int32_t dos_unset_style_sheets_build(const DosPicture* const* pictures, const uint16_t* main_colours,
                                            const uint16_t* second_colours, int32_t* failing_sheet) {
  if (failing_sheet) *failing_sheet = -1;
  return 0;
}
inline const DosSheetSource* dos_unset_style_sheet_table(int32_t* count) {
  if (count) *count = 0;
  return nullptr;
}

// ---- the engine instances as the presentation controller sees them: until the DOS engine fills
// these, its files are not found, no instance is enabled and there is no "dos" presentation.
inline int32_t dos_unset_available(const char** reason) {
  // STAND-IN(dos): the DOS engine's availability check replaces this
  if (reason) *reason = "Qorvania for DOS was not found (Qor-DOS.zip in the GameData folder beside qor64.exe, or --dos-data).";
  return 0;
}
// STAND-IN(dos): the DOS engine fills these.
inline int32_t dos_unset_zero() { return 0; }
inline int32_t dos_unset_select(int32_t) { return 0; }
inline const PresentationOps* dos_unset_presentation() { return nullptr; }
inline int32_t dos_unset_input_wanted(const InputEvent*) { return 0; }
inline int32_t dos_unset_input_translate(const InputEvent*, InputEvent*, int32_t) { return 0; }
inline int32_t dos_unset_input_pending(InputEvent*, int32_t, uint64_t) { return 0; }
inline void dos_unset_nothing() {}

// One command for the saved-game picker of the shown instance.
struct DosPickerCommand {
  uint8_t op;         // 1 up, 2 down, 3 choose, 4 cancel, 5 Alt+H, 6 Alt+V, 7 key, 8 press, 9 move, 10 release
  uint8_t character;  // op 7: the code page 1252 character, 0 for a key without one
  uint8_t right;      // op 8: 1 for the right button
  uint8_t other;      // op 10: 1 while the other button is still down
  int32_t x, y;       // the pointer in the picker's pictures, -1 when unknown
};
inline int32_t dos_unset_saves_input(const DosPickerCommand*, char*) { return -1; }

// ---- the saved-game services every presentation's saved-game list shares: the first free save
// name, the ten newest of a listing, and a saved game's summary (its player's nation, year,
// difficulty, leader's and nation's names).
struct DosSaveSummary {
  int16_t nation;       // 0-7 when valid
  int16_t year;         // negative before the era
  int16_t difficulty;   // 0-4 when valid
  uint8_t old_layout;   // 1: the image has no version word
  char leader_name[14];  // at most 13 characters, zero-terminated
  char nation_name[12];  // the nation's plural name, at most 11 characters, zero-terminated
};
inline constexpr int32_t kDosSavesListed = 10;
inline constexpr uint32_t kDosSaveUnpackBytes = 107194;
inline constexpr uint32_t kDosSaveOldImage = 101856, kDosSaveImageFFFF = 107192;

// Until the saves module is installed: no free name, nothing sorted, not a save.
inline int32_t dos_unset_save_free_name(const HostFileEntry*, int32_t, char* out) {
  if (out != nullptr) out[0] = 0;
  return 0;
}
inline int32_t dos_unset_sort_saves(const HostFileEntry*, int32_t, HostFileEntry*) { return 0; }
inline int32_t dos_unset_save_summary(const uint8_t*, uint64_t, uint8_t*, DosSaveSummary* out) {
  if (out != nullptr) *out = DosSaveSummary{};
  return 0;
}
// Fills the three saved-game services of the table alone (the whole table: dos_install_routines).
void dos_install_save_routines();

// ---- what start-up sets: the engines that run and the style flags of the VGA instance. Until
// the DOS engine exists the multiplexer only keeps what it was told and EGA setup refuses.
struct DosMuxSettings {
  int32_t mask = 1;     // enabled instances: bit 0 VGA (always), 1 EGA, 2 PC-98
  int32_t initial = 0;  // the instance shown first
  int32_t title_replica = 0;
  int32_t ega_style = 0;
  int32_t pc98_style = 0;
};
inline DosMuxSettings dos_unset_mux{};
inline void dos_unset_mux_set_engines(int32_t mask, int32_t initial) {
  // STAND-IN(dos): the multiplexer over the engine instances replaces this record
  dos_unset_mux.mask = (mask & 6) | 1;
  dos_unset_mux.initial = initial >= 0 && initial <= 2 && (dos_unset_mux.mask >> initial & 1) != 0 ? initial : 0;
}
inline void dos_unset_mux_title_enable(int32_t flag) { dos_unset_mux.title_replica = flag ? 1 : 0; }
inline void dos_unset_set_ega_style(int32_t flag) { dos_unset_mux.ega_style = flag ? 1 : 0; }
inline void dos_unset_set_pc98_style(int32_t flag) { dos_unset_mux.pc98_style = flag ? 1 : 0; }
inline int32_t dos_unset_ega_setup(char* message, uint32_t message_size) {
  // Until dos_install_routines runs there is no engine to run the EGA instance.
  static constexpr char kText[] = "The DOS engine is not installed.";
  if (message != nullptr && message_size != 0) {
    uint32_t n = 0;
    for (; kText[n] != 0 && n + 1 < message_size; ++n) message[n] = kText[n];
    message[n] = 0;
  }
  return -1;
}

struct Rect;
struct W16Rect;

// STAND-IN(dos): the window layers' questions of the shown DOS engine: no boxes, no menu bar,
// no held windows.
inline int32_t dos_unset_preskin_boxes_flags(Rect*, uint8_t*, int32_t) { return 0; }
inline const W16Rect* dos_unset_preskin_bar() { return nullptr; }
inline int32_t dos_unset_preskin_bar_pixel(int32_t, int32_t, uint32_t*) { return 0; }
inline int32_t dos_unset_preskin_held_windows(uint16_t*, int32_t) { return 0; }
inline int32_t dos_unset_preskin_box_for(int32_t) { return 0; }

struct DosEngineOps;
struct DosMapSource;
inline const DosEngineOps* dos_unset_ops() { return nullptr; }
inline void dos_unset_index(int32_t) {}
inline void dos_unset_set_zoom(int32_t, int32_t, int32_t, int32_t, int32_t) {}
inline void dos_unset_rect(const Rect*) {}
inline void dos_unset_draw_hook(void (*)(void*)) {}
inline void dos_unset_map_source(const DosMapSource*) {}
inline int32_t dos_unset_birth_state(uint8_t* out32) {
  for (int32_t i = 0; out32 && i < 32; ++i) out32[i] = 0;
  return 0;
}
inline const char* dos_unset_birth_step_name(int32_t) { return ""; }

// STAND-IN(dos): the reports' rating rank; until the reports land no rank is known (0xFFFF).
inline uint16_t dos_unset_rating_rank(int16_t, int16_t, int16_t, int16_t* rating) {
  if (rating != nullptr) *rating = 0;
  return 0xFFFF;
}

struct DosRoutines {
  void (*style_sheets_reset)() = dos_unset_style_sheets_reset;
  // pictures: the five of dos_data_bind; 0, or a reason code with the failing sheet.
  int32_t (*style_sheets_build_vga)(const DosPicture* const* pictures, const uint16_t* main_colours,
                                    const uint16_t* second_colours, int32_t* failing_sheet) =
      dos_unset_style_sheets_build;
  int32_t (*style_sheets_build_ega)(const DosPicture* const* pictures, const uint16_t* main_colours,
                                    const uint16_t* second_colours, int32_t* failing_sheet) =
      dos_unset_style_sheets_build;
  const DosSheetSource* (*style_sheet_table)(int32_t* count) = dos_unset_style_sheet_table;

  // ---- the instances and the multiplexer
  // 1 when the DOS edition's files are usable, else 0 with the reason.
  int32_t (*available)(const char** reason) = dos_unset_available;
  // Bits 1 VGA, 2 EGA, 4 PC-98.
  int32_t (*mux_enabled_mask)() = dos_unset_zero;
  // The instance shown, 0..2.
  int32_t (*mux_shown_index)() = dos_unset_zero;
  // 1 when it switched.
  int32_t (*mux_select)(int32_t instance) = dos_unset_select;
  // 1 while the shown instance holds its frame.
  int32_t (*frame_held)() = dos_unset_zero;
  // The active overlays of the shown instance (an instance switch waits while above 0).
  int32_t (*bitmaps_overlay_count)() = dos_unset_zero;
  // The "dos" presentation record (the multiplexer's), or null when there is none.
  const PresentationOps* (*presentation)() = dos_unset_presentation;

  // ---- input of the shown instance
  // 1 when it takes the event; the events the game gets for one; the events it writes on its own
  // while the game waits (negative: none).
  int32_t (*mux_input_wanted)(const InputEvent* event) = dos_unset_input_wanted;
  int32_t (*mux_input_translate)(const InputEvent* event, InputEvent* out, int32_t capacity) =
      dos_unset_input_translate;
  int32_t (*mux_input_pending)(InputEvent* out, int32_t capacity, uint64_t virtual_us) = dos_unset_input_pending;
  // Every enabled instance is told that a key or a left click reached the game.
  void (*mux_title_tick)() = dos_unset_nothing;

  // ---- the saved-game picker of the shown instance
  // 0 none wanted, 1 open a game, 2 save one.
  int32_t (*mux_saves_state)() = dos_unset_zero;
  // Non-zero when it opened.
  int32_t (*mux_saves_open)() = dos_unset_zero;
  // 1 a name was chosen (13 bytes into name), -1 cancelled, anything else go on.
  int32_t (*mux_saves_input)(const DosPickerCommand* command, char* name) = dos_unset_saves_input;
  void (*mux_saves_close)() = dos_unset_nothing;
  // 1 while the picker is shown; 2 when its pictures are 640 x 400 (points halved).
  int32_t (*mux_saves_shown)() = dos_unset_zero;
  int32_t (*mux_saves_scale)() = dos_unset_zero;
  // The saved-game services of the saves module (they keep no state): 1 with the first free
  // save name (13 bytes) or 0 with it empty; the ten newest entries of a listing (their number); 1
  // with a valid summary of a file's bytes (the unpack buffer of 107,194 bytes), else 0.
  int32_t (*save_free_name)(const HostFileEntry* list, int32_t count, char* name) = dos_unset_save_free_name;
  int32_t (*sort_saves)(const HostFileEntry* list, int32_t count, HostFileEntry* out) = dos_unset_sort_saves;
  int32_t (*save_summary)(const uint8_t* file, uint64_t length, uint8_t* unpack, DosSaveSummary* out) =
      dos_unset_save_summary;

  // ---- start-up's choices
  // Stores (mask & 6) | 1 and the instance shown first (0 when it is not enabled).
  void (*dos_mux_set_engines)(int32_t mask, int32_t initial) = dos_unset_mux_set_engines;
  // The title-menu replica in every enabled instance.
  void (*dos_mux_title_enable)(int32_t flag) = dos_unset_mux_title_enable;
  // The VGA instance's style flags.
  void (*dos_set_ega_style)(int32_t flag) = dos_unset_set_ega_style;
  void (*dos_set_pc98_style)(int32_t flag) = dos_unset_set_pc98_style;
  // 0 when the EGA instance can run, else a sentence (160 bytes).
  int32_t (*dos_ega_setup)(char* message, uint32_t message_size) = dos_unset_ega_setup;
  // ---- what the window layers ask of the shown engine (graphics kind 1 only)
  // Its boxes over core windows, then its menu bar when shown, then further boxes (screen
  // coordinates), with a flag per rectangle (1 a box of menu kind); the count, at most n.
  int32_t (*dos_preskin_boxes_flags)(Rect* rects, uint8_t* flags, int32_t n) = dos_unset_preskin_boxes_flags;
  const W16Rect* (*dos_preskin_bar)() = dos_unset_preskin_bar;  // null while not shown
  // 1 with the menu bar's colour (0x00RRGGBB) at a screen pixel, 0 outside it.
  int32_t (*dos_preskin_bar_pixel)(int32_t x, int32_t y, uint32_t* colour) = dos_unset_preskin_bar_pixel;
  // The core windows whose boxes it holds open, at most n.
  int32_t (*dos_preskin_held_windows)(uint16_t* handles, int32_t n) = dos_unset_preskin_held_windows;
  // 1 when it shows a box of its own for that open menu level.
  int32_t (*dos_preskin_box_for)(int32_t level) = dos_unset_preskin_box_for;

  // ---- what the zoom layer and the looks reach of the instances
  // The shown and the current instance's operation tables (null until installed).
  const DosEngineOps* (*shown_ops)() = dos_unset_ops;
  const DosEngineOps* (*current_ops)() = dos_unset_ops;
  void (*mux_set_current)(int32_t instance) = dos_unset_index;
  int32_t (*mux_current_index)() = dos_unset_zero;
  // Handed to every enabled instance: the play screen's zoom rectangle, a host-frame rectangle to
  // invalidate, the replica dialogs' map-drawing hook, the city replica's map queries.
  void (*mux_set_zoom)(int32_t on, int32_t left, int32_t top, int32_t right, int32_t bottom) = dos_unset_set_zoom;
  void (*mux_invalidate_rect)(const Rect* rect) = dos_unset_rect;
  void (*mux_set_draw_hook)(void (*hook)(void* context)) = dos_unset_draw_hook;
  void (*mux_set_map_source)(const DosMapSource* source) = dos_unset_map_source;
  // The shown instance's birth sequence: its 32-byte state and a step kind's name.
  int32_t (*mux_birth_state)(uint8_t* out32) = dos_unset_birth_state;
  const char* (*mux_birth_step_name)(int32_t kind) = dos_unset_birth_step_name;

  // ---- what the 68000 World reports ask of the reports' arithmetic
  // The rank 0-19 on the rating ladder for a fallback rank, score and difficulty, 0xFFFF for none;
  // the rating through the out pointer when given.
  uint16_t (*rating_rank)(int16_t fallback, int16_t score, int16_t difficulty, int16_t* rating) =
      dos_unset_rating_rank;
};
inline DosRoutines dos_routines;  // the table in force

// Fills dos_routines with the multiplexer over the three instances; called once by the mains.
void dos_install_routines();
