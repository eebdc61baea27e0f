// Fuzzes the loaders of the program's menu, cursor, icon and accelerator resources with arbitrary
// NE files: the raw bytes go through the menu parser as one MENU resource, every menu, cursor
// group, icon group and accelerator table the file names is loaded, every loaded icon's picture is
// read, and nothing may read outside the file or the loaded blocks.
#include <cstddef>
#include <cstdint>

#include "machine/vm_blocks.h"
#include "machine/vm_fault.h"
#include "w16/kernel/w16_ne.h"
#include "w16/user/w16_accel.h"
#include "w16/user/w16_cursor.h"
#include "w16/user/w16_menu.h"
#include "w16/user/w16_window.h"

namespace {

struct UserResourcesFault {};

void throw_user_resources_fault(int32_t, uint32_t, uint32_t, const char*) { throw UserResourcesFault{}; }

NeModule g_user_module;

uint32_t load(uint16_t type, uint16_t id) {
  constexpr uint16_t kInstance = 0x1422;
  uint32_t sum = 0;
  if (type == 12) {
    const uint16_t cursor = LoadCursor(kInstance, id);
    uint16_t instance = 0, name = 0;
    sum += static_cast<uint32_t>(w16_cursor_resource(cursor, &instance, &name)) + name;
  } else if (type == 14) {
    static uint32_t colours[kW16IconPixels * kW16IconPixels];
    static uint8_t mask[kW16IconPixels * kW16IconPixels];
    int32_t width = 0, height = 0;
    const uint16_t icon = LoadIcon(kInstance, id);
    if (w16_icon_image(icon, colours, mask, &width, &height)) sum += colours[0] + mask[width * height - 1];
  } else if (type == 4) {
    uint16_t menu = 0;
    w16_load_menu(kInstance, id, &menu);
    sum += menu;
  } else if (type == 9) {
    if (const W16AccelTable* t = w16_accel_table(LoadAccelerators(kInstance, id))) sum += t->count;
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  const auto length = static_cast<uint32_t>(size);
  uint32_t sum = 0;
  vm_set_fault_callback(&throw_user_resources_fault);
  // Menus take window handles, and a failed parse keeps the records it took: start each run with
  // a fresh handle table and an empty menu table.
  w16_register_standard_classes();
  w16_menu_reset();
  try {
    sum += w16_menu_parse(data, length, 4);
  } catch (const UserResourcesFault&) {
  }
  w16_menu_reset();
  vm_set_fault_callback(nullptr);
  if (ne_load(&g_user_module, data, length) != 0) return 0;
  // Only the resources matter here: the module becomes current without its segments.
  g_user_module.segment_count = 0;
  vm_reset();
  ne_define_segments(&g_user_module);
  w16_user_reset();
  vm_set_fault_callback(&throw_user_resources_fault);
  try {
    for (int32_t i = 0; i < g_user_module.resource_count && i < 32; ++i) {
      const NeResource& r = g_user_module.resources[i];
      sum += load(r.type_id, r.name_id);
    }
    sum += LoadCursor(0, 0x7F00) + LoadIcon(0, 0x7F01);
  } catch (const UserResourcesFault&) {
  }
  vm_set_fault_callback(nullptr);
  return static_cast<int>(sum & 0);
}
