// What the host's input translation and event ring see above and beneath them, for the host's
// tests: the controller's answers (screen kind, graphics kind, whether the presentation takes
// input, the picture's extent, magnified popups), the zoom layer, the saved-game screens, and
// the system (pump, waits, capture, the queued key look-ahead). While a scene exists it fills
// present_routines, zoom_routines, host_ring_ops and host_translate_ops and starts with an empty
// ring and translator and an empty host interface; its end puts every default back. One at a time.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/host_ring.h"
#include "host/host_translate.h"

class HostInputScene {
 public:
  HostInputScene();
  ~HostInputScene();
  HostInputScene(const HostInputScene&) = delete;
  HostInputScene& operator=(const HostInputScene&) = delete;

  // ---- the controller
  uint8_t screen_kind = 0;
  int32_t active_kind = 0;
  int32_t wants_input = 0;
  // The game picture: client points inside it map to (x - picture_x, y - picture_y).
  int32_t picture_x = 0, picture_y = 0, picture_w = 640, picture_h = 480;
  // A magnified popup (area 1): client points inside it map to (x / 2, y / 2).
  bool popup = false;
  int32_t popup_left = 0, popup_top = 0, popup_right = 0, popup_bottom = 0;
  int32_t mag_tracking = 0;
  int32_t choose_answer = 0;  // what choose_kind answers
  int32_t kind_in_force = 0;
  int32_t initial_refused = -1;  // the kind set_initial_kind refuses
  int32_t capture_held = 0;      // core_has_capture
  int32_t layout_w = 0, layout_h = 0;  // what hold_game and hold_game_end answer
  std::vector<std::string> calls;  // "present", "choose -1", "refresh", "toggle", "save", "style 3", "zoom 3 1 ...",
                                   // "map-zoom 0", "exit 1", "capture 1", "wait 1234", "wait-ms 16", "layers 1",
                                   // "skin 0", "initial 5", "one-to-one 1", "hold 2726x1600", ...

  // ---- the zoom layer
  int32_t on_map = 0;          // point_on_map's answer
  int32_t zoom_takes = 0;      // command's answer
  // The point mapper, installed with use_mapper(); its answer for every point.
  HostMapperResult mapper{-1, 0, 0, 0, 0};
  void use_mapper();

  // ---- the saved-game screens
  int32_t start_answer = 0;
  int32_t native = 1;
  std::function<int32_t(const InputEvent&)> prefilter = [](const InputEvent&) { return 0; };
  std::function<int32_t(const InputEvent&, char*)> feed = [](const InputEvent&, char*) { return 0; };
  std::deque<int32_t> finish_answers;  // then 0
  std::vector<InputEvent> fed;

  // ---- the system
  std::function<void()> on_pump;                 // runs inside each pump pass
  std::function<void()> on_startup_end;          // runs inside the saved-game screen's end
  std::function<void(uint64_t)> on_wait;         // runs inside each pacing wait
  int32_t wait_timed_out = 0;                    // the pacing wait's answer: 1 ended on its time
  uint32_t pumps = 0;
  std::deque<HostQueuedKey> queued_keys;         // the next queued key message first
  uint32_t message_time = 0;
  uint8_t keys_down[256] = {};                   // what the system reports as down
  int32_t next_char = -1;                        // take_char's answer
  int64_t message_age_us = 0;                    // the age of the message being handled
  uint64_t thread_cpu_us = 0;

  // ---- the speed log: open while speed_log is set; its stamps as "poll 123 0", "sample now cpu
  // w h", "wait 40", "dropped 1 now", "begin kind press push take delay origin"
  bool speed_log = false;
  std::vector<std::string> speed_calls;

  static HostInputScene* current();
};

// A key record as the window's messages make it.
inline HostKeyRecord key_down(uint16_t vk, uint16_t scan, uint8_t mods = 0, uint16_t character = 0,
                              uint8_t repeat = 0) {
  return HostKeyRecord{1, repeat, mods, vk, scan, character, 0};
}
inline HostKeyRecord key_up(uint16_t vk, uint16_t scan, uint8_t synthetic = 0) {
  return HostKeyRecord{0, 0, 0, vk, scan, 0, synthetic};
}
