// The speed log: an append-only text file in which the main thread records where its time goes
// (once a second S and H lines, and as they happen long ticks, long waits, compositor resets,
// clip changes, popup redraws, marks, screen changes, verify counts and press latencies). Off
// unless the host window's creation opens it; every writer then returns after one flag test.
// Main thread only. Times are host-clock microseconds (host_clock_us).
#pragma once
#include <cstdint>
#include <cstdio>

#include "host/host_rect.h"

// The nine timed sections of the S and L lines.
enum SpeedSection : int32_t {
  kSpeedTicks = 0,    // the whole presentation tick
  kSpeedCore = 1,     // a core frame
  kSpeedScale = 2,    // the scaler
  kSpeedCompose = 3,  // a Modern compose
  kSpeedAnim = 4,     // a Modern terrain animation step
  kSpeedJobs = 5,     // a palette pass of the compositor's jobs
  kSpeedStartup = 6,  // Modern's startup screens
  kSpeedShows = 7,    // the host's copy of a rectangle into the window
  kSpeedOverlay = 8,  // Modern's style overlays, ring and map layer
};
inline constexpr int32_t kSpeedSectionCount = 9;

// Host pauses so far in microseconds (one in progress included), and their number.
using SpeedLogPauseTotal = uint64_t (*)();
using SpeedLogPauseCount = uint32_t (*)();

// 1 while the log is open: callers that read the clock only for the log ask this first.
int32_t speed_log_on();

// Reads QOR64_SPEED_LOG, opens the file it names for appending in text mode and opens the log
// on it with the title from the local and UTC time and the host clock's pause hooks. A missing
// or overlong value, or a file that cannot be opened, leaves the log off. The host window's
// creation calls it once per process.
void speed_log_open_environment();

// Both hooks may be null (read as 0); they survive opening and closing.
void speed_log_set_hooks(SpeedLogPauseTotal pause_total, SpeedLogPauseCount pause_count);
// Closes a log already open, then starts one on stream with the title ("qor64 speed log"
// without one): header, start time and legend. -1 without a stream (the log stays off).
int32_t speed_log_open(std::FILE* stream, const char* title);
// Ends every pending press with its "open" line, turns the log off and closes the stream.
void speed_log_close();

// Adds now - start to a section; a tick over 16 ms writes an L line, a show tracks the gap
// since the previous show.
void speed_log_section(int32_t index, uint64_t start_us);
// The host pump's once-a-second sample: S and H lines, then a new interval. The first call
// only opens the first interval.
void speed_log_sample(uint64_t now_us, uint64_t cpu_us, int32_t client_w, int32_t client_h);
// A look at the input queue; one ending a wait (waited != 0) does not count as a gap.
void speed_log_poll_mark(uint64_t now_us, int32_t waited);
void speed_log_add_wait(uint64_t waited_us);
void speed_log_add_pixels(uint64_t pixels);
// The pool's accounting of a synchronous run (woken >= 0) or a join (woken < 0).
void speed_log_pool(uint64_t take_us, uint64_t wait_us, int32_t calls, int32_t woken, int32_t cpus);
// The end of a wait for a Modern compose's bands that began at start.
void speed_log_wait(uint64_t start_us);
// The compositor forgot every composed pixel; null cause is written as "?".
void speed_log_event(const char* cause);
void speed_log_clip(int32_t rects_before, int32_t rects_after, const Rect& given, const Rect& drawn);
void speed_log_pop(int32_t n, int32_t pops, const Rect& src, const Rect& dst);
void speed_log_mark(const char* text);
// A V line when the name (compared by address) is not the one last written.
void speed_log_screen(const char* name);
// Tags 2 and above are written as given, other non-zero tags as 1.
void speed_log_x_line(uint64_t count_a, uint64_t count_b, int32_t v0, int32_t v1, int32_t v2, int32_t v3,
                      int32_t v4, int32_t v5, int32_t tag);
// 1 while the zoom layer holds an incomplete picture (input latency waits for it to clear).
void speed_log_mark_zoom(int32_t flag);

// The name of the graphics style in force for the S line.
const char* speed_log_graphics_name();
