// The fixture of the new game's dialogs: the menu engine's fixture with pictures 140 and 141 and the
// string lists the customise dialog and the set-up read, and a player scripted step by step for the
// dialogs that are not menus: each step runs once nothing waits to be painted and a game dialog is
// open (and the gate, when a test sets one, lets it), and gets that dialog's window (the topmost
// game dialog). Menus take the menu fixture's steps.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "game/map/map_text_input.h"
#include "game/world/world_customize.h"
#include "game/world/world_setup.h"
#include "map_menuz_fixture.h"
#include "support/rsc_writer.h"

// The names the player types into the text input dialog, one per question, and the questions as
// the dialog was called: its prompt and initial text.
struct TextInputScript {
  struct Answer {
    int16_t result = 1;  // 1 confirmed with Return, -1 left with the second button
    std::string text;    // typed over the initial text when confirmed
  };
  struct Call {
    std::string prompt, text;
  };
  std::deque<Answer> answers;  // taken in order; none left: Return, the initial text kept
  std::vector<Call> calls;
};
inline TextInputScript text_input_script;

class WorldDialogTest : public MenuZTest {
 protected:
  static constexpr uint32_t kCustomizeOpenReturn = 0x11080290;

  void SetUp() override {
    MenuZTest::SetUp();
    current_world_ = this;
    for (uint32_t f = 0; f < gg::g_qorFonts.count; ++f) gg_write16(gg::g_qorFonts, f, font_);
    std::vector<std::string> texts;
    for (int p = 0; p < 4; ++p)
      for (const char* t : {"Small", "Normal", "Large", "HEAD"}) texts.push_back(std::string(t) + std::to_string(p));
    reopen_resources({rsc_picture(140, rsc_customize_picture()), rsc_picture(141, rsc_setup_picture()),
                      rsc_string_list(153, texts)});
    w16_set_queue_hooks(&w16_window_filter, &WorldDialogTest::paint_then_act_world, &w16_dispatch_to_window);
    text_input_script = TextInputScript{};
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &WorldDialogTest::on_text_input, this}), 0);
  }
  // The resources of a whole new game's set-up: the customise and set-up pictures, the names of the
  // advances, leaders and nations, the name pages' texts, the closing greeting and the court, found
  // by the pictures' resource type.
  void open_setup_resources() {
    std::vector<std::string> advances, leaders, adjectives, plurals;
    for (int i = 0; i < 72; ++i) advances.push_back(std::string("A") + std::to_string(i));
    for (int i = 0; i < 16; ++i) {
      leaders.push_back("Lead" + std::to_string(i));
      adjectives.push_back("Adj" + std::to_string(i));
      plurals.push_back("Folk" + std::to_string(i) + "s");
    }
    std::vector<MacrscWriterRes> resources = {
        rsc_picture(140, rsc_customize_picture()), rsc_picture(141, rsc_setup_picture()),
        rsc_string_list(130, advances), rsc_string_list(140, leaders), rsc_string_list(148, adjectives),
        rsc_string_list(149, plurals), rsc_string_list(151, {"Names", "Your name?", "Your nation's name?"}),
        rsc_text(1, std::string(GameRules::kKingTextPrefix) + "_" + GameRules::kSetupKingText, "Hail $3 of the $0: ")};
    for (MacrscWriterRes& r : rsc_court_portraits()) resources.push_back(std::move(r));
    reopen_resources(resources);
    vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
  }
  static constexpr uint32_t kRunTextInputDialog = 0x122016FD;
  static constexpr uint16_t kTextInputField = 450;
  static std::string c_text(FarPtr p) {
    std::string out;
    for (; p != 0 && vm_read8(p) != 0 && out.size() < 256; p = vm_far_add(p, 1)) out.push_back(static_cast<char>(vm_read8(p)));
    return out;
  }
  static void on_text_input(void*, const CallEvent& event) {
    if (event.callee != kRunTextInputDialog || event.phase != 1) return;
    text_input_script.calls.push_back({c_text(vm_read32(vm_far(kVmDataSelector, event.args + 4))),
                                       c_text(vm_read32(vm_far(kVmDataSelector, event.args + 8)))});
    text_input_script_pending_ = true;
  }
  // The player answers the text input dialog's question once its field waits.
  static bool answer_text_input(uint16_t dialog) {
    const uint16_t field = GetDlgItem(dialog, kTextInputField);
    if (!text_input_script_pending_ || field == 0) return false;
    text_input_script_pending_ = false;
    TextInputScript::Answer a;
    if (!text_input_script.answers.empty()) {
      a = text_input_script.answers.front();
      text_input_script.answers.pop_front();
    } else {
      post(field, kWmChar, 13);
      return true;
    }
    if (a.result != 1) {
      post(dialog, kW16WmCommand, 102);
      return true;
    }
    const FarPtr typed = vm_far(kVmDataSelector, 0xC900);
    vm_write_bytes(typed, a.text.c_str(), static_cast<uint32_t>(a.text.size() + 1));
    SetWindowText(field, typed);
    post(field, kWmChar, 13);
    return true;
  }
  static inline bool text_input_script_pending_ = false;
  void TearDown() override {
    current_world_ = nullptr;
    MenuZTest::TearDown();
  }

  static uint16_t paint_then_act_world(int32_t all_windows, uint16_t filter_window) {
    const uint16_t window = w16_next_paint_window(all_windows, filter_window);
    if (window != 0 || current_world_ == nullptr) return window;
    if (gg_word(gg::g_menuActive) == 1) {
      current_world_->settled();
    } else if (gg_read32(gg::g_currentDialogPort) != 0 &&
               answer_text_input(window_of(gg_read32(gg::g_currentDialogPort)))) {
    } else if (gg_read32(gg::g_currentDialogPort) != 0 && (!current_world_->dialog_gate_ || current_world_->dialog_gate_())) {
      current_world_->dialog_settled(window_of(gg_read32(gg::g_currentDialogPort)));
    }
    return window;
  }
  void dialog_settled(uint16_t dialog) {
    if (dialog_step_ < dialog_steps_.size()) {
      const Step step = dialog_steps_[dialog_step_++];
      step(dialog);
      return;
    }
    if (++dialog_idle_ == 200) {
      ADD_FAILURE() << "the dialog outlived its steps";
      post(dialog, kWmChar, 27);
      post(dialog, kWmChar, 13);
    }
  }

  // A press at one item and a release at another, each two pixels inside the item, in the dialog's
  // client coordinates as a mouse message carries them.
  static Step press_release(uint16_t down_item, uint16_t up_item) {
    return [down_item, up_item](uint16_t d) {
      const auto at = [d](uint16_t item) {
        const auto r = item_rect(d, item);
        return uint32_t{static_cast<uint16_t>(r[0] + 2)} | uint32_t{static_cast<uint16_t>(r[1] + 2)} << 16;
      };
      post(d, kWmLButtonDown, 1, at(down_item));
      post(d, kWmLButtonUp, 0, at(up_item));
    };
  }
  // The window as the screen shows it, kept for a golden.
  static Step shot(Shot* s) {
    return [s](uint16_t d) { s->rgb = window_picture(d, &s->width, &s->height); };
  }

  static inline WorldDialogTest* current_world_ = nullptr;
  std::vector<Step> dialog_steps_;
  std::function<bool()> dialog_gate_;  // when set, the dialog steps wait until it answers true
  size_t dialog_step_ = 0;
  uint32_t dialog_idle_ = 0;
};
