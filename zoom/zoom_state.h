// The zoom layer's whole state in one record: the world snapshot's copy and live reads, the sprite
// library, the DOS-art services and the map-surface provider, and the layer's view, levels, copy,
// layout, world images, presses, highlight box, Modern cache and verify mode, with the routines
// each step calls of the others. The program keeps one record for its one zoom layer; a test
// builds its own afresh (zoom_state_renew), so that no test sees another's leftovers. No step of
// the zoom layer keeps state anywhere else, and the layer's row jobs on the pool read only what
// their job record hands them and the record, which the main thread leaves alone meanwhile.
#pragma once
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "dos/dos_routines.h"
#include "formats/dos/dosfmt_data.h"
#include "host/host_rect.h"
#include "present/pres_view.h"
#include "present/probe.h"
#include "w16/gdi/w16_region.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_square.h"
#include "zoom/dos/zoom_dos_view.h"
#include "zoom/dos/zoom_pmap.h"
#include "zoom/layer/zoom_box.h"
#include "zoom/layer/zoom_game.h"
#include "zoom/layer/zoom_steps.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_modern.h"
#include "zoom/layer/zoom_press.h"
#include "zoom/layer/zoom_ring.h"
#include "zoom/world/zoom_paint.h"
#include "zoom/world/zoom_sprites.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_routines.h"

// ---- world/

// The tables the live snapshot reads once per refresh.
struct ZoomWorldLive {
  FarPtr buffer;
  int16_t terrain_by_colour[256];
  int16_t dir_dx[9], dir_dy[9];
  uint8_t unit_types[616];
  uint8_t terrain_types[192];
};

using ZoomClockSource = uint64_t (*)();

struct ZoomWorldRoom {
  ZoomWorldRoom() { zoom_world_over(&taken_snapshot, &copy); }
  ZoomWorldStats stats{};
  WorldCopy copy{};
  WorldSnapshot copy_snapshot{};
  // Over the copy as last taken (or cleared), its routines in place from the start.
  WorldSnapshot taken_snapshot{};
  WorldSnapshot live_snapshot{};
  ZoomWorldLive live{};
  uint8_t live_records[4][28]{};
  uint32_t live_next_record = 0;
  char live_name[33]{};
  char copy_name[33]{};
  ZoomClockSource clock_source = zoom_clock_wall;
};

// Compared byte for byte: no padding may hold stale bytes, so it is zeroed whole before filling.
struct ZoomSpriteWatch {
  uint16_t handles[kZoomSpriteCount];
  uint32_t sizes[kZoomSpriteCount];
  uint8_t transparent;
  uint16_t sixteen_colours, monochrome;
  uint8_t light[8], dark[8];
  uint8_t ega_to_system[16], ega_nearest[16];
  uint16_t font;
  uint16_t dc_palette;
  uint8_t match0, match_ega[16], black, white, grey;
  int16_t font_height, font_ascent;
};

struct ZoomSpriteLibrary {
  int32_t built;
  ZoomSpriteWatch watch;
  uint8_t* buffer;
  uint32_t buffer_size;
  uint32_t* tags;
  uint32_t offsets[kZoomSpriteCount];  // block offset + 1, 0 not loaded
  uint32_t block_sizes[kZoomSpriteCount];
  uint32_t addresses[kZoomSpriteCount];
  ZoomColourState colours;
  uint8_t dark_matches[8];
  uint32_t rebuilds;
};

// ---- dos/

// The colour-10 bevel of a mirror square: where the square's pixels depend on the remap of
// index 10, the game's own pixels are taken once it has drawn.
struct PmapBevel {
  int32_t pending, x, y;
  uint8_t mask[1024];
  uint8_t work[2][1024];
};

// The just-drawn tile of each variant: a copy starting exactly there moves that tile.
struct PmapTileMark {
  int32_t set;
  MapSurfaceCode code;
  int32_t x, y;
};

struct ZoomPmapRoom {
  PmapCounters counts{};
  int32_t mirror = 0;
  uint16_t last_hook = kProbeNoHook;
  uint8_t last_phase = 0;
  ZoomReportFn log_routine = nullptr;
  void* log_context = nullptr;
  uint32_t log_lines = 0;
  PmapGame game = pmap_game_defaults();
  PmapBevel bevel{};
  PmapTileMark explain_marks[2]{};
  std::vector<uint8_t> explain_tile;  // the reusable tile buffer
};

struct DosOverlayPalette {
  int32_t valid;
  uint32_t generation;
  uint32_t colours[256];
  uint32_t conversions;
};

struct ZoomDosRoom {
  int32_t paint_scale = 2;
  PaintCounters hooks_counters{};
  DosOverlayItem overlay_item{};  // the item last handed to the engine while the record is active
  DosOverlayPalette overlay_palette{};
  ZoomDosLiveView live{};
  ZoomBlinkState blink{};
  ZoomDosOverlayRecord overlay{};
};

// ---- layer/

struct ZoomViewRoom {
  int32_t installed;
  ZoomMapView view;
  ZoomMapWindow window;
  ZoomFollowState follow;
  Rect pending_bitmap;
  int32_t open, logged;
  uint64_t open_start_us;
  uint32_t bad_read;
  struct {  // what the own list's trace said last
    int32_t valid, visible, own, windows;
    uint16_t first;
    Rect first_rect;
  } traced;
  ZoomClipRecord clip;
  W16Region region;  // the map window's visible region as last read
};

inline constexpr int32_t kZoomFollowQueue = 16;

struct ZoomFollowRequest {
  int32_t kind, x, y;
};

struct ZoomLevelRoom {
  int32_t level;
  ZoomAnchor anchor;
  struct {
    int32_t armed, level;
    uint32_t turn;
  } keep;
  int32_t followed_valid, followed_x, followed_y;
  ZoomFollowRequest queue[kZoomFollowQueue];
  int32_t queued;
  ZoomLevelCounters counters;
};

struct ZoomCopyRoom {
  ZoomMapCopy copy;
  uint8_t palette[768];
  uint32_t packed[256];
  Rect changed;
  uint32_t port_size;
  uint8_t* saved;  // rows of the area before the update
  uint64_t saved_bytes;
  uint8_t* grid;
  uint64_t grid_bytes;
};

inline constexpr int32_t kZoomRingSquares = 4000;

struct ZoomRingWindows {
  uint8_t* picture;
  uint32_t* tags;
  int32_t built, started;
  uint32_t world_res;
  uint32_t generation;
  ZoomSquareSummary keys[kZoomRingSquares], previous_keys[kZoomRingSquares];
  ZoomRingLabel labels[kZoomRingLabels], previous_labels[kZoomRingLabels];
  int32_t label_count, previous_count;
  uint8_t dirty[kZoomRingSquares];
};

struct ZoomRingDos {
  DosSurface surface;
  int32_t present, built;
  uint32_t generation;
  SquareDescription keys[kZoomRingSquares], previous_keys[kZoomRingSquares];
  ZoomDosRingLabel labels[kZoomRingLabels], previous_labels[kZoomRingLabels];
  int32_t label_count, previous_count;
  uint8_t dirty[kZoomRingSquares], dirty_out[kZoomRingSquares];
};

struct ZoomBoxState {
  int32_t width, height;
  uint8_t* image;   // what the game last drew at a pixel by other means than its frame
  uint8_t* flags;   // kBoxHasImage, kBoxFramePixel
  uint8_t* mask;    // the box's outline
  uint8_t* latest;  // the small map's pixels on the screen at the last copy
  int32_t screen_w, screen_h;
  int32_t colour_learned;
  uint8_t colour;
  uint32_t drawn;
  int32_t last_x, last_y, last_level;
  Rect last_box;
  ZoomSmallMap map;
  int32_t valid;
  ZoomBoxStats stats;
};

struct ZoomPressState {
  uint8_t state;  // 0 idle, 1 the down was redirected, 2 refused
  int16_t x, y;
};

// The statistics line, valid until the next one is built.
struct ZoomStatsLine {
  char text[4096];
  int32_t used;

  void put(const char* key, uint64_t value) { write(" %s %" PRIu64, key, value); }
  void put_signed(int64_t value) {
    write(" %s%" PRIu64, value < 0 ? "-" : "", value < 0 ? uint64_t(-value) : uint64_t(value));
  }
  void word(const char* w) { write(" %s", w); }
  template <class... A>
  void write(const char* format, A... a) {
    if (used >= int32_t(sizeof text) - 1) return;
    const int n = std::snprintf(text + used, sizeof text - size_t(used), format, a...);
    if (n > 0) used = std::min(used + n, int32_t(sizeof text) - 1);
  }
};

struct ZoomVerifyState {
  int32_t request;
  int32_t after_clip;
  uint8_t* snapshot;
  size_t snapshot_size;
  int32_t snapshot_valid;
  uint32_t* scratch;
  size_t scratch_size;
  uint8_t* kinds;
  size_t kinds_size;
  uint64_t missing_total;
};

struct ZoomModernRoom {
  ZoomModernCache cache{};
  uint32_t* told = nullptr;  // the colours the compositor was last told of
  uint8_t* kinds = nullptr;
  ZoomModernSteps steps = zoom_modern_steps_defaults();
  ZoomRowJobs row_jobs{};  // the job record the pool's row bands read
};

struct ZoomSnesRoom {
  ZoomSnesArt art{};
  int32_t present = 0;
};

// Rectangle lists the layout, the clipping and the composition build and drop within one step.
struct ZoomScratch {
  Rect relist_old[kZoomLayerRects];
  Rect layout_list[kZoomLayerRects];
  Rect compose_pieces[kZoomLayerRects];
  Rect clip_visible[kZoomLayerRects];
  Rect clip_cut[kZoomLayerRects];
  ViewMapping frame_view;  // the frame mapping zoom_frame_view answers
};

struct ZoomState {
  // world/
  ZoomWorldRoom world;
  ZoomSpriteLibrary sprites{};
  const uint8_t* paint_tagged_pixels = nullptr;  // the ring picture whose tags the painter writes
  uint32_t* paint_tagged_tags = nullptr;
  // dos/
  ZoomPmapRoom pmap;
  ZoomDosRoom dos;
  // layer/
  ZoomLayerState layer{};
  ZoomStepCounters step_counters{};
  ZoomSteps steps = zoom_steps_defaults();
  ZoomGame game = zoom_game_defaults();
  ZoomViewRoom view{};
  ZoomLevelRoom levels{};
  ZoomCopyRoom copy{};
  ZoomRingWindows ring_windows{};
  ZoomRingDos ring_dos{};
  ZoomBoxState box{};
  ZoomPressState press_left{}, press_right{};
  ZoomStatsLine stats_line{};
  ZoomVerifyState verify{};
  ZoomModernRoom modern;
  ZoomSnesRoom snes;
  ZoomScratch scratch{};
};

// The program's one record, built before the program starts and kept until it ends.
extern ZoomState zoom_state_record;
inline ZoomState& zoom_state() { return zoom_state_record; }

// Frees every block the record holds (the layer's buffers, world images, copy, box planes, live
// view, cache and verify blocks, the sprite library) and builds the record anew, as at the start:
// nothing installed, every routine of the steps its default. For tests, each from a record of its own.
void zoom_state_renew();

// The parts the steps share, each by an accessor of its own.
inline ZoomLayerState& zoom_layer() { return zoom_state().layer; }
inline ZoomStepCounters& zoom_step_counters() { return zoom_state().step_counters; }
inline ZoomSteps& zoom_steps() { return zoom_state().steps; }
inline ZoomGame& zoom_game() { return zoom_state().game; }
inline ZoomModernSteps& zoom_modern_steps() { return zoom_state().modern.steps; }
inline PmapGame& pmap_game() { return zoom_state().pmap.game; }
inline ZoomWorldStats& zoom_world_stats() { return zoom_state().world.stats; }
inline ZoomClockSource& zoom_clock_source() { return zoom_state().world.clock_source; }
inline int32_t& dos_paint_scale() { return zoom_state().dos.paint_scale; }
inline ZoomPmapRoom& pmap_room() { return zoom_state().pmap; }
inline ZoomDosRoom& zoom_dos_room() { return zoom_state().dos; }
