// The end-of-frame hook through its routine table.
#include "host/host_frame.h"

void host_frame_done(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette, int32_t left,
                     int32_t top, int32_t right, int32_t bottom) {
  host_frame_routines.frame_done(pixels, width, height, palette, left, top, right, bottom);
}
