// Input latency: while the speed log is open, every key press and left or right button press
// is followed from Windows' queue through the host's event ring, the game's take, its drawing
// and the show of the frame it drew, and ends as one IN line of the speed log. 64 trackers.
#pragma once
#include <cstdint>

inline constexpr int32_t kInputTrackerCount = 64;
inline constexpr uint8_t kInputKey = 1;
inline constexpr uint8_t kInputClick = 2;

struct InputTracker {
  uint8_t in_use;
  uint8_t kind;              // kInputKey or kInputClick
  uint8_t armed;             // a presentation tick began since the game took the press
  int32_t armed_frame;       // core frame count when armed
  int32_t response_frame;    // first core frame after arming; 0 = none yet
  uint64_t origin;           // when Windows queued the press
  uint64_t pushed_at;        // when the host took it into its ring
  uint64_t taken_at;         // when the game took it
  uint64_t core_at;          // when the response frame was handled
  uint8_t shown;
  uint64_t shown_at;         // the first show covering the response frame
  int64_t queue_delay;       // microseconds in Windows' queue, unclamped; -1 unknown
  uint64_t paused_at_push;   // host pause total when the host took it
  uint64_t raw_origin;       // origin on the raw clock; 0 unknown
  uint64_t raw_core;
  uint64_t raw_shown;
};

// How a tracker's line ends.
inline constexpr int32_t kInputAged = 0;
inline constexpr int32_t kInputDone = 1;
inline constexpr int32_t kInputClosing = 2;

// The host ring had no room for a key or button down.
void speed_log_input_dropped(uint8_t kind, uint64_t now_us);
// The game took a key, left or right button down.
void speed_log_input_begin(uint8_t kind, uint64_t press_us, uint64_t push_us, uint64_t take_us,
                           int64_t queue_delay_us, uint64_t paused_at_push_us);
// The start of a presentation tick: arms the taken presses and snapshots the speed sections.
void speed_log_tick_begin(int32_t core_frame);
// A core frame with damage, right after it was counted.
void speed_log_core_frame(int32_t core_frame);
// A show of a whole frame.
void speed_log_shown(int32_t core_frame);
// Writes the tracker's line and frees it.
void input_latency_line(InputTracker* tracker, uint64_t now_us, int32_t outcome);
