// The name entry dialog and the text input dialog, played by a scripted player: each step runs once
// the dialog has painted and nothing waits. Enter, Escape and Return, the empty name refused, the
// lengths kept, the text the caller's buffer gets, and the two dialogs as they look.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/map/map_controls.h"
#include "game/map/map_name_dialog.h"
#include "game/map/map_text_input.h"
#include "shell_dialog_fixture.h"
#include "support/rsc_writer.h"
#include "game/gr/gr_ports.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_paint.h"
#include "w16/user/w16_user_defs.h"

namespace {

class NameDialogsTest : public ShellDialogTest {
 protected:
  using Step = std::function<void()>;
  static constexpr uint32_t kGrDialogOpen = 0x1098124F;
  static constexpr uint16_t kEnter = 13, kEscape = 27, kVkReturn = 0x0D;

  void SetUp() override {
    ShellDialogTest::SetUp();
    current_ = this;
    gg_write16(gg::g_qorFonts, 17, font_);
    call_(RegisterRandomControlClasses, VM_FN(RegisterRandomControlClasses));  // the prompt's class
    open_resources({rsc_string_list(151, {"WHoX HX", "Other"})});  // letters the test font draws
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &NameDialogsTest::on_call, this}), 0);
    w16_set_queue_hooks(&w16_window_filter, &NameDialogsTest::paint_then_act, &w16_dispatch_to_window);
  }
  void TearDown() override {
    current_ = nullptr;
    ShellDialogTest::TearDown();
  }
  static void on_call(void* context, const CallEvent& event) {
    auto* self = static_cast<NameDialogsTest*>(context);
    if (event.callee == kGrDialogOpen && event.phase == 1) self->open_returns_.push_back(event.return_address);
    if (event.callee == kGrDialogOpen && event.phase == 2 && gg_read32(gg::g_currentDialogPort) != 0)
      self->dialog_ = window_of(gg_read32(gg::g_currentDialogPort));
  }
  static uint16_t paint_then_act(int32_t all_windows, uint16_t filter_window) {
    // Passes that take no message at all, while a step holds the paints back.
    if (current_ != nullptr && current_->held_passes_ > 0) {
      --current_->held_passes_;
      current_->settled();
      return 0;
    }
    const uint16_t window = w16_next_paint_window(all_windows, filter_window);
    if (window == 0 && current_ != nullptr && current_->dialog_ != 0) current_->settled();
    return window;
  }
  void settled() {
    if (step_ < steps_.size()) {
      const Step step = steps_[step_++];
      step();
      return;
    }
    if (++idle_ == 200) {
      ADD_FAILURE() << "the dialog outlived its steps";
      key(kEscape);
      post(dialog_, kW16WmCommand, 102);
    }
  }
  static void post(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam = 0) {
    ASSERT_EQ(w16_queue_post(window, msg, wparam, lparam, 0, 0), 0);
  }
  // The field that has the focus: the text input's 450, else the name dialog's item 103.
  uint16_t field() const {
    const uint16_t f = GetDlgItem(dialog_, 450);
    return f != 0 ? f : GetDlgItem(dialog_, 103);
  }
  // A key as the keyboard brings it to the focus: its character, then its release.
  void key(uint16_t ch) {
    post(field(), kWmChar, ch);
    post(field(), kWmKeyUp, ch == kEnter ? kVkReturn : ch);
  }
  Step typed(const std::string& text) {
    return [this, text] {
      for (char c : text) post(field(), kWmChar, static_cast<uint8_t>(c));
    };
  }
  Step pressed(uint16_t ch) {
    return [this, ch] { key(ch); };
  }
  Step replaced(const std::string& text) {
    return [this, text] { SetWindowText(field(), put_text(kTextArea + 0x1000, text)); };
  }
  Step shoot(const std::string& golden) {
    return [this, golden] {
      int32_t width = 0, height = 0;
      const std::vector<uint32_t> rgb = window_picture(dialog_, &width, &height);
      expect_golden(golden, rgb, width, height);
    };
  }
  Step field_text(std::string* out) {
    return [this, out] {
      GetWindowText(field(), scratch(0xC200), 256);
      *out = read_text(scratch(0xC200));
    };
  }

  uint16_t entry(const std::string& proposal, std::vector<Step> steps, uint16_t max_length = 31) {
    steps_ = std::move(steps);
    step_ = 0;
    idle_ = 0;
    dialog_ = 0;
    vm_write_bytes(gg_addr(gg::g_messageText), proposal.c_str(), static_cast<uint32_t>(proposal.size() + 1));
    const auto r = static_cast<uint16_t>(call_(RunTextEntryDialog, VM_FN(RunTextEntryDialog), w(1), w(max_length)));
    dialog_ = 0;
    return r;
  }

  static inline NameDialogsTest* current_ = nullptr;
  std::vector<Step> steps_;
  size_t step_ = 0;
  uint32_t idle_ = 0;
  uint16_t dialog_ = 0;
  uint32_t held_passes_ = 0;
  std::vector<uint32_t> open_returns_;
};

TEST_F(NameDialogsTest, EnterAcceptsAndEscapeCancels) {
  std::string shown;
  EXPECT_EQ(entry("Rome", {field_text(&shown), pressed(kEnter)}), 1);
  EXPECT_EQ(shown, "Rome");
  EXPECT_EQ(read_text(gg_addr(gg::g_messageText)), "Rome") << "the proposal unchanged is accepted";
  EXPECT_EQ(open_returns_, (std::vector<uint32_t>{0x10F00083}));
  EXPECT_EQ(gg_word(gg::g_nameDlgCommandId), 0);

  // The initial text is selected: typing replaces it.
  EXPECT_EQ(entry("Rome", {typed("Ur"), pressed(kEnter)}), 1);
  EXPECT_EQ(read_text(gg_addr(gg::g_messageText)), "Ur");

  EXPECT_EQ(entry("Rome", {typed("Ur"), pressed(kEscape)}), 0);
  EXPECT_EQ(read_text(gg_addr(gg::g_messageText)), "");
  EXPECT_EQ(gg_word(gg::g_nameDlgCommandId), 0);
}

TEST_F(NameDialogsTest, AnEmptyNameBeepsAndTheDialogStays) {
  const int beeps = host_.beeps;
  // A message that is not typing (the mouse moving over the field) comes before the new name: the
  // refused command is forgotten, not tried again.
  Step moved = [this] { post(field(), kWmMouseMove, 0, 0x00050005); };
  EXPECT_EQ(entry("Rome", {replaced(""), pressed(kEnter), moved, typed("Kish"), pressed(kEnter)}), 1);
  EXPECT_EQ(host_.beeps, beeps + 1);
  EXPECT_EQ(step_, 5u) << "the dialog stayed for the name typed after the beep";
  EXPECT_EQ(read_text(gg_addr(gg::g_messageText)), "Kish");
}

TEST_F(NameDialogsTest, LongEntriesAreCutAndNothingPastTheMessageChanges) {
  EXPECT_EQ(entry("Rome", {replaced(std::string(40, 'N')), pressed(kEnter)}), 1);
  EXPECT_EQ(read_text(gg_addr(gg::g_messageText)), std::string(31, 'N'));

  // A paste far longer than the message buffer: the bytes behind it stay.
  const FarPtr behind = vm_far_add(gg_addr(gg::g_messageText), 1024);
  std::vector<uint8_t> before(1100);
  for (uint32_t i = 0; i < before.size(); ++i) before[i] = vm_read8(vm_far_add(behind, i));
  EXPECT_EQ(entry("Rome", {replaced(std::string(2000, 'P')), pressed(kEnter)}, 2000), 1);
  for (uint32_t i = 0; i < before.size(); ++i) ASSERT_EQ(vm_read8(vm_far_add(behind, i)), before[i]) << i;
  EXPECT_EQ(read_text(gg_addr(gg::g_messageText)).find_first_not_of('P'), std::string::npos);
}

TEST_F(NameDialogsTest, ACityIsRenamedOnlyWhenAccepted) {
  world().city(4, 10, 10, 1);
  const uint32_t slot = city_record(4).name_index();
  const std::string old_name = read_text(gg_addr(gg::g_cityNames, slot));
  ASSERT_FALSE(old_name.empty());
  steps_ = {typed("Lagash"), pressed(kEscape)};
  step_ = 0;
  EXPECT_EQ(call_(PromptCityName, VM_FN(PromptCityName), w(4)) & 0xFFFF, 0u);
  EXPECT_EQ(read_text(gg_addr(gg::g_cityNames, slot)), old_name);
  steps_ = {pressed(kEnter)};
  step_ = 0;
  EXPECT_EQ(call_(PromptCityName, VM_FN(PromptCityName), w(4)) & 0xFFFF, 1u);
  EXPECT_EQ(read_text(gg_addr(gg::g_cityNames, slot)), old_name);
  steps_ = {typed("Lagash"), pressed(kEnter)};
  step_ = 0;
  EXPECT_EQ(call_(PromptCityName, VM_FN(PromptCityName), w(4)) & 0xFFFF, 1u);
  EXPECT_EQ(read_text(gg_addr(gg::g_cityNames, slot)), "Lagash");
}

TEST_F(NameDialogsTest, NoDialogKeepsTheProposalAsAccepted) {
  NeWriter empty;
  empty.module_name = "QOR";
  make_current_module(empty);
  EXPECT_EQ(entry("Rome", {}), 1);
  EXPECT_EQ(read_text(gg_addr(gg::g_messageText)), "Rome");
}

TEST_F(NameDialogsTest, TheNameDialogAsItLooks) {
  EXPECT_EQ(entry("HXoH", {shoot("name_entry_dialog.png"), pressed(kEnter)}), 1);
}

// The text input inside a dialog the caller opened.
class TextInputTest : public NameDialogsTest {
 protected:
  uint16_t input(const std::string& initial, std::vector<Step> steps, bool prompt = true, FarPtr backdrop = 0) {
    steps_ = std::move(steps);
    step_ = 0;
    idle_ = 0;
    const FarPtr port = opened(136, 0x41);
    dialog_ = window_of(port);
    const FarPtr text = put_text(kTextArea + 0x400, initial);
    const FarPtr prompt_text = prompt ? put_text(kTextArea + 0x500, "WoW HXH") : 0;
    const auto r = static_cast<uint16_t>(call_(RunTextInputDialog, VM_FN(RunTextInputDialog), Dword{port},
                                               Dword{prompt_text}, Dword{text}, Dword{0x000A000A}, Dword{0x001C00B4},
                                               Dword{0x0022000A}, Dword{0x003400B4}, Dword{backdrop}));
    buffer_ = read_text(text);
    close(port);
    dialog_ = 0;
    return r;
  }
  std::string buffer_;
};

TEST_F(TextInputTest, ReturnAndOkConfirmAtMost63Characters) {
  EXPECT_EQ(input("Hammurabi", {typed("Gudea"), pressed(kEnter)}), 1);
  EXPECT_EQ(buffer_, "Gudea") << "the initial text was selected";
  EXPECT_EQ(input("Hammurabi", {[this] { post(dialog_, kW16WmCommand, 101); }}), 1);
  EXPECT_EQ(buffer_, "Hammurabi");
  EXPECT_EQ(input("Hammurabi", {replaced(std::string(80, 'L')), pressed(kEnter)}), 1);
  EXPECT_EQ(buffer_, std::string(63, 'L'));
  EXPECT_EQ(gg_read16(gg::g_menuItemWindows, 0), 0) << "the field is gone";
  EXPECT_EQ(gg_word(gg::g_dialogTitleStatic), 0) << "and the prompt";
}

// Return as the keyboard brings it: the key-down to the focus, its character made by TranslateMessage
// in the dialog's own loop, then the release.
TEST_F(TextInputTest, AReturnFromTheKeyboardKeepsTheOfferedText) {
  Step keyboard = [] {
    ASSERT_EQ(w16_queue_post_char(0, kWmKeyDown, kVkReturn, 0x001C0001, kEnter), 0);
    ASSERT_EQ(w16_queue_post_char(0, kWmKeyUp, kVkReturn, 0xC01C0001, 0), 0);
  };
  EXPECT_EQ(input("Hammurabi", {keyboard}), 1);
  EXPECT_EQ(buffer_, "Hammurabi");
}

TEST_F(TextInputTest, ReturnThenIdlePassesKeepsTheTypedText) {
  // After Return the command comes again in every pass that takes no message, until a message ends
  // the loop; the field is gone by then, and its text must not be read again.
  Step idle = [] {};
  EXPECT_EQ(input("Hammurabi", {typed("Ur-Nammu"), [&] {
                                  post(field(), kWmChar, kEnter);
                                  held_passes_ = 4;
                                },
                                idle, idle, idle, idle}),
            1);
  EXPECT_EQ(buffer_, "Ur-Nammu");
  EXPECT_EQ(step_, 6u) << "the passes without a message came after Return";
}

// Once a command has taken the field away, a repeated 101 (or a late 102) finds nothing to read
// and changes nothing: neither the typed text nor the result.
TEST_F(TextInputTest, CommandsAfterTheFieldIsGoneChangeNothing) {
  const FarPtr port = opened(136, 0x41);
  const uint16_t dialog = window_of(port);
  for (const uint16_t id : {101, 102}) {
    vm_write_bytes(gg_addr(gg::g_textInputBuffer), "Ur-Nammu", 9);
    gg_write16(gg::g_menuItemWindows, 0, 0);
    gg_set_word(gg::g_dialogTitleStatic, 0);
    gg_set_word(gg::g_menuDialogResult, 1);
    const uint32_t r = call_.operator()<PushOrder::kFirstFirst>(TextInputSubclassWndProc, VM_FN(TextInputSubclassWndProc),
                                                               w(dialog), w(kW16WmCommand), w(id), Dword{0});
    EXPECT_EQ(r & 0xFFFF, 1u) << id;
    EXPECT_EQ(gg_word(gg::g_menuDialogResult), 1) << id;
    EXPECT_EQ(read_text(gg_addr(gg::g_textInputBuffer)), "Ur-Nammu") << id;
  }
  close(port);
}

TEST_F(TextInputTest, TheSecondItemLeavesTheBufferAsItWas) {
  EXPECT_EQ(static_cast<int16_t>(input("Hammurabi", {typed("Gudea"), [this] { post(dialog_, kW16WmCommand, 102); }})),
            -1);
  EXPECT_EQ(buffer_, "Hammurabi");
}

TEST_F(TextInputTest, APromptWindowOnlyWithAPrompt) {
  uint16_t title = 0;
  Step look = [&] { title = gg_word(gg::g_dialogTitleStatic); };
  input("x", {look, pressed(kEnter)}, true);
  EXPECT_NE(title, 0);
  input("x", {look, pressed(kEnter)}, false);
  EXPECT_EQ(title, 0);
}

TEST_F(TextInputTest, TheDialogAsItLooksOnGreyAndOnABackdrop) {
  EXPECT_EQ(input("XHoX", {shoot("text_input_dialog.png"), pressed(kEnter)}), 1);
  // A backdrop of blue and red bands: the dialog shows it from its top-left corner.
  const FarPtr backdrop = open_port(0xDA00, 640, 480);
  const uint16_t dc = port_word(backdrop, gr_port::kDc);
  const uint16_t blue = CreateSolidBrush(0xFF0000), red = CreateSolidBrush(0x0000FF);
  for (int16_t y = 0; y < 480; y += 16) FillRect(dc, rect_at(0xDA80, 0, y, 640, static_cast<int16_t>(y + 8)), blue);
  for (int16_t y = 8; y < 480; y += 16) FillRect(dc, rect_at(0xDA80, 0, y, 640, static_cast<int16_t>(y + 8)), red);
  EXPECT_EQ(input("XHoX", {shoot("text_input_dialog_backdrop.png"), pressed(kEnter)}, true, backdrop), 1);
  DeleteObject(blue);
  DeleteObject(red);
  call_(GR_PortClose, VM_FN(GR_PortClose), Dword{backdrop});
}

}  // namespace
