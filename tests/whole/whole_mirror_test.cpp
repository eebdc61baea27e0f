// The screen mirror over frames the game draws itself in the edition's letters: the game's text
// dialog and its menu of choices opening on the edition's templates, the edition's Game menu
// dropping from the map window's bar, and the status window's year rewritten, each drawn natively
// through w16 with its chrome, glyph and colour tags and handed to the mirror as the controller
// hands it every core frame. Each event is damaged locally, never composed whole, and the mirror
// stays the screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/map_menuz_fixture.h"
#include "game/tool_windows_fixture.h"
#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_query.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "present/present_routines.h"
#include "support/compose_fresh.h"
#include "support/compose_trace.h"
#include "support/host_input_double.h"
#include "support/pack_fake.h"
#include "support/zoom_fake.h"
#include "w16/user/w16_dispatch.h"
#include "w16/user/w16_input.h"
#include "w16/user/w16_menu_track.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_paint.h"
#include "w16/user/w16_queue.h"

namespace {

// The damage of every core frame the screen handed out since the last forget.
std::vector<Rect> g_mirror_frames;

void mirror_core_frame(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                       const Rect* damage) {
  g_mirror_frames.push_back(damage != nullptr ? *damage : Rect{0, 0, 0, 0});
  compose_mirror_check(pixels, width, height, palette, damage);
}

std::string mirror_rect_text(const Rect& r) {
  return "[" + std::to_string(r.x0) + "," + std::to_string(r.y0) + "," + std::to_string(r.x1) + "," +
         std::to_string(r.y1) + "]";
}

// What the mirror decided for the frames of one event: full or not, the regions it left (with
// their margins) and the ladder's steps it traced.
struct MirrorDecision {
  bool full = false;
  const char* reason = nullptr;
  std::vector<ForgetRegion> regions;
  std::vector<std::string> steps;  // "mr-ek", "mr-win", "mr-wc" or "mrr", one a frame that changed
  Rect damage{0, 0, 0, 0};         // the union of the frames' damage
  Rect covered{0, 0, 0, 0};        // the union of the regions
  std::string differs;             // the first pixel where the mirror is not the screen
  std::string text() const {
    std::string s = full ? std::string("full ") + (reason != nullptr ? reason : "") : "local";
    if (!differs.empty()) s += " (the mirror differs at " + differs + ")";
    for (const ForgetRegion& r : regions)
      s += " " + mirror_rect_text(Rect{r.x0, r.y0, r.x1, r.y1}) + "m" + std::to_string(r.margin);
    for (const std::string& e : steps) s += " " + e;
    return s;
  }
};

// The compositor on over the fake pack and zoom layer, w16's tagging armed before the game draws
// anything, and the screen's core frames handed to the mirror. A fixture's SetUp runs between
// arm() and start(), so the first frame builds the mirror from the game's own screen.
class MirrorTap {
 public:
  void arm() {
    compose_fresh();
    compose_arm_provenance();
  }
  void start() {
    pack.install();
    zoom.install();
    compose_set_enabled(1);
    saved_ = present_routines.core_frame;
    present_routines.core_frame = &mirror_core_frame;
    w16_flush_screen(1);
    ASSERT_EQ(compose_self().mirror_valid, 1) << "the first frame built the mirror";
    forget();
  }
  void end() {
    present_routines.core_frame = saved_;
    trace_.reset();
    compose_fresh();
  }
  // A core frame with nothing drawn: the mirror takes what the pack recorded meanwhile.
  void idle_frame() {
    const Rect none{0, 0, 0, 0};
    mirror_core_frame(w16_screen_pixels(), w16_screen_width(), w16_screen_height(), w16_screen_palette(), &none);
  }
  // The frames drawn so far handed out, and what a compose takes of the mirror's requests, so that
  // the next event's stand alone.
  void forget() {
    w16_flush_screen(1);
    compose_requests_taken();
    g_mirror_frames.clear();
    trace_.reset();
    trace_ = std::make_unique<ComposeTraceCapture>();
  }
  // The frame drawn so far handed out, and what the mirror decided since the last forget.
  MirrorDecision decision() {
    w16_flush_screen(1);
    MirrorDecision d;
    d.full = compose_self().full_pending != 0;
    d.reason = compose_self().full_reason;
    d.regions.assign(compose_self().regions.regions, compose_self().regions.regions + compose_self().regions.count);
    for (const ForgetRegion& r : d.regions) host_rect_union(&d.covered, Rect{r.x0, r.y0, r.x1, r.y1});
    for (const Rect& f : g_mirror_frames) host_rect_union(&d.damage, f);
    const uint32_t* tags = w16_screen_tags();
    for (int32_t y = 0; y < w16_screen_height() && d.differs.empty(); ++y) {
      for (int32_t x = 0; x < w16_screen_width(); ++x) {
        const size_t i = static_cast<size_t>(y) * w16_screen_width() + x;
        const uint32_t tag = tags != nullptr ? tags[i] : 0;
        if (compose_game_pixel(x, y) != w16_screen_pixels()[i] || compose_tag_at(x, y) != tag) {
          d.differs = std::to_string(x) + "," + std::to_string(y);
          break;
        }
      }
    }
    for (const std::string& e : trace_->events()) {
      const std::string name = e.substr(0, e.find(' '));
      if (name == "mr-ek" || name == "mr-win" || name == "mr-wc" || name == "mrr") d.steps.push_back(name);
    }
    return d;
  }

  PackFake pack;
  ZoomFake zoom;

 private:
  void (*saved_)(const uint8_t*, int32_t, int32_t, const uint8_t*, const Rect*) = nullptr;
  std::unique_ptr<ComposeTraceCapture> trace_;
};

// The tag kinds the mirror holds in plane 0 inside the rectangle, bit k for kind k.
uint32_t mirror_kinds(const Rect& r) {
  uint32_t kinds = 0;
  for (int32_t y = r.y0; y < r.y1; ++y)
    for (int32_t x = r.x0; x < r.x1; ++x) kinds |= 1u << (compose_tag_at(x, y) >> 29);
  return kinds;
}
constexpr uint32_t kMirrorGlyphs = 1u << 3, kMirrorColours = 1u << 4, kMirrorChrome = 1u << 5;

bool mirror_inside(const Rect& a, const Rect& b) {
  return a.x0 >= b.x0 && a.y0 >= b.y0 && a.x1 <= b.x1 && a.y1 <= b.y1;
}

// ---- the text dialog and its menu, on the edition's templates

class WholeMirrorDialog : public MenuZTest {
 protected:
  void SetUp() override {
    tap.arm();
    MenuZTest::SetUp();
    // The dialogs' texts in the edition's letters.
    for (const uint32_t slot : {0u, 16u}) gg_write16(gg::g_qorFonts, slot, make_edition_font(slot));
    tap.start();
  }
  void TearDown() override {
    tap.end();
    MenuZTest::TearDown();
  }
  MirrorTap tap;
};

// The text dialog opening, and the game's menu of choices, over the desktop: chrome, glyphs and fills all new, so
// neither the recolour nor the text steps take them; the chrome step forgets the changed rows'
// pixels with the wide margin, which is the dialog's window and nothing more. The instances
// the dialog brought had no size before it, so none is damaged whole. A text rectangle over the
// window changes nothing: chrome changed in it, which text tracking cannot take.
TEST_F(WholeMirrorDialog, TheTextDialogAndItsMenuOpeningAreDamagedLocally) {
  struct Event {
    const char* what;
    std::string text;
    bool recorded;  // the pack recorded a text rectangle over the dialog's window (as it opened before)
  };
  const std::string message = "A message of some words that wraps over more than one line";
  Rect before{0, 0, 0, 0};
  for (const Event& e : {Event{"a dialog opens", message, false}, Event{"a menu opens", "Pick one_Alpha_Beta", false},
                         Event{"a dialog opens over a text rectangle", message, true}}) {
    SCOPED_TRACE(e.what);
    if (e.recorded) {
      tap.pack.add_text_rect(before, "QORDIALOG");
      tap.idle_frame();
    }
    tap.forget();
    MirrorDecision d;
    Rect window{0, 0, 0, 0};
    show(e.text, {[&](uint16_t dialog) {
                    d = tap.decision();
                    const std::vector<int16_t> r = window_rect(dialog);
                    window = Rect{r[0], r[1], r[2], r[3]};
                    post(dialog, kWmChar, kReturn);
                  }});
    ASSERT_FALSE(host_rect_empty(&window)) << "the dialog was shown";
    if (!e.recorded) before = window;
    const uint32_t kinds = kMirrorGlyphs | kMirrorColours | kMirrorChrome;
    EXPECT_EQ(mirror_kinds(window) & kinds, kinds) << "w16's glyphs, fills and chrome";
    // The rows the dialog changed are its window's, and so is the one region they make.
    EXPECT_EQ(d.text(), "local " + mirror_rect_text(window) + "m128 mr-ek");
    EXPECT_TRUE(mirror_inside(d.covered, d.damage)) << mirror_rect_text(d.damage) << " " << d.text();
  }
}

// ---- the game's three windows, the map's with the edition's menu bar

class WholeMirrorWindows : public ToolWindowTest {
 protected:
  void SetUp() override {
    tap.arm();
    w16_font_start();  // the faces an earlier test of the process left (whose images it freed) go
    with_menu_ = true;
    ToolWindowTest::SetUp();
    gg_write16(gg::g_qorFonts, kPanelFont, make_edition_font(kPanelFont));  // the edition's letters
    gg_set_word(gg::g_disablePopulationNews, 1);
    gg_set_word(gg::g_gameYear, static_cast<uint16_t>(-3000));
    call_(RedrawStatusWindow, VM_FN(RedrawStatusWindow), Dword{status_port()});
    tap.start();
  }
  void TearDown() override {
    w16_set_queue_hooks(nullptr, nullptr, nullptr);
    w16_input_reset(0);
    menu_open_ = nullptr;
    tap.end();
    ToolWindowTest::TearDown();
  }
  // The window manager's paint source: once nothing is left to paint while a popup of the menu
  // loop is open, the test acts.
  static uint16_t menu_paint_source(int32_t all_windows, uint16_t filter_window) {
    const uint16_t window = w16_next_paint_window(all_windows, filter_window);
    W16MenuState state{};
    if (window == 0 && menu_open_ && w16_menu_state(&state) != 0 && state.open_count >= 1) menu_open_(state);
    return window;
  }
  // The keys typed, and the game's loop over them until the queue and the host ring are empty.
  void type_and_run(const std::vector<InputEvent>& keys) {
    for (const InputEvent& k : keys) input_.ring.push_back(k);
    const FarPtr msg = scratch(0xC0C0);
    for (int32_t guard = 0; guard < 100000; ++guard) {
      if (PeekMessage(msg, 0, 0, 0, 1) != 0) {
        TranslateMessage(msg);
        DispatchMessage(msg);
      }
      if (input_.ring.empty() && w16_queue.count == 0) break;
    }
  }
  // The status window's client area on the screen.
  static Rect status_client() {
    const W16Rect& c = w16_window_record(status_window())->client_rect;
    return Rect{c.left, c.top, c.right, c.bottom};
  }
  MirrorTap tap;
  HostInputDouble input_;
  static inline std::function<void(const W16MenuState&)> menu_open_;
};

// Alt+G drops the map's Game menu: the title highlighted in the bar, the popup and its shadow
// drawn over the map. Chrome only, so the chrome step forgets the rows it changed with the wide
// margin: the popup with its shadow and the highlighted title, nothing else of the screen.
TEST_F(WholeMirrorWindows, AMenuDroppingFromTheMapsBarIsDamagedLocally) {
  const uint16_t map = static_cast<uint16_t>(vm_read16(gg_addr(gg::g_mapWindowPort)));
  ASSERT_NE(w16_window_record(map)->menu, 0u) << "the map window has the edition's menu";
  // The map takes the keys; its activation repaints the frames, and the game draws the map, before
  // the menu is asked for.
  w16_input_reset(kW16TimingClassic);
  SetFocus(map);
  settle();
  world().island({"5555", "5555"}, 4, 4);
  view(2, 2);
  call_(RedrawMapWindow, VM_FN(RedrawMapWindow), Dword{gg_addr(gg::g_mapWindowPort)}, w(0));
  tap.forget();
  MirrorDecision d;
  W16MenuState seen{};
  int32_t opened = 0;
  uint32_t popup_kinds = 0;  // in the mirror while the popup was open
  menu_open_ = [&](const W16MenuState& state) {
    if (opened++ != 0) return;
    seen = state;
    d = tap.decision();
    const W16Rect& r = state.levels[1].level_rect;
    popup_kinds = mirror_kinds(Rect{r.left, r.top, r.right, r.bottom});
    for (int32_t i = 0; i < 2; ++i) {
      input_.ring.push_back(input_key(kInputKeyDown, 0x1B, 1));
      input_.ring.push_back(input_key(kInputKeyUp, 0x1B, 1));
    }
  };
  w16_set_queue_hooks(&w16_window_filter, &menu_paint_source, &w16_dispatch_to_window);
  type_and_run({input_key(kInputKeyDown, 0x12, 0x38), input_key(kInputKeyDown, 'G', 0x22, 0x8000 | 'g'),
                input_key(kInputKeyUp, 'G', 0x22), input_key(kInputKeyUp, 0x12, 0x38)});
  ASSERT_GT(opened, 0) << "the Game menu never dropped";
  EXPECT_EQ(w16_tracking_active(), 0) << "the loop ended";
  const W16Rect& p = seen.levels[1].level_rect;
  const W16Rect& title = seen.levels[0].selected_rect;
  // The popup with its two-pixel shadow and the title above it; the rest of the bar, whose run
  // the highlight cut short, is its instance's bounds damaged whole.
  const Rect dropped{p.left, title.top, p.right + 2, p.bottom + 2};
  EXPECT_EQ(popup_kinds & (kMirrorGlyphs | kMirrorChrome), kMirrorGlyphs | kMirrorChrome) << "the items and the popup";
  const Rect bar_rest{title.right, seen.bar_rect.top, seen.bar_rect.right, seen.bar_rect.bottom};
  EXPECT_EQ(d.text(), "local " + mirror_rect_text(dropped) + "m128 " + mirror_rect_text(bar_rest) + "m128 mr-ek");
}

// The year line rewritten: new glyphs in the information panel, no chrome. Without a recorded
// text rectangle the chrome step forgets the changed pixels with the wide margin; where the pack
// recorded the window's, the text step forgets the changed rows across it with the line's margin
// of 8. Nothing else of the window either way.
TEST_F(WholeMirrorWindows, TheYearRewrittenIsDamagedLocally) {
  const Rect client = status_client();
  // -3000 becomes -2000: one digit's glyph pixels change, and only those rows.
  gg_set_word(gg::g_gameYear, static_cast<uint16_t>(-2000));
  call_(RedrawStatusWindow, VM_FN(RedrawStatusWindow), Dword{status_port()});
  const MirrorDecision plain = tap.decision();
  EXPECT_TRUE(plain.differs.empty()) << plain.text();
  EXPECT_NE(mirror_kinds(plain.covered) & kMirrorGlyphs, 0u) << "the year's glyphs";
  EXPECT_FALSE(plain.full) << plain.text();
  EXPECT_EQ(plain.steps, std::vector<std::string>{"mr-ek"}) << plain.text();
  ASSERT_FALSE(plain.regions.empty()) << plain.text();
  for (const ForgetRegion& r : plain.regions) EXPECT_EQ(r.margin, 128) << plain.text();
  EXPECT_TRUE(mirror_inside(plain.covered, client)) << mirror_rect_text(client) << " " << plain.text();
  EXPECT_LT(plain.covered.y1 - plain.covered.y0, 12) << "one line: " << plain.text();
  EXPECT_TRUE(mirror_inside(plain.covered, plain.damage)) << plain.text();

  // The window's text rectangle recorded (and taken by a frame with nothing drawn): -1000 gives
  // the same rows across the rectangle's width with the line's margin.
  tap.pack.add_text_rect(client, "WdwStatus");
  tap.idle_frame();
  tap.forget();
  gg_set_word(gg::g_gameYear, static_cast<uint16_t>(-1000));
  call_(RedrawStatusWindow, VM_FN(RedrawStatusWindow), Dword{status_port()});
  const MirrorDecision recorded = tap.decision();
  EXPECT_EQ(recorded.text(),
            "local " + mirror_rect_text(Rect{client.x0, plain.covered.y0, client.x1, plain.covered.y1}) + "m8 mr-win");
}

}  // namespace
