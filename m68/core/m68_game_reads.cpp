// The controller's readers behind the core's table of game questions.
#include "m68/core/m68_game_reads.h"

#include "present/core_read.h"
#include "present/probe.h"
#include "w16/user/w16_cursor.h"

namespace {

// Adapts the controller's readers to the signatures and the 1/0 answers of the M68GameReads table.
// Readers that already fit go into the table directly; the small wrappers here turn results round,
// drop outputs nobody asked for or combine two queries. The global table is filled from
// m68_game_reads_default and stays writable, so calls made through it follow whatever is
// installed.
uint16_t read16(FarPtr address, int32_t* ok) { return core_read16(address, ok); }
uint32_t arg32(const CallEvent& event, uint32_t slot) { return core_call_arg32(event, slot); }
uint16_t arg16(const CallEvent& event, uint32_t slot) { return core_call_arg16(event, slot); }

// The game's windows without a parent of their own name the desktop; the core wants 0.
int32_t window_info(uint16_t window, W16WindowInfo* out) {
  if (core_window_info(window, out) == 0) return 0;
  if (out->parent != 0 && out->parent == core_desktop_window()) out->parent = 0;
  return 1;
}

// core_client_region reports success as 0, the table as 1, so the test turns the answer round;
// window_region does the same.
int32_t client_region(uint16_t window, W16Region* out) { return core_client_region(window, out) == 0 ? 1 : 0; }

int32_t cursor_resource() {
  CoreCursorInfo info{};
  if (core_cursor_info(&info) == 0) return 0;
  // The current cursor's handle is traced back to the resource it came from. A failed lookup or an
  // instance of 0 both end as 0, the table's "unknown".
  uint16_t instance = 0, id = 0;
  if (w16_cursor_resource(info.cursor, &instance, &id) != 0) return 0;
  return instance != 0 ? id : 0;
}

int32_t menu_bar_items(uint16_t window, uint16_t* menu, Rect16* rects, int32_t capacity) {
  // The reader also fills in the rectangle of the whole bar, which the table has no place for, so
  // it goes to a local.
  Rect16 bar{};
  return core_menu_bar_items(window, menu, &bar, rects, capacity);
}

int32_t button_info(uint16_t window, W16ButtonInfo* out) { return core_button_info(window, out) != 0 ? 1 : 0; }
int32_t edit_caret(uint16_t window, int32_t position, int16_t* x, int16_t* y) {
  return core_edit_caret(window, position, x, y) != 0 ? 1 : 0;
}
int32_t window_region(uint16_t window, int32_t* x, int32_t* y, W16Region* out) {
  return core_window_region(window, x, y, out) == 0 ? 1 : 0;
}
void screen_size(int32_t* width, int32_t* height) {
  *width = *height = 0;
  // Both sizes are set to 0 first, so they hold a defined value even if the reader leaves them
  // alone.
  core_screen(width, height);
}

}  // namespace

M68GameReads m68_game_reads_default() {
  return M68GameReads{
      .read16 = read16,
      .call_arg32 = arg32,
      .call_arg16 = arg16,
      .reg_ax = core_reg_ax,
      .active_window = core_active_window,
      .window_info = window_info,
      .first_child = core_first_child,
      .next_sibling = core_next_sibling,
      .edit_info = core_edit_info,
      .menu_state = core_menu_state,
      .cursor_resource = cursor_resource,
      .focus_window = core_focus_window,
      .client_region = client_region,
      .read_block = core_read_block,
      .menu_bar_items = menu_bar_items,
      .menu_item = core_menu_item,
      .dialog_content = core_dialog_content,
      .desktop_window = core_desktop_window,
      .button_info = button_info,
      .listbox_count = core_listbox_count,
      .listbox_selection = core_listbox_selection,
      .listbox_text = core_listbox_text,
      .edit_caret = edit_caret,
      .window_region = window_region,
      .screen_size = screen_size,
  };
}

M68GameReads m68_game_reads = m68_game_reads_default();
