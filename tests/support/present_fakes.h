// Fakes of what the presentation controller calls above and beside it, for the controller's
// tests: the host window's presents and pointers, the Modern compositor, the zoom layer and the
// DOS engine's multiplexer. Each fills its routine table while it exists, keeps what it was told
// and answers what the test set; its end puts the table's defaults back. One of each at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "host/host_rect.h"

struct RecordedPresent {
  Rect rect;
  int32_t reason;  // as the reason query answered during the call
  const uint32_t* pixels;
  int32_t width;
  int32_t height;
};

class HostPresentRecorder {
 public:
  HostPresentRecorder();
  ~HostPresentRecorder();
  HostPresentRecorder(const HostPresentRecorder&) = delete;
  HostPresentRecorder& operator=(const HostPresentRecorder&) = delete;

  int32_t (*reason_query)() = nullptr;  // asked during each present (the controller's pres_present_reason)
  std::function<void()> on_present;     // runs inside each present
  std::vector<RecordedPresent> presents;
  struct Image {
    const uint32_t* pixels;
    int32_t width, height, hot_x, hot_y;
  };
  std::vector<Image> images;  // set_cursor_image calls
  struct Resource {
    const uint8_t* resource;
    uint32_t size;
    uint16_t id;
  };
  std::vector<Resource> resources;  // set_cursor_resource calls
  // 'i' image, 'r' resource, in call order.
  std::vector<char> pointer_calls;

  static HostPresentRecorder* current();
};

class FakeCompositor {
 public:
  FakeCompositor();
  ~FakeCompositor();
  FakeCompositor(const FakeCompositor&) = delete;
  FakeCompositor& operator=(const FakeCompositor&) = delete;

  int32_t on = 1;        // compose_is_on
  int32_t ready = 1;     // compose_ready
  int32_t busy = 0;      // compose_async_busy
  int32_t images = 0;    // compose_images, taken
  std::vector<Rect> redraws;  // compose_cover_rects (surface coordinates), taken
  int32_t queued = 0;         // compose_async_pending
  Rect late{0, 0, 0, 0};      // compose_late_redraw's rectangle when not empty
  std::vector<Rect> composed;   // compose_frame rectangles
  std::vector<Rect> overlaid;   // compose_overlay_pass rectangles
  uint32_t late_asks = 0;
  uint32_t syncs = 0;
  int32_t enabled_set = -1;     // the last compose_set_enabled
  uint64_t clock = 0;           // the last compose_set_clock
  uint32_t passes = 0;          // compose_pass_count: moves as the mirror takes a change
  // The asynchronous compose: start_async answers `async` (1 started on the pool; 0 composed at once,
  // recorded in composed) with the source rectangle as its client image; finish_async gives cut_row
  // and async_result answers `result` with result_rect (the started job's client when empty).
  int32_t async = 0;
  std::vector<Rect> started;
  int32_t cut_row = -1;
  int32_t result = 1;
  Rect result_rect{0, 0, 0, 0};
  uint32_t finishes = 0;
  std::function<void()> on_finish;  // runs inside finish_async
  int32_t share = -1;               // compose_thread_share's rows (-1: the cap)
  // The Modern chrome: chrome_overlay gives `need` (measures counted), chrome_draw and the
  // partial kinds record their rectangles (the kinds also their kind, 0 never) and
  // chrome_need_met its flags.
  Rect need{0, 0, 0, 0};
  uint32_t measures = 0;
  std::vector<Rect> chrome;
  std::vector<int32_t> chrome_kinds;
  std::vector<int32_t> need_met;
  // The palette pass answers `palette` (as the unfilled table: -1) with palette_rect; each palette step records its surface
  // rectangle and mode and answers step_answer with the rectangle itself (-1 fails).
  int32_t palette = -1;
  Rect palette_rect{0, 0, 0, 0};
  const Rect* palette_leave = nullptr;  // the leave-out area of the last pass (nullptr none)
  Rect palette_leave_rect{0, 0, 0, 0};
  struct Step {
    Rect r;
    int32_t mode;
  };
  std::vector<Step> steps;
  int32_t step_answer = 1;
  // The window layers: a frame rectangle when they presented (layers_frame 1), part_rects per
  // part (a part gives itself; -1 fails) and the damage list (-1 none).
  int32_t layers_on = 0;
  int32_t layers_frame = 0;
  Rect frame_rect{0, 0, 0, 0};
  int32_t part_rects_fail = 0;
  std::vector<Rect> layer_damage;
  int32_t layer_damage_none = 1;

  static FakeCompositor* current();
};

class FakeZoom {
 public:
  FakeZoom();
  ~FakeZoom();
  FakeZoom(const FakeZoom&) = delete;
  FakeZoom& operator=(const FakeZoom&) = delete;

  std::vector<Rect> rects;        // layer_rects (client); the first is the largest
  Rect released{0, 0, 0, 0};      // released_rect once when not empty
  int32_t change = 0;             // change_pending
  std::vector<Rect> drawn;        // compose rectangles
  Rect grows{0, 0, 0, 0};         // once, what the next compose draws beyond its rectangle (a recolouring)
  uint32_t frames = 0;            // take_core_frame calls
  int32_t dos_instance = -1;      // the last set_dos_instance
  int32_t shown = 0;              // layer_shown

  static FakeZoom* current();
};

class FakeDos {
 public:
  FakeDos();
  ~FakeDos();
  FakeDos(const FakeDos&) = delete;
  FakeDos& operator=(const FakeDos&) = delete;

  int32_t shown = 0;     // mux_shown_index; mux_select switches it
  int32_t overlays = 0;  // bitmaps_overlay_count
  uint32_t selects = 0;

  static FakeDos* current();
};
