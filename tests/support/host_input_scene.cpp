// The recorder behind host_input_scene.h.
#include "support/host_input_scene.h"

#include <cstdarg>
#include <cstdio>

#include "present/present_routines.h"
#include "zoom/zoom_routines.h"

namespace {
HostInputScene* g_scene = nullptr;
HostInputScene& s() { return *g_scene; }

void note(const char* fmt, int64_t a = 0, int64_t b = 0) {
  char text[96];
  std::snprintf(text, sizeof text, fmt, static_cast<long long>(a), static_cast<long long>(b));
  s().calls.emplace_back(text);
}

int32_t popup_to_game(int32_t x, int32_t y, int32_t* gx, int32_t* gy, int32_t which) {
  if (!s().popup || (which != 0 && which != 1)) return 0;
  if (x < s().popup_left || x >= s().popup_right || y < s().popup_top || y >= s().popup_bottom) return 0;
  *gx = x / 2;
  *gy = y / 2;
  return 1;
}

int32_t client_to_game_part(int32_t x, int32_t y, int32_t, int32_t* gx, int32_t* gy, int32_t* part) {
  const int32_t sx = x - s().picture_x, sy = y - s().picture_y;
  *gx = sx < 0 ? 0 : sx >= s().picture_w ? s().picture_w - 1 : sx;
  *gy = sy < 0 ? 0 : sy >= s().picture_h ? s().picture_h - 1 : sy;
  if (part != nullptr) *part = 0;
  return sx >= 0 && sx < s().picture_w && sy >= 0 && sy < s().picture_h ? 1 : 0;
}

void speed(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void speed(const char* fmt, ...) {
  char text[160];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  s().speed_calls.emplace_back(text);
}

void scene_mapper(int32_t, int32_t, HostMapperResult* out) { *out = s().mapper; }

const PresentRoutines kPresent = [] {
  PresentRoutines r{};
  r.screen_kind = [] { return s().screen_kind; };
  r.active_kind = [] { return s().active_kind; };
  r.wants_input = [] { return s().wants_input; };
  r.popup_to_game = popup_to_game;
  r.mag_tracking = [] { return s().mag_tracking; };
  r.client_to_game_part = client_to_game_part;
  r.present_w16_screen = [] { note("present"); };
  r.choose_kind = [](int32_t kind) {
    note("choose %lld", kind);
    return s().choose_answer;
  };
  r.kind_in_force = [] { return s().kind_in_force; };
  r.set_initial_kind = [](int32_t kind) {
    note("initial %lld", kind);
    return kind == s().initial_refused ? -1 : 0;
  };
  r.set_one_to_one = [](int32_t flag) {
    note("one-to-one %lld", flag);
    return flag;
  };
  r.set_popup_scale = [](int32_t n) {
    note("popup-scale %lld", n);
    return n;
  };
  r.set_tool_scale = [](int32_t n) {
    note("tool-scale %lld", n);
    return n;
  };
  r.set_crt_scanlines = [](int32_t flag) {
    note("scanlines %lld", flag);
    return flag;
  };
  r.set_native_windows = [](int32_t flag) {
    note("layers %lld", flag);
    return flag;
  };
  r.core_has_capture = [] { return s().capture_held; };
  r.set_w16_skin = [](int32_t on) { note("skin %lld", on); };
  r.hold_game = [](int32_t max_w, int32_t max_h, int32_t* w, int32_t* h) {
    note("hold %lldx%lld", max_w, max_h);
    *w = s().layout_w;
    *h = s().layout_h;
    return 1;
  };
  r.hold_game_end = [](int32_t max_w, int32_t max_h, int32_t* w, int32_t* h) {
    note("hold-end %lldx%lld", max_w, max_h);
    *w = s().layout_w;
    *h = s().layout_h;
    return 1;
  };
  r.startup_start = [](int32_t mode) {
    note("start %lld", mode);
    return s().start_answer;
  };
  r.startup_is_native = [] { return s().native; };
  r.startup_prefilter = [](const InputEvent* e) { return s().prefilter(*e); };
  r.startup_hold_keys = [] { note("hold-keys"); };
  r.startup_finish = [] {
    note("finish");
    if (s().finish_answers.empty()) return 0;
    const int32_t a = s().finish_answers.front();
    s().finish_answers.pop_front();
    return a;
  };
  r.startup_feed = [](const InputEvent* e, char* name) {
    s().fed.push_back(*e);
    return s().feed(*e, name);
  };
  r.startup_end = [] {
    note("end");
    if (s().on_startup_end) s().on_startup_end();
  };
  r.speed_log_on = [] { return s().speed_log ? 1 : 0; };
  r.speed_log_sample = [](uint64_t now, uint64_t cpu, int32_t w, int32_t h) {
    speed("sample %llu %llu %d %d", static_cast<unsigned long long>(now), static_cast<unsigned long long>(cpu), w, h);
  };
  r.speed_log_poll_mark = [](uint64_t now, int32_t waited) {
    speed("poll %llu %d", static_cast<unsigned long long>(now), waited);
  };
  r.speed_log_add_wait = [](uint64_t us) { speed("wait %llu", static_cast<unsigned long long>(us)); };
  r.speed_log_input_dropped = [](uint8_t kind, uint64_t now) {
    speed("dropped %d %llu", kind, static_cast<unsigned long long>(now));
  };
  r.speed_log_input_begin = [](uint8_t kind, uint64_t press, uint64_t push, uint64_t take, int64_t delay,
                               uint64_t origin) {
    speed("begin %d %llu %llu %llu %lld %llu", kind, static_cast<unsigned long long>(press),
          static_cast<unsigned long long>(push), static_cast<unsigned long long>(take), static_cast<long long>(delay),
          static_cast<unsigned long long>(origin));
  };
  return r;
}();
}  // namespace

HostInputScene::HostInputScene() {
  g_scene = this;
  present_routines = kPresent;
  zoom_routines = ZoomRoutines{};
  zoom_routines.command = [](int32_t action, int32_t steps, int32_t anchored, int32_t, int32_t) {
    note("zoom %lld %lld", action, steps * 10 + anchored);
    return s().zoom_takes;
  };
  zoom_routines.point_on_map = [](int32_t, int32_t) { return s().on_map; };
  host_ring_ops() = host_ring_ops_default();
  host_ring_ops().pump = [] {
    ++s().pumps;
    if (s().on_pump) s().on_pump();
  };
  host_ring_ops().wait = [](uint64_t us) {
    note("wait %lld", static_cast<int64_t>(us));
    if (s().on_wait) s().on_wait(us);
    return s().wait_timed_out;
  };
  host_ring_ops().wait_ms = [](uint32_t ms) { note("wait-ms %lld", ms); };
  host_ring_ops().capture = [](int32_t request) { note("capture %lld", request); };
  host_ring_ops().toggle_full_screen = [] { note("toggle"); };
  host_ring_ops().exit_request = [](int32_t kind) { note("exit %lld", kind); };
  host_ring_ops().refresh_system_menu = [] { note("refresh"); };
  host_ring_ops().thread_cpu_us = [] { return s().thread_cpu_us; };
  host_ring_ops().message_age_us = [] { return s().message_age_us; };
  host_translate_ops() = HostTranslateOps{
      .peek_key =
          [](HostQueuedKey* out) {
            if (s().queued_keys.empty()) return 0;
            *out = s().queued_keys.front();
            return 1;
          },
      .message_time = [] { return s().message_time; },
      .key_down_now = [](uint16_t vk) { return vk < 256 ? static_cast<int32_t>(s().keys_down[vk]) : 0; },
      .take_char = [](uint32_t, uint64_t, int64_t) { return s().next_char; },
  };
  host_interface_clear();
  host_on_settings_save([] { note("save"); });
  host_on_style([](int32_t kind) { note("style %lld", kind); });
  host_on_map_zoom([](int32_t level) { note("map-zoom %lld", level); });
  host_set_point_mapper(nullptr);
  host_input_state_reset();
  host_event_ring_reset();
}

void HostInputScene::use_mapper() { host_set_point_mapper(scene_mapper); }

HostInputScene::~HostInputScene() {
  host_event_ring_reset();
  host_input_state_reset();
  host_set_point_mapper(nullptr);
  host_interface_clear();
  host_ring_ops() = host_ring_ops_default();
  host_translate_ops() = host_translate_ops_default();
  zoom_routines = ZoomRoutines{};
  present_routines = PresentRoutines{};
  g_scene = nullptr;
}

HostInputScene* HostInputScene::current() { return g_scene; }
