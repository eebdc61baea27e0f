// The mirror checks: while the game draws its map window, what it computes and stores for each
// square is compared with what the zoom layer's native map painting makes of the same square, and
// every check is counted and, on a mismatch, reported as a line. Off until a run is started; the
// zoom layer hands its call events here and this returns at once while no run is active.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

struct CallEvent;

using MirrorReportFn = void (*)(void* context, const char* text);

enum MirrorKind : int32_t {
  kMirrorKey = 0,
  kMirrorRender = 1,
  kMirrorSettled = 2,
  kMirrorPresent = 3,
  kMirrorDosSettled = 4,
};

inline constexpr uint32_t kMirrorMismatchLines = 2000;
inline constexpr uint32_t kMirrorOpLogSize = 8192;
inline constexpr uint32_t kMirrorKeySlots = 16384;
inline constexpr uint32_t kMirrorKeyLimit = 8192;

// Type 1 (the game against the native painting) or 2 (also the DOS engine's pictures): 0 started,
// -1 refused (a wrong type, type 2 without the dos presentation, no memory, the provider refused).
int32_t mirror_checks_start(int32_t type, MirrorReportFn report, void* context);
// Hands over the summary line, frees the buffers and clears the state; nothing while inactive.
void mirror_checks_end();
void mirror_on_call(const CallEvent& event);
// Type 2 only, at each draw of the zoom layer over a frame (8-bit, stride bytes a row, that many
// rows): the frame inside the layer's visible clip rectangles against the DOS engine's picture of
// the map window, outside the open menus and the drag outline.
void mirror_present_check(const uint8_t* frame, int32_t stride, int32_t height, const Rect* damage);

// One rectangle of a frame against a picture placed at (offset_x, offset_y), outside the
// exclusions; a pixel outside the picture differs with the value 256.
struct MirrorRowsResult {
  uint32_t compared, differing;
  int32_t first_x, first_y;
  uint32_t core, ours;
};
MirrorRowsResult mirror_compare_rows(const uint8_t* frame, int32_t stride, int32_t height, const uint8_t* picture,
                                     int32_t pitch, int32_t picture_w, int32_t picture_h, int32_t offset_x,
                                     int32_t offset_y, Rect area, const Rect* exclusions, int32_t exclusion_count);
// Counts one check and reports it (a mismatch while fewer than 2,000 lines went out; a settled ok).
void mirror_check_report(int32_t kind, int16_t left, int16_t top, int16_t right, int16_t bottom, uint32_t pixels,
                         int32_t mismatch, int32_t first_x, int32_t first_y, uint32_t core, uint32_t ours);

struct MirrorCounts {
  int32_t active, type;
  uint32_t checks, mismatched, mismatch_lines;
  uint32_t kind_checks[5], kind_mismatched[5];
  uint32_t keys;  // the key set's count
  int32_t tile_depth;
};
MirrorCounts mirror_counts();
