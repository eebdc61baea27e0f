// Damage of the window chrome w16 draws. The Modern style draws each chrome element instance whole,
// sliced and stretched to its size, so a changed pixel of an instance (or a changed size) changes
// all of its composed pixels: the row comparison of the screen mirror notes the instances changed
// pixels touch, measures their extents and bounds, and a cache of which elements occur in each
// 16 x 8 cell lets those scans skip the rest of the frame.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

struct ForgetRegionList;

struct ComposeChromeInstance {
  int32_t element;
  int32_t origin_x, origin_y;  // the frame position of the element's point (0, 0)
  int32_t x0, y0, x1, y1;      // bounds, empty until measured
};
inline constexpr int32_t kChromeInstancesMax = 64;
inline constexpr int32_t kChromeDamageMargin = 128;
inline constexpr int32_t kChromeRowGap = 16;  // changed pixels further apart start a new rectangle
struct ComposeChromeList {
  int32_t count;  // -1 once a 65th instance was asked for (or the comparison is off)
  ComposeChromeInstance items[kChromeInstancesMax];
};
struct ComposeChromeSize {
  int32_t width, height;  // -1 while not measured
};

// A row comparison's two frames: the new one and the one before it (any plane may be null: zeros).
struct ComposeChromeFrames {
  const uint8_t* pixels;
  const uint32_t* tags;
  const uint32_t* tags1;
  const uint8_t* prev_pixels;
  const uint32_t* prev_tags;
  const uint32_t* prev_tags1;
  int32_t width, height;
};

void compose_chrome_note(ComposeChromeList* list, uint32_t tag, int32_t x, int32_t y);
void compose_chrome_note_beside(ComposeChromeList* list, const uint32_t* plane, int32_t width, int32_t height,
                                int32_t x, int32_t y);
// Compares n pixels of row y from x on (index first into the frames), adding the changed pixels'
// rectangles to regions with margin 128 and noting the instances changed tags touch.
void compose_chrome_diff_row(ComposeChromeList* list, ForgetRegionList* regions, const ComposeChromeFrames* frames,
                             int32_t x, int32_t y, int64_t first, int32_t n);
void compose_chrome_diff_rows(ComposeChromeList* list, ForgetRegionList* regions, const ComposeChromeFrames* frames,
                              Rect r, int32_t first_row, int32_t end_row);
int32_t compose_chrome_find(const ComposeChromeList* list, uint32_t tag, int32_t x, int32_t y);
int32_t compose_chrome_tag_in(uint64_t mask, uint32_t tag);
uint64_t compose_chrome_open_mask(const ComposeChromeList* list, const ComposeChromeSize* sizes);
void compose_chrome_min_origin(const ComposeChromeList* list, int32_t* x, int32_t* y);
// The scans below read the mirror's planes (the frame as last copied).
int32_t compose_chrome_run_end(int32_t x, int32_t y, int32_t dx, int32_t dy, const ComposeChromeInstance* instance);
void compose_chrome_extents(const ComposeChromeList* list, ComposeChromeSize* sizes);
void compose_chrome_bounds(ComposeChromeList* list, ComposeChromeSize* sizes);
void compose_chrome_prune(ComposeChromeList* list, ComposeChromeSize* old_sizes, ComposeChromeSize* new_sizes);
void compose_chrome_damage(const ComposeChromeList* list);

// ---- the element cell cache over the mirror
void compose_chrome_cells_reset(int32_t width, int32_t height);
void compose_chrome_mark_cells(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
uint64_t compose_chrome_cell_mask(int32_t column, int32_t row);
void compose_chrome_cells_free();
// This part's variables in the compositor's record (compose_record.h).
struct ComposeChromePart {
  uint64_t* chrome_cell_masks{};  // null until the mirror is first built
  uint8_t* chrome_cell_stale{};
  int32_t chrome_cell_columns{};
  int32_t chrome_cell_rows{};
};

// 1 when a region lies within d + 1 of (x, y) and reaches that far with its margin + 2.
int32_t compose_damage_near(const ForgetRegionList* list, int32_t x, int32_t y, int32_t d);
