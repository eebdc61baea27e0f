// The fixture of the menu engine's tests: the GR dialogs' fixture with the control classes
// registered, a font whose letters are 5-pixel boxes (a blank 3 pixels), and a player scripted
// step by step: each step runs once the menu's dialog has painted everything and nothing waits,
// and sees the selection the steps before it left. A menu that outlives its steps is ended with
// OK and a failure.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/map/map_controls.h"
#include "game/map/map_menuz.h"
#include "game/reports/reports_screen.h"
#include "shell_dialog_fixture.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_paint.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_winstate.h"

class MenuZTest : public ShellDialogTest {
 protected:
  using Step = std::function<void(uint16_t dialog)>;
  static constexpr uint32_t kGrDialogOpen = 0x1098124F, kIsKeyPending = 0x11E802FB,
                            kAnimatePaletteFromGrPort = 0x12000116;
  static constexpr int16_t kLetter = 5, kBlank = 3;

  void SetUp() override {
    ShellDialogTest::SetUp();
    current_ = this;
    FntDesc d;
    d.face = "MenuTest";
    d.pixel_height = kFontHeight;
    d.ascent = 8;
    d.blank_width = kBlank;
    const FntGlyph box{kLetter, {"####.", "#..#.", "#..#.", "#..#.", "#..#.", "#..#.", "####."}};
    for (int c = '!'; c <= '~'; ++c) d.glyphs.push_back({static_cast<uint8_t>(c), box});
    font_ = make_font(d);
    gg_write16(gg::g_qorFonts, 0, font_);
    gg_write16(gg::g_qorFonts, 16, font_);
    call_(RegisterRandomControlClasses, VM_FN(RegisterRandomControlClasses));
    gg_set_word(gg::g_leaderMood, 0xFFFF);  // no leader on screen
    gg_set_word(gg::g_hAdvisorColorTable, GlobalAlloc(0x42, 1024));  // the advisor pictures' colours, all black
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &MenuZTest::on_call, this}), 0);
    w16_set_queue_hooks(&w16_window_filter, &MenuZTest::paint_then_act, &w16_dispatch_to_window);
  }
  void TearDown() override {
    current_ = nullptr;
    vm_reset_far_code();  // the map window class a test may have registered
    ShellDialogTest::TearDown();
  }

  static void on_call(void* context, const CallEvent& event) {
    auto* self = static_cast<MenuZTest*>(context);
    if (event.callee == kGrDialogOpen && event.phase == 2 && gg_read32(gg::g_currentDialogPort) != 0)
      self->dialog_ = window_of(gg_read32(gg::g_currentDialogPort));
    if (event.callee == kIsKeyPending && event.phase == 1) ++self->key_tests_;
    if (event.callee == kShowErrorMessage && event.phase == 1) self->error_returns_.push_back(event.return_address);
    if (event.callee == kGrDialogOpen && event.phase == 1)
      self->opens_.push_back({event.return_address, vm_read16(vm_far(kVmDataSelector, event.args))});
    if (event.callee == VM_FROM(DrawAdvisorPortrait) && event.phase == 1) {
      const auto word = [&](uint32_t i) { return static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, event.args + 2 * i))); };
      self->portraits_.push_back({word(2), word(3), word(4)});
    }
    if (event.callee == kAnimatePaletteFromGrPort && event.phase == 1)
      self->palette_calls_.push_back({event.return_address, vm_read16(vm_far(kVmDataSelector, event.args + 8)),
                                      vm_read16(vm_far(kVmDataSelector, event.args + 10))});
  }
  // The window manager's paint source; when no window is left to paint, the next step acts.
  static uint16_t paint_then_act(int32_t all_windows, uint16_t filter_window) {
    const uint16_t window = w16_next_paint_window(all_windows, filter_window);
    if (window == 0 && current_ != nullptr && gg_word(gg::g_menuActive) == 1) current_->settled();
    return window;
  }
  void settled() {
    if (step_ < steps_.size()) {
      seen_.push_back(static_cast<int16_t>(gg_word(gg::g_menuSelection)));
      const Step step = steps_[step_++];
      step(dialog_);
      return;
    }
    if (++idle_ == 200) {
      ADD_FAILURE() << "the menu outlived its steps";
      post(dialog_, kW16WmCommand, 101);
    }
  }

  static void post(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam = 0) {
    ASSERT_EQ(w16_queue_post(window, msg, wparam, lparam, 0, 0), 0);
  }
  // A typed character: taken into the key queue by the menu's key test, it reaches the menu as WM_CHAR.
  static Step typed(uint16_t ch) {
    return [ch](uint16_t d) { post(d, kWmChar, ch); };
  }
  static Step keydown(uint16_t vk) {
    return [vk](uint16_t d) { post(d, kWmKeyDown, vk); };
  }
  static Step command(uint16_t id) {
    return [id](uint16_t d) { post(d, kW16WmCommand, id); };
  }
  static uint16_t choice_window(int32_t j) { return gg_read16(gg::g_menuItemWindows, static_cast<uint32_t>(j)); }
  static Step click(int32_t j) {
    return [j](uint16_t) {
      post(choice_window(j), kWmLButtonDown, 1, 0x00040004);
      post(choice_window(j), kWmLButtonUp, 0, 0x00040004);
    };
  }
  static Step double_click(int32_t j) {
    return [j](uint16_t) { post(choice_window(j), kWmLButtonDblClk, 1, 0x00040004); };
  }
  static constexpr uint16_t kReturn = 13;
  // The dialog as the screen shows it once it has settled; then Return.
  struct Shot {
    std::vector<uint32_t> rgb;
    int32_t width = 0, height = 0;
  };
  static Step shoot(Shot* shot) {
    return [shot](uint16_t d) {
      shot->rgb = window_picture(d, &shot->width, &shot->height);
      post(d, kWmChar, kReturn);
    };
  }

  // The rectangles of the menu's windows while it runs.
  struct Layout {
    std::vector<std::vector<int16_t>> choices;
    std::vector<int16_t> slot, area, title, ok;
    int16_t columns = 0;
  };

  static Step measure(Layout* layout, int32_t count) {
    return [layout, count](uint16_t d) {
      for (int32_t j = 0; j < count; ++j) layout->choices.push_back(item_rect(d, static_cast<uint16_t>(500 + j)));
      layout->slot = item_rect(d, 104);
      layout->area = item_rect(d, 103);
      if (GetDlgItem(d, 400) != 0) layout->title = item_rect(d, 400);
      layout->ok = item_rect(d, 101);
      layout->columns = static_cast<int16_t>(gg_word(gg::g_menuColumns));
    };
  }

  static std::string choices(const std::string& title, int n) {
    std::string text = title;
    for (int i = 0; i < n; ++i) text += "_c" + std::to_string(i);
    return text;
  }

  // MenuZ on a dialog of the template, the text in g_messageText; the steps play the player.
  uint16_t run_menu(uint16_t template_id, const std::string& text, std::vector<Step> steps, uint16_t size_to_content = 1,
                    FarPtr backdrop = 0, int16_t x = 0, int16_t y = 0, uint16_t colour = 4) {
    steps_ = std::move(steps);
    step_ = 0;
    idle_ = 0;
    seen_.clear();
    const FarPtr port = opened(template_id);
    dialog_ = window_of(port);
    write_message(text);
    const auto result = static_cast<uint16_t>(call_(MenuZ, VM_FN(MenuZ), Dword{port}, Dword{gg_addr(gg::g_messageText)},
                                                    w(x), w(y), w(colour), w(size_to_content), Dword{backdrop}));
    menu_events_ = call_.events();
    menu_trace_ = call_.trace();
    close(port);
    return result;
  }
  uint16_t show(const std::string& text, std::vector<Step> steps, int16_t x = 0, int16_t y = 0) {
    steps_ = std::move(steps);
    step_ = 0;
    idle_ = 0;
    seen_.clear();
    write_message(text);
    return static_cast<uint16_t>(
        call_(ShowTextDialog, VM_FN(ShowTextDialog), Dword{gg_addr(gg::g_messageText)}, w(x), w(y)));
  }
  static void write_message(const std::string& text) {
    vm_write_bytes(gg_addr(gg::g_messageText), text.c_str(), static_cast<uint32_t>(text.size() + 1));
  }
  // Where a choice's window lies in its dialog's client area.
  std::vector<int16_t> choice_rect(int32_t j) const { return item_rect(dialog_, static_cast<uint16_t>(500 + j)); }

  static inline MenuZTest* current_ = nullptr;
  std::vector<Step> steps_;
  size_t step_ = 0;
  uint32_t idle_ = 0, key_tests_ = 0;
  std::vector<int16_t> seen_;  // the selection each step found
  std::vector<std::array<uint32_t, 3>> palette_calls_;  // AnimatePaletteFromGrPort's return, first, count
  std::vector<std::array<int16_t, 3>> portraits_;       // DrawAdvisorPortrait's advisor, x and y
  std::vector<uint32_t> error_returns_;  // ShowErrorMessage's return addresses
  std::vector<std::array<uint32_t, 2>> opens_;  // GR_DialogOpen's return address and template
  std::vector<CallEvent> menu_events_;  // the last run_menu's watched calls
  std::vector<std::string> menu_trace_;
  uint16_t dialog_ = 0;
};
