// The host's end-of-frame hook: every screen flush ends by handing the finished 8-bit frame to
// the host, which counts it, dumps it when asked and pumps its messages once. A routine slot,
// so that the host shell fills it when it starts and tests can watch the frames go by.
#pragma once
#include <cstdint>

// pixels: width x height palette indices (pitch = width); palette: 256 red, green, blue triples;
// the damage rectangle has exclusive right and bottom edges.
using HostFrameDoneRoutine = void (*)(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                                      int32_t left, int32_t top, int32_t right, int32_t bottom);

// Null until the host shell installs its routine; then host_frame_done calls it.
extern HostFrameDoneRoutine host_frame_done_routine;

void host_frame_done(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette, int32_t left,
                     int32_t top, int32_t right, int32_t bottom);
