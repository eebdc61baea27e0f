// The screen replay: the game's own drawing calls of its dialogs, reports and panels, captured at
// their entry with the coordinate system they draw in (their bracket) and drawn again in DOS pixels
// into the bitmap cache's surface of the window or bitmap they draw into, when the call returns.
// Beside the drawing calls it keeps what the redraw needs and the game only passes in passing:
// untruncated strings, the game's text boxes, the exact results of its scaling, and a check of the
// bracket against the game's own point mapping. Also the placement anchor of a DOS box over a core
// window. One record per engine instance (DosEngine::replay); nothing is allocated.
#pragma once
#include <cstdint>

#include "dos/core/surface/dos_surface.h"
#include "present/probe.h"
#include "present/probe_tables.h"

struct DosEngine;
struct DosBitmapEntry;
struct DosOverlaySummary;
struct DosPalette;
struct DosScreenDef;
struct DosBoxAnchor;

inline constexpr int32_t kDosReplayOps = 17;
inline constexpr int32_t kDosReplayRules = 16;
inline constexpr int32_t kDosReplayItems = 32;
inline constexpr int32_t kDosReplayScales = 8;
inline constexpr int32_t kDosReplayTextBoxes = 8;
inline constexpr int32_t kDosReplayTruncations = 8;
inline constexpr int32_t kDosReplayBoxCalls = 4;
inline constexpr int32_t kDosReplayText = 256;
inline constexpr int32_t kDosReplayBoxText = 1024;
inline constexpr int32_t kDosReplayCounterCount = 28;
inline constexpr int32_t kDosReplayStatsBytes = 1024;

// The side probes the replay follows beside its drawing table.

// One watched drawing function.
struct DosReplayOpRow {
  uint16_t probe;
  uint8_t op;      // 1-15
  uint8_t check;   // the function maps its point through MapLogicalPointToPort
  uint8_t shadow;  // 0 none, 1 shadow in colour 0, 2 shadow in the call's colour
};
extern const DosReplayOpRow kDosReplayOpTable[kDosReplayOps];
// The row of a probe code, or none.
const DosReplayOpRow* dos_replay_op_row(uint16_t probe);

struct DosReplayScale {
  int16_t logical;
  int16_t scaled;
  uint8_t is_y;
};

// One captured drawing call, from its entry to its exit.
struct DosReplayItem {
  uint16_t probe;
  uint32_t place;  // return address: with the probe it names the call at its exit
  const DosReplayOpRow* row;
  uint8_t bracket;      // 0 outside the mapped areas, 1 status window, 2 map, 3 dialog, 4 scaled, 5 device
  uint8_t scaled;       // bracket 3 with its points map-transformed (the city-tile mode)
  uint8_t open;         // may be redrawn
  uint8_t drawn;        // the cache handed it to the exit callback
  uint8_t target_kind;  // 1 game bitmap, 2 game window
  uint16_t target_id;
  int16_t a[5];
  int16_t host_x, host_y;  // the anchor point as the game's MapLogicalPointToPort should give it
  int16_t scroll_x, scroll_y;
  uint16_t extra;  // element handle of ops 10 to 12
  uint32_t text_address;
  char text[kDosReplayText];
  int16_t truncation;  // width in DOS pixels, -1 none
  int32_t rect[4];     // op 13: left, top, right, bottom
  int32_t font;
  uint8_t monochrome;
  DosReplayScale scales[kDosReplayScales];
  uint8_t scale_count;
  uint8_t check_state;  // 0 none, 1 armed, 2 done
  uint32_t check_place;
  uint32_t check_x, check_y;  // the far out-pointers of the point
};

struct DosReplayTruncation {
  uint32_t address;
  int16_t width;
  uint32_t serial;  // 0 free
  char text[kDosReplayText];
};

struct DosReplayTextBox {
  uint16_t id;
  uint32_t serial;  // 0 free
  int32_t rect[4];
  char text[kDosReplayBoxText];
};

// An open TextBoxSetup (rectangle and text) or TextBoxDrawAndClose (id) call.
struct DosReplayBoxCall {
  uint32_t place;
  int32_t rect[4];
  uint16_t id;
  char text[kDosReplayBoxText];
};

// The request a draw filter sees before each redraw; it may change the words and the text in place.
struct DosReplayDraw {
  uint16_t probe;
  uint32_t place;
  int16_t a[5];
  char* text;  // the item's 256 bytes
  int32_t font;
  uint8_t bracket;
};
// 0 suppresses the redraw.
using DosReplayFilterFn = int32_t (*)(DosReplayDraw* request, DosBitmapEntry* entry, void* data);

// How the replay reads the game, replaceable slot by slot.
struct DosReplayReadOps {
  uint32_t (*read_block)(uint32_t address, void* buffer, uint32_t count);
  uint32_t (*read_string)(uint32_t address, char* buffer, uint32_t size);
  uint16_t (*return_value)();
  int32_t (*dc_target)(uint16_t dc, uint8_t* kind, uint16_t* id);
  int32_t (*text_font)(DosEngine* engine, uint32_t place);  // 0 none
  int32_t (*port_font)(DosEngine* engine, uint32_t port);
  int32_t (*palette_colour)(uint16_t index, uint8_t rgb[3]);
  const DosScreenDef* (*top_screen)(const DosEngine* engine);
  int32_t (*replica_active)(const DosEngine* engine, int32_t id);
  int32_t (*scripted_open)(const DosEngine* engine);
};

// The counters in the order of the "replay" line.
struct DosReplayCounters {
  uint32_t frames;
  uint32_t brackets[6];  // brackets0-3, brackets_scaled, brackets_device
  uint32_t draws;
  uint32_t nothing;
  uint32_t muted;
  uint32_t scripted;
  uint32_t no_shadow;
  uint32_t no_scene;
  uint32_t city;
  uint32_t leader;
  uint32_t lexo;
  uint32_t news;
  uint32_t kind_checks[4];
  uint32_t kind_mismatch;
  uint32_t point_mismatch;
  uint32_t preimages;
  uint32_t truncations;
  uint32_t text_boxes;
  uint32_t font_none;
  uint32_t lost;
};
static_assert(sizeof(DosReplayCounters) == kDosReplayCounterCount * sizeof(uint32_t));

struct DosReplayState {
  DosReplayItem items[kDosReplayItems];
  int32_t count;
  DosReplayTruncation truncations[kDosReplayTruncations];
  DosReplayTextBox boxes[kDosReplayTextBoxes];
  DosReplayBoxCall setups[kDosReplayBoxCalls];
  int32_t setup_count;
  DosReplayBoxCall closes[kDosReplayBoxCalls];
  int32_t close_count;
  uint32_t serial;
  DosReplayFilterFn filter;
  void* filter_data;
  uint8_t fine;
  DosReplayReadOps ops;
  DosReplayCounters counters;
  char text[320];       // a call's display text
  char box_text[1088];  // a text box's display text
  char stats[kDosReplayStatsBytes];
};

// The redraw's conversion context.
struct DosReplayContext {
  DosEngine* engine;
  int32_t units;  // 1 host, 2 host-size surface with a scale-2 port, 3 halved
  DosPort port;
  const DosPalette* palette;
  const DosPalette* back_palette;  // the back screen's: entries 96-127 are not matched on it
  int32_t surface_w, surface_h;
};

// ---- the engine's parts and the settings other screens call
// The engine reset's part: the result of registering the rules (0, or -1 when the cache refused them).
int32_t dos_replay_reset(DosEngine* engine);
void dos_replay_call(DosEngine* engine, const CallEvent* event);
// The fine drawing on scale-2 ports.
void dos_replay_set_enabled(DosEngine* engine, int32_t flag);
void dos_replay_set_provider(DosEngine* engine, DosReplayFilterFn filter, void* data);
// The installed filter (none when empty); its data stored when data is given.
DosReplayFilterFn dos_replay_provider(DosEngine* engine, void** data);
void dos_replay_default_read_ops(DosReplayReadOps* ops);
// The defaults, then every non-empty slot of the table (none: the defaults only).
void dos_replay_set_read_ops(DosEngine* engine, const DosReplayReadOps* ops);

// ---- the overlay rules' callbacks (their data is the engine)
int32_t dos_replay_rule_query(const CallEvent* event, uint8_t* kind, uint16_t* id, void* data);
void dos_replay_rule_draw(const CallEvent* event, DosBitmapEntry* entry, uint32_t variant,
                          const DosOverlaySummary* summary, void* data);

// ---- pure rules
int32_t dos_host_to_dos(int32_t v);      // floor((10 v + 9) / 16)
int32_t dos_logical_to_host(int32_t v);  // v x 160 / 100 toward zero, v taken as i16
// Brackets 0 to 3 from an anchor point; the point as the game maps it.
int32_t dos_replay_bracket(int16_t x, int16_t y, int32_t dialog, int32_t city_tiles, int16_t scroll_x, int16_t scroll_y,
                           int16_t* out_x, int16_t* out_y, uint8_t* out_scaled);

// ---- statistics
const char* dos_replay_stats(DosEngine* engine);
const DosReplayCounters* dos_replay_counters(const DosEngine* engine);

// ---- the redraw (dos_replay_draw.cpp)
void dos_replay_draw(DosEngine* engine, DosReplayItem* item, DosBitmapEntry* entry, const DosOverlaySummary* summary);
int16_t dos_replay_to_units(const DosReplayContext* context, const DosReplayItem* item, int32_t v, int32_t axis);
void dos_replay_point(const DosReplayContext* context, const DosReplayItem* item, int32_t x, int32_t y, int32_t* out_x,
                      int32_t* out_y);
// Right and bottom exclusive.
void dos_replay_rect(const DosReplayContext* context, const DosReplayItem* item, int32_t left, int32_t top,
                     int32_t right, int32_t bottom, int32_t out[4]);
void dos_replay_logical_rect(const DosReplayContext* context, const DosReplayItem* item, int32_t x, int32_t y,
                             int32_t w, int32_t h, int32_t out[4]);
uint8_t dos_replay_palette_colour(DosEngine* engine, uint16_t index, const DosPalette* palette, int32_t back);
uint8_t dos_replay_rgb_colour(const uint8_t rgb[3], const DosPalette* palette, int32_t back);
const DosReplayTextBox* dos_replay_text_box(const DosEngine* engine, uint16_t id);
void dos_replay_draw_text_box(DosReplayContext* context, const DosReplayItem* item, const DosReplayTextBox* box,
                              int32_t alignment, uint8_t colour);

// ---- the placement anchor of a DOS box over a core window (mode 0, 1 or 2); x and y are not used.
// origin (optional): client left, client top and a found flag of the game's map window.
int32_t dos_replay_anchor(DosEngine* engine, uint16_t window, DosBoxAnchor* out, int32_t mode, int32_t x, int32_t y,
                          int32_t origin[3]);
int32_t dos_replay_anchor_at(DosEngine* engine, const uint16_t* window, DosBoxAnchor* out, int32_t mode, int32_t x,
                             int32_t y, int32_t origin[3]);
