// The end-of-frame hook's slot: it does nothing until the host shell installs its routine.
#include "host/host_frame.h"

HostFrameDoneRoutine host_frame_done_routine = nullptr;

void host_frame_done(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette, int32_t left,
                     int32_t top, int32_t right, int32_t bottom) {
  if (host_frame_done_routine != nullptr) {
    host_frame_done_routine(pixels, width, height, palette, left, top, right, bottom);
  }
}
