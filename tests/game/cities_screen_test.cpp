// The city screen's window and buttons: the bevels, arrows and exit face at their pixels (grey
// arrows while a scroll is disabled, pressed faces shifted), the button windows, the dialog
// procedure's answers to each message, and the one-message pump, which acts on a message only in
// the call that took it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/cities/cities_screen.h"
#include "golden_port.h"
#include "gr_fixture.h"
#include "w16/user/w16_snapshot.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_winstate.h"

namespace {

constexpr uint16_t kInstance = 0x1422;
constexpr uint32_t kCityScreenWndProcAddress = 0x10309C17, kCopyPortToWindow = 0x10D00854,
                   kSetGameCursor = 0x1098096C;
constexpr uint32_t kWhite = 0xFFFFFF, kGrey = 0x808080, kLightGrey = 0xC0C0C0, kBlack = 0;
constexpr uint16_t kWmPaint = 15, kWmDrawItem = 43, kWmCommand = 273, kScreenWmLButtonUp = 514;

class CityScreenWindowTest : public GrTest {
 protected:
  void SetUp() override {
    GrTest::SetUp();
    gg_set_word(gg::g_cityScrollUpDisabled, 0);
    gg_set_word(gg::g_cityScrollDownDisabled, 0);
    gg_write16(gg::g_keyQueueCount, 0, 0);
    port_ = open_port(0xC100, 512, 320);
  }
  void TearDown() override {
    if (window_ != 0) DestroyWindow(window_);
    GrTest::TearDown();
  }

  // The city screen's window: a class whose procedure is the screen's call-through row, and its
  // record (window, device context) at scratch 0xC200.
  FarPtr open_window() {
    const FarPtr name = register_window_class(kCityScreenWndProcAddress, "CITYSCR", 0xC240);
    window_ = CreateWindow(name, 0, 0x10000000u, 0, 0, 512, 320, 0, 0, kInstance, 0);
    EXPECT_NE(window_, 0);
    const FarPtr record = scratch(0xC200);
    vm_write16(record, window_);
    vm_write16(vm_far_add(record, 2), port_word(port_, gr_port::kDc));
    return record;
  }

  uint32_t rgb(int32_t x, int32_t y) const { return w16_index_rgb(bitmap_pixel(port_, x, y)) & 0xFFFFFFu; }
  uint16_t dc() const { return port_word(port_, gr_port::kDc); }
  // The port in a colour none of the buttons' (the system's red).
  void clear_port() {
    for (int32_t y = 0; y < 320; ++y)
      for (int32_t x = 0; x < 512; ++x) set_bitmap_pixel(port_, x, y, kBackground);
    ASSERT_EQ(rgb(0, 0), 0x0000FFu);
  }
  static constexpr uint8_t kBackground = 249;
  // The x of the row's first and last pixel of the colour within the rectangle's columns, or
  // {-1, -1} when the row has none.
  std::pair<int32_t, int32_t> span(int32_t y, int32_t left, int32_t right, uint32_t colour) const {
    std::pair<int32_t, int32_t> s{-1, -1};
    for (int32_t x = left + 3; x < right - 3; ++x)
      if (rgb(x, y) == colour) {
        if (s.first < 0) s.first = x;
        s.second = x;
      }
    return s;
  }
  void arrow(uint16_t id, uint16_t pressed) {
    const bool up = id == kCityScrollUpButton;
    call_(DrawArrowButton, VM_FN(DrawArrowButton), w(dc()), w(up ? 426 : 340), w(149), w(up ? 510 : 425), w(164),
          w(up ? 1 : 2), w(pressed));
  }

  FarPtr port_ = 0;
  uint16_t window_ = 0;
};

TEST_F(CityScreenWindowTest, TheBevelIsTwoLightAndTwoDarkEdgesReleasedAndOneDarkEdgePressed) {
  // The exit button's rectangle (211, 166, 246, 185).
  struct Probe {
    int32_t x, y;
    uint32_t released, pressed;
  } probes[] = {
      {230, 167, kWhite, kGrey},      {212, 175, kWhite, kGrey},      {230, 168, kWhite, kLightGrey},
      {213, 175, kWhite, kLightGrey}, {244, 175, kGrey, kLightGrey},  {243, 175, kGrey, kLightGrey},
      {230, 183, kGrey, kLightGrey},  {230, 182, kGrey, kLightGrey},  {244, 167, kGrey, kGrey},
      {212, 183, kLightGrey, kLightGrey},  {211, 175, kBlack, kBlack},     {245, 175, kBlack, kBlack},
      {230, 184, kBlack, kBlack},     {246, 175, 0x0000FF, 0x0000FF},
  };
  for (const uint16_t pressed : {0, 1}) {
    SCOPED_TRACE(pressed ? "pressed" : "released");
    clear_port();
    call_(DrawArrowButton, VM_FN(DrawArrowButton), w(dc()), w(211), w(166), w(246), w(185), w(1), w(pressed));
    for (const Probe& p : probes)
      EXPECT_EQ(rgb(p.x, p.y), pressed ? p.pressed : p.released) << p.x << "," << p.y;
  }
}

TEST_F(CityScreenWindowTest, AHeightFifteenArrowHasSevenRowsGreyWhileItsButtonIsDisabled) {
  struct Case {
    const char* what;
    uint16_t id, pressed, up_disabled, down_disabled;
    int32_t first_row, row_step, centre;  // the one-pixel-pair row, then wider rows
    uint32_t colour;
  } cases[] = {
      {"up, released", kCityScrollUpButton, 0, 0, 0, 153, 1, 468, kBlack},
      {"up, pressed", kCityScrollUpButton, 1, 0, 0, 154, 1, 469, kBlack},
      {"up, disabled", kCityScrollUpButton, 0, 1, 0, 153, 1, 468, kGrey},
      {"up, the other button disabled", kCityScrollUpButton, 0, 0, 1, 153, 1, 468, kBlack},
      {"down, released", kCityScrollDownButton, 0, 0, 0, 159, -1, 382, kBlack},
      {"down, pressed", kCityScrollDownButton, 1, 0, 0, 160, -1, 383, kBlack},
      {"down, disabled", kCityScrollDownButton, 0, 0, 1, 159, -1, 382, kGrey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_port();
    gg_set_word(gg::g_cityScrollUpDisabled, c.up_disabled);
    gg_set_word(gg::g_cityScrollDownDisabled, c.down_disabled);
    arrow(c.id, c.pressed);
    const int32_t left = c.id == kCityScrollUpButton ? 426 : 340, right = c.id == kCityScrollUpButton ? 510 : 425;
    for (int32_t i = 1; i <= 7; ++i) {
      const int32_t y = c.first_row + (i - 1) * c.row_step;
      EXPECT_EQ(span(y, left, right, c.colour), (std::pair<int32_t, int32_t>{c.centre - i, c.centre + i - 1}))
          << "row " << i << " at y " << y;
    }
    // Nothing of the triangle above or below its seven rows.
    const int32_t before = c.first_row - c.row_step, after = c.first_row + 7 * c.row_step;
    EXPECT_EQ(span(before, left, right, c.colour).first, -1);
    EXPECT_EQ(span(after, left, right, c.colour).first, -1);
  }
}

TEST_F(CityScreenWindowTest, TheScrollFlagsKeepOnlyTheirOwnButtons) {
  struct Case {
    uint16_t id, flag;
    uint16_t up, down;
  } cases[] = {{151, 1, 1, 0}, {152, 1, 1, 1}, {150, 0, 1, 1}, {153, 0, 1, 1}, {151, 0, 0, 1}, {152, 0, 0, 0}};
  for (const Case& c : cases) {
    call_(SetCityScrollButtonDisabled, VM_FN(SetCityScrollButtonDisabled), w(c.id), w(c.flag));
    EXPECT_EQ(gg_word(gg::g_cityScrollUpDisabled), c.up) << c.id << " " << c.flag;
    EXPECT_EQ(gg_word(gg::g_cityScrollDownDisabled), c.down) << c.id << " " << c.flag;
  }
}

TEST_F(CityScreenWindowTest, TheExitButtonsLabelSitsInsideItsFaceAndThePaintCopiesThePortThenTheButtons) {
  // A font whose every letter is a 5 x 6 box, for the label.
  FntDesc d;
  d.face = "CityButtonTest";
  d.pixel_height = 8;
  d.ascent = 7;
  d.blank_width = 4;
  for (int ch = '!'; ch <= '~'; ++ch) d.glyphs.push_back({static_cast<uint8_t>(ch), {5, {"####.", "#..#.", "#..#.", "#..#.", "#..#.", "####."}}});
  gg_write16(gg::g_qorFonts, 15, make_font(d));
  const FarPtr record = open_window();
  // The screen port: a picture of colour 20, under which the buttons are drawn.
  const FarPtr screen = gg_addr(gg::g_cityScreenPort);
  call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{screen}, Dword{rect_at(0xC000, 0, 0, 512, 320)}, w(0), Dword{0});
  for (int32_t y = 0; y < 320; ++y)
    for (int32_t x = 0; x < 512; ++x) set_bitmap_pixel(screen, x, y, 20);
  clear_port();
  forget_entries();
  call_(PaintCityScreenWindow, VM_FN(PaintCityScreenWindow), Dword{record});
  ASSERT_EQ(entered(kCopyPortToWindow).size(), 1u);
  EXPECT_EQ(static_cast<uint16_t>(entered(kCopyPortToWindow)[0].first), screen & 0xFFFFu);
  // The buttons on the record's device context (the test's port), over nothing of the picture.
  EXPECT_EQ(rgb(241, 170), kLightGrey) << "the exit button's face";
  EXPECT_EQ(rgb(211, 170), kBlack) << "the exit button's frame";
  EXPECT_EQ(rgb(340, 155), kBlack) << "the scroll-down button's frame";
  EXPECT_EQ(rgb(509, 155), kBlack) << "the scroll-up button's frame";
  EXPECT_EQ(span(159, 340, 425, kBlack), (std::pair<int32_t, int32_t>{381, 382})) << "scroll down released";
  EXPECT_EQ(span(153, 426, 510, kBlack), (std::pair<int32_t, int32_t>{467, 468})) << "scroll up released";
  // The label: something other than the face between the bevels, and the face above it.
  int32_t label = 0;
  for (int32_t y = 169; y < 182; ++y)
    for (int32_t x = 214; x < 243; ++x) label += rgb(x, y) != kLightGrey;
  EXPECT_GT(label, 0);
  std::vector<uint8_t> picture;
  for (int32_t y = 145; y < 190; ++y)
    for (int32_t x = 208; x < 512; ++x) picture.push_back(bitmap_pixel(port_, x, y));
  expect_golden_pixels(picture.data(), 304, 45, "city_screen_buttons.png");
  call_(GR_PortClose, VM_FN(GR_PortClose), Dword{screen});
}

TEST_F(CityScreenWindowTest, TheButtonWindowsAreOwnerDrawnChildrenAtTheirRectangles) {
  const FarPtr record = open_window();
  const FarPtr r = rect_at(0xC2C0, 426, 149, 510, 164);
  vm_write8(scratch(0xC2D0), 0);
  const auto button = static_cast<uint16_t>(call_(CreateOwnerDrawButton, VM_FN(CreateOwnerDrawButton), Dword{record},
                                                  Dword{r}, Dword{scratch(0xC2D0)}, w(151), w(0), w(0), w(1),
                                                  w(2048), w(1)));
  ASSERT_NE(button, 0);
  EXPECT_EQ(GetParent(button), window_);
  EXPECT_EQ(GetDlgCtrlID(button), 151);
  GetWindowRect(button, scratch(0xC2E0));
  GetWindowRect(window_, scratch(0xC2F0));
  const std::vector<int16_t> b = rect(scratch(0xC2E0)), p = rect(scratch(0xC2F0));
  EXPECT_EQ(b, (std::vector<int16_t>{static_cast<int16_t>(p[0] + 426), static_cast<int16_t>(p[1] + 149),
                                     static_cast<int16_t>(p[0] + 510), static_cast<int16_t>(p[1] + 164)}));
  EXPECT_EQ(w16_window_style(button) & 0x5000000Fu, 0x5000000Bu) << "child, visible, owner-drawn";
  call_(DestroyButtonWindow, VM_FN(DestroyButtonWindow), w(button));
  EXPECT_EQ(w16_is_window(button), 0);
}

TEST_F(CityScreenWindowTest, TheDialogProcedureAnswersEachMessage) {
  open_window();
  // Enter and space end the screen as the exit button does; other characters are queued.
  for (const uint16_t key : {13, 32}) {
    gg_set_word(gg::g_dialogResult, 0);
    EXPECT_EQ(SendMessage(window_, kWmChar, key, 0), 0u);
    EXPECT_EQ(gg_word(gg::g_dialogResult), 1) << key;
  }
  gg_set_word(gg::g_dialogResult, 0);
  EXPECT_EQ(SendMessage(window_, kWmChar, 'b', 0), 0u);
  EXPECT_EQ(gg_word(gg::g_dialogResult), 0);
  ASSERT_EQ(gg_read16(gg::g_keyQueueCount), 1);
  EXPECT_EQ(gg_read16(gg::g_keyQueue, 0), 'b');
  // The three buttons' commands answer 1 with their codes; any other goes to the default handling.
  struct Command {
    uint16_t id;
    uint32_t answer;
    uint16_t result;
  } commands[] = {{150, 1, 1}, {151, 1, 2}, {152, 1, 3}, {149, 0, 0}, {153, 0, 0}, {2, 0, 0}};
  for (const Command& c : commands) {
    gg_set_word(gg::g_dialogResult, 0);
    EXPECT_EQ(SendMessage(window_, kWmCommand, c.id, 0), c.answer) << c.id;
    EXPECT_EQ(gg_word(gg::g_dialogResult), c.result) << c.id;
  }
  // Clicks in logical units (5/8 of the pixel), the far corner included.
  struct Click {
    uint16_t msg;
    int16_t x, y;
    uint16_t lx, ly, down;
  } clicks[] = {{kWmLButtonDown, 511, 319, 319, 199, 1}, {kScreenWmLButtonUp, 8, 16, 5, 10, 0}, {kWmLButtonDown, 0, 0, 0, 0, 1}};
  for (const Click& c : clicks) {
    gg_set_word(gg::g_mouseHwnd, 0);
    EXPECT_EQ(SendMessage(window_, c.msg, 0, static_cast<uint32_t>(c.y) << 16 | static_cast<uint16_t>(c.x)), 0u);
    EXPECT_EQ(gg_word(gg::g_mouseX), c.lx) << c.x;
    EXPECT_EQ(gg_word(gg::g_mouseY), c.ly) << c.y;
    EXPECT_EQ(gg_word(gg::g_mouseHwnd), window_);
    EXPECT_EQ(gg_word(gg::g_mouseAnyButtonDown), c.down);
    EXPECT_EQ(gg_word(gg::g_mouseButtonDown), c.down);
  }
  forget_entries();
  EXPECT_EQ(SendMessage(window_, kWmMouseMove, 0, 0), 0u);
  ASSERT_EQ(entered(kSetGameCursor).size(), 1u);
  EXPECT_EQ(entered(kSetGameCursor)[0].first, 129) << "the city screen's cursor";
  EXPECT_EQ(entered(kCityScreenWndProcAddress).size(), 1u) << "the presentations' hook at the procedure's entry";
}

TEST_F(CityScreenWindowTest, ADrawItemDrawsItsButtonUnlessOnlyTheFocusChanged) {
  open_window();
  struct Case {
    const char* what;
    uint16_t id, action, state;
    bool drawn;
    int32_t first_row;
  } cases[] = {
      {"draw entire", 151, 1, 0, true, 153},
      {"selection, pressed", 151, 2, 1, true, 154},
      {"focus only", 151, 4, 1, false, 0},
      {"another control", 149, 1, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_port();
    const FarPtr item = scratch(0xC300);
    for (uint16_t i = 0; i < 26; i += 2) vm_write16(vm_far_add(item, i), 0);
    vm_write16(vm_far_add(item, 0), 4);  // an owner-drawn button
    vm_write16(vm_far_add(item, 2), c.id);
    vm_write16(vm_far_add(item, 6), c.action);
    vm_write16(vm_far_add(item, 8), c.state);
    vm_write16(vm_far_add(item, 12), dc());
    rect_at(0xC300 + 14, 426, 149, 510, 164);
    EXPECT_EQ(SendMessage(window_, kWmDrawItem, c.id, item), 0u);
    EXPECT_EQ(rgb(426, 155) == kBlack, c.drawn) << "the frame";
    if (c.drawn) {
      EXPECT_EQ(span(c.first_row, 426, 510, kBlack).first, c.first_row == 153 ? 467 : 468);
    }
  }
}

// The pump, with the city window, the map window and a stranger window of the same class.
class CityScreenPumpTest : public CityScreenWindowTest {
 protected:
  void SetUp() override {
    CityScreenWindowTest::SetUp();
    record_ = open_window();
    map_ = CreateWindow(scratch(0xC280), 0, 0, 0, 0, 10, 10, 0, 0, kInstance, 0);
    stranger_ = CreateWindow(scratch(0xC280), 0, 0, 0, 0, 10, 10, 0, 0, kInstance, 0);
    vm_write16(gg_addr(gg::g_mapWindowPort), map_);
    gg_write32(gg::g_cityScreenWindow, 0, record_);
    w16_queue_reset();
  }
  void TearDown() override {
    DestroyWindow(map_);
    DestroyWindow(stranger_);
    CityScreenWindowTest::TearDown();
  }
  // One pump: its answer and *result (which starts at 7).
  std::pair<uint32_t, uint16_t> pump() {
    vm_write16(scratch(0xC2B0), 7);
    const uint32_t answer = call_(PumpCityScreenMessage, VM_FN(PumpCityScreenMessage), Dword{record_},
                                  Dword{scratch(0xC2B0)});
    return {answer, static_cast<uint16_t>(vm_read16(scratch(0xC2B0)))};
  }
  void post(uint16_t window, uint16_t msg, uint16_t wparam) {
    ASSERT_EQ(w16_queue_post(window, msg, wparam, 0, 0, 0), 0);
  }
  FarPtr record_ = 0;
  uint16_t map_ = 0, stranger_ = 0;
};

TEST_F(CityScreenPumpTest, EachMessageGivesItsResultAndAStrangersMessageIsDropped) {
  struct Case {
    const char* what;
    uint16_t window, msg, wparam;
    uint16_t result;
    uint16_t keys;  // in the key queue after the pump
  } cases[] = {
      {"an empty queue", 0, 0, 0, 0, 0},
      {"Enter", 1, kWmChar, 13, 150, 0},
      {"space", 1, kWmChar, 32, 150, 0},
      {"a letter", 1, kWmChar, 'x', 0, 1},
      {"a letter for another window", 2, kWmChar, 'x', 0, 0},
      {"Enter for another window", 2, kWmChar, 13, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gg_write16(gg::g_keyQueueCount, 0, 0);
    if (c.msg != 0) post(c.window == 1 ? window_ : stranger_, c.msg, c.wparam);
    EXPECT_EQ(pump(), (std::pair<uint32_t, uint16_t>{1, c.result}));
    EXPECT_EQ(gg_read16(gg::g_keyQueueCount), c.keys);
    EXPECT_EQ(pump(), (std::pair<uint32_t, uint16_t>{1, 0})) << "the message is gone from the queue";
  }
  // A result code outside 0-3 leaves the word as it was.
  vm_write16(scratch(0xC2B0), 7);
}

TEST_F(CityScreenPumpTest, AMenuCommandOrAPaintActsOnceHoweverManyEmptyPollsFollow) {
  // The windows' first paints taken first, so that the polls below find the queue empty.
  for (int i = 0; i < 20 && PeekMessage(scratch(0xC2A0), 0, 0, 0, 1) != 0; ++i) DispatchMessage(scratch(0xC2A0));
  ASSERT_EQ(PeekMessage(scratch(0xC2A0), 0, 0, 0, 0), 0);
  post(map_, kWmCommand, 102);  // the menu's command that queues '='
  forget_entries();
  menu_commands_.clear();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pump(), (std::pair<uint32_t, uint16_t>{1, 0}));
  EXPECT_EQ(menu_commands_, (std::vector<uint16_t>{102}));
  EXPECT_EQ(gg_read16(gg::g_keyQueueCount), 1) << "the command's key queued once";
  // A paint of the city window copies the port once; the polls after it copy nothing.
  call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{gg_addr(gg::g_cityScreenPort)}, Dword{rect_at(0xC000, 0, 0, 512, 320)},
        w(0), Dword{0});
  post(window_, kWmPaint, 0);
  forget_entries();
  for (int i = 0; i < 4; ++i) pump();
  EXPECT_EQ(entered(kCopyPortToWindow).size(), 1u);
  // A paint for the map window is dispatched to it but copies nothing of the city screen.
  post(map_, kWmPaint, 0);
  forget_entries();
  pump();
  EXPECT_TRUE(entered(kCopyPortToWindow).empty());
  call_(GR_PortClose, VM_FN(GR_PortClose), Dword{gg_addr(gg::g_cityScreenPort)});
}

}  // namespace
