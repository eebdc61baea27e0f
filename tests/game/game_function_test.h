// The fixture of the game functions' tests: the runtime's data, the synthetic rule set and an
// empty world (all ocean), the units' callbacks and the windows' procedures in the call-through
// table, the calls made as 16-bit code makes them with their draws and watched events, the
// stand-ins' notes cleared, the text dialogs' texts, the advice asked for, and the game's error messages: every ShowErrorMessage entry is noted, and after expect_message_boxes() the
// boxes it shows are read and end at once.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include <utility>
#include <vector>

#include "game/ai/ai_spaceship.h"
#include "game/cities/cities_production.h"
#include "game/cities/cities_screen.h"
#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/gr/gr_colour_match.h"
#include "game/map/map_menuz.h"
#include "game/map/map_standins.h"
#include "game/map/map_window.h"
#include "game/reports/reports_fame.h"
#include "game/reports/reports_lexicon.h"
#include "game/scenes/scenes_intro.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_main.h"
#include "game/shell/shell_prefs.h"
#include "game/units/units_lifecycle.h"
#include "game/world/world_customize.h"
#include "present/core_events.h"
#include "support/game_call.h"
#include "support/game_world.h"
#include "support/rt_fixture.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_ne.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_window.h"
#include "w16/w16_imports.h"

class GameFunctionTest : public RuntimeTest {
 protected:
  static constexpr uint32_t kShowErrorMessage = 0x109828E4;
  static constexpr uint32_t kShowTextDialog = 0x122000D2;
  static constexpr uint32_t kShowInstantAdvice = 0x10E0077F;
  static constexpr uint32_t kHandleMenuCommand = 0x104801CD;

  // The map window's procedure as the call-through table reaches it, noting each message and the
  // calls under way for the tests that follow the pumps.
  static uint32_t noting_map_proc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
    map_standin_notes.map_proc_messages.push_back(msg);
    ++map_standin_notes.map_proc_depth;
    const uint32_t result = WdwMapProc(ret, window, msg, wparam, lparam);
    --map_standin_notes.map_proc_depth;
    return result;
  }

  void SetUp() override {
    RuntimeTest::SetUp();
    // No program module: a text dialog finds no template and shows nothing, unless the test makes
    // one current (and no module a finished test freed stays current).
    static NeModule no_module{};
    ASSERT_EQ(ne_define_segments(&no_module), 0);
    units_install_callbacks();
    map_install_window_procs();
    game_routines.window_procs[kGameWdwMapProc] = noting_map_proc;
    map_install_routines();
    shell_install_dialog_procs();
    cities_install_dialog_procs();
    cities_install_screen_procs();
    ai_install_spaceship_procs();
    shell_install_routines();
    shell_install_callbacks();
    gr_install_callbacks();
    scenes_install_callbacks();
    world_install_window_procs();
    reports_install_callbacks();
    world_.emplace();
    map_standin_notes = MapStandinNotes{};
    ASSERT_EQ(probe_add_listener(ProbeListener{&GameFunctionTest::on_window, &GameFunctionTest::on_call, this}), 0);
  }
  void TearDown() override {
    if (boxes_ready_) {
      w16_queue_reset();
      w16_palette_start();
      w16_dc_start();
      w16_gdi_start();
    }
    vm_reset_far_code();  // a procedure a test registered must not answer for the next test
    RuntimeTest::TearDown();
  }

  // ShowErrorMessage's value and text (its arguments, read at its entry).
  struct ErrorMessage {
    uint32_t value;
    FarPtr text;
    std::string copy;
  };
  // ShowTextDialog's text, as a pointer and as it read at the call, and position (its arguments).
  struct TextDialog {
    FarPtr text;
    std::string copy;
    int16_t x, y;
  };
  // A shown message box's first line, icon and caption.
  struct Box {
    std::string line;
    uint16_t icon;
    std::string caption;
  };
  // The window manager's classes and scratch memory and the screen's GDI, so that message boxes can
  // be shown; each ShowErrorMessage then finds a WM_QUIT waiting and its box ends as its loop starts.
  void expect_message_boxes() {
    w16_palette_start();
    w16_gdi_start();
    w16_dc_start();
    ASSERT_EQ(vm_define_selector(kW16ScratchSelector, kDescScratch, nullptr, 0, kW16ScratchBytes), 0);
    w16_scratch_release(0);
    w16_register_standard_classes();
    w16_queue_reset();
    boxes_ready_ = true;
  }
  static void on_call(void* context, const CallEvent& event) {
    auto* self = static_cast<GameFunctionTest*>(context);
    if (event.phase == 1 && self->record_entries_) {
      Entry e{event.callee, {}};
      for (uint32_t i = 0; i < e.words.size(); ++i)
        e.words[i] = static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, event.args + 2 * i)));
      self->entries_.push_back(e);
    }
    if (event.callee == kShowTextDialog && event.phase == 1) {
      const FarPtr text = vm_read32(vm_far(kVmDataSelector, event.args));
      self->text_dialogs_.push_back(TextDialog{text, read_text(text), s16(vm_read16(vm_far(kVmDataSelector, event.args + 4))),
                                               s16(vm_read16(vm_far(kVmDataSelector, event.args + 6)))});
    }
    if (event.callee == kHandleMenuCommand && event.phase == 1) {
      self->menu_commands_.push_back(vm_read16(vm_far(kVmDataSelector, event.args)));
      if (map_standin_notes.map_proc_depth != 0) ++self->commands_in_map_proc_;
    }
    if (event.callee == kShowInstantAdvice && event.phase == 1)
      self->advice_.push_back(read_text(vm_read32(vm_far(kVmDataSelector, event.args))));
    if (event.callee != kShowErrorMessage || event.phase != 1) return;
    const FarPtr text = vm_read32(vm_far(kVmDataSelector, event.args + 4));
    self->errors_.push_back(ErrorMessage{vm_read32(vm_far(kVmDataSelector, event.args)), text, read_text(text)});
    if (self->boxes_ready_) PostQuitMessage(0);
  }
  static void on_window(void* context, const WindowEvent& event) {
    W16MsgBoxInfo info{};
    if (event.kind != kWinEvShown || w16_msgbox_info(event.handle, &info) == 0) return;
    const FarPtr caption = vm_far(kVmDataSelector, kCaptionScratch);
    GetWindowText(event.handle, caption, 64);
    static_cast<GameFunctionTest*>(context)->boxes_.push_back(Box{info.lines[0], info.icon, read_text(caption)});
  }

  // The first two argument words of every entry of the watched function at that address since the
  // last forget_entries(), as a listener reads them: RedrawMapSquare's squares, DrawUnit's units.
  std::vector<std::pair<int16_t, int16_t>> entered(uint32_t callee) const {
    if (!record_entries_) ADD_FAILURE() << "this fixture records no entries";
    std::vector<std::pair<int16_t, int16_t>> out;
    for (const Entry& e : entries_)
      if (e.callee == callee) out.emplace_back(e.words[0], e.words[1]);
    return out;
  }
  void forget_entries() { entries_.clear(); }

  GameWorld& world() { return *world_; }
  static int16_t s16(uint32_t v) { return static_cast<int16_t>(v); }
  static Word w(int32_t v) { return Word{static_cast<uint16_t>(v)}; }

  GameCall call_;
  std::optional<GameWorld> world_;
  std::vector<ErrorMessage> errors_;
  std::vector<TextDialog> text_dialogs_;  // every ShowTextDialog call (no template: nothing is shown)
  std::vector<Box> boxes_;
  std::vector<std::string> advice_;  // the name of every ShowInstantAdvice call, shown or not
  std::vector<uint16_t> menu_commands_;  // HandleMenuCommand's ids in order
  uint32_t commands_in_map_proc_ = 0;    // of them, those run while WdwMapProc was under way
  struct Entry {
    uint32_t callee;
    std::array<int16_t, 4> words;
  };
  std::vector<Entry> entries_;
  bool record_entries_ = true;  // every entry's words kept for entered()

 private:
  static constexpr uint16_t kCaptionScratch = 0xC700;
  bool boxes_ready_ = false;
};
