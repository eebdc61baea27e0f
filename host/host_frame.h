// The host's end-of-frame hook: every screen flush ends by handing the finished 8-bit frame to
// the host, which counts it, dumps it when asked and pumps its messages once. A routine table,
// so that the host shell fills it when it starts and tests can watch the frames go by; until
// then a frame goes nowhere.
#pragma once
#include <cstdint>

inline void host_frame_unset_done(const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t, int32_t,
                                  int32_t) {}

struct HostFrameRoutines {
  // pixels: width x height palette indices (pitch = width); palette: 256 red, green, blue
  // triples; the damage rectangle has exclusive right and bottom edges.
  void (*frame_done)(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette, int32_t left,
                     int32_t top, int32_t right, int32_t bottom) = host_frame_unset_done;
};
inline HostFrameRoutines host_frame_routines;  // the table in force

void host_frame_done(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette, int32_t left,
                     int32_t top, int32_t right, int32_t bottom);
