// The present trace: a text file that answers, for every show in the host window, which core
// frames the shown pixels come from and how many are older than the core's picture. It keeps a
// copy of the core frame with the frame count at which each pixel last changed, follows those
// counts into the composed and the shown picture, and writes an S line after each show; F
// lines for core frames and E lines for any part's trace points come between. Off unless the
// host window's creation opens it; main thread only.
#pragma once
#include <cstdint>
#include <cstdio>

#include "host/host_rect.h"
#include "present/pres_view.h"

// What was shown (the S line's src): a core frame, a view change, a compose pass, a frame part,
// a response to input, an advance tick, a paint of the window.
enum PresentTraceKind : int32_t {
  kTraceCore = 1,
  kTraceView = 2,
  kTracePass = 3,
  kTracePart = 4,
  kTraceResp = 5,
  kTraceTick = 6,
  kTracePaint = 7,
};

struct PresentTraceState {
  int32_t on;
  std::FILE* file;
  uint64_t start_us;
  int32_t width, height;  // the core frame the maps describe; 0 = no maps
  void* block;            // the one allocation behind the six maps
  uint8_t* copy;          // the core frame's palette indices
  uint32_t* generation;   // core frame count at which each pixel last changed
  uint32_t* composed_generation;
  uint32_t* shown_generation;
  uint8_t* composed_flag;
  uint8_t* shown_flag;
  int32_t filled;         // the copy holds a whole frame
  uint32_t shows_traced;
};
extern PresentTraceState present_trace_state;

// 1 while the trace is open.
int32_t present_trace_on();

// Reads QOR64_PRESENT_TRACE (1 to 259 characters), creates the file it names in text mode and
// opens the trace on it; anything else leaves the trace off. Once per process, by the host
// window's creation.
void present_trace_open_environment();
// Starts the trace on stream (closing one already open) and writes its header; -1 without one.
int32_t present_trace_open(std::FILE* stream);
void present_trace_close();

// One E line; nothing without a name.
void present_trace_event(const char* name, int32_t a, int32_t b, int32_t c, int32_t d);
// A core frame with damage: compares it with the copy, stamps the changed pixels with count
// and writes its F line (and an E frame line when the maps were made anew).
void present_trace_frame(uint32_t count, const uint8_t* pixels, int32_t width, int32_t height, const Rect* damage);
// The composed picture took over the frame rectangle (the whole frame for none) with the mark.
void present_trace_composed(const ViewMapping* view, const Rect* frame_rect, uint32_t count, int32_t flag);
// The same for a client rectangle, unmarked.
void present_trace_composed_client(const ViewMapping* view, const Rect* client_rect, uint32_t count);
// The window now shows the composed picture inside the client rectangle.
void present_trace_shown(const ViewMapping* view, const Rect* client_rect);
// The S line after a show: what was shown, mod = the Modern compositor's pass was in force.
void present_trace_show(const ViewMapping* view, const Rect* client_rect, int32_t kind, int32_t mod, uint32_t count);

// The frame pixels a client rectangle covers; 1 when not empty.
int32_t present_trace_client_to_frame(const ViewMapping* view, const Rect* client_rect, Rect* out);
