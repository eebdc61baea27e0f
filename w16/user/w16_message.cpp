// CreateWindow and its worker, SendMessage and the routine that runs every window procedure.
#include "w16/user/w16_message.h"

#include <algorithm>
#include <vector>

#include "host/host_api.h"
#include "machine/vm_callthru.h"
#include "machine/vm_fault.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_regs.h"
#include "present/present_routines.h"
#include "w16/gdi/w16_box.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_frame_geom.h"
#include "w16/user/w16_place.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_window.h"
#include "w16/w16_stubs.h"

namespace {
// Creates windows and runs their procedures. CreateWindow reads the class name and passes on to
// w16_create_window_ex, which fills the record, links the window and then sends the creation
// messages through w16_send and w16_call_window_proc. Those calls run game code at once, and it
// may destroy the very window being made. For this reason the creation code holds a W16WindowRef
// and looks the record up again after each message before using it.
W16Rect rect_at(int32_t x, int32_t y, int32_t width, int32_t height) {
  return W16Rect{w16_clamp16(x), w16_clamp16(y), w16_clamp16(int64_t{x} + width), w16_clamp16(int64_t{y} + height)};
}

bool same_rect(const W16Rect& a, const W16Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void write_point(FarPtr at, int32_t x, int32_t y) {
  vm_write16(at, static_cast<uint16_t>(x));
  vm_write16(vm_far_add(at, 2), static_cast<uint16_t>(y));
}

// The window's size held within the tracking sizes a WM_GETMINMAXINFO answered.
void apply_track_sizes(W16Window* w, FarPtr info) {
  // Read as signed words, since the game may answer with negative values.
  const auto word = [&](uint32_t offset) { return static_cast<int16_t>(vm_read16(vm_far_add(info, offset))); };
  const int32_t min_x = word(12), min_y = word(14), max_x = word(16), max_y = word(18);
  const W16Rect old = w->window_rect;
  // The maximum is applied last, so it wins if the two conflict. A width of 50 with limits 100 and
  // 646 becomes 100; the top-left corner stays in place.
  const int32_t width = std::min(std::max<int32_t>(old.right - old.left, min_x), max_x);
  const int32_t height = std::min(std::max<int32_t>(old.bottom - old.top, min_y), max_y);
  w->window_rect = rect_at(old.left, old.top, width, height);
  w16_default_client_rect(w, &w->client_rect);
  // Reported only when the limits really changed the rectangle.
  if (!same_rect(old, w->window_rect)) present_routines.emit_move(w->handle, old, w->window_rect);
}

// Creation from the first message on; the scratch mark is released on every way out.
uint16_t create_messages(W16WindowRef ref, FarPtr create_struct) {
  const uint16_t h = ref.handle;
  // A 0 from WM_NCCREATE refuses the window. Liveness is tested separately, because a procedure
  // can destroy the window and still return success.
  if (w16_send(h, kWmNcCreate, 0, create_struct) == 0 || w16_window_of(ref) == nullptr) return 0;
  w16_send(h, kWmNcCalcSize, 0, 0);
  if (w16_window_of(ref) == nullptr) return 0;
  const uint32_t created = w16_send(h, kWmCreate, 0, create_struct);
  // An answer of -1 to WM_CREATE refuses the window; the caller then destroys it if it still
  // exists.
  if (created == 0xFFFFFFFFu || w16_window_of(ref) == nullptr) return 0;
  return h;
}
}  // namespace

// Runs a window procedure to its end and returns its result. Selector 0xFFF4 marks the built-in
// procedures, with the offset choosing one: 0xFFF40002 is the dialog class. Other addresses must
// be known far code, else the program faults.
uint32_t w16_call_window_proc(uint32_t proc, uint32_t return_address, uint16_t window, uint16_t msg, uint16_t wparam,
                              uint32_t lparam) {
  if ((proc >> 16) == 0xFFF4) {
    switch (proc & 0xFFFF) {
      case 1:
      case 3: return DefWindowProc(window, msg, wparam, lparam);
      case 2: return w16_dialog_class_proc(window, msg, wparam, lparam);
      case 4: return w16_control_proc(window, msg, wparam, lparam);
      case 5: return w16_msgbox_proc(window, msg, wparam, lparam);
      default: vm_fault(kVmFaultUnsupported, proc, kW16UnknownBuiltinText);
    }
  }
  const FarCodeEntry* entry = vm_find_far_code(proc);
  if (entry == nullptr) vm_fault(kVmFaultBadCall, proc, kW16UnknownWindowProcText);
  // Taken before the arguments are pushed. A Pascal procedure removes its own 10 bytes of
  // arguments, so the stack pointer must be back at this value afterwards, which the check below
  // enforces.
  const uint16_t sp = vm_regs.sp;
  rt_push_args_pascal(window, msg, wparam, lparam);
  const uint32_t result = entry->sig_class == kVmClassDialogProc
                              ? vm_call_dialog_proc(proc, return_address, window, msg, wparam, lparam)
                              : vm_call_window_proc(proc, return_address, window, msg, wparam, lparam);
  vm_check_popped(sp, proc, kVmWindowProcNotPopped);
  return result;
}

uint32_t w16_send(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  const W16Window* w = w16_window_record(window);
  // A dead or unknown handle gives 0, which callers cannot tell from a procedure's own 0.
  if (w == nullptr) return 0;
  return w16_call_window_proc(w->window_proc, kW16ReturnWindowProc, window, msg, wparam, lparam);
}

uint16_t w16_create_window_ex(uint32_t ex_style, const char* class_name, FarPtr class_far, FarPtr title_far,
                              uint32_t style, int16_t x, int16_t y, int16_t width, int16_t height, uint16_t parent,
                              uint16_t menu, uint16_t instance, FarPtr create_param) {
  const int32_t class_index = w16_find_class(class_name);
  const W16Class* c = w16_class(class_index);
  if (c == nullptr) return 0;
  if (c->kind == kW16ClassControl) w16_check_control_supported(c->name, style);
  const bool child = (style & kWsChild) != 0;
  const W16Window* parent_w = w16_window_record(parent);
  // A child needs a live parent, because its position and link depend on it; a top-level window
  // may go without.
  if (child && parent_w == nullptr) return 0;
  const uint16_t h = w16_window_handle_alloc();
  if (h == 0) return 0;

  W16Window* w = w16_window_attach_record(h);
  w->serial = ++w16_wm.serial_counter;
  // Both scroll bars start with an upper limit of 100.
  w->scroll_max[0] = w->scroll_max[1] = 100;
  w->ex_style = ex_style;
  w->class_index = class_index;
  w->style = style;
  w->window_proc = c->window_proc;
  w->instance = instance;
  if (child) {
    w->parent = parent;
    // The menu argument has two meanings: for a child it is the control's id, for other windows a
    // menu handle.
    w->id = menu;
  } else {
    w->parent = w16_wm.desktop;
    // An owner given as a child is replaced by its top-level window, and the desktop does not
    // count as an owner.
    w->owner = parent_w != nullptr ? w16_top_level_of(parent) : 0;
    if (w->owner == w16_wm.desktop) w->owner = 0;
    w->menu = menu;
  }
  w->disabled = (style & kWsDisabled) != 0 ? 1 : 0;
  w->extra_count = c->window_extra;
  // The extra byte keeps the request above zero for a class without window extra bytes; the memory
  // starts cleared.
  w->extra = static_cast<uint8_t*>(host_calloc(uint64_t{w->extra_count} + 1));
  if (title_far != 0) {
    char title[kW16WindowTextMax + 1];
    vm_read_string(title_far, title, sizeof title);
    w16_set_window_text_raw(w, title);
  }

  // A child is placed relative to its parent's client area; an overlapped window asked for a
  // default place gets the top-left corner, and the whole screen for a default size as well.
  int32_t left = x, top = y, cx = width, cy = height;
  if (!child && x == kCwUseDefault) {
    left = top = 0;
    if (width == kCwUseDefault) {
      cx = w16_screen_width();
      cy = w16_screen_height();
    }
  }
  // Rectangles are kept in screen coordinates: a child at x 10 in a parent whose client area
  // starts at 40 gets left 50.
  const int32_t origin_x = child ? parent_w->client_rect.left : 0;
  const int32_t origin_y = child ? parent_w->client_rect.top : 0;
  w->window_rect = rect_at(origin_x + left, origin_y + top, cx, cy);

  // The class menu is used only when the caller named none, and it is stored before the client
  // rectangle is worked out.
  if (!child && menu == 0 && c->menu_name != 0) w->menu = w16_menu_load_class_menu(instance, c->menu_name);
  w16_default_client_rect(w, &w->client_rect);
  if ((c->style & kCsOwnDc) != 0) w->own_dc = w16_get_window_dc(h, 1);

  present_routines.emit_create(1, h, style, ex_style, w->parent, w->id, 0, 0);
  // A new child goes below its siblings, while a new top-level window goes on top.
  if (child) {
    w16_link_window_bottom(w);
  } else {
    w16_link_window_top(w);
  }

  // From here on game code runs, so w may be stale after any send and is fetched again through
  // this reference.
  const W16WindowRef ref = w16_window_ref(w);
  const uint32_t mark = w16_scratch_mark();
  if ((style & kWsThickFrame) != 0 || (style & (kWsPopup | kWsChild)) == 0) {
    const FarPtr info = w16_scratch_alloc(kW16MinMaxInfoBytes);
    if (info != 0) {
      const int32_t sw = w16_screen_width(), sh = w16_screen_height();
      // The defaults offered to the game: on a 640 by 480 screen a maximized size of 646 by 486 at
      // (-3, -3), so the frame falls outside the screen, and tracking sizes from 100 by 28 up to
      // 646 by 486.
      write_point(vm_far_add(info, 4), sw + 6, sh + 6);
      write_point(vm_far_add(info, 8), -3, -3);
      write_point(vm_far_add(info, 12), 100, 28);
      write_point(vm_far_add(info, 16), sw + 6, sh + 6);
      w16_send(h, kWmGetMinMaxInfo, 0, info);
      w = w16_window_of(ref);
      if (w == nullptr) {
        w16_scratch_release(mark);
        return 0;
      }
      // An overlapped window without a thick frame is asked too, but its answer does not change
      // its size.
      if ((style & kWsThickFrame) != 0) apply_track_sizes(w, info);
    }
  }

  const FarPtr cs = w16_scratch_alloc(kW16CreateStructBytes);
  if (cs != 0) {
    vm_write32(cs, create_param);
    vm_write16(vm_far_add(cs, 4), instance);
    vm_write16(vm_far_add(cs, 6), menu);
    vm_write16(vm_far_add(cs, 8), parent);
    // The structure carries the size and place as requested, with defaults filled in but before
    // the tracking limits, and a child's position still relative to its parent. Height comes
    // before width and y before x, as Win16 lays it out.
    vm_write16(vm_far_add(cs, 10), static_cast<uint16_t>(cy));
    vm_write16(vm_far_add(cs, 12), static_cast<uint16_t>(cx));
    vm_write16(vm_far_add(cs, 14), static_cast<uint16_t>(top));
    vm_write16(vm_far_add(cs, 16), static_cast<uint16_t>(left));
    vm_write32(vm_far_add(cs, 18), style);
    vm_write32(vm_far_add(cs, 22), title_far);
    vm_write32(vm_far_add(cs, 26), class_far);
    vm_write32(vm_far_add(cs, 30), ex_style);
  }
  const uint16_t made = create_messages(ref, cs);
  w16_scratch_release(mark);
  if (made == 0) {
    // The procedure may have destroyed the window already; only a window that still exists is
    // destroyed here.
    if (w16_window_of(ref) != nullptr) DestroyWindow(h);
    return 0;
  }

  w = w16_window_of(ref);
  // WM_MOVE is relative to where the parent's client area was before WM_SIZE.
  const W16Window* p = child ? w16_window_record(w->parent) : nullptr;
  const int32_t parent_x = p != nullptr ? p->client_rect.left : 0;
  const int32_t parent_y = p != nullptr ? p->client_rect.top : 0;
  const W16Rect size = w->client_rect;
  // The client size, height in the high word: 300 by 200 is sent as 0x00C8012C.
  w16_send(h, kWmSize, 0,
           static_cast<uint32_t>(static_cast<uint16_t>(size.bottom - size.top)) << 16 |
               static_cast<uint16_t>(size.right - size.left));
  w = w16_window_of(ref);
  if (w == nullptr) return 0;
  // Read again after WM_SIZE, whose handler may have moved or resized the window.
  const W16Rect client = w->client_rect;
  w16_send(h, kWmMove, 0,
           static_cast<uint32_t>(static_cast<uint16_t>(client.top - parent_y)) << 16 |
               static_cast<uint16_t>(client.left - parent_x));
  w = w16_window_of(ref);
  if (w == nullptr) return 0;
  if (child && (ex_style & kWsExNoParentNotify) == 0) {
    // The parent gets the child's id in the high word and its handle in the low word, and may
    // destroy the child in answer.
    w16_send(w->parent, kWmParentNotify, kWmCreate, static_cast<uint32_t>(w->id) << 16 | h);
    w = w16_window_of(ref);
    if (w == nullptr) return 0;
  }
  // Showing comes last, so the window has handled its creation, size and move messages before it
  // appears.
  if ((style & kWsVisible) != 0) w16_reveal_window(w, kSwShowNormal);
  return w16_window_of(ref) != nullptr ? h : 0;
}

// ---- Win16 functions -----------------------------------------------------------------------

uint16_t CreateWindow(FarPtr class_name, FarPtr window_name, uint32_t style, int16_t x, int16_t y, int16_t width,
                      int16_t height, uint16_t parent, uint16_t menu, uint16_t instance, FarPtr param) {
  if (vm_sel(class_name) == 0) return 0;
  char name[kW16ClassNameMax + 1];
  vm_read_string(class_name, name, sizeof name);
  if ((style & kWsChild) == 0) {
    // Noted before the window is created, and only while the main window flag is still unset.
    if (!w16_main_window_flag && w16_name_equal(name, "QOR")) w16_layout_note_main_window();
    if (w16_name_equal(name, "QOR") || w16_name_equal(name, "WdwSmMap") || w16_name_equal(name, "WdwStatus")) {
      w16_check_window_positions();
    }
  }
  return w16_create_window_ex(0, name, class_name, window_name, style, x, y, width, height, parent, menu, instance,
                              param);
}

uint32_t SendMessage(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  // The handle 0xFFFF means a broadcast to the top-level windows, whose answers are dropped; the
  // result is then 0.
  if (window != 0xFFFF) return w16_send(window, msg, wparam, lparam);
  // The list is taken first: a procedure may destroy windows, and those are not sent to.
  std::vector<W16WindowRef> list(kW16WindowHandleCount);
  // The list has room for every possible handle and is then cut to the number really found.
  list.resize(static_cast<size_t>(w16_top_level_list(list.data(), kW16WindowHandleCount)));
  for (const W16WindowRef& ref : list) {
    if (w16_window_of(ref) != nullptr) w16_send(ref.handle, msg, wparam, lparam);
  }
  return 0;
}
