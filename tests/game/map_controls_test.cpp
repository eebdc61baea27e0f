// The game's control classes: the radio check over a range, the flags the style bits give, the
// paint notification and a disabled radio's pens, the commands a click, a double click and a
// region send their parent, and the user item and region that leave a DC as they found it.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "machine/vm_callthru.h"
#include "map_menuz_fixture.h"
#include "w16/gdi/w16_gdi.h"

namespace {

// Creates controls of the game's four window classes under a test parent and drives them with
// posted mouse messages, invalidation or direct calls of their paint routines. The parent's window
// procedure is a native function registered at this address; it stores the control messages in
// sent_, which the tests compare with the expected lists. That procedure is static and reaches the
// running test through self_, so self_ has to be set before messages arrive and one fixture can be
// active at a time. Tests settle and clear sent_ before the action they measure, because creating
// a control already causes paints and notifications.
constexpr FarPtr kParentProc = 0xFF300000;

class MapControlsTest : public MenuZTest {
 protected:
  // The order matters: the procedure is registered as far code, then the class that points to it,
  // then the window, whose creation already calls the procedure.
  void SetUp() override {
    MenuZTest::SetUp();
    self_ = this;
    VmFarCodeFn native{};
    native.window_proc = &MapControlsTest::parent_proc;
    // The 10 is the size of the arguments in bytes: window, message and wParam take 2 each and
    // lParam 4. It has to agree with the vm_sp_add(10) in parent_proc.
    ASSERT_EQ(vm_register_far_code(kParentProc, kVmClassWindowProc, 10, "TestParent", native), 0);
    const FarPtr wc = scratch(0xD900), name = put_text(0xD940, "PARENTTEST");
    // Clears the 26 bytes of a 16-bit WNDCLASS, then fills just the procedure at 2, the instance
    // at 10 and the class name at 22.
    for (uint16_t i = 0; i < 26; i += 2) vm_write16(vm_far_add(wc, i), 0);
    vm_write32(vm_far_add(wc, 2), kParentProc);
    vm_write16(vm_far_add(wc, 10), kInstance);
    vm_write32(vm_far_add(wc, 22), name);
    ASSERT_NE(RegisterClass(wc), 0);
    parent_ = CreateWindow(name, name, 0x10000000u, 0, 0, 300, 200, 0, 0, kInstance, 0);
    ASSERT_NE(parent_, 0u);
  }
  // The window goes first, while its procedure is still registered, since destroying it sends it
  // messages.
  void TearDown() override {
    DestroyWindow(parent_);
    vm_reset_far_code();
    self_ = nullptr;
    MenuZTest::TearDown();
  }

  // The parent notes the control's messages and answers everything else by default.
  static uint32_t parent_proc(uint32_t, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
    uint32_t result = 0;
    // Recorded messages are answered with 0 and do not reach DefWindowProc.
    if (msg == kW16WmCommand || msg == 0x401 || msg == 0x404) self_->sent_.push_back({msg, wparam, lparam});
    else result = DefWindowProc(window, msg, wparam, lparam);
    // As in the Pascal calling convention, the callee removes its own arguments; without this the
    // stack would drift by 10 bytes at each message.
    vm_sp_add(10);
    vm_regs.dx = static_cast<uint16_t>(result >> 16);
    vm_regs.ax = static_cast<uint16_t>(result);
    return result;
  }

  // Makes an 80 x 14 child of the test parent. The low style bits become the control's flag words,
  // and the id goes where a top-level window would pass its menu.
  uint16_t control(const GameGlobal& class_name, uint16_t id, uint32_t style = 0, int16_t x = 10, int16_t y = 10) {
    const FarPtr text = put_text(0xD980, "Ab");
    return CreateWindow(gg_addr(class_name), text, 0x50000000u | style, x, y, 80, 14, parent_, id, kInstance, 0);
  }

  static inline MapControlsTest* self_ = nullptr;
  uint16_t parent_ = 0;
  std::vector<std::array<uint32_t, 3>> sent_;  // message, wParam, lParam
};

TEST_F(MapControlsTest, CheckRandomRadioButtonChecksOneOfTheRangeAndRepaintsThem) {
  std::vector<uint16_t> radios;
  // Identifier 510 is left out, so the routine meets a gap in the range and 20 radios exist for 21
  // ids. Style bit 0 creates them all checked, so unchecking is tested as well as checking.
  for (uint16_t id = 500; id <= 520; ++id)
    if (id != 510) radios.push_back(control(gg::g_szRandomRadioClass, id, 0x0001, static_cast<int16_t>(id - 490)));
  // 505 lies in the range and gets the one check; 521 lies past its end, so that round must leave
  // every radio unchecked, including 505 from the round before.
  for (const uint16_t check : {uint16_t{505}, uint16_t{521}}) {
    SCOPED_TRACE(check);
    // Waiting paints are finished here so that they are not counted with those the check causes.
    settle();
    call_(CheckRandomRadioButton, VM_FN(CheckRandomRadioButton), w(parent_), w(500), w(520), w(check));
    for (size_t i = 0; i < radios.size(); ++i) {
      const uint16_t id = static_cast<uint16_t>(GetDlgCtrlID(radios[i]));
      EXPECT_EQ(GetWindowWord(radios[i], 0), id == check ? 1u : 0u) << id;
    }
    settle();
    uint32_t painted = 0;
    // Phase 1 is the entry to the call; counting the exit too would double the number.
    for (const CallEvent& e : call_.events()) painted += e.callee == 0x10580000 && e.phase == 1;
    EXPECT_EQ(painted, radios.size()) << "every existing control of the range repaints";
  }
}

TEST_F(MapControlsTest, TheStyleBitsGiveTheFourFlagWords) {
  struct Case {
    uint32_t style;
    std::array<uint16_t, 4> words;  // checked, shadow, filled, opaque
  };
  // Bit order and word order differ: bit 0 sets word 0, bit 1 word 2, bit 2 word 3 and bit 3 word
  // 1. Style 0x8 therefore shows up in the second word, at byte 2.
  for (const Case& c : {Case{0x0, {0, 0, 0, 0}}, {0x1, {1, 0, 0, 0}}, {0x2, {0, 0, 1, 0}}, {0x4, {0, 0, 0, 1}},
                        {0x8, {0, 1, 0, 0}}, {0xF, {1, 1, 1, 1}}}) {
    for (const GameGlobal* g : {&gg::g_szRandomRadioClass, &gg::g_szRandomStaticClass, &gg::g_szRandomUserClass,
                                &gg::g_szRegionClass}) {
      SCOPED_TRACE(std::string(g->name) + " style " + std::to_string(c.style));
      const uint16_t wnd = control(*g, 600, c.style);
      ASSERT_NE(wnd, 0u);
      for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(GetWindowWord(wnd, 2 * i), c.words[static_cast<size_t>(i)]) << i;
      DestroyWindow(wnd);
    }
  }
}

TEST_F(MapControlsTest, PaintsNotifyTheParentAndADisabledRadioDeletesItsPens) {
  // Style 9 is checked plus shadow, and the 0x000A of the text below is filled plus shadow.
  const uint16_t radio = control(gg::g_szRandomRadioClass, 507, 0x0009);
  const uint16_t text = control(gg::g_szRandomStaticClass, 508, 0x000A, 10, 40);
  settle();
  sent_.clear();
  InvalidateRect(radio, 0, 0);
  InvalidateRect(text, 0, 0);
  settle();
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[0][0], 0x404u);
  // The notification's lParam carries the kind of control in its top byte, 1 for a radio and 3 for
  // a text, and the control's id in its low word.
  EXPECT_EQ(sent_[0][2], 0x01000000u | 507u) << "from a radio button";
  EXPECT_EQ(sent_[1][2], 0x03000000u | 508u) << "from a static text";
  EXPECT_EQ(gg_word(gg::g_radioLightPen), gg_word(gg::g_ctlWhitePen));

  EnableWindow(radio, 0);
  settle();
  // The baseline is taken after the disabled radio has painted once, so a second paint must come
  // out even; pens left behind by it would raise the count.
  const uint32_t objects = w16_gdi_live_count();
  sent_.clear();
  InvalidateRect(radio, 0, 0);
  settle();
  EXPECT_EQ(w16_gdi_live_count(), objects) << "the two grey pens are deleted after the paint";
  EXPECT_EQ(gg_word(gg::g_radioLightPen), gg_word(gg::g_ctlWhitePen)) << "and the defaults are back";
  EXPECT_EQ(gg_word(gg::g_radioDarkPen), gg_word(gg::g_ctlBlackPen));
}

TEST_F(MapControlsTest, ClicksDoubleClicksAndRegionsSendTheirCommands) {
  const uint16_t radio = control(gg::g_szRandomRadioClass, 503);
  // The regions are 80 wide and start at x 10 and x 100, so they do not overlap.
  const uint16_t a = control(gg::g_szRegionClass, 701, 0, 10, 60), b = control(gg::g_szRegionClass, 702, 0, 100, 60);
  using Sent = std::vector<std::array<uint32_t, 3>>;
  // A radio sends its id with its own window in lParam, a region its id with 0. A region's command
  // needs press and release in the same region: in the fourth row the release over b ends the
  // press, so the later release over a sends nothing. A move is reported as message 0x401 with the
  // region's id.
  struct Case {
    const char* what;
    std::vector<std::pair<uint16_t, uint16_t>> posts;  // window, message
    Sent sent;
  } cases[] = {
      {"a radio click", {{radio, kWmLButtonUp}}, Sent{{kW16WmCommand, 503, radio}}},
      {"a double click, then OK", {{radio, kWmLButtonDblClk}}, Sent{{kW16WmCommand, 503, radio}, {kW16WmCommand, 101, 0}}},
      {"down and up in one region", {{a, kWmLButtonDown}, {a, kWmLButtonUp}}, Sent{{kW16WmCommand, 701, 0}}},
      {"down in one, up in another", {{a, kWmLButtonDown}, {b, kWmLButtonUp}, {a, kWmLButtonUp}}, Sent{}},
      {"a move over a region", {{b, kWmMouseMove}}, Sent{{0x401, 702, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settle();
    sent_.clear();
    // The low word is x and the high word y, so each message lands at (5, 5), inside the 80 x 14
    // control.
    for (const auto& [window, msg] : c.posts) post(window, msg, 0, 0x00050005);
    settle();
    EXPECT_EQ(sent_, c.sent);
    EXPECT_EQ(gg_word(gg::g_regionPressed), 0u) << "a release clears the press";
  }
}

TEST_F(MapControlsTest, UserItemsAndRegionsDrawNothingAndLeaveTheDc) {
  for (const GameGlobal* g : {&gg::g_szRandomUserClass, &gg::g_szRegionClass}) {
    SCOPED_TRACE(g->name);
    const uint16_t item = control(*g, 650, 0x000F);
    settle();
    // A copy of the whole screen, one byte a pixel, taken once the item exists and has settled.
    const std::vector<uint8_t> before(w16_screen_pixels(), w16_screen_pixels() + 640 * 480);
    const uint16_t dc = GetDC(item);
    // The colours are set to recognisable values, so a paint routine that changes them and does
    // not put them back is noticed.
    SetBkMode(dc, 2);
    SetBkColor(dc, 0x123456);
    SetTextColor(dc, 0x654321);
    // Calling the paint routine directly lets the test inspect the DC it was given; the
    // InvalidateRect below then takes the ordinary paint path, background erase included.
    call_(g == &gg::g_szRegionClass ? PaintRegion : PaintRandomUser,
          g == &gg::g_szRegionClass ? VM_FN(PaintRegion) : VM_FN(PaintRandomUser), w(item), w(dc));
    EXPECT_EQ(GetBkMode(dc), 2);
    EXPECT_EQ(GetBkColor(dc), 0x123456u);
    EXPECT_EQ(GetTextColor(dc), 0x654321u);
    ReleaseDC(item, dc);
    InvalidateRect(item, 0, 1);
    settle();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), w16_screen_pixels())) << "nothing drawn";
    DestroyWindow(item);
  }
}

TEST_F(MapControlsTest, DeleteRandomControlObjectsDeletesTheSharedObjectsOnce) {
  const uint32_t live = w16_gdi_live_count();
  call_(DeleteRandomControlObjects, VM_FN(DeleteRandomControlObjects));
  // Eight objects go: the five brushes and three pens listed below.
  EXPECT_EQ(w16_gdi_live_count(), live - 8);
  for (const GameGlobal* g : {&gg::g_ctlGrayBrush, &gg::g_ctlBlackBrush, &gg::g_ctlWhiteBrush, &gg::g_ctlRedBrush,
                              &gg::g_ctlBlueBrush, &gg::g_ctlGrayPen, &gg::g_ctlWhitePen, &gg::g_ctlBlackPen})
    EXPECT_EQ(gg_word(*g), 0u) << g->name;
  // The second call depends on the first having zeroed the globals. A handle left in place could
  // by then belong to another object.
  call_(DeleteRandomControlObjects, VM_FN(DeleteRandomControlObjects));
  EXPECT_EQ(w16_gdi_live_count(), live - 8) << "zero handles are skipped";
}

}  // namespace
