// The fixture of the dialog tests: the window-manager fixture with a program module built by the
// NE writer from dialog templates, a logging dialog procedure (class 7) answering 0 by default,
// and BUTTON, EDIT and the other built-in control classes served by the logging window procedure,
// so that the dialog manager is seen apart from the controls' own code (tests script their
// WM_GETDLGCODE answers).
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/host_w16_hooks.h"
#include "support/dialog_template.h"
#include "support/ne_writer.h"
#include "w16/kernel/w16_ne.h"
#include "w16/user/w16_dialog.h"
#include "w16/user/w16_dlgmgr.h"
#include "w16/user/w16_queue.h"
#include "w16_user_fixture.h"

inline constexpr uint32_t kBsDefPushButton = 0x01;
inline constexpr FarPtr kDialogProc = 0xFF040000;

// A dialog procedure as the game writes one: logs every message, answers what the test scripts
// and 0 (not handled) for the rest, leaving the default handling to the dialog manager.
inline uint32_t dialog_logging_proc(uint32_t, uint16_t hwnd, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  vm_regs.sp = static_cast<uint16_t>(vm_regs.sp + 10);
  const LoggedMessage m{hwnd, msg, wparam, lparam};
  user_doubles().log.push_back(m);
  if (user_doubles().any) {
    if (const std::optional<uint32_t> r = user_doubles().any(m)) return *r;
  }
  auto it = user_doubles().scripts.find(hwnd);
  if (it != user_doubles().scripts.end()) {
    const WindowScript script = it->second;
    if (const std::optional<uint32_t> r = script(m)) return *r;
  }
  return 0;
}

class W16DialogTest : public W16UserTest {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    w16_game_adjust = 0;
    w16_host_hooks = W16HostHooks{};
    ASSERT_EQ(vm_register_far_code(kDialogProc, kVmClassDialogProc, 10, "DialogProc",
                                   {.dialog_proc = &dialog_logging_proc}),
              0);
  }
  void TearDown() override {
    w16_game_adjust = 0;
    w16_host_hooks = W16HostHooks{};
    W16UserTest::TearDown();
  }

  // Makes the module of these templates (resource lengths exact, resource shift 0) the program's module. The module and its image live for
  // the whole run, since the loader keeps a pointer to the current module.
  static void load(const std::vector<std::pair<NeWriterId, Win16DialogTemplate>>& templates,
                   NeWriterLayout* layout = nullptr, std::vector<uint8_t>* image_out = nullptr) {
    NeWriter w;
    w.resource_shift = 0;  // lengths to the byte
    for (const auto& [name, tpl] : templates) add_dialog(w, name, tpl);
    std::vector<uint8_t> image = w.build(layout);
    if (image_out != nullptr) {
      *image_out = image;
      return;
    }
    define(std::move(image));
  }
  static void define(std::vector<uint8_t> image) {
    static std::vector<uint8_t> kept;
    static NeModule module;
    kept = std::move(image);
    module = NeModule{};
    ASSERT_EQ(ne_load(&module, kept.data(), static_cast<uint32_t>(kept.size())), 0);
    ASSERT_EQ(ne_define_segments(&module), 0);
  }

  // The built-in control classes answered by the logging procedure.
  static void log_controls() {
    for (const char* name : {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"}) {
      W16Class* c = w16_class(w16_find_class(name));
      ASSERT_NE(c, nullptr) << name;
      c->kind = kW16ClassGame;
      c->window_proc = kLogProc;
    }
  }

  static uint16_t create_dialog(uint16_t id, uint16_t parent = 0, FarPtr proc = kDialogProc) {
    return CreateDialog(0x1422, id, parent, proc);
  }

  // A Win16 MSG in 16-bit memory.
  static FarPtr msg_of(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam = 0) {
    const FarPtr m = block(18);
    vm_write16(m, hwnd);
    vm_write16(vm_far_add(m, 2), message);
    vm_write16(vm_far_add(m, 4), wparam);
    vm_write32(vm_far_add(m, 6), lparam);
    return m;
  }

  // The WM_COMMAND messages the window received, as (wParam, lParam).
  static std::vector<std::pair<uint16_t, uint32_t>> commands(uint16_t window) {
    std::vector<std::pair<uint16_t, uint32_t>> out;
    for (const LoggedMessage& m : user_doubles().log) {
      if (m.window == window && m.msg == kW16WmCommand) out.emplace_back(m.wparam, m.lparam);
    }
    return out;
  }
  static int32_t count_of(uint16_t window, uint16_t msg) {
    int32_t n = 0;
    for (const LoggedMessage& m : user_doubles().log) n += m.window == window && m.msg == msg ? 1 : 0;
    return n;
  }
  static std::vector<std::string> host_lines(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& s : HostDouble::current()->debug_outputs) {
      if (s.rfind(prefix, 0) == 0) out.push_back(s);
    }
    return out;
  }
};
