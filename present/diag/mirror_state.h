// The mirror checks' one state record and what their three files share of it: the run and the
// tile checks (mirror_checks.cpp), the captures, op log and replays of the redraws
// (mirror_replay.cpp) and the present check (mirror_present.cpp). Private to present/diag.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "present/diag/mirror_checks.h"
#include "zoom/zoom_routines.h"

struct CallEvent;

// One logged map call of a revealing redraw.
enum MirrorOpKind : uint8_t {
  kMirrorOpOwnLabels = 0,    // DrawTilesToPort's own DrawCityLabels (rectangle)
  kMirrorOpSquare = 1,       // RedrawMapSquare (x, y)
  kMirrorOpOtherLabels = 2,  // DrawCityLabels from another caller (rectangle)
  kMirrorOpUnit = 3,         // DrawUnit on the last redrawn square (x, y)
};
struct MirrorOp {
  uint8_t kind;
  int16_t x, y;
  int16_t left, top, right, bottom;
};

inline constexpr int32_t kMirrorExclusions = 12;
inline constexpr uint32_t kMirrorUnitLooks = 1024, kMirrorCityLooks = 16;

struct MirrorPresentMemo {
  int32_t valid;
  ZoomClipRecord clip;
  Rect exclusions[kMirrorExclusions];
  int32_t exclusion_count;
  int32_t width, height;
  const void* identity;  // the DOS picture's entry
};

struct MirrorState {
  int32_t active;
  MirrorReportFn report;
  void* context;
  uint32_t checks, mismatched, mismatch_lines;
  uint32_t kind_checks[5], kind_mismatched[5];
  int32_t type;
  int32_t dos_baseline;
  uint64_t present_pixels;
  int32_t present_skipped, present_noshadow;
  MirrorPresentMemo memo;
  int32_t tile_depth;
  int16_t tile_args[4];  // square x, y, pixel x, y of the DrawMapTile being run
  int32_t op_mode;       // 0 none, 1 DrawTilesToPort, 2 RedrawMapRect
  char call_text[64];
  int32_t tiles_mode;
  int16_t redraw_rect[4];
  uint8_t* capture;
  uint64_t capture_capacity;
  int32_t capture_w, capture_h;
  MirrorOp* op_log;  // kMirrorOpLogSize records, allocated with the run
  uint32_t op_count;
  int32_t op_overflow;
  int16_t last_square[2];
  uint8_t* replica;
  uint64_t replica_capacity;
  uint64_t* key_set;
  uint32_t key_count;
  uint8_t unit_look_seen[kMirrorUnitLooks];
  uint8_t city_look_seen[kMirrorCityLooks];
  uint32_t unit_looks, city_looks;
  uint8_t* dos_capture;
  uint64_t dos_capture_capacity;
  int32_t dos_capture_valid;
  int32_t dos_skipped;
};

extern MirrorState g_mirror;

// The map calls of a redraw: their captures at entry and settled checks at exit.
void mirror_follow_redraw(const CallEvent& event);
// A buffer of at least size bytes, zeroed, grown through host_try_calloc; false (counted as no
// memory) when it cannot be had.
bool mirror_grow(uint8_t** bytes, uint64_t* capacity, uint64_t size);

