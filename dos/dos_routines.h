// What the other folders call of the DOS look: the instances as the presentation controller, the
// window layers and the zoom layer reach them, the saved-game services, the end-of-game readers, the
// Qorlexicon's and the palace's shared rules, and the style sheets the data set builds (which it
// reaches through dos_data_set_sheet_builders). dos_install_routines fills it once at start-up; until
// then every slot holds its least working body.
#pragma once
#include <cstdint>

#include "dos/core/dos_ops.h"                // the instances' operation tables (shown_ops, current_ops)
#include "dos/dos_birth_state.h"             // the Birth report mux_birth_state fills
#include "dos/dos_map_source.h"              // the world-map routines the zoom layer hands in
#include "formats/dos/dosfmt_sheet_builders.h"  // the style sheets the data set has built
#include "host/host_files.h"
#include "host/host_input.h"
// The records the table's callers read by field (the slots themselves only name them): the surfaces
// the instances hand out, the blink the zoom layer follows and the overlay items it hands in, the
// bitmap cache's providers, rules and overlays (which hold the probes' call events and w16's drawing
// records), the pieces' clipping answer and the palace's and leader's picture rectangles.
#include "dos/core/seq/dos_unit_blink.h"
#include "dos/core/surface/dos_overlay_item.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_piece.h"

struct DosPicture;
struct PresentationOps;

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
  // Until the install the DOS files are never found.
  if (reason) *reason = "Qorvania for DOS was not found (Qor-DOS.zip in the GameData folder beside qor64.exe, or --dos-data).";
  return 0;
}
// The least bodies until dos_install_routines fills the table with the multiplexer.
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
  // Until the install start-up's choices are only kept here.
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

// The window layers' questions of the shown DOS engine until dos_install_routines hands them to its
// ops: no boxes, no menu bar, no held windows.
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
inline void dos_unset_draw_hook(void (*)(int32_t, int32_t, DosSurface*, int32_t, int32_t, const Rect*)) {}
inline const char* dos_unset_stats_text(int32_t) { return ""; }
inline void dos_unset_map_source(const DosMapSource*) {}
inline int32_t dos_unset_birth_state(uint8_t* out32) {
  for (int32_t i = 0; out32 && i < 32; ++i) out32[i] = 0;
  return 0;
}
inline const char* dos_unset_birth_step_name(int32_t) { return ""; }

// ---- the Qorlexicon's shared data: the context a page or the alphabetical index is built from,
// one index page and one item of a fact page. The routines over them keep no state, so the other
// looks hand them contexts filled from their own editions' data.
inline constexpr int32_t kDosLexoConcepts = 21;
inline constexpr int32_t kDosLexoTexts = 72;
inline constexpr int32_t kDosLexoSlots = 78;
inline constexpr int32_t kDosLexoNameBytes = 32;
inline constexpr int32_t kDosLexoLineBytes = 72;

// Any pointer may be null; a row is read only when its table's size covers all of it.
struct DosLexoContext {
  const uint8_t* advances;  // 22-byte rows: name (20), i8 first and second prerequisite
  uint32_t advances_size;
  const uint8_t* improvements;  // 30-byte rows, improvement n at row n - 1
  uint32_t improvements_size;
  const uint8_t* units;  // 34-byte rows
  uint32_t units_size;
  const uint8_t* terrain;  // 19-byte rows 0-23 (12-23 the special resources)
  uint32_t terrain_size;
  const uint8_t* terrain_rules;  // 12-byte rows 0-11
  uint32_t terrain_rules_size;
  const char* concepts[kDosLexoConcepts];
  const char* texts[kDosLexoTexts];
  int16_t human;    // the human player's nation, 0 when unread
  int8_t source;    // how the human nation came by the context's advance; -1 none
  uint8_t knows_advance_37;
  char source_name[32];  // the giver's plural name (source 1-7)
};

struct DosLexoIndex {
  int8_t category;  // -1 all
  int16_t start;
  int16_t column_width;
  int16_t count;
  int16_t total;
  uint8_t more;  // the columns ran out
  uint8_t pc98;  // rows of 8
  int16_t entry[kDosLexoSlots];
  int8_t entry_category[kDosLexoSlots];
  int16_t x[kDosLexoSlots];
  int16_t y[kDosLexoSlots];
  char name[kDosLexoSlots][kDosLexoNameBytes];
};

struct DosLexoItem {
  uint8_t kind;  // 1 text from x, 2 text centred on x, 3 unit picture, 4 improvement icon
  uint8_t colour;
  int16_t x, y;
  int16_t argument;  // 3: style picture of sheet kind 10; 4: improvement 1-45
  char text[kDosLexoLineBytes];
};

// Until dos_install_routines fills the table: no names, no entries, nothing built.
inline const uint8_t* dos_unset_lexo_name_field(const DosLexoContext*, int32_t, int32_t, int32_t* length) {
  if (length) *length = 0;
  return nullptr;
}
inline int32_t dos_unset_lexo_entry_name(const DosLexoContext*, int32_t, int32_t, char*, int32_t) { return 0; }
inline int32_t dos_unset_lexo_topic(int32_t, int32_t, int32_t*, int32_t*) { return 0; }
inline int32_t dos_unset_name_compare(const char*, const char*) { return 0; }
inline void dos_unset_lexo_build_index(const DosLexoContext*, int32_t, int32_t, int32_t, DosLexoIndex* index) {
  if (index) *index = DosLexoIndex{};
}
inline void dos_unset_lexo_build_index_vga(const DosLexoContext*, int32_t, int32_t, DosLexoIndex* index) {
  if (index) *index = DosLexoIndex{};
}
inline int32_t dos_unset_lexo_index_hit(const DosLexoIndex*, int32_t, int32_t, int32_t, int32_t* slot) {
  if (slot) *slot = -1;
  return 0;
}
inline int32_t dos_unset_lexo_next_page_start(const DosLexoIndex*) { return 0; }
inline int32_t dos_unset_lexo_find_entry(int32_t, int32_t, const int16_t*, const int16_t*, int32_t) { return -1; }
inline int32_t dos_unset_lexo_build_facts(const DosLexoContext*, int32_t, int32_t, int32_t, int32_t, int32_t,
                                          DosLexoItem*, int32_t) {
  return 0;
}
inline int32_t dos_unset_lexo_heading_text(int32_t, int32_t) { return -1; }
inline int32_t dos_unset_lexo_icon_pos(int32_t, int32_t*, int32_t*) { return 0; }

// ---- the game's end-of-game history and world map, read through a caller's reader (the 68000
// reports pass their own): a reader copies count bytes from a 16-bit far address and returns how
// many it copied; a read counts only when all came back. A colour routine names a nation's palette
// index (its low byte is used).
using DosMemoryReader = uint32_t (*)(uint32_t address, void* buffer, uint32_t count);
using DosNationColour = uint32_t (*)(uint32_t nation);

inline constexpr int32_t kDosGraphRows = 257;  // one more than the most samples read
// The power history: a row of eight nations' power every fourth turn.
struct DosPowerGraph {
  int16_t turn;
  uint16_t alive_mask;   // bit n: nation n lives
  int16_t opponents;
  uint16_t sample_count;  // turn / 4, 0-256
  uint8_t samples[kDosGraphRows * 8];  // nation n at sample j: 8 j + n
  uint8_t colours[9];  // nations 0-7, then 15
};
static_assert(sizeof(DosPowerGraph) == 2074);

// The world as the world-map report draws it. Index orders: seen x * 50 + y, the others y * 80 + x.
inline constexpr int32_t kDosWorldCityBytes = 28, kDosWorldUnitBytes = 12;
struct DosWorldMap {
  int16_t human_player;
  int16_t reveal_all;
  int16_t capital_x;
  uint8_t seen[80 * 50];       // bit n: nation n has seen the square
  int16_t terrain[50 * 80];    // 10 ocean; above 15 (unsigned) none
  uint8_t improvements[50 * 80];  // bit 0: a city
  uint8_t occupants[50 * 80];  // bit 3: a unit; bits 0-2 a nation
  uint8_t cities[128][kDosWorldCityBytes];
  uint8_t units[8][128][kDosWorldUnitBytes];
  uint8_t unit_seen_fallback[8];  // the byte before each nation's first unit record
  uint8_t nation_colour[8];
};
static_assert(sizeof(DosWorldMap) == 35894);

// What one square becomes in the world-map picture.
struct DosWorldMapCell {
  uint8_t visible;
  int16_t px, py;              // top-left of the 4 x 4 cell in the 320 x 200 picture
  int16_t swatch_x, swatch_y;  // both -1: no terrain
  uint8_t mark;                // 0 none, 1 city, 2 unit
  uint8_t mark_colour;
};

// Until installed: nothing is read, nothing shown, no rank, no cell.
inline int32_t dos_unset_read_power_graph(DosPowerGraph* graph, DosMemoryReader, DosNationColour) {
  if (graph) *graph = DosPowerGraph{};
  return 0;
}
inline int32_t dos_unset_graph_nation_shown(const DosPowerGraph*, int32_t) { return 0; }
inline uint16_t dos_unset_graph_max(const DosPowerGraph*) { return 50; }
inline uint16_t dos_unset_rating_rank(int16_t, int16_t, int16_t, int16_t* rating) {
  if (rating) *rating = 0;
  return 0xFFFF;
}
inline int32_t dos_unset_read_world_map(DosWorldMap* map, DosMemoryReader, DosNationColour) {
  if (map) *map = DosWorldMap{};
  return 0;
}
inline void dos_unset_world_view_origin(const DosWorldMap*, int16_t* x_origin, int16_t* y_shift) {
  if (x_origin) *x_origin = 0;
  if (y_shift) *y_shift = 0;
}
inline void dos_unset_world_map_cell(const DosWorldMap*, int16_t, int16_t, int32_t, int32_t, DosWorldMapCell* out) {
  if (out) *out = DosWorldMapCell{};
}

// ---- the palace's section model (dos/city/dos_palace.h): the game's twelve sections as a snapshot
// of levels (-1 not built) and variants, and the rules over it that every look's palace shares.
inline constexpr int32_t kDosPalaceSections = 12;
struct DosPalaceSections {
  int16_t level[kDosPalaceSections];
  int16_t variant[kDosPalaceSections];
};
static_assert(sizeof(DosPalaceSections) == 48);
struct DosPieceRect;

// Until installed: no pick, no variant, no piece, nothing to extend or raise.
inline int32_t dos_unset_palace_pick(const DosPalaceSections*, int32_t, int32_t, int32_t, int32_t) { return -1; }
inline int32_t dos_unset_palace_variant_at(int32_t, int32_t, int32_t) { return -1; }
inline int32_t dos_unset_palace_piece_rect(int32_t, int32_t, int32_t, DosPieceRect*) { return 0; }
inline int32_t dos_unset_palace_section_rule(const DosPalaceSections*, int32_t) { return 0; }
inline void dos_unset_palace_piece_shape(const DosPalaceSections*, int32_t, int32_t, int8_t*) {}
inline int32_t dos_unset_palace_piece_index(int32_t, int32_t, int32_t) { return -1; }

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
  // (it opens and closes through the presentation record)
  // 1 a name was chosen (13 bytes into name), -1 cancelled, anything else go on.
  int32_t (*mux_saves_input)(const DosPickerCommand* command, char* name) = dos_unset_saves_input;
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
  // The shown instance's two statistics texts (which 0 or 1) for the presentation diagnostics.
  const char* (*mux_stats_text)(int32_t which) = dos_unset_stats_text;
  const DosEngineOps* (*current_ops)() = dos_unset_ops;
  void (*mux_set_current)(int32_t instance) = dos_unset_index;
  int32_t (*mux_current_index)() = dos_unset_zero;
  // Handed to every enabled instance: the play screen's zoom rectangle, a host-frame rectangle to
  // invalidate, the replica dialogs' map-drawing hook, the city replica's map queries.
  void (*mux_set_zoom)(int32_t on, int32_t left, int32_t top, int32_t right, int32_t bottom) = dos_unset_set_zoom;
  void (*mux_invalidate_rect)(const Rect* rect) = dos_unset_rect;
  void (*mux_set_draw_hook)(void (*hook)(int32_t nation, int32_t unit, DosSurface* surface, int32_t x, int32_t y,
                                        const Rect* clip)) = dos_unset_draw_hook;
  void (*mux_set_map_source)(const DosMapSource* source) = dos_unset_map_source;
  // The shown instance's birth sequence: its 32-byte state and a step kind's name.
  int32_t (*mux_birth_state)(uint8_t* out32) = dos_unset_birth_state;
  const char* (*mux_birth_step_name)(int32_t kind) = dos_unset_birth_step_name;
  // ---- the palace's section rules (dos/city/dos_palace.h) the 68000 palace scene calls; codes: the two
  // part codes, preset by the caller (keep 1 leaves the ones the rules skip)
  int32_t (*palace_pick)(const DosPalaceSections* sections, int32_t key, int32_t is_click, int32_t x, int32_t y) =
      dos_unset_palace_pick;
  int32_t (*palace_variant_at)(int32_t key, int32_t is_click, int32_t x) = dos_unset_palace_variant_at;
  int32_t (*palace_piece_rect)(int32_t part, int32_t variant, int32_t wide, DosPieceRect* out) =
      dos_unset_palace_piece_rect;
  int32_t (*palace_can_extend)(const DosPalaceSections* sections, int32_t n) = dos_unset_palace_section_rule;
  int32_t (*palace_can_raise)(const DosPalaceSections* sections, int32_t t) = dos_unset_palace_section_rule;
  int32_t (*palace_edge_kind)(const DosPalaceSections* sections, int32_t n) = dos_unset_palace_section_rule;
  void (*palace_piece_shape)(const DosPalaceSections* sections, int32_t n, int32_t keep, int8_t* codes) =
      dos_unset_palace_piece_shape;
  int32_t (*palace_piece_index)(int32_t level, int32_t variant, int32_t part) = dos_unset_palace_piece_index;

  // ---- the Qorlexicon's shared routines (dos/reports/dos_lexo.h), over the caller's records only
  const uint8_t* (*lexo_name_field)(const DosLexoContext* context, int32_t category, int32_t index,
                                    int32_t* length) = dos_unset_lexo_name_field;
  int32_t (*lexo_entry_name)(const DosLexoContext* context, int32_t category, int32_t index, char* buffer,
                             int32_t size) = dos_unset_lexo_entry_name;
  int32_t (*lexo_topic)(int32_t kind, int32_t index, int32_t* category, int32_t* topic) = dos_unset_lexo_topic;
  int32_t (*name_compare)(const char* a, const char* b) = dos_unset_name_compare;
  void (*lexo_build_index)(const DosLexoContext* context, int32_t category, int32_t start, int32_t pc98,
                           DosLexoIndex* index) = dos_unset_lexo_build_index;
  void (*lexo_build_index_vga)(const DosLexoContext* context, int32_t category, int32_t start,
                               DosLexoIndex* index) = dos_unset_lexo_build_index_vga;
  int32_t (*lexo_index_hit)(const DosLexoIndex* index, int32_t right, int32_t x, int32_t y, int32_t* slot) =
      dos_unset_lexo_index_hit;
  int32_t (*lexo_next_page_start)(const DosLexoIndex* index) = dos_unset_lexo_next_page_start;
  int32_t (*lexo_find_entry)(int32_t category, int32_t index, const int16_t* section_ids, const int16_t* section_ends,
                             int32_t count) = dos_unset_lexo_find_entry;
  int32_t (*lexo_build_facts)(const DosLexoContext* context, int32_t category, int32_t topic, int32_t y, int32_t x,
                              int32_t colour, DosLexoItem* items, int32_t capacity) = dos_unset_lexo_build_facts;
  int32_t (*lexo_heading_text)(int32_t category, int32_t topic) = dos_unset_lexo_heading_text;
  int32_t (*lexo_icon_pos)(int32_t improvement, int32_t* x, int32_t* y) = dos_unset_lexo_icon_pos;
  // ---- the end-of-game history and world map the 68000 reports read (dos/reports, dos/leader)
  int32_t (*read_power_graph)(DosPowerGraph* graph, DosMemoryReader reader, DosNationColour colour) =
      dos_unset_read_power_graph;
  int32_t (*graph_nation_shown)(const DosPowerGraph* graph, int32_t nation) = dos_unset_graph_nation_shown;
  uint16_t (*graph_max)(const DosPowerGraph* graph) = dos_unset_graph_max;
  // The rank 0-19 on the title ladder or 0xFFFF, and the rating.
  uint16_t (*rating_rank)(int16_t fallback, int16_t score, int16_t difficulty, int16_t* rating) =
      dos_unset_rating_rank;
  int32_t (*read_world_map)(DosWorldMap* map, DosMemoryReader reader, DosNationColour colour) =
      dos_unset_read_world_map;
  void (*world_view_origin)(const DosWorldMap* map, int16_t* x_origin, int16_t* y_shift) =
      dos_unset_world_view_origin;
  void (*world_map_cell)(const DosWorldMap* map, int16_t x_origin, int16_t y_shift, int32_t x, int32_t y,
                         DosWorldMapCell* out) = dos_unset_world_map_cell;
};
inline DosRoutines dos_routines;  // the table in force

// Fills dos_routines with the multiplexer over the three instances; called once by the mains.
void dos_install_routines();
// Fills the Qorlexicon's shared routines of the table alone (dos_install_routines includes them).
void dos_install_lexo_routines();
// Fills the palace rules of the table alone (dos_install_routines includes them).
void dos_install_palace_routines();
// Fills the power graph's, rating rank's and world map's readers of the table alone
// (dos_install_routines includes them).
void dos_install_report_routines();
