// Which rectangles of the host frame are magnified: the set of popup and tool magnifiers computed
// for a frame from w16's windows (or the window layers, or the 68000 scene), when a new set takes
// effect, and the full-resolution caches through which the Modern style recomposes a magnified
// area instead of enlarging its pixels. Main thread only.
#pragma once
#include <atomic>
#include <cstdint>

#include "host/host_rect.h"
#include "present/pres_magnifier.h"
#include "present/pres_scaler.h"
#include "present/pres_view.h"

inline constexpr int32_t kPresMaskMax = 8;
inline constexpr int32_t kPresMagPopupsMax = 24;
inline constexpr int32_t kPresMagCoversMax = 8;
inline constexpr int32_t kPresMagTile = 16;
inline constexpr int32_t kPresMagRunsMax = 32;

// The popup magnifier, the two tool magnifiers and the windows that stay unmagnified over them.
struct MagnifierSet {
  Magnifier popup;
  Rect masks[kPresMaskMax];  // client
  int32_t mask_count;
  int32_t popups_seen;       // popups with a non-empty client rectangle
  Rect popup_rects[kPresMagPopupsMax];  // client; none while the popup magnifier is off
  int32_t popup_rect_count;
  MagnifierPair tools;       // a: the World Map (or first panel), b: the Status window (or second panel)
};

// w16's popup and tool rectangles (game screen), taken at most every 8 ms.
struct PresMagSnapshot {
  Rect popups[kPresMagPopupsMax];
  int32_t popup_count;
  Rect covers[kPresMagCoversMax];
  int32_t cover_count;
  Rect tools[2];
  int32_t tracking;  // a move or size tracking runs
  uint64_t taken_us;
};

// One magnified area recomposed at full resolution: its pixels, the source pixels it was made
// from, and the magnified view and scaler it was made for.
struct PresMagCache {
  uint32_t* pixels;
  uint32_t* source;
  int32_t width, height;
  std::atomic<int32_t> valid;
  ViewMapping view;
  PresScaler scaler;
  uint64_t last_us;  // the last recompose (0: none timed)
  uint64_t took_us;  // how long it took
  Rect pending;      // source changes seen but not yet recomposed
};

inline constexpr int32_t kPresMagCachePopup = 0;
inline constexpr int32_t kPresMagCacheToolA = 1;
inline constexpr int32_t kPresMagCacheToolB = 2;

struct PresMagState {
  Rect popup_redraw;      // client: drawn through the magnifiers at the next show
  uint64_t settle_start;  // a set change began to wait for the zoom layer (0 none)
  int32_t zoom_mark;      // the zoom layer's generation when the current set was applied
  int32_t scale_changed;  // a scale setting changed since the last apply
  PresMagSnapshot snapshot;
  PresMagCache caches[3];
};
extern PresMagState pres_mag;

// The set for the current frame.
void pres_mag_set_compute(MagnifierSet* out);
// 1 when any magnifier, the masks or the popup rectangles differ.
int32_t pres_mag_set_differs(const MagnifierSet* a, const MagnifierSet* b);
// 1 apply now, 0 no need to wait, -1 wait for the zoom layer.
int32_t pres_mag_settle(const MagnifierSet* next);
// Makes next the current set and queues the redraw of the old and new outputs.
void pres_mag_apply(const MagnifierSet* next);

// Draws a client rectangle of the host frame from source (host-frame sized) through the magnifiers
// in force; the hole (may be null) is left as it is.
struct Surface;
void pres_mag_redraw_rect(const Surface* s, const uint32_t* source, const Rect* r, const Rect* hole);

// Cache upkeep: invalidated (nothing pending), sized to the host frame (remade and invalidated
// when the size differs; 0 without memory), freed.
void pres_mag_cache_invalidate(PresMagCache* c);
int32_t pres_mag_cache_size(PresMagCache* c, int32_t width, int32_t height);
void pres_mag_caches_free();
// With the controller's reset: the caches freed, the redraw, settling and snapshot cleared.
void pres_mag_state_clear();
// 1 when a cache's recompose is due at now: always without the own clock or while the last input
// is under 600 ms old; else once 150 ms and 6 times the last duration passed since the last one.
int32_t pres_mag_cache_due(const PresMagCache* c, uint64_t now_us);
// The changed 16 x 16 tiles of s between the cache's source copy and the source frame (both of
// the cache's size) as runs along each tile row, clipped to s; their count (at most capacity: the
// runs beyond it are united into the last).
int32_t pres_mag_cache_runs(const PresMagCache* c, const uint32_t* source, const Rect* s, Rect* runs,
                            int32_t capacity);
