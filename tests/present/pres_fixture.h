// The fixture of the controller's frame, show and advance tests: a fresh controller on the host
// double, every present and pointer call of the host window recorded, a 640 x 480 8-bit screen
// with its palette to hand in as core frames, and fake presentations in the kinds 1 to 4.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "m68/m68_routines.h"
#include "present/pres_advance.h"
#include "present/pres_controller.h"
#include "present/pres_frame.h"
#include "present/pres_layout.h"
#include "present/pres_show.h"
#include "present/pres_siblings.h"
#include "snes/snes_routines.h"
#include "support/host_double.h"
#include "support/present_fakes.h"

// What the fake presentations were told, in order: the kind of each invalidate and frame call.
struct FakeLog {
  std::vector<int32_t> invalidated;
  std::vector<int32_t> framed;
  int32_t follows = 1;
  int32_t gameplay = 0;
  int32_t pointer = 0;  // pointer_image answers 1 with a 1 x 1 image while set
  int32_t own_screen = 0;  // own_screen_shown of kinds 2 and 3 answers this
  int32_t play_scene = 0;  // and play_scene this (0: not in play)
  uint32_t pointer_pixel = 0x00FF00FF;
  Surface picture{};    // kinds 1 to 4 present this; invalidate marks the damage dirty in it
};
inline FakeLog& fake_log() {
  static FakeLog log;
  return log;
}

// One set of fake slots for kinds 1 to 4; the context is the kind the record stands in.
struct FakePresentation {
  static int32_t kind_of(void* context) { return *static_cast<const int32_t*>(context); }
  static void invalidate(void* context, const uint8_t*, int32_t, int32_t, const uint8_t*, const Rect* damage) {
    fake_log().invalidated.push_back(kind_of(context));
    pres_surface_mark_dirty(&fake_log().picture, *damage);
  }
  static void frame(void* context, uint64_t) { fake_log().framed.push_back(kind_of(context)); }
  static int32_t follows(void*) { return fake_log().follows; }
  static Surface* surface_with_damage(void*, Rect* damage) {
    Surface* s = &fake_log().picture;
    *damage = s->dirty;
    s->dirty = Rect{0, 0, 0, 0};
    return s;
  }
  static Surface* surface(void*) { return &fake_log().picture; }
  static int32_t pointer_image(void*, PointerImage* out, int32_t* changed) {
    if (!fake_log().pointer) return 0;
    *out = PointerImage{&fake_log().pointer_pixel, 1, 1, 0, 0};
    *changed = 0;
    return 1;
  }
  static int32_t in_gameplay(void*) { return fake_log().gameplay; }
  // Input and the saved-game screens: every kind answers as a look with no screen taking input and
  // no saved-game screen (the route tests install records of their own that answer from their
  // fakes); kinds 2 and 3 show a screen of their own while the log says so.
  static int32_t edition(void* context) { return kind_of(context) == 3 ? kM68Atarist : kM68Amiga; }
  static int32_t wants_input(void*, const InputEvent*) { return 0; }
  static int32_t translate_input(void*, const InputEvent*, InputEvent*, int32_t) { return 0; }
  static int32_t poll_input(void*, InputEvent*, int32_t) { return 0; }
  static int32_t saves_open(void*, int32_t) { return 0; }
  static int32_t saves_event(void*, const InputEvent*, char*) { return -1; }
  static int32_t saves_wants_key(void*, const InputEvent*) { return 0; }
  static void saves_close(void*) {}
  static int32_t own_screen_shown(void* c) { return kind_of(c) == 4 ? 0 : fake_log().own_screen; }
  // The 68000 editions' scene in play and their panels' caption colours; no scene rectangle or
  // panels, as outside play.
  static int32_t play_scene(void*) { return fake_log().play_scene; }
  static int32_t panel_colours(void* c, uint32_t* colours) {
    return m68_routines.map_panel_colours(edition(c), colours);
  }
  static inline int32_t kinds[kPresRegistrySize] = {0, 1, 2, 3, 4};
  static constexpr PresentationOps record(int32_t kind) {
    const bool own_input = kind >= 2;
    const bool m68 = kind == 2 || kind == 3;
    return PresentationOps{.name = "fake",
                           .invalidate = invalidate,
                           .frame = frame,
                           .follows_core_frames = follows,
                           .surface_with_damage = surface_with_damage,
                           .surface = surface,
                           .pointer_image = pointer_image,
                           .in_gameplay = in_gameplay,
                           .context = &kinds[kind],
                           .input_target = static_cast<uint8_t>(own_input ? kind + 3 : 0),
                           .idle_turn = static_cast<uint8_t>(kind == 2 ? 2 : kind == 3 ? 1 : 3),
                           .wants_input = own_input ? wants_input : nullptr,
                           .translate_input = own_input ? translate_input : nullptr,
                           .poll_input = own_input ? poll_input : nullptr,
                           .saves_open = kind >= 1 ? saves_open : nullptr,
                           .saves_event = own_input ? saves_event : nullptr,
                           .saves_wants_key = own_input ? saves_wants_key : nullptr,
                           .saves_close = kind >= 1 ? saves_close : nullptr,
                           .own_screen_shown = own_input ? own_screen_shown : nullptr,
                           .listens_when_hidden = static_cast<uint8_t>(kind <= 1 ? 1 : 0),
                           .draws_birth_sequence = static_cast<uint8_t>(kind == 1 ? 1 : 0),
                           .shows_dos_instances = static_cast<uint8_t>(kind == 1 ? 1 : 0),
                           .redraws_game_screen = static_cast<uint8_t>(kind == 1 || kind == 4 ? 1 : 0),
                           .own_popup_screen = static_cast<uint8_t>(kind == 1 ? kScreenDosWhole : 0),
                           .scene_in_window = static_cast<uint8_t>(m68 ? 1 : 0),
                           .caption_style = static_cast<uint8_t>(m68 ? kind - 1 : 0),
                           .play_scene = m68 ? play_scene : nullptr,
                           .panel_colours = m68 ? panel_colours : nullptr};
  }
  static inline const PresentationOps records[kPresRegistrySize] = {record(0), record(1), record(2), record(3),
                                                                   record(4)};
};

class PresFixture : public ::testing::Test {
 protected:
  PresFixture() : screen_(640 * 480, 0), palette_(768, 0) {
    pres_controller_clear();
    pres_init();
    fake_log() = FakeLog{};
    pres_surface_create(&fake_log().picture, 640, 480);
    presents_.reason_query = pres_present_reason;
    for (int32_t i = 0; i < 256; ++i) {
      palette_[3 * i] = static_cast<uint8_t>(i);
      palette_[3 * i + 1] = static_cast<uint8_t>(255 - i);
      palette_[3 * i + 2] = static_cast<uint8_t>(i * 7);
    }
  }
  ~PresFixture() override {
    pres_set_host_frame(nullptr, 0, 0);
    pres_controller_clear();
    pres_hold_reset();
    pres_surface_free(&fake_log().picture);
  }

  // Registers the fake presentations in the kinds given (1 to 4).
  static void register_fakes(std::initializer_list<int32_t> kinds) {
    for (int32_t k : kinds) {
      pres_ctl.registry[k] = &FakePresentation::records[k];
    }
  }
  void host_frame(int32_t w, int32_t h) {
    host_.assign(static_cast<size_t>(w) * h, 0x00ABCDEF);
    pres_set_host_frame(host_.data(), w, h);
  }
  void core_frame(const Rect& damage) { pres_core_frame(screen_.data(), 640, 480, palette_.data(), &damage); }
  void paint(const Rect& r, uint8_t index) {
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x) screen_[static_cast<size_t>(y) * 640 + x] = index;
  }
  void at(uint64_t us) { host.counter_us = us + host_clock_origin(); }

  HostDouble host;
  HostPresentRecorder presents_;
  std::vector<uint8_t> screen_;
  std::vector<uint8_t> palette_;
  std::vector<uint32_t> host_;
};

inline bool same(const Rect& a, const Rect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }
inline ::testing::AssertionResult rect_is(const Rect& got, const Rect& want) {
  if (same(got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.x0 << "," << got.y0 << "," << got.x1 << "," << got.y1
                                       << "), want (" << want.x0 << "," << want.y0 << "," << want.x1 << ","
                                       << want.y1 << ")";
}
