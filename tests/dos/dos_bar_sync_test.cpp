// The DOS menu bar's refresh over a core window with a menu bar: the DOS menu each title leads
// to, one drawing and one sending while nothing changes, the core's windows clipping it and a
// wholly covered bar taken away; and the drop-downs built from the core's open popups.
#include <gtest/gtest.h>

#include <vector>

#include "dos/core/draw/dos_box.h"
#include "dos/menus/dos_bar.h"
#include "dos/menus/dos_covers.h"
#include "dos/menus/dos_routing_answers.h"
#include "dos/menus/dos_descriptions.h"
#include "game/game_globals.h"
#include "machine/vm_memory.h"
#include "dos/dos_module_parts.h"
#include "present/core_events.h"
#include "dos_draw_fixture.h"
#include "dos_golden.h"
#include "support/dos_bar_menu.h"
#include "support/ne_writer.h"
#include "w16/user/w16_menu.h"
#include "w16/user/w16_user_fixture.h"

namespace {

class DosBarSync : public W16UserTest {
 protected:
  // The DOS data is opened once for the whole suite, as the tests only read it. A test that needs
  // it asserts opened() first, since nothing can be drawn without it.
  static void SetUpTestSuite() { data_ = new DosDrawData; }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  // The bar and the boxes go first and the base class last, so the engine lets go of its overlays
  // while the core's windows still exist.
  void TearDown() override {
    dos_preskin_bar_remove(engine);
    for (DosBoxRecord& b : engine->boxes.records)
      if (b.in_use) dos_preskin_box_free(engine, &b);
    W16UserTest::TearDown();
  }
  // Titles leading to DOS menus 0 to 4, then the options' (menu 5), a popup of no DOS menu and a
  // plain command.
  uint16_t main_window() {
    const std::vector<uint8_t> bytes = dos_bar_menu_bytes();
    const uint16_t bar = w16_menu_parse(bytes.data(), static_cast<uint32_t>(bytes.size()), 4);
    EXPECT_NE(bar, 0);
    return create("STATIC", "Main", 0x00CF0000 | kWsVisible, 0, 0, 640, 480, 0, bar);
  }
  // Finds the bar in the frame's overlay list by key and layer. Null means that the bar is not
  // sent to the host at all.
  const DosOverlayItem* listed() {
    const DosFrameState& f = engine->frame;
    for (int32_t i = 0; i < f.overlay_count; ++i)
      if (f.items[i].key == kDosBarKey && f.items[i].layer == 2) return &f.items[i];
    return nullptr;
  }
  static inline DosDrawData* data_ = nullptr;
  DosTestEngine engine{0};
};

TEST_F(DosBarSync, TheBarRecordsItsTitlesMenusAndDrawsAndSendsOnlyOnChange) {
  ASSERT_EQ(data_->opened(), 0) << dos_data_error_text();
  const uint16_t window = main_window();
  ASSERT_NE(window, 0);
  dos_preskin_bar_sync(engine);
  const DosBarState& bar = engine->bar;
  ASSERT_EQ(bar.shown, 1);
  EXPECT_EQ(bar.window, window);
  ASSERT_EQ(bar.count, 8);
  // 255 stands for a title that leads to none of the DOS menus 0 to 4.
  const uint8_t menus[8] = {0, 1, 2, 3, 4, 255, 255, 255};
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(bar.items[i].dos_menu, menus[i]) << i;
  EXPECT_EQ(bar.bar_draws, 1u);
  // One pixel of the surface covers two of the host. The 1 added rounds an odd width up, so that
  // the last column is not lost: 5 host pixels need 3.
  EXPECT_EQ(bar.surface.width, (bar.right - bar.left + 1) / 2);
  ASSERT_NE(listed(), nullptr);
  EXPECT_EQ(bar.clip_count, 1) << "nothing covers it";
  uint16_t shown = 0;
  EXPECT_EQ(dos_preskin_bar_on(engine, &shown), 1);
  EXPECT_EQ(shown, window);

  // Marked, so that a second sending would show.
  const_cast<DosOverlayItem*>(listed())->x = 999;
  dos_preskin_bar_sync(engine);
  EXPECT_EQ(bar.bar_draws, 1u);
  EXPECT_EQ(listed()->x, 999) << "nothing changed: not sent again";

  // The dialog spans columns 100 to 300 from the top of the screen down past the bar, which leaves
  // one piece of the bar on either side.
  const uint16_t dialog = create("STATIC", "", kWsPopup | kWsVisible, 100, 0, 200, 100);
  ASSERT_NE(dialog, 0);
  dos_preskin_bar_sync(engine);
  EXPECT_EQ(bar.bar_draws, 1u) << "the same titles are not drawn again";
  // The marker 999 is overwritten, so the item really was sent again, although the titles were not
  // redrawn.
  EXPECT_EQ(listed()->x, bar.left) << "sent again with its clips";
  ASSERT_EQ(bar.clip_count, 2);
  EXPECT_EQ(bar.clips[0][2], 100);
  EXPECT_EQ(bar.clips[1][0], 300);
  EXPECT_EQ(listed()->show_count, 2);

  // With no visible piece left the bar is taken off the list, not kept there with an empty clip.
  create("STATIC", "", kWsPopup | kWsVisible, 0, 0, 640, 480);
  dos_preskin_bar_sync(engine);
  EXPECT_EQ(dos_preskin_bar_on(engine, &shown), 0) << "wholly covered";
  EXPECT_EQ(listed(), nullptr);
}

// A popup menu of the items, and the core's menu state with it open at the level.
uint16_t dos_bar_popup(const std::vector<NeMenuItem>& items) {
  // The items are wrapped in a bar with a single title, because a resource is parsed as a whole
  // menu. The handle returned is that of the popup beneath the title.
  const std::vector<uint8_t> bytes = ne_menu_resource({{kW16MfPopup, 0, "&Top", items}});
  const uint16_t bar = w16_menu_parse(bytes.data(), static_cast<uint32_t>(bytes.size()), 4);
  uint16_t flags = 0, popup = 0;
  char text[8];
  w16_menu_item_info(bar, 0, &flags, &popup, text, sizeof text);
  return popup;
}
W16MenuState dos_bar_open(int32_t level, uint16_t menu, int32_t count, uint8_t mouse = 0) {
  // Only the level asked for is filled in; those below it stay zero. This is a state made for the
  // builder, and the core itself has no menu open, which the hold tests rely on.
  W16MenuState s{};
  s.open_count = static_cast<uint16_t>(level);
  s.levels[level].menu = menu;
  s.levels[level].count = static_cast<uint16_t>(count);
  s.levels[level].level_rect = W16Rect{100, 20, 300, 200};
  s.mouse = mouse;
  return s;
}

TEST_F(DosBarSync, APopupOfNoDosMenuIsCopiedAndKeepsItsFocusWhenOpenedAgain) {
  ASSERT_EQ(data_->opened(), 0) << dos_data_error_text();
  const uint16_t popup = dos_bar_popup({{0, 901, "&Alpha\tCtrl+A"},
                                        {kW16MfSeparator, 0, ""},
                                        {0x0001, 902, "&Beta"},
                                        {0x0008, 903, "&Gamma"}});
  ASSERT_NE(popup, 0);
  W16MenuState state = dos_bar_open(1, popup, 4);
  ASSERT_EQ(dos_preskin_dropdown_build(engine, 1, &state), 1);
  // The box key is 0xFF10 plus the level, so level 1 is 0xFF11 and level 2 is 0xFF12.
  DosBoxRecord* box = dos_preskin_box_of(engine, 0xFF11);
  ASSERT_NE(box, nullptr);
  const DosMenuRecord& c = box->content;
  EXPECT_EQ(c.kind, 4);
  ASSERT_EQ(c.item_count, 4);
  // The ampersand goes, and the tab before the shortcut becomes the byte 0x8F. The literal is
  // split because C is a hex digit and would otherwise be read as part of the escape.
  EXPECT_STREQ(dos_menu_item_text(&c, 0), " Alpha \x8F" "Ctrl+A");
  EXPECT_STREQ(dos_menu_item_text(&c, 1), "  ");
  EXPECT_EQ(c.ids[0], 901);
  EXPECT_EQ(c.ids[1], 0);
  // Bit i stands for row i. Rows 1 and 2 give 2 + 4 = 6, and the checked row 3 gives 8 in the
  // other mask.
  EXPECT_EQ(c.disabled_mask, 0x6u) << "the separator and the grayed item";
  EXPECT_EQ(c.checked_mask, 0x8u);
  EXPECT_EQ(box->menu.selected, 0) << "a new drop-down focuses its first row";
  EXPECT_EQ(box->layer, 2);
  EXPECT_EQ(engine->bar.drop_sets, 1u);

  // Moves the focus off row 0, so that the rebuild below shows whether it is kept.
  dos_preskin_select_row(engine, 0xFF11, 3);
  ASSERT_EQ(dos_preskin_dropdown_build(engine, 1, &state), 1);
  EXPECT_EQ(dos_preskin_box_of(engine, 0xFF11)->menu.selected, 3) << "the same popup again";

  const uint16_t other = dos_bar_popup({{0, 904, "&One"}, {0, 905, "&Two"}});
  state = dos_bar_open(1, other, 2);
  ASSERT_EQ(dos_preskin_dropdown_build(engine, 1, &state), 1);
  EXPECT_EQ(dos_preskin_box_of(engine, 0xFF11)->menu.selected, 0) << "another popup";
  const uint16_t third = dos_bar_popup({{0, 906, "&Three"}});
  // The last argument marks the menu as opened by the pointer. No row has the focus then, until
  // one is pointed at or chosen.
  state = dos_bar_open(1, third, 1, 1);
  ASSERT_EQ(dos_preskin_dropdown_build(engine, 1, &state), 1);
  EXPECT_EQ(dos_preskin_box_of(engine, 0xFF11)->menu.selected, -1) << "level 1 opened by the pointer";

  std::vector<NeMenuItem> many;
  // Forty items against a box that takes 31: the rows beyond are left out and the build still
  // succeeds.
  for (int32_t i = 0; i < 40; ++i) many.push_back({0, static_cast<uint16_t>(920 + i), "Item"});
  const uint16_t long_popup = dos_bar_popup(many);
  state = dos_bar_open(2, long_popup, 40);
  ASSERT_EQ(dos_preskin_dropdown_build(engine, 2, &state), 1);
  ASSERT_NE(dos_preskin_box_of(engine, 0xFF12), nullptr);
  EXPECT_EQ(dos_preskin_box_of(engine, 0xFF12)->content.item_count, 31);

  state = dos_bar_open(2, long_popup, 0);
  // An empty level is no failure: the call returns 1 and takes the box away.
  ASSERT_EQ(dos_preskin_dropdown_build(engine, 2, &state), 1);
  EXPECT_EQ(dos_preskin_box_of(engine, 0xFF12), nullptr) << "an empty level closes its box";
}

TEST_F(DosBarSync, TheHoldKeepsTheDropDownsForASecondAfterTheMenuClosed) {
  ASSERT_EQ(data_->opened(), 0) << dos_data_error_text();
  const uint16_t popup = dos_bar_popup({{0, 901, "&Alpha"}, {0, 902, "&Beta"}});
  W16MenuState state = dos_bar_open(1, popup, 2);
  ASSERT_EQ(dos_preskin_dropdown_build(engine, 1, &state), 1);
  const DosBarState& bar = engine->bar;
  // The sync compares the boxes with the core's real menu state, in which nothing is open, so a
  // box built from the made-up state goes at once.
  dos_preskin_dropdown_sync(engine, 100);
  EXPECT_EQ(dos_preskin_box_of(engine, 0xFF11), nullptr) << "no hold: the closed level goes";

  ASSERT_EQ(dos_preskin_dropdown_build(engine, 1, &state), 1);
  // The start is the time last seen, here the 100 of the sync above, and not a clock read now.
  EXPECT_EQ(dos_preskin_hold_start(engine), 100u) << "from the last event";
  EXPECT_EQ(bar.hold_state, 1);
  struct Step {
    uint64_t time;
    uint8_t state;
    bool box;
  };
  // The hold lasts 1000000 microseconds from 100. At 1000099 it still stands, and at 1000100 it
  // ends and takes the box along. The first sync during a hold moves the state from 1 to 2.
  const Step steps[] = {{600000, 2, true}, {1000099, 2, true}, {1000100, 0, false}};
  for (const Step& s : steps) {
    dos_preskin_dropdown_sync(engine, s.time);
    EXPECT_EQ(bar.hold_state, s.state) << s.time;
    EXPECT_EQ(dos_preskin_box_of(engine, 0xFF11) != nullptr, s.box) << s.time;
  }
  EXPECT_EQ(bar.holds_ended, 1u);

  ASSERT_EQ(dos_preskin_dropdown_build(engine, 1, &state), 1);
  dos_preskin_hold_start(engine);
  // The hold must have started later than 100 this time: counted from 100, its second would
  // already be over at 1000200.
  dos_preskin_dropdown_sync(engine, 1000200);
  ASSERT_EQ(bar.hold_state, 2);
  state = dos_bar_open(2, popup, 2);
  ASSERT_EQ(dos_preskin_dropdown_build(engine, 2, &state), 1);
  EXPECT_EQ(bar.hold_state, 0) << "a second level built after the menu closed ends it";

  dos_preskin_hold_start(engine);
  dos_preskin_hold_end(engine);
  // Still only 2: the hold that the second level broke off is not counted here, only the one that
  // ran out and the one ended by the call above.
  EXPECT_EQ(bar.holds_ended, 2u);
  EXPECT_EQ(dos_preskin_box_of(engine, 0xFF11), nullptr) << "a window shown ends the hold";
  EXPECT_EQ(bar.reopens, 3u);
}

TEST_F(DosBarSync, APopupUnderItsDropDownIsCoveredOnceWithItsShadowAndAnotherPopupTakesItsPlace) {
  const DosCoverState& covers = engine->covers;
  // Returns copies of the level's covers that still stand. One that is closing can keep its slot
  // for a while, so being in use is not enough.
  auto open_covers = [&](uint16_t key) {
    std::vector<DosCover> found;
    for (const DosCover& c : covers.slots)
      if (c.in_use && !c.closing && c.menu && c.key == key) found.push_back(c);
    return found;
  };
  // Left, top, right and bottom. The shadow adds 2 to the right and the bottom, so the cover
  // reaches 202 and 82.
  const int16_t popup[4] = {100, 20, 200, 80};
  ASSERT_EQ(dos_preskin_cover_menu(engine, 1, 0x1234, popup), 0);
  std::vector<DosCover> open = open_covers(1);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].sub_key, 0x1234);
  EXPECT_EQ((std::vector<int32_t>{open[0].left, open[0].top, open[0].right, open[0].bottom}),
            (std::vector<int32_t>{100, 20, 202, 82}))
      << "the core kept no picture: the popup and its shadow";
  ASSERT_NE(covers.surface.pixels, nullptr);
  // The first pixel, the last one inside the shadow and one in the middle. The edges are
  // exclusive, so 201 and 81 are still covered.
  for (const auto& [x, y] : {std::pair{100, 20}, std::pair{201, 81}, std::pair{150, 50}})
    EXPECT_EQ(covers.surface.pixels[y * covers.surface.pitch + x], 0) << x << " " << y;
  EXPECT_EQ(covers.drawn, 1u);

  ASSERT_EQ(dos_preskin_cover_menu(engine, 1, 0x1234, popup), 0);
  EXPECT_EQ(covers.drawn, 1u) << "the same popup is covered already";
  EXPECT_EQ(covers.closes, 0u);

  const int16_t level2[4] = {200, 40, 260, 90};
  ASSERT_EQ(dos_preskin_cover_menu(engine, 2, 0x1234, level2), 0);
  EXPECT_EQ(covers.closes, 0u) << "another level keeps the first";
  // A cover is known by its level and its popup. The same level with another popup means that the
  // old one has closed.
  ASSERT_EQ(dos_preskin_cover_menu(engine, 1, 0x2345, popup), 0);
  EXPECT_EQ(covers.closes, 1u) << "another popup at the level closes the old cover";
  open = open_covers(1);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].sub_key, 0x2345);
  EXPECT_EQ(open_covers(2).size(), 1u);
  // One each for the first popup, the second level and the replacement; the repeated request added
  // none.
  EXPECT_EQ(covers.drawn, 3u);
  int16_t x = -1, y = -1;
  // With nothing in the way the free corner is the bottom left pixel of the surface.
  dos_cover_free_corner(engine, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, covers.surface.height - 1);
  // The fixture's TearDown removes only the bar and the boxes, so the covers are cleared here.
  dos_cover_clear(engine);
}

TEST_F(DosBarSync, TheMenuEventsAndTheInvalidateRefreshTheBarAndAShownWindowEndsTheHold) {
  ASSERT_EQ(data_->opened(), 0) << dos_data_error_text();
  const uint16_t window = main_window();
  ASSERT_NE(window, 0);
  // Sends an event as the core would. Its time is what a later hold counts from, whatever the kind
  // of event.
  auto event = [&](uint16_t kind, uint16_t handle, uint64_t time) {
    WindowEvent ev{};
    ev.kind = kind;
    ev.handle = handle;
    ev.virtual_us = time;
    dos_preskin_message(engine, &ev);
  };
  const DosBarState& bar = engine->bar;
  event(kWinEvActive, window, 100);
  EXPECT_EQ(bar.shown, 0) << "not a menu event";
  EXPECT_EQ(bar.last_event_time, 100u);
  for (uint16_t kind : {kWinEvMenuTracking, kWinEvPopupOpened, kWinEvMenuItem, kWinEvPopupClosed}) {
    // Taken away before each kind, so that the bar can only be back because of that one event.
    dos_preskin_bar_remove(engine);
    event(kind, 0, 200);
    EXPECT_EQ(bar.shown, 1) << kind;
    EXPECT_EQ(bar.window, window) << kind;
  }
  dos_preskin_bar_remove(engine);
  dos_preskin_invalidate(engine);
  EXPECT_EQ(bar.shown, 1) << "the invalidate refreshes the bar";

  const uint16_t popup = dos_bar_popup({{0, 901, "&Alpha"}, {0, 902, "&Beta"}});
  W16MenuState state = dos_bar_open(1, popup, 2);
  ASSERT_EQ(dos_preskin_dropdown_build(engine, 1, &state), 1);
  dos_preskin_hold_start(engine);
  // The event lets the engine look at the core's menu, finds none tracked, and so the hold goes
  // from just started to running.
  event(kWinEvMenuTracking, 0, 300);
  EXPECT_EQ(bar.hold_state, 2) << "the core tracks no menu";
  EXPECT_NE(dos_preskin_box_of(engine, 0xFF11), nullptr) << "held";
  event(kWinEvShown, window, 400);
  EXPECT_EQ(bar.hold_state, 0);
  EXPECT_EQ(bar.holds_ended, 1u);
  EXPECT_EQ(dos_preskin_box_of(engine, 0xFF11), nullptr) << "a window shown ends the hold";

  ASSERT_EQ(dos_preskin_dropdown_build(engine, 1, &state), 1);
  EXPECT_EQ(dos_preskin_hold_start(engine), 400u);
  // The hold began at 400 and ends at 400 + 1000000 = 1000400, so this is its last microsecond.
  event(kWinEvActive, window, 1000399);
  dos_preskin_invalidate(engine);
  EXPECT_EQ(bar.hold_state, 2) << "within the second";
  EXPECT_NE(dos_preskin_box_of(engine, 0xFF11), nullptr);
  // The second is over, but this kind of event only notes the time. The box therefore stays until
  // the invalidate that follows.
  event(kWinEvActive, window, 1000400);
  EXPECT_EQ(bar.hold_state, 2) << "only the invalidate and the menu events look at the hold";
  dos_preskin_invalidate(engine);
  EXPECT_EQ(bar.hold_state, 0);
  EXPECT_EQ(bar.holds_ended, 2u);
  EXPECT_EQ(dos_preskin_box_of(engine, 0xFF11), nullptr);
}

// The bar and an open drop-down as the host frame shows them, each surface scaled to its host size
// over a grey frame (the top 640 x 200).
TEST_F(DosBarSync, GoldenTheBarWithAnOpenDropDownOnTheHostFrame) {
  ASSERT_EQ(data_->opened(), 0) << dos_data_error_text();
  const uint16_t window = main_window();
  ASSERT_NE(window, 0);
  const uint16_t popup = dos_bar_popup({{0, 901, "&Alpha\tCtrl+A"},
                                        {kW16MfSeparator, 0, ""},
                                        {0x0001, 902, "&Beta"},
                                        {0x0008, 903, "&Gamma"}});
  for (const auto& [index, name] : {std::pair{0, "bar_dropdown_vga.png"}, std::pair{2, "bar_dropdown_pc98.png"}}) {
    // Each look has an engine of its own; the fixture's is not used here.
    DosDrawEngine look(index);
    // The drop-down's background is the dialog texture of the back screen's sprite page.
    dos_screen_build_ega_map(look, dos_back_screen(look));
    dos_preskin_bar_sync(look);
    const DosBarState& bar = look.get()->bar;
    ASSERT_EQ(bar.shown, 1) << name;
    W16MenuState state = dos_bar_open(1, popup, 4);
    ASSERT_EQ(dos_preskin_dropdown_build(look, 1, &state), 1) << name;
    const DosBoxRecord* box = dos_preskin_box_of(look, 0xFF11);
    ASSERT_NE(box, nullptr) << name;
    constexpr int32_t kW = 640, kH = 200;
    std::vector<uint32_t> frame(kW * kH, 0xFF808080u);
    // Scales by picking the nearest source pixel at or before the place: at twice the size, host
    // column 5 takes source column 5 / 2 = 2. What falls outside the frame is skipped on all four
    // sides.
    auto blit = [&](const DosSurface* s, int32_t left, int32_t top, int32_t host_w, int32_t host_h) {
      const std::vector<uint32_t> picture = dos_draw_test_picture(s);
      for (int32_t y = 0; y < host_h && top + y < kH; ++y)
        for (int32_t x = 0; x < host_w && left + x < kW; ++x)
          if (left + x >= 0 && top + y >= 0)
            frame[(top + y) * kW + left + x] = picture[(y * s->height / host_h) * s->width + x * s->width / host_w];
    };
    blit(&bar.surface, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top);
    // Brings both looks to the same host size: 100 pixels at scale 1 and 200 pixels at scale 2
    // both give 200.
    const int32_t scale = dos_surface_scale(&box->surface);
    blit(&box->surface, box->host_x, box->host_y, 2 * box->surface.width / scale, 2 * box->surface.height / scale);
    dos_expect_golden(frame.data(), kW, kH, name);
    // TearDown only knows the fixture's engine, so this one's bar and boxes are removed here,
    // before it goes out of scope.
    dos_preskin_bar_remove(look);
    dos_boxes_reset(look);
  }
}

// The advisor's box held after its dialog went, above the status window's corner at half its
// width, and a message box's box centred on its window, as the host frame shows them (the top-left
// 640 x 480 over grey).
TEST_F(DosBarSync, GoldenAHeldAdvisorBoxOverTheStatusWindowAndAFollowingBox) {
  ASSERT_EQ(data_->opened(), 0) << dos_data_error_text();
  ASSERT_EQ(vm_define_selector(0x12B0, kDescScratch, nullptr, 0, 0x1000), 0);
  DosDrawEngine look(0);
  DosEngine* e = look.get();
  dos_screen_build_ega_map(look, dos_back_screen(look));
  e->frame.screen_drawn = 1;
  const uint16_t status = create("STATIC", "", kWsPopup | kWsVisible, 8, 400, 300, 60);
  // The engine finds the status window through this game variable, so it must hold the handle
  // before the advisor's box is placed.
  vm_write16(gg::g_statusWindowPort.base(), status);
  const uint16_t advisor = create("STATIC", "", kWsPopup | kWsVisible, 100, 80, 300, 200);
  DosMenuRecord says;
  dos_menu_record_init(&says, static_cast<int16_t>(advisor), 1, 8, 150);
  const char text[] = "Our people need more food. Irrigate the land.";
  dos_menu_wrap_text(&says, text, sizeof text - 1, 0);
  dos_preskin_build_box(e, &says, 136, 2, 0, 0);
  e->descriptions.advisor.state = 2;  // its Enter sent
  e->descriptions.advisor.window = advisor;
  // Hiding the window would normally end its box. Since the advisor's state was set above, the box
  // is held, and from then on it is found under kDosAdvisorBoxKey.
  WindowEvent hidden{};
  hidden.kind = kWinEvHidden;
  hidden.handle = advisor;
  dos_preskin_message(e, &hidden);
  dos_preskin_invalidate(e);
  const DosBoxRecord* held = dos_preskin_box_of(e, kDosAdvisorBoxKey);
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(held->layer, 2);

  const uint16_t dialog = create("STATIC", "", kWsPopup | kWsVisible, 300, 100, 240, 120);
  DosMenuRecord asks;
  dos_menu_record_init(&asks, static_cast<int16_t>(dialog), 2, 0, 0);
  const char question[] = "Save the game first?";
  dos_menu_wrap_text(&asks, question, sizeof question - 1, 0);
  const uint64_t rect = 0;
  // The 4 is the length of the label with its leading space, as is the 3 for the next one.
  dos_menu_add_item(&asks, " Yes", 4, 0, 0, &rect, 0, 0);
  dos_menu_add_item(&asks, " No", 3, 0, 0, &rect, 1, 0);
  dos_preskin_build_box(e, &asks, 0, 0, 0, 0);
  const DosBoxRecord* follows = dos_preskin_box_of(e, dialog);
  ASSERT_NE(follows, nullptr);
  ASSERT_EQ(follows->layer, 2);
  EXPECT_EQ(follows->follows_replay_anchor, 1);

  constexpr int32_t kW = 640, kH = 480;
  std::vector<uint32_t> frame(kW * kH, 0xFF808080u);
  // The held box is painted first, so the following one would lie on top wherever they meet.
  for (const DosBoxRecord* b : {held, follows}) {
    const DosSurface* s = &b->surface;
    const std::vector<uint32_t> picture = dos_draw_test_picture(s);
    const int32_t scale = dos_surface_scale(s), w = 2 * s->width / scale, h = 2 * s->height / scale;
    // Clips at the right and the bottom only: host_x and host_y must be 0 or more here.
    for (int32_t y = 0; y < h && b->host_y + y < kH; ++y)
      for (int32_t x = 0; x < w && b->host_x + x < kW; ++x)
        frame[(b->host_y + y) * kW + b->host_x + x] = picture[(y * s->height / h) * s->width + x * s->width / w];
  }
  dos_expect_golden(frame.data(), kW, kH, "box_held_and_following.png");
  dos_preskin_reset(e);
}

}  // namespace
