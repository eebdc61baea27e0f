// Fuzzes CreateDialog with random bytes as the program's one RT_DIALOG resource: the first byte
// chooses the set-up (bit 0 the game adjustment, bit 1 a parent window, bit 2 the template named
// "#1" instead of by id, bit 3 the standard control classes served by DefWindowProc so that
// controls get made), the rest is the template. CreateDialog may stop the program (a menu, an
// unsupported control: caught here) or answer; it must never crash, must give the scratch area
// back, and must leave either nothing or one living dialog whose record says so, and whose
// destruction clears that record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/host_platform.h"
#include "machine/vm_blocks.h"
#include "machine/vm_fault.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_ne.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_dialog.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_window.h"
#include "w16/w16_adapters.h"

namespace {

struct DialogTemplateFault {};
void throw_dialog_template_fault(int32_t, uint32_t, uint32_t, const char*) { throw DialogTemplateFault{}; }

void dialog_template_check(bool ok) {
  if (!ok) std::abort();
}

// Everything an input leaves behind starts afresh before the next: windows (a parent, a dialog a
// fault stopped half-way), messages they posted, memory blocks, GDI objects and the scratch area.
// Otherwise an input's path depends on the inputs before it, and the corpus reloads at fewer edges
// than the run counted.
void start_afresh() {
  static bool installed = false;
  if (!installed) {
    installed = true;
    host_platform().debug_output = [](const char*) {};
  }
  vm_reset();
  vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
  uint8_t colours[0x66 + 80] = {};
  vm_define_selector(0x12D0, kDescData, colours, sizeof colours, 0x1000);
  vm_define_selector(kW16ScratchSelector, kDescScratch, nullptr, 0, kW16ScratchBytes);
  w16_palette_start();
  w16_gdi_start();
  w16_dc_start();
  w16_queue_reset();
  w16_scratch_release(0);
}

// The module: its image is the template alone, one RT_DIALOG resource with id 1.
NeModule g_dialog_module;
std::vector<uint8_t> g_dialog_image;

void make_module(const uint8_t* data, size_t size) {
  // A fresh vector: one reused would hand an empty template the storage of an earlier input.
  g_dialog_image = std::vector<uint8_t>(data, data + size);
  g_dialog_module = NeModule{};
  g_dialog_module.image = g_dialog_image.data();
  g_dialog_module.image_length = static_cast<uint32_t>(g_dialog_image.size());
  g_dialog_module.resource_count = 1;
  NeResource& r = g_dialog_module.resources[0];
  r.type_id = kW16RtDialog;
  r.name_id = 1;
  r.file_offset = 0;
  r.length = static_cast<uint32_t>(g_dialog_image.size());
  ne_define_segments(&g_dialog_module);
}

void make_classes(uint32_t setup) {
  w16_register_standard_classes();
  w16_register_class("QORDIALOG", 0, kW16ProcDefWindow, 30, kW16ClassGame);
  if ((setup & 8) == 0) return;
  for (const char* name : {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"}) {
    W16Class* c = w16_class(w16_find_class(name));
    if (c == nullptr) continue;
    c->kind = kW16ClassGame;
    c->window_proc = kW16ProcDefWindow;
  }
}

int32_t top_level_count() {
  W16WindowRef refs[8];
  return w16_top_level_list(refs, 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0x8000) return 0;
  const uint32_t setup = data[0];
  start_afresh();
  make_module(data + 1, size - 1);
  make_classes(setup);
  w16_game_adjust = (setup & 1) != 0 ? 1 : 0;

  const uint16_t parent =
      (setup & 2) != 0 ? w16_create_window_ex(0, "QORDIALOG", 0, 0, kWsPopup | kWsBorder, 30, 20, 200, 100, 0, 0,
                                              kW16GameInstance, 0)
                       : 0;
  const int32_t before = top_level_count();
  FarPtr name = 1;
  if ((setup & 4) != 0) {
    name = vm_far(kVmDataSelector, 0x0100);
    vm_write_bytes(name, "#1", 3);
  }
  const uint32_t mark = w16_scratch_mark();
  vm_set_fault_callback(&throw_dialog_template_fault);
  try {
    const uint16_t dialog = CreateDialog(kW16GameInstance, name, parent, 0);
    dialog_template_check(w16_scratch_mark() == mark);
    if (dialog == 0) {
      dialog_template_check(top_level_count() == before);
    } else {
      dialog_template_check(w16_window_record(dialog) != nullptr);
      dialog_template_check(w16_dialog_record(dialog)->is_dialog == 1);
      DestroyWindow(dialog);
      dialog_template_check(w16_dialog_record(dialog)->is_dialog == 0);
    }
  } catch (const DialogTemplateFault&) {
  }
  vm_set_fault_callback(nullptr);
  return 0;
}
