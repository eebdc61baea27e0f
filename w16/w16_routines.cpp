// w16's bodies for what the machine and the runtime call of it, installed in one place.
#include "w16/w16_routines.h"

#include "host/host_native_menu.h"
#include "machine/runtime/rt_call.h"
#include "w16/gdi/w16_tags.h"
#include "w16/kernel/w16_dos.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_native_menu.h"
#include "w16/w16_adapters.h"

namespace {

// The runtime's box goes through the import binding, as the 16-bit program's call does.
uint32_t runtime_message_box(uint32_t ret, FarPtr text, FarPtr caption, uint16_t style) {
  const uint16_t owner = GetDesktopWindow_adapter(ret);
  return static_cast<uint16_t>(rt_call_pascal(MessageBox_adapter, ret, owner, text, caption, style));
}

void runtime_tags_follow_copy(FarPtr dst, FarPtr src, uint32_t count) {
  if (w16_chrome_tagging_on()) w16_chrome_tags_follow_copy(dst, src, count, 0);
}

// A filled byte becomes a plain-colour tag of that byte.
void runtime_tags_fill(FarPtr dst, uint8_t byte, uint32_t count) {
  if (w16_chrome_tagging_on()) w16_fill_chrome_tags(dst, count, 0x80000000u | byte);
}

}  // namespace

void w16_install_routines() {
  w16_routines = W16Routines{
      .dos_int21 = dos_int21,
      .dos_int1a = dos_int1a,
      .init_task = w16_init_task,
      .global_alloc = GlobalAlloc_adapter,
      .global_lock = GlobalLock_adapter,
      .global_handle = GlobalHandle_adapter,
      .global_unlock = GlobalUnlock_adapter,
      .global_free = GlobalFree_adapter,
      .get_win_flags = GetWinFlags_adapter,
      .get_module_file_name = GetModuleFileName_adapter,
      .get_dos_environment = GetDOSEnvironment_adapter,
      .message_box = runtime_message_box,
      .tags_follow_copy = runtime_tags_follow_copy,
      .tags_fill = runtime_tags_fill,
      .drop_block_tags = [](uint16_t first) { w16_drop_chrome_tags(first); },
      .clear_all_tags = w16_clear_chrome_tags,
  };
  // What the host runs while its system menu shows the game's menu bar.
  host_native_menu_routines = HostNativeMenuRoutines{.keep_alive_step = w16_menu_loop_step};
}
