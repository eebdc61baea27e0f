// Text changes: the pack's glyphs are another width than the game's, so changed text is recomposed
// by whole lines. The recorded text rectangles become forget regions at each frame intake, and the
// mirror's row comparison attributes changed pixels to them. Also the compositor's self-checks, a
// palette cell counter and the wait limit of the asynchronous compose.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

inline constexpr int32_t kTextRegionsMax = 8;
inline constexpr int32_t kTextPixelsMax = 16384;
inline constexpr int32_t kTextIntakeMax = 16;
inline constexpr int32_t kTextMargin = 128;
inline constexpr int32_t kTextLineMargin = 8;  // a line recomposed whole needs only its halo
inline constexpr const char* kTextMainWindow = "QOR";

struct ComposeTextRegion {
  int32_t index;  // the recorded text rectangle, -1 none
  Rect changed;
  int32_t plain;
  int32_t bits;   // 1 glyph pixels changed, 2 other pixels
  int32_t state;  // 1 initially, 2 glyph tags took part, 0 chrome tags took part
};
struct ComposeTextTracker {
  int32_t active;
  int32_t count;
  int32_t pixels;
  ComposeTextRegion regions[kTextRegionsMax];
};

void compose_text_rects_intake();
// Compares count pixels from index start of row y (x the column of start) with the mirror.
void compose_text_track_row(ComposeTextTracker* tracker, int32_t x, int32_t y, int64_t start, int32_t count,
                            const uint8_t* pixels, const uint32_t* tags, const uint32_t* tags1);
int32_t compose_text_track_flush(ComposeTextTracker* tracker);

// This part's variables in the compositor's record (compose_record.h).
struct ComposeTextPart {
  // ---- checks and limits
  int32_t async_wait_us = 8000;
};
void compose_set_async_wait(int32_t on);
int32_t compose_check_damage_grid();
int32_t compose_check_chrome_cells();
int32_t compose_palette_cells(const uint8_t* flags, uint8_t* pixel_flags);
