// W16DrawTarget: what one drawing call draws into, built on the caller's stack from a device
// context or straight from the screen: the pixel store, its size and pitch, the chrome-tag
// record that follows those pixels, the DC's origin on the store and the clip region.
#pragma once
#include <cstdint>

#include "w16/w16_region.h"

struct W16Dc;
struct W16TagBlock;

struct W16DrawTarget {
  uint8_t* pixels;
  int32_t width;
  int32_t height;
  int32_t pitch;            // bytes per row
  int32_t monochrome;       // the store holds 1-bit values 0 and 1
  W16TagBlock* tags;        // chrome tags of the store, or null
  int32_t tag_pitch;        // tags per row
  int32_t origin_x;         // where the DC's (0, 0) lies on the store
  int32_t origin_y;
  W16Region clip;
  int32_t on_screen;        // the store is the screen
  W16Dc* dc;                // null for targets made without a DC
};
