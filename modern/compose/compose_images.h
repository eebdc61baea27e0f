// The per-tick image refresh: change tables retried, pack images decoded since the last tick, the
// images the zoom layer waits for, and whether the controller should repaint.
#pragma once
#include <cstdint>

inline constexpr int32_t kComposeWantedImages = 16;
inline constexpr uint64_t kComposeImagesRedrawGapUs = 2'999'999;  // at most one zoom redraw per 3 s while loading

// The images the zoom layer drew without (their art still decoding).
struct ComposeImagesWanted {
  int32_t images[kComposeWantedImages];
  int32_t count;
  int32_t overflow;
};
// This part's variables in the compositor's record (compose_record.h).
struct ComposeImagesPart {
  ComposeImagesWanted images_wanted{};
  uint64_t images_redraw_us{};  // host time of the last zoom redraw for images
};

// Adds an image to the waited set (an overflow once 16 are held).
void compose_images_want(int32_t image);
// 1 when the controller should repaint the presented picture.
int32_t compose_images();
