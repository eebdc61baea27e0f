// The dialog manager: what DefDlgProc returns after the dialog procedure, the default handling
// (close, background, default id, next control), focus memory across activation and hiding,
// IsDialogMessage's TAB, ENTER, ESC and arrow keys, the focus after disabling, and characters
// sent straight to a dialog.
#include "w16/gdi/w16_gdi.h"
#include "w16_dialog_fixture.h"

namespace {

// Registered in SetUp as a dialog procedure that leaves its arguments on the stack. The fault test
// expects to get this same address back, so the registration and the check must share the
// constant.
constexpr FarPtr kNoPopDialogProc = 0xFF030000;
constexpr uint16_t kVkTab = 9, kVkReturn = 13, kVkEscape = 27, kVkLeft = 37, kVkUp = 38, kVkRight = 39,
                   kVkDown = 40, kVkShift = 16;
constexpr uint32_t kVisible = kWsVisible;

// The x position comes from the id and the width is 4, so neighbouring ids abut without
// overlapping: id 3 covers x 12 to 15. The class byte picks the standard class, with 0x80 a
// button, 0x81 an edit and 0x82 a static.
DialogItem control(uint16_t id, uint32_t style, uint8_t class_byte = 0x80) {
  DialogItem i;
  i.x = static_cast<int16_t>(id * 4);
  i.cx = 4;
  i.cy = 4;
  i.id = id;
  i.style = style;
  i.class_byte = class_byte;
  return i;
}

// The order of the items is the order in which the dialog manager walks the controls. The tests
// rely on this order rather than on the ids when they speak of the first tab stop.
Win16DialogTemplate shown(std::vector<DialogItem> items) {
  Win16DialogTemplate t;
  t.style = kWsPopup | kWsVisible;
  t.cx = 100;
  t.cy = 50;
  t.items = std::move(items);
  return t;
}

// Here the tests play the part of the controls: codes() decides what each control answers to
// WM_GETDLGCODE, so keyboard handling can be tried without depending on the real control
// procedures. One dialog per test is held in dialog_, and item() and key() work on that one.
class W16DlgMgr : public W16DialogTest {
 protected:
  void SetUp() override {
    W16DialogTest::SetUp();
    log_controls();
    ASSERT_EQ(vm_register_far_code(kNoPopDialogProc, kVmClassDialogProc, 10, "NoPopDialogProc",
                                   {.dialog_proc = &no_pop_proc}),
              0);
  }
  void TearDown() override {
    // The key state is global. A Shift key left down by a failed test would make TAB run backwards
    // in the next one.
    w16_queue.key_state[kVkShift] = 0;
    W16DialogTest::TearDown();
  }

  // The dialog from template 1 and its controls by id.
  uint16_t make(const Win16DialogTemplate& t) {
    load({{NeWriterId::of(1), t}});
    dialog_ = create_dialog(1);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return one. A failed creation therefore continues with handle 0.
    EXPECT_NE(dialog_, 0);
    return dialog_;
  }
  // The handle is looked up on each call, so it follows the current state of the dialog. A test
  // that needs the handle after destroying the control must keep its own copy.
  uint16_t item(uint16_t id) const { return GetDlgItem(dialog_, static_cast<int16_t>(id)); }
  // WM_GETDLGCODE answers by control id; everything else goes on to DefWindowProc.
  void codes(std::map<uint16_t, uint32_t> by_id) {
    // The map is captured by value because the handler outlives this call. Each call replaces the
    // previous handler whole, and an id missing from the map answers 0, meaning the control claims
    // no keys.
    user_doubles().any = [by_id](const LoggedMessage& m) -> std::optional<uint32_t> {
      if (m.msg != kW16WmGetDlgCode) return std::nullopt;
      auto it = by_id.find(w16_window_record(m.window)->id);
      return it != by_id.end() ? it->second : 0;
    };
  }
  // Handing the message to dialog_ while hwnd names the target lets a test aim a key at a control.
  // The result is 1 both when the dialog uses the key itself and when it passes it on to the
  // control.
  int16_t key(uint16_t hwnd, uint16_t vk) { return IsDialogMessage(dialog_, msg_of(hwnd, kWmKeyDown, vk)); }

  uint16_t dialog_ = 0;
};

// The scripted answer stands for the dialog procedure's return value. A nonzero answer normally
// makes DefDlgProc return the stored message result, a few messages return the answer itself, and
// 0 leads to the default handling.
TEST_F(W16DlgMgr, DefDlgProcAnswersFromTheProcedureOrTheMessageResult) {
  make(shown({}));
  struct Case {
    const char* what;
    uint16_t msg;
    uint32_t answer;
    uint32_t want;
  } cases[] = {
      {"WM_COMMAND handled: the stored message result", kW16WmCommand, 1, 0x12345678},
      {"WM_CTLCOLOR: the brush itself", kWmCtlColor, 0x4010, 0x4010},
      {"WM_INITDIALOG: the answer", kW16WmInitDialog, 1, 1},
      {"not handled: the default handling", kW16DmGetDefId, 0, 0},
      {"not handled: DM_SETDEFID answers 1", kW16DmSetDefId, 0, 1},
  };
  // Stored once and kept for all rows, so the WM_CTLCOLOR and WM_INITDIALOG rows also prove that a
  // nonzero stored result is not returned in place of their answer.
  SetWindowLong(dialog_, kW16DwlMsgResult, 0x12345678);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script(dialog_, [&](const LoggedMessage&) { return std::optional<uint32_t>(c.answer); });
    EXPECT_EQ(DefDlgProc(dialog_, c.msg, 0, 0), c.want);
    EXPECT_EQ(w16_dialog_class_proc(dialog_, c.msg, 0, 0), c.want);
  }
  // A dialog destroyed by its own procedure gets no default handling.
  script(dialog_, [](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg != kW16DmSetDefId) return std::nullopt;
    // The procedure returns 0, which would normally lead to the default handling and an answer of
    // 1, as in the last table row. The 0 expected below shows that the window is checked again
    // after the procedure returns.
    DestroyWindow(m.window);
    return 0;
  });
  EXPECT_EQ(DefDlgProc(dialog_, kW16DmSetDefId, 5, 0), 0u);
  EXPECT_EQ(DefDlgProc(0x2FFE, kW16DmSetDefId, 5, 0), 0u);
  // Called directly on a window that is not one of this test's dialogs, the default handling still
  // acknowledges DM_SETDEFID with 1, but the id 5 is not kept: the DM_GETDEFID that follows
  // answers 0.
  EXPECT_EQ(w16_dialog_default(0x1000, kW16DmSetDefId, 5, 0), 1u);
  EXPECT_EQ(w16_dialog_default(0x1000, kW16DmGetDefId, 0, 0), 0u);
}

TEST_F(W16DlgMgr, AGameClassWithoutRoomForTheProcedureGetsOnlyTheDefaultHandling) {
  // The far pointer to the dialog procedure takes 4 bytes at offset 4 of the window's extra bytes.
  // Eight bytes hold it and six would cut it in half, so these two sizes lie on either side of the
  // boundary.
  ASSERT_NE(register_class({.name = "SMALLDLG", .window_extra = 6}), 0);
  ASSERT_NE(register_class({.name = "ROOMYDLG", .window_extra = 8}), 0);
  Win16DialogTemplate small = shown({});
  small.class_name = DialogText::of("SMALLDLG");
  Win16DialogTemplate roomy = shown({});
  roomy.class_name = DialogText::of("ROOMYDLG");
  load({{NeWriterId::of(1), small}, {NeWriterId::of(2), roomy}});
  for (uint16_t id : {1, 2}) {
    const uint16_t d = create_dialog(id);
    ASSERT_NE(d, 0);
    // Creation sends messages of its own. Clearing here leaves only the two DefDlgProc calls to be
    // counted.
    clear_log();
    EXPECT_EQ(DefDlgProc(d, kW16DmSetDefId, 9, 0), 1u);
    // The low word is the default id 9 and the high word marks that there is one; without a
    // default the whole answer is 0. Both classes must pass, since the default id does not depend
    // on room for the procedure.
    EXPECT_EQ(DefDlgProc(d, kW16DmGetDefId, 0, 0), 0x534B0009u);
    // Only the roomy class reaches the dialog procedure.
    EXPECT_EQ(count_of(d, kW16DmSetDefId), id == 2 ? 1 : 0) << id;
  }
}

TEST_F(W16DlgMgr, ADialogProcedureThatDoesNotPopStopsTheProgram) {
  make(shown({}));
  // The procedure is exchanged only after creation, so the messages sent while the dialog was
  // created went to the usual one and the fault can come only from the call below.
  SetWindowLong(dialog_, kW16DwlDlgProc, static_cast<int32_t>(kNoPopDialogProc));
  const CapturedFault f = capture_fault([&] { DefDlgProc(dialog_, kW16WmCommand, 1, 0); });
  EXPECT_EQ(f.kind, kVmFaultNotPopped);
  EXPECT_EQ(f.address, kNoPopDialogProc);
  EXPECT_EQ(f.message, kW16DialogProcNotPopped);
}

TEST_F(W16DlgMgr, TabAndShiftTabWrapPastHiddenAndDisabledControls) {
  // Only 1 and 4 can be reached: 2 is hidden, 3 is disabled and 5 is no tab stop. TAB from 1
  // therefore skips to 4 and from 4 wraps to 1. Starting at 5, forwards wraps to 1 and backwards
  // finds 4.
  make(shown({control(1, kW16WsTabStop | kVisible), control(2, kW16WsTabStop),
              control(3, kW16WsTabStop | kWsDisabled | kVisible), control(4, kW16WsTabStop | kVisible),
              control(5, kVisible)}));
  codes({});
  struct Case {
    uint16_t from;
    bool shift;
    uint16_t to;
  } cases[] = {{1, false, 4}, {4, false, 1}, {1, true, 4}, {4, true, 1}, {5, false, 1}, {5, true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << (c.shift ? " shift" : ""));
    SetFocus(item(c.from));
    // The high bit of a key state byte means that the key is down.
    w16_queue.key_state[kVkShift] = c.shift ? 0x80 : 0;
    EXPECT_EQ(key(item(c.from), kVkTab), 1);
    EXPECT_EQ(w16_wm.focus, item(c.to));
  }
  // A control that wants TAB keeps it.
  codes({{1, kW16DlgcWantTab}});
  w16_queue.key_state[kVkShift] = 0;
  SetFocus(item(1));
  clear_log();
  EXPECT_EQ(key(item(1), kVkTab), 1);
  EXPECT_EQ(w16_wm.focus, item(1));
  // The return value is 1 for a moved focus too, so only the unchanged focus and this count show
  // that the key was dispatched to the control.
  EXPECT_EQ(count_of(item(1), kWmKeyDown), 1);
}

TEST_F(W16DlgMgr, OneTabStopKeepsTheFocus) {
  // The search wraps all the way round and comes back to control 1. Control 2 is visible but no
  // tab stop, so it must not be chosen.
  make(shown({control(1, kW16WsTabStop | kVisible), control(2, kVisible)}));
  codes({});
  SetFocus(item(1));
  EXPECT_EQ(key(item(1), kVkTab), 1);
  EXPECT_EQ(w16_wm.focus, item(1));
}

TEST_F(W16DlgMgr, EnterSendsTheButtonOrTheDefaultIdButNotToADisabledDefault) {
  DialogItem edit = control(9, kW16WsTabStop | kVisible, 0x81);
  make(shown({control(1, kBsDefPushButton | kW16WsTabStop | kVisible), control(7, kW16WsTabStop | kVisible), edit}));
  // Control 1 claims to be the default push button and 7 an ordinary one. Control 9 is absent and
  // answers 0, so ENTER there falls back to the dialog's default id.
  codes({{1, kW16DlgcDefPushBit}, {7, kW16DlgcUndefPushBit}});
  struct Case {
    const char* what;
    uint16_t focus;
    int32_t set_default;  // DM_SETDEFID first, -1 for none
    bool disable_7;
    std::vector<std::pair<uint16_t, uint32_t>> want;
  } cases[] = {
      {"a push button sends its own id", 7, -1, false, {{7, 0}}},
      {"an edit sends the default id", 9, -1, false, {{1, 0}}},
      {"another default id", 9, 7, false, {{7, 0}}},
      {"no default id: IDOK", 9, 0, false, {{1, 0}}},
      {"a disabled default receives nothing", 9, 7, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.set_default >= 0) SendMessage(dialog_, kW16DmSetDefId, static_cast<uint16_t>(c.set_default), 0);
    EnableWindow(item(7), c.disable_7 ? 0 : 1);
    clear_log();
    // The focus is not moved here: the control is taken from the message's window. ENTER counts as
    // handled even when the default is disabled and no command is sent.
    EXPECT_EQ(key(item(c.focus), kVkReturn), 1);
    std::vector<std::pair<uint16_t, uint32_t>> want = c.want;
    // The table gives only the ids. The lParam expected with each WM_COMMAND is the handle of that
    // control, filled in here.
    for (auto& [id, lparam] : want) lparam = item(id);
    EXPECT_EQ(commands(dialog_), want);
  }
  // A control that wants every key gets ENTER itself.
  codes({{9, kW16DlgcWantAllKeys}});
  clear_log();
  EXPECT_EQ(key(item(9), kVkReturn), 1);
  EXPECT_TRUE(commands(dialog_).empty());
  EXPECT_EQ(count_of(item(9), kWmKeyDown), 1);
}

TEST_F(W16DlgMgr, EscapeAlwaysCancelsButCloseOnlyWithAUsableCancelButton) {
  make(shown({control(1, kW16WsTabStop | kVisible), control(2, kW16WsTabStop | kVisible | kWsDisabled)}));
  codes({});
  const uint16_t cancel = item(2);
  clear_log();
  EXPECT_EQ(key(item(1), kVkEscape), 1);
  // ESC sends id 2 although the cancel button is disabled, and the lParam still carries its
  // handle.
  EXPECT_EQ(commands(dialog_), (std::vector<std::pair<uint16_t, uint32_t>>{{2, cancel}}));
  clear_log();
  // WM_CLOSE, unlike ESC, looks at the button first and sends nothing while it is disabled.
  EXPECT_EQ(SendMessage(dialog_, kWmClose, 0, 0), 0u);
  EXPECT_TRUE(commands(dialog_).empty());
  EnableWindow(cancel, 1);
  clear_log();
  SendMessage(dialog_, kWmClose, 0, 0);
  EXPECT_EQ(commands(dialog_), (std::vector<std::pair<uint16_t, uint32_t>>{{2, cancel}}));
  // With no control of id 2 left, WM_CLOSE cancels again, now with 0 as the lParam. Only a button
  // that exists and is disabled holds the dialog open.
  DestroyWindow(cancel);
  clear_log();
  SendMessage(dialog_, kWmClose, 0, 0);
  EXPECT_EQ(commands(dialog_), (std::vector<std::pair<uint16_t, uint32_t>>{{2, 0}}));
}

TEST_F(W16DlgMgr, ArrowsMoveWithinTheGroupAndWrap) {
  // A group runs from a control with WS_GROUP up to the next one that has it, which gives {1, 2,
  // 3, 4}, {5} and {6}. Control 3 is disabled and gets skipped, so Down from 2 lands on 4 and Left
  // from 4 on 2. Controls 2 and 4 are no tab stops, which arrows do not mind.
  make(shown({control(1, kW16WsGroup | kW16WsTabStop | kVisible), control(2, kVisible),
              control(3, kVisible | kWsDisabled), control(4, kVisible), control(5, kW16WsGroup | kVisible),
              control(6, kW16WsGroup | kW16WsTabStop | kVisible, 0x81)}));
  codes({{6, kW16DlgcWantArrows}});
  struct Case {
    uint16_t from, vk, to;
  } cases[] = {
      {1, kVkRight, 2}, {2, kVkDown, 4}, {4, kVkDown, 1}, {1, kVkUp, 4}, {4, kVkLeft, 2},
      {5, kVkDown, 5},  // a group of one keeps the focus
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " key " << c.vk);
    SetFocus(item(c.from));
    EXPECT_EQ(key(item(c.from), c.vk), 1);
    EXPECT_EQ(w16_wm.focus, item(c.to));
  }
  // The edit control wants arrows: the key is dispatched to it.
  SetFocus(item(6));
  clear_log();
  EXPECT_EQ(key(item(6), kVkDown), 1);
  EXPECT_EQ(w16_wm.focus, item(6));
  EXPECT_EQ(count_of(item(6), kWmKeyDown), 1);
}

TEST_F(W16DlgMgr, MessagesOutsideTheDialogAreNotItsOwn) {
  make(shown({control(1, kW16WsTabStop | kVisible)}));
  const uint16_t other = create("#32770", "", kWsPopup, 0, 0, 10, 10);
  clear_log();
  // Four ways of not belonging: a target in another window, no target at all, a control that
  // belongs to a different dialog, and a dialog handle without a window. Each must return 0 and
  // leave the message to the caller's own dispatch, which is why the log has to stay empty.
  EXPECT_EQ(IsDialogMessage(dialog_, msg_of(other, kWmKeyDown, kVkTab)), 0);
  EXPECT_EQ(IsDialogMessage(dialog_, msg_of(0, kWmKeyDown, kVkTab)), 0);
  EXPECT_EQ(IsDialogMessage(other, msg_of(item(1), kWmChar, 'a')), 0);
  EXPECT_EQ(IsDialogMessage(0x2FFE, msg_of(item(1), kWmChar, 'a')), 0);
  EXPECT_TRUE(user_doubles().log.empty());
  // Anything else inside it is dispatched there.
  EXPECT_EQ(IsDialogMessage(dialog_, msg_of(item(1), kWmChar, 'a')), 1);
  EXPECT_EQ(count_of(item(1), kWmChar), 1);
}

TEST_F(W16DlgMgr, FocusIsRememberedAcrossDeactivationAndHiding) {
  make(shown({control(1, kW16WsTabStop | kVisible), control(2, kW16WsTabStop | kVisible)}));
  const uint16_t other = create("#32770", "", kWsPopup | kWsVisible, 0, 0, 10, 10);
  SetFocus(item(2));
  // Moving the focus to a window outside the dialog makes the dialog store the control that had
  // it.
  SetFocus(other);
  EXPECT_EQ(w16_dialog_saved_focus(dialog_), item(2));
  // Activation gives it back.
  SetFocus(dialog_);
  EXPECT_EQ(w16_wm.focus, item(2));
  // A saved control that is gone: the first tab stop.
  SetFocus(other);
  DestroyWindow(item(2));
  EXPECT_EQ(w16_dialog_saved_focus(dialog_), 0);
  SendMessage(dialog_, kWmSetFocus, 0, 0);
  EXPECT_EQ(w16_wm.focus, item(1));
  // Hiding saves too.
  ShowWindow(dialog_, kSwHide);
  EXPECT_EQ(w16_dialog_record(dialog_)->saved_focus, item(1));
  // Not a dialog: nothing saved.
  EXPECT_EQ(w16_dialog_saved_focus(other), 0);
}

TEST_F(W16DlgMgr, NextDialogControlAndItemMessages) {
  make(shown({control(1, kW16WsTabStop | kVisible), control(2, kW16WsTabStop | kVisible), control(3, kVisible)}));
  SetFocus(item(1));
  // With lParam 0 the wParam is a direction, 0 for the next tab stop and 1 for the previous one.
  // With a nonzero lParam it is the handle of the control to focus, which reaches control 3 even
  // though that is no tab stop.
  SendMessage(dialog_, kW16WmNextDlgCtl, 0, 0);
  EXPECT_EQ(w16_wm.focus, item(2));
  SendMessage(dialog_, kW16WmNextDlgCtl, 1, 0);
  EXPECT_EQ(w16_wm.focus, item(1));
  SendMessage(dialog_, kW16WmNextDlgCtl, item(3), 1);
  EXPECT_EQ(w16_wm.focus, item(3));
  script(item(2), [](const LoggedMessage&) { return std::optional<uint32_t>(0xABCD1234); });
  // The whole 32-bit answer must come back, high word included. An id without a control answers 0.
  EXPECT_EQ(SendDlgItemMessage(dialog_, 2, 0x0401, 0, 0), 0xABCD1234u);
  EXPECT_EQ(SendDlgItemMessage(dialog_, 99, 0x0401, 0, 0), 0u);
}

TEST_F(W16DlgMgr, DisablingTheFocusMovesItToTheDefaultTheFirstTabStopOrTheDialog) {
  // Control 5 comes first in the template, so it is the first tab stop although 1 is the lower id.
  // Control 6 is no tab stop and is never a candidate.
  make(shown({control(5, kW16WsTabStop | kVisible), control(1, kBsDefPushButton | kW16WsTabStop | kVisible),
              control(6, kVisible)}));
  struct Case {
    const char* what;
    uint16_t disable;
    uint16_t to;  // control id, 0 for the dialog
  } cases[] = {
      {"a control other than the default: the default button", 5, 1},
      {"the focused default button: the first tab stop", 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous round left its control disabled, so both are enabled again before the focus
    // moves.
    EnableWindow(item(5), 1);
    EnableWindow(item(1), 1);
    SetFocus(item(c.disable));
    EnableWindow(item(c.disable), 0);
    EXPECT_EQ(w16_wm.focus, item(c.to));
  }
  // The only candidate disabled: the dialog itself.
  EnableWindow(item(1), 0);
  EnableWindow(item(5), 1);
  SetFocus(item(5));
  EnableWindow(item(5), 0);
  EXPECT_EQ(w16_wm.focus, dialog_);
  // The result 0 says that no control can take the focus, and in that case the dialog took it
  // itself.
  EXPECT_EQ(w16_dialog_focus_after_disable(dialog_), 0);
}

TEST_F(W16DlgMgr, CharactersReachOnlyADialogWithoutCancel) {
  Win16DialogTemplate with_cancel = shown({control(2, kVisible)});
  load({{NeWriterId::of(1), shown({control(1, kVisible)})}, {NeWriterId::of(2), with_cancel}});
  const uint16_t plain = create_dialog(1);
  const uint16_t cancel = create_dialog(2);
  // Creating the dialogs may have queued messages, so the count is compared with this starting
  // value, which is also the index of the next entry.
  const uint32_t queued = w16_queue.count;
  // The return value is 0 when the character was queued for the dialog and 1 when it was not. A
  // control with id 2 is enough to make the difference.
  EXPECT_EQ(w16_dialog_post_char(cancel, 'x', 1), 1);
  EXPECT_EQ(w16_queue.count, queued);
  EXPECT_EQ(w16_dialog_post_char(plain, 'x', 1), 0);
  ASSERT_EQ(w16_queue.count, queued + 1);
  EXPECT_EQ(w16_queue.entries[queued].hwnd, plain);
  EXPECT_EQ(w16_queue.entries[queued].message, kWmChar);
  // The queue's question is answered the same way.
  EXPECT_EQ(w16_queue_window_facts.takes_direct_char(plain), 1);
  EXPECT_EQ(w16_queue_window_facts.takes_direct_char(cancel), 0);
  EnableWindow(plain, 0);
  // Having no cancel control is not enough: the window must also be enabled, and it must be the
  // dialog itself, not a control inside it.
  EXPECT_EQ(w16_queue_window_facts.takes_direct_char(plain), 0);
  EXPECT_EQ(w16_queue_window_facts.takes_direct_char(GetDlgItem(plain, 1)), 0);
}

TEST_F(W16DlgMgr, EraseBackgroundFillsWithTheDialogsBrush) {
  make(shown({}));
  const uint16_t dc = GetDC(dialog_);
  const uint16_t brush = GetStockObject(0);  // white
  user_doubles().any = [&](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg == kWmCtlColor) {
      // The dialog asks for its brush with its own handle in the low word and the dialog type in
      // the high word. Other messages get no scripted answer and take their usual way.
      EXPECT_EQ(m.lparam, static_cast<uint32_t>(kW16CtlColorDlg) << 16 | dialog_);
      return brush;
    }
    return std::nullopt;
  };
  EXPECT_EQ(SendMessage(dialog_, kWmEraseBkgnd, dc, 0), 1u);
  const W16Rect client = w16_window_record(dialog_)->client_rect;
  const uint8_t* pixels = w16_screen_pixels();
  const int32_t pitch = w16_screen_width();
  // The screen holds one byte per pixel, so a pixel lies at y * width + x. Right and bottom of the
  // client rectangle are exclusive, and the second check takes the last pixel inside to show that
  // the fill reaches the corner.
  EXPECT_EQ(pixels[(client.top + 3) * pitch + client.left + 3], 255);
  EXPECT_EQ(pixels[(client.bottom - 1) * pitch + client.right - 1], 255);
  ReleaseDC(dialog_, dc);
}

TEST_F(W16DlgMgr, EraseBackgroundWithoutABrushErasesNothing) {
  // A game dialog class whose procedure answers WM_CTLCOLOR with 0 and leaves erasing to DefDlgProc.
  ASSERT_NE(register_class({.name = "PLAINDLG", .window_extra = 30}), 0);
  Win16DialogTemplate t = shown({});
  t.class_name = DialogText::of("PLAINDLG");
  make(t);
  // Installed after make(), so creating the dialog is not affected. Here 0 is a real answer, while
  // nullopt means the message was not answered.
  user_doubles().any = [](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg == kWmCtlColor) return 0;
    return std::nullopt;
  };
  const uint16_t dc = GetDC(dialog_);
  const W16Rect client = w16_window_record(dialog_)->client_rect;
  // The pixel gets a marker value first, so a fill would show as a change. The return value 0
  // tells the caller that the background was not erased.
  uint8_t* at = w16_screen_pixels() + (client.top + 3) * w16_screen_width() + client.left + 3;
  *at = 42;
  EXPECT_EQ(DefDlgProc(dialog_, kWmEraseBkgnd, dc, 0), 0u);
  EXPECT_EQ(*at, 42);
  ReleaseDC(dialog_, dc);
}

}  // namespace

namespace {

// With the standard controls' own procedure: real push buttons answer WM_GETDLGCODE themselves.
class W16DlgMgrButtons : public W16DialogTest {};

// Unlike the tests above, nothing scripts WM_GETDLGCODE here. Button 2 has the focus and sends its
// own id, while the static control 3 is no button, so ENTER there sends the default id 1.
TEST_F(W16DlgMgrButtons, EnterOnRealPushButtonsSendsTheFocusedOneOrTheDefault) {
  load({{NeWriterId::of(1), shown({control(1, kBsDefPushButton | kW16WsTabStop | kVisible),
                                   control(2, kW16WsTabStop | kVisible), control(3, kVisible, 0x82)})}});
  const uint16_t d = create_dialog(1);
  ASSERT_NE(d, 0);
  // The default id was taken from the BS_DEFPUSHBUTTON style during creation, without any
  // DM_SETDEFID from the test.
  EXPECT_EQ(w16_dialog_record(d)->default_id, 1);
  struct Case {
    uint16_t focus, id;
  } cases[] = {{2, 2}, {1, 1}, {3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focus);
    const uint16_t focus = GetDlgItem(d, static_cast<int16_t>(c.focus));
    SetFocus(focus);
    // Moving the focus can log messages as well, so they are dropped before the key is sent.
    clear_log();
    EXPECT_EQ(IsDialogMessage(d, msg_of(focus, kWmKeyDown, 13)), 1);
    EXPECT_EQ(commands(d), (std::vector<std::pair<uint16_t, uint32_t>>{{c.id, GetDlgItem(d, c.id)}}));
  }
}

}  // namespace
