// The play screen module ("aplay"): the small map and the status panel of the DOS edition laid as
// overlay items over the core's own windows, the active unit's blink, the map palette at the
// return to the map and the nuclear blast over the map window. One DosAplayModule per instance
// (DosEngine::aplay). It never changes the game: it follows the probes and window events the
// engine hands on and reads the game's memory through its own reading routines.
#pragma once
#include <cstdint>

#include "dos/core/surface/dos_frame.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_sheet.h"
#include "host/host_rect.h"

struct CallEvent;
struct DosEngine;
struct DosPicture;
struct WindowEvent;

inline constexpr int32_t kDosAplayCounters = 26;
inline constexpr int32_t kDosAplayStatsBytes = 640;
inline constexpr int32_t kDosAplayElements = 3;
inline constexpr int32_t kDosAplayRules = 9;
inline constexpr int32_t kDosAplayMapWidth = 80;
inline constexpr int32_t kDosAplayMapHeight = 50;
inline constexpr uint16_t kDosAplayBlastKey = 0xFF30;

// The counters in the order of the statistics line.
enum DosAplayCounter : int32_t {
  kAplaySmDraws,
  kAplaySmPlots,
  kAplaySmHidden,
  kAplayStatusDraws,
  kAplayTexts,
  kAplayTextsDropped,
  kAplayTilesPalace,
  kAplayTilesIcon,
  kAplayBlinks,
  kAplayPalBack,
  kAplayPalSame,
  kAplayPalNone,
  kAplayPalEga,
  kAplayBadRead,
  kAplayElemSets,
  kAplayElemRemoves,
  kAplayZoomSets,
  kAplayBlinkStarts,
  kAplayBlinkPhases,
  kAplayBlinkCore,
  kAplayNukes,
  kAplayNukeFrames,
  kAplayNukePalettes,
  kAplayNukeReturns,
  kAplayNukePicMissing,
  kAplayNukeUnread,
};
extern const char* const kDosAplayCounterKeys[kDosAplayCounters];

// Where one core window lies on the 640 x 480 screen and what of it an overlay may cover.
struct DosWindowPlacement {
  uint8_t shown;
  uint8_t minimised;
  int32_t left, top, width, height;  // the client area
  int32_t visible_count;             // -1 when more than 32
  Rect visible[kDosShowRects];
  int32_t cut_count;
  Rect cut[kDosCutoutRects];
};

struct DosAplayElement {
  int32_t active;
  DosOverlayItem item;
  int32_t width, height;  // the surface's size at the last set
};

struct DosSmallMap {
  uint8_t valid;
  uint8_t cells[kDosAplayMapHeight][kDosAplayMapWidth];
  int16_t scale;
  int16_t view_frame[4];  // left, top, right, bottom
  int16_t view_left;
  int16_t view_top;
  uint8_t zoom_on;
  int16_t zoom_left, zoom_top, zoom_right, zoom_bottom;
  uint8_t pc98_colours;
};

struct DosNationPanel {
  uint8_t valid;
  int16_t peace_turns;
  uint8_t text_count;
  char texts[3][64];
  uint16_t palace[9];
  uint16_t icon_a, icon_b;
  uint8_t level_a, level_b;
};

struct DosUnitEntry {
  uint8_t type;
  uint8_t status;
  uint8_t goto_x;
  uint8_t domain;
};

struct DosUnitPanel {
  uint8_t valid;
  int16_t nation;
  int16_t unit;
  int16_t human;
  uint8_t veteran;
  uint8_t text_count;
  char texts[12][64];
  uint8_t stored_count;
  DosUnitEntry stored[2];
  uint16_t stack_count;
  DosUnitEntry stack[128];
  uint8_t blink_byte;
};

// How the module reads the game; an unset entry takes the core's reader.
struct DosAplayReaders {
  uint32_t (*read)(uint32_t address, uint8_t* buffer, uint32_t n);
  int32_t (*placement)(DosEngine* engine, uint16_t window, DosWindowPlacement* out);
  int32_t (*block_info)(uint16_t handle, uint32_t* address, uint32_t* size);
  int32_t (*busy)();
};

// The DOS data the module draws from; the defaults answer none while the DOS data set is not ready.
struct DosAplaySources {
  const uint8_t* (*text)(int32_t table, uint32_t row, uint32_t* length);
  const DosPicture* (*picture)(int32_t index);
  uint16_t (*word)(int32_t table, uint32_t row);
};

struct DosAplayPlot {
  uint8_t pending;
  int16_t x, y;
  uint8_t colour;
  uint32_t return_address;
};

struct DosAplayZoom {
  int32_t on, left, top, right, bottom;
};

struct DosAplayBlast {
  uint8_t active;
  uint8_t palette_set;
  uint8_t frame_ready;
  int16_t tile_count;
  int16_t frame_index;  // -1 none
  int16_t offset_x, offset_y;
  uint8_t sheet_parsed;
  DosSpriteSheet sheet;
};

// What the status panel drew, one note a step, for whoever watches (tests).
enum : int32_t { kAplayNoteText = 1, kAplayNoteElement = 2, kAplayNotePicture = 3, kAplayNotePiece = 4 };
struct DosAplayDrawNote {
  int32_t kind;
  int32_t x, y;    // port units (PC-98 letters and pieces: surface pixels)
  int32_t colour;  // a text's colour; a picture's sheet
  int32_t value;   // an element's handle, a picture's or piece's number
  const char* text;
};
using DosAplayDrawNoteFn = void (*)(void* data, const DosAplayDrawNote* note);

struct DosAplayModule {
  DosAplayReaders readers;
  DosAplaySources sources;
  uint32_t counters[kDosAplayCounters];
  DosSmallMap small_map;
  DosSurface map_surface;
  uint8_t map_allocated;
  DosNationPanel nation, nation_staging;
  DosUnitPanel unit, unit_staging;
  DosSurface status_surface;
  uint8_t status_allocated;
  int32_t nest_nation, nest_unit, nest_palace, nest_redraw;
  uint16_t status_back_bitmap;
  int16_t palace_x_base;
  DosAplayPlot plot;
  DosAplayZoom zoom;
  DosAplayElement elements[kDosAplayElements];
  DosAplayBlast blast;
  DosSurface blast_surface;
  uint8_t blast_allocated;
  char stats[kDosAplayStatsBytes];
  DosAplayDrawNoteFn draw_note;  // kept by the reset
  void* draw_note_data;
};

// The game's calls the module tells apart by where they return to.
struct DosAplayWatch {
  const char* what;
  uint32_t return_address;  // seg:off after the call
};
inline constexpr int32_t kDosAplayWatches = 6;
enum : int32_t {
  kAplayWatchBlinkDraw,     // DrawUnit's final drawing inside BlinkActiveUnitUntilInput
  kAplayWatchBlinkPlotA,    // the blink's own small-map plots
  kAplayWatchBlinkPlotB,
  kAplayWatchCityPlot,      // a city's square plotted
  kAplayWatchNukeTile,      // the blast's DrawTile
  kAplayWatchNukeCopy,      // the blast's CopyPortToWindow
};
extern const DosAplayWatch kDosAplayWatchTable[kDosAplayWatches];

// ---- entries (the engine's parts call these)
void dos_aplay_reset(DosEngine* engine);
void dos_aplay_message(DosEngine* engine, const WindowEvent* event);
void dos_aplay_call(DosEngine* engine, const CallEvent* event);
void dos_aplay_invalidate(DosEngine* engine);
void dos_aplay_frame(DosEngine* engine, uint64_t time);
void dos_aplay_set_zoom(DosEngine* engine, int32_t on, int32_t left, int32_t top, int32_t right,
                               int32_t bottom);
void dos_aplay_map_palette(DosEngine* engine);
int32_t dos_aplay_module_panels_ready(DosEngine* engine, uint32_t bits);
const char* dos_aplay_stats(DosEngine* engine);
// Frees the module's three surfaces; a record about to go away.
void dos_aplay_free(DosEngine* engine);

// ---- readers and sources
void dos_aplay_set_readers(DosEngine* engine, const DosAplayReaders* readers);
void dos_aplay_set_data_sources(DosEngine* engine, const uint8_t* (*text)(int32_t, uint32_t, uint32_t*),
                                const DosPicture* (*picture)(int32_t), uint16_t (*word)(int32_t, uint32_t));
int32_t dos_aplay_default_placement(DosEngine* engine, uint16_t window, DosWindowPlacement* out);

// ---- queries
const uint32_t* dos_aplay_counters(DosEngine* engine);
const DosSmallMap* dos_aplay_small_map_record(DosEngine* engine);
const DosSurface* dos_aplay_small_map_surface(DosEngine* engine);
const DosSurface* dos_aplay_status_surface(DosEngine* engine);
const DosSurface* dos_aplay_blast_surface(DosEngine* engine);
const DosNationPanel* dos_aplay_nation_panel(DosEngine* engine);
const DosUnitPanel* dos_aplay_unit_panel(DosEngine* engine);
const DosAplayElement* dos_aplay_element(DosEngine* engine, int32_t n);

// ---- the small map
void dos_aplay_read_small_map(DosEngine* engine);
void dos_aplay_plot_square(DosEngine* engine);
void dos_aplay_size_small_map(DosEngine* engine, int32_t width, int32_t height);
void dos_aplay_draw_small_map(DosSurface* surface, const DosSmallMap* map);
void dos_aplay_plot_cell(DosSurface* surface, const DosSmallMap* map, int32_t x, int32_t y, int32_t colour);
void dos_aplay_set_cell(DosEngine* engine, int32_t x, int32_t y, int32_t colour);
int32_t dos_aplay_plot_colour(DosEngine* engine, int32_t index, int32_t was_ocean);
int32_t dos_aplay_pc98_colour(int32_t colour);

// ---- the status panel's records
void dos_aplay_capture_text(DosEngine* engine, int32_t unit_panel, const WindowEvent* event);
void dos_aplay_note_tile(DosEngine* engine, const CallEvent* event);
void dos_aplay_read_unit_panel(DosEngine* engine);
void dos_aplay_size_status(DosEngine* engine, int32_t width, int32_t height);
void dos_aplay_redraw_status(DosEngine* engine);

// ---- the blink and the map palette
void dos_aplay_blink_apply(DosEngine* engine, int32_t phase);
// The palette file of a government and the advance bit, or -1 for none.
int32_t dos_aplay_palette_file(int32_t government, int32_t advance_bit);

// ---- the nuclear blast
void dos_aplay_nuke_frame(DosEngine* engine, const CallEvent* event);
// Prepares PC-98 frame n of NUKE1.SPC; 1 on success.
int32_t dos_aplay_nuke(DosEngine* engine, int32_t frame);
void dos_aplay_show_nuke(DosEngine* engine);

// ---- between the module's files (dos_aplay*.cpp)
uint16_t dos_aplay_arg(DosEngine* engine, const CallEvent* event, int32_t n, int32_t* ok);
// 1 when all n bytes came back.
int32_t dos_aplay_read(DosEngine* engine, uint32_t address, void* buffer, uint32_t n);
int32_t dos_aplay_read_word(DosEngine* engine, uint32_t address, uint16_t* out);
void dos_aplay_count(DosEngine* engine, int32_t counter);
// The placement of the window whose handle is the first word at port; 0 when unreadable or refused.
int32_t dos_aplay_place(DosEngine* engine, uint32_t port, DosWindowPlacement* out, uint16_t* handle);
void dos_aplay_element_set(DosEngine* engine, int32_t n, DosSurface* surface, const DosWindowPlacement& placement,
                           uint16_t key, uint8_t scale, uint8_t opaque_zero, int32_t dx, int32_t dy);
void dos_aplay_element_clear(DosEngine* engine, int32_t n);
// The zoom rectangle into the record, each side clamped to 16 bits.
void dos_aplay_copy_zoom(DosSmallMap* map, const DosAplayZoom& zoom);
void dos_aplay_finish_nation_panel(DosEngine* engine);
void dos_aplay_draw_status(DosEngine* engine, DosSurface* surface, const DosNationPanel* nation,
                           const DosUnitPanel* unit);
void dos_aplay_mirror_core_blink(DosEngine* engine, uint32_t colour);
void dos_aplay_blink_start(DosEngine* engine, const CallEvent* event);
void dos_aplay_return_to_map(DosEngine* engine, uint64_t time);
void dos_aplay_nuke_start(DosEngine* engine);
void dos_aplay_nuke_count(DosEngine* engine);
void dos_aplay_nuke_end(DosEngine* engine, uint64_t time);
void dos_aplay_blast_forget(DosEngine* engine);
