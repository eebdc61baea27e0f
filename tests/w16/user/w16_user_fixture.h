// The fixture of the window-manager tests: the graphics fixture with the scratch selector and
// the window manager's reset, and window procedures that stand for the game's: a logging
// procedure of signature class 5 at FF00:0000 and one of class 7 at FF01:0000 serve every
// window, write each message to one log and answer what the test scripts for that window
// (DefWindowProc otherwise). FF02:0000 forgets to pop its arguments.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "machine/vm_callthru.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_frame_geom.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_window.h"
#include "w16/w16_graphics_fixture.h"
#include "w16/w16_stubs.h"

inline constexpr FarPtr kLogProc = 0xFF000000;
inline constexpr FarPtr kLogDialogProc = 0xFF010000;
inline constexpr FarPtr kNoPopProc = 0xFF020000;

struct LoggedMessage {
  uint16_t window;
  uint16_t msg;
  uint16_t wparam;
  uint32_t lparam;
};

// What a window answers: a value, or nothing to leave the message to DefWindowProc.
using WindowScript = std::function<std::optional<uint32_t>(const LoggedMessage&)>;

struct UserDoubles {
  std::vector<LoggedMessage> log;
  std::map<uint16_t, WindowScript> scripts;  // by window
  WindowScript any;                          // for every window, before its own script
};
inline UserDoubles& user_doubles() {
  static UserDoubles d;
  return d;
}

inline uint32_t logged_answer(uint16_t hwnd, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  const LoggedMessage m{hwnd, msg, wparam, lparam};
  user_doubles().log.push_back(m);
  if (user_doubles().any) {
    if (const std::optional<uint32_t> r = user_doubles().any(m)) return *r;
  }
  auto it = user_doubles().scripts.find(hwnd);
  if (it != user_doubles().scripts.end()) {
    // A copy: the script may replace itself.
    const WindowScript script = it->second;
    if (const std::optional<uint32_t> r = script(m)) return *r;
  }
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

// A callee-pops procedure removes its 10 argument bytes before it does its work.
inline uint32_t logging_proc(uint32_t, uint16_t hwnd, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  vm_regs.sp = static_cast<uint16_t>(vm_regs.sp + 10);
  return logged_answer(hwnd, msg, wparam, lparam);
}
inline uint32_t no_pop_proc(uint32_t, uint16_t, uint16_t, uint16_t, uint32_t) { return 0; }

inline const char* message_name(uint16_t msg) {
  static const std::map<uint16_t, const char*> names = {
      {kWmCreate, "CREATE"},           {kWmDestroy, "DESTROY"},       {kWmMove, "MOVE"},
      {kWmSize, "SIZE"},               {kWmActivate, "ACTIVATE"},     {kWmSetFocus, "SETFOCUS"},
      {kWmKillFocus, "KILLFOCUS"},     {kWmSetText, "SETTEXT"},       {kWmPaint, "PAINT"},
      {kWmClose, "CLOSE"},             {kWmShowWindow, "SHOWWINDOW"}, {kWmActivateApp, "ACTIVATEAPP"},
      {kWmSetCursor, "SETCURSOR"},     {kWmMouseActivate, "MOUSEACTIVATE"},
      {kWmGetMinMaxInfo, "GETMINMAXINFO"}, {kWmNcCreate, "NCCREATE"}, {kWmNcDestroy, "NCDESTROY"},
      {kWmNcCalcSize, "NCCALCSIZE"},   {kWmNcHitTest, "NCHITTEST"},   {kWmNcPaint, "NCPAINT"},
      {kWmNcActivate, "NCACTIVATE"},   {kWmSysCommand, "SYSCOMMAND"}, {kWmParentNotify, "PARENTNOTIFY"},
      {kWmQueryNewPalette, "QUERYNEWPALETTE"}, {kWmPaletteChanged, "PALETTECHANGED"},
      {kWmEnable, "ENABLE"},           {kWmGetText, "GETTEXT"},       {kWmEraseBkgnd, "ERASEBKGND"},
  };
  auto it = names.find(msg);
  return it != names.end() ? it->second : "?";
}

class W16UserTest : public W16GraphicsTest {
 protected:
  void SetUp() override {
    W16GraphicsTest::SetUp();
    ASSERT_EQ(vm_define_selector(kW16ScratchSelector, kDescScratch, nullptr, 0, kW16ScratchBytes), 0);
    w16_scratch_release(0);
    ASSERT_EQ(vm_register_far_code(kLogProc, kVmClassWindowProc, 10, "LogProc", {.window_proc = &logging_proc}), 0);
    ASSERT_EQ(vm_register_far_code(kLogDialogProc, kVmClassDialogProc, 10, "LogDialogProc",
                                   {.dialog_proc = &logging_proc}), 0);
    ASSERT_EQ(vm_register_far_code(kNoPopProc, kVmClassWindowProc, 10, "NoPopProc", {.window_proc = &no_pop_proc}),
              0);
    user_doubles() = UserDoubles{};
    w16_register_standard_classes();
  }
  void TearDown() override {
    user_doubles() = UserDoubles{};
    // Drop this test's windows: a plain test after it asks the window manager about active and shown windows.
    w16_register_standard_classes();
    vm_reset_far_code();
    W16GraphicsTest::TearDown();
  }

  static FarPtr far_string(const std::string& text) {
    const FarPtr p = block(static_cast<uint32_t>(text.size()) + 1);
    vm_write_bytes(p, text.c_str(), static_cast<uint32_t>(text.size()) + 1);
    return p;
  }

  struct ClassSpec {
    std::string name;
    uint16_t style = 0;
    FarPtr proc = kLogProc;
    uint16_t window_extra = 0;
    uint16_t cursor = 0;
    uint16_t brush = 0;
    uint32_t menu_name = 0;  // a numeric menu id in the low word
  };
  // RegisterClass with a WNDCLASS in 16-bit memory; the atom or 0.
  static uint16_t register_class(const ClassSpec& spec) {
    const FarPtr wc = block(26);
    vm_write16(wc, spec.style);
    vm_write32(vm_far_add(wc, 2), spec.proc);
    vm_write16(vm_far_add(wc, 8), spec.window_extra);
    vm_write16(vm_far_add(wc, 14), spec.cursor);
    vm_write16(vm_far_add(wc, 16), spec.brush);
    vm_write32(vm_far_add(wc, 18), spec.menu_name);
    vm_write32(vm_far_add(wc, 22), spec.name.empty() ? 0 : far_string(spec.name));
    return RegisterClass(wc);
  }

  static uint16_t create(const std::string& class_name, const std::string& title, uint32_t style, int16_t x, int16_t y,
                         int16_t width, int16_t height, uint16_t parent = 0, uint16_t menu = 0) {
    return CreateWindow(far_string(class_name), title.empty() ? 0 : far_string(title), style, x, y, width, height,
                        parent, menu, 0x1422, 0);
  }

  // The log as "window message" lines, for the windows given (all when none are).
  static std::vector<std::string> log_lines(std::vector<uint16_t> windows = {}) {
    std::vector<std::string> out;
    for (const LoggedMessage& m : user_doubles().log) {
      bool keep = windows.empty();
      for (uint16_t w : windows) keep = keep || w == m.window;
      if (!keep) continue;
      char line[64];
      std::snprintf(line, sizeof line, "%04X %s", m.window, message_name(m.msg));
      out.push_back(line);
    }
    return out;
  }
  static void clear_log() { user_doubles().log.clear(); }
  static void script(uint16_t window, WindowScript s) { user_doubles().scripts[window] = std::move(s); }

  // The top-level windows, topmost first.
  static std::vector<uint16_t> top_levels() {
    W16WindowRef refs[64];
    const int32_t n = w16_top_level_list(refs, 64);
    std::vector<uint16_t> out;
    for (int32_t i = 0; i < n; ++i) out.push_back(refs[i].handle);
    return out;
  }

  std::vector<RecordedWindowEvent> events(uint16_t kind) const {
    std::vector<RecordedWindowEvent> out;
    for (const RecordedWindowEvent& e : present_.window_events) {
      if (e.kind == kind) out.push_back(e);
    }
    return out;
  }
};
