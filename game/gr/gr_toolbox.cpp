// Code segment 1100: the toolbox-style routines on Win16. The current port is the record g_graf
// points to: word 0 its window, word 2 its device context.
#include "game/gr/gr_toolbox.h"

#include <algorithm>

#include "game/game_globals.h"
#include "game/map/map_standins.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_hooks.h"
#include "game/world/world_resources.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint16_t kGmemMoveableZeroInit = 0x0042;
constexpr uint16_t kTransparent = 1;
constexpr uint16_t kTaUpdateCp = 1;
constexpr uint16_t kEmSetSel = 0x0401;
constexpr uint16_t kWmMouseFirst = 0x0200, kWmLButtonDown = 0x0201, kWmMouseLast = 0x0209;
constexpr uint16_t kPmRemove = 1;
constexpr int16_t kGetITextMax = 255;
constexpr uint32_t kNewPtrBreakSize = 576;  // the request the developers watched with a break

FarPtr port_record() { return gg_read32(gg::g_graf); }
uint16_t port_window() { return static_cast<uint16_t>(vm_read16(port_record())); }
uint16_t port_dc() { return static_cast<uint16_t>(vm_read16(vm_far_add(port_record(), 2))); }
int16_t word_at(FarPtr p, uint32_t i) { return static_cast<int16_t>(vm_read_word_at(p, i)); }
void put_word(FarPtr p, uint32_t i, int16_t v) { vm_write16(vm_far_add(p, 2 * i), static_cast<uint16_t>(v)); }

void trace(uint32_t from) { rt_call_caller_pops(DebugTraceFunction, from, FarPtr{0}); }

// An empty counted string.
void empty(FarPtr buffer) { vm_write8(buffer, 0); }

// Copies string `index` (from 1) of the locked list into the buffer, or leaves it empty. The walk
// stays inside the block's `size` bytes: a damaged list that claims more than it holds gives the
// empty string instead of reading past its block.
void copy_indexed_string(uint32_t from, FarPtr list, uint32_t size, int16_t index, FarPtr buffer) {
  if (size < 2) return empty(buffer);
  const int16_t count = static_cast<int16_t>(vm_read8(list) << 8 | vm_read8(vm_far_add(list, 1)));
  if (count < index) return empty(buffer);
  uint32_t at = 2;
  for (int16_t i = 1; i < index; ++i) {
    if (at >= size) return empty(buffer);
    at += vm_read8(vm_far_add(list, at)) + 1u;
  }
  if (at >= size) return empty(buffer);
  const uint16_t length = static_cast<uint16_t>(vm_read8(vm_far_add(list, at)));
  if (at + length + 1u > size) return empty(buffer);
  rt16::rt_call_memcpy(from, buffer, vm_far_add(list, at), static_cast<uint16_t>(length + 1u));
}

}  // namespace

uint32_t CtoPstr(uint32_t ret, FarPtr text) {
  return fr_framed(VM_FN(CtoPstr), ret, [&](uint16_t) {
    const uint32_t n = rt16::rt_call_strlen(VM_FROM(CtoPstr), text) & 0xFFu;
    for (uint32_t i = n; i >= 1; --i) vm_write8(vm_far_add(text, i), vm_read8(vm_far_add(text, i - 1)));
    vm_write8(text, n);
    return rt_set_dx_ax(text);
  });
}

uint32_t PtoCstr(uint32_t ret, FarPtr text) {
  return fr_framed(VM_FN(PtoCstr), ret, [&](uint16_t) {
    const uint32_t n = vm_read8(text);
    for (uint32_t i = 0; i < n; ++i) vm_write8(vm_far_add(text, i), vm_read8(vm_far_add(text, i + 1)));
    vm_write8(vm_far_add(text, n), 0);
    return rt_set_dx_ax(text);
  });
}

uint32_t StringWidth(uint32_t ret, FarPtr counted) {
  return fr_framed(VM_FN(StringWidth), ret, [&](uint16_t) {
    const auto count = static_cast<int8_t>(vm_read8(counted));
    return rt_set_ax(GetTextExtent(port_dc(), vm_far_add(counted, 1), count) & 0xFFFFu);
  });
}

uint32_t GetCStringWidth(uint32_t ret, FarPtr text) {
  return fr_framed(VM_FN(GetCStringWidth), ret, [&](uint16_t) {
    const uint16_t dc = port_dc();
    const uint16_t font = gg_read16(gg::g_qorFonts, gg_read16(gg::g_currentFontIndex));
    const uint16_t previous = SelectObject(dc, font);
    const auto n = static_cast<int16_t>(rt16::rt_call_strlen(VM_FROM(GetCStringWidth), text));
    const uint32_t width = GetTextExtent(dc, text, n) & 0xFFFFu;
    SelectObject(dc, previous);
    return rt_set_ax(width);
  });
}

uint32_t DrawString(uint32_t ret, FarPtr counted) {
  return fr_framed(VM_FN(DrawString), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(DrawString);
    const uint16_t dc = port_dc();
    SetBkMode(dc, kTransparent);
    const uint16_t alignment = SetTextAlign(dc, kTaUpdateCp);
    rt_call_caller_pops(PtoCstr, from, counted);
    TextOut(dc, 0, 0, counted, static_cast<int16_t>(rt16::rt_call_strlen(from, counted) & 0xFFu));
    SetTextAlign(dc, alignment);
  });
}

uint32_t GetHandleSize(uint32_t ret, uint16_t handle) {
  return fr_framed(VM_FN(GetHandleSize), ret, [&](uint16_t) { return rt_set_dx_ax(GlobalSize(handle)); });
}

uint32_t BlockMove(uint32_t ret, FarPtr source, FarPtr destination, uint32_t count) {
  return fr_framed(VM_FN(BlockMove), ret,
                   [&](uint16_t) { hmemcpy(destination, source, static_cast<int32_t>(count)); });
}

uint32_t TickCount(uint32_t ret) {
  return fr_framed(VM_FN(TickCount), ret, [&](uint16_t) {
    // The product in 64 bits: kept to 32 it would wrap after about 19.9 hours of w16 time and the
    // ticks would jump back, stalling every clock that waits for them to pass a mark.
    return rt_set_dx_ax(static_cast<uint32_t>(static_cast<uint64_t>(GetTickCount()) * 60u / 1000u));
  });
}

uint32_t HandToHand(uint32_t ret, FarPtr handle_variable) {
  return fr_framed(VM_FN(HandToHand), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(HandToHand);
    trace(from);
    const auto h = static_cast<uint16_t>(vm_read16(handle_variable));
    const uint32_t size = GlobalSize(h);
    if (size == 0) return rt_set_ax(static_cast<uint16_t>(kHandToHandNoBlock));
    const uint16_t n = GlobalAlloc(kGmemMoveableZeroInit, size);
    if (n == 0) return rt_set_ax(static_cast<uint16_t>(kHandToHandNoMemory));
    const FarPtr source = GlobalLock(h);
    const FarPtr destination = GlobalLock(n);
    // The runtime's count is 16 bits: the game copies only blocks below 64 KiB this way.
    rt_call_caller_pops(rt16::memmove, from, destination, source, static_cast<uint16_t>(size));
    if (h != 0) GlobalUnlock(h);
    if (n != 0) GlobalUnlock(n);
    vm_write16(handle_variable, n);
    return rt_set_ax(0);
  });
}

uint32_t Random(uint32_t ret) {
  return fr_framed(VM_FN(Random), ret,
                   [&](uint16_t) { return rt_set_ax(rt_call_caller_pops(rt16::rand, VM_FROM(Random))); });
}

uint32_t GetDItem(uint32_t ret, FarPtr dialog_port, uint16_t item_id, FarPtr item_type, FarPtr item_handle, FarPtr box,
                  uint16_t move) {
  return fr_framed(VM_FN(GetDItem), ret, [&](uint16_t) {
    const auto dialog = static_cast<uint16_t>(vm_read16(dialog_port));
    const uint16_t item = GetDlgItem(dialog, static_cast<int16_t>(item_id));
    vm_write16(item_handle, item);
    if (item == 0) return;
    GetWindowRect(item, box);
    ScreenToClient(dialog, box);
    ScreenToClient(dialog, vm_far_add(box, 4));
    if (move == 0) return;
    rt_call_caller_pops(PixelsToDialogUnits, VM_FROM(GetDItem), box, box);
    MoveWindow(item, word_at(box, 0), word_at(box, 1), static_cast<int16_t>(word_at(box, 2) - word_at(box, 0)),
               static_cast<int16_t>(word_at(box, 3) - word_at(box, 1)), 0);
  });
}

uint32_t SizeWindow(uint32_t ret, FarPtr window_port, uint16_t width, uint16_t height, uint16_t repaint) {
  return fr_framed(VM_FN(SizeWindow), ret, [&](uint16_t) {
    const auto window = static_cast<uint16_t>(vm_read16(window_port));
    const FarPtr rect = vm_far_add(window_port, 10);
    GetWindowRect(window, rect);
    MoveWindow(window, word_at(rect, 0), word_at(rect, 1), static_cast<int16_t>(width), static_cast<int16_t>(height),
               static_cast<int16_t>(repaint));
    GetWindowRect(window, rect);
  });
}

uint32_t SwapBytes16(uint32_t ret, uint16_t word) {
  return fr_framed(VM_FN(SwapBytes16), ret,
                   [&](uint16_t) { return rt_set_ax(static_cast<uint16_t>(word << 8 | word >> 8)); });
}

uint32_t NewPtr(uint32_t ret, uint32_t size) {
  return fr_framed(VM_FN(NewPtr), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(NewPtr);
    trace(from);
    if (size == kNewPtrBreakSize) rt_call_caller_pops(DebugBreakHook, from);
    const uint16_t handle = GlobalAlloc(kGmemMoveableZeroInit, size);
    return rt_set_dx_ax(handle != 0 ? GlobalLock(handle) : 0);
  });
}

uint32_t DisposPtr(uint32_t ret, FarPtr pointer) {
  return fr_framed(VM_FN(DisposPtr), ret, [&](uint16_t) {
    trace(VM_FROM(DisposPtr));
    if (pointer == 0) return;
    const auto handle = static_cast<uint16_t>(GlobalHandle(static_cast<uint16_t>(pointer >> 16)));
    if (handle == 0) return;
    GlobalUnlock(handle);
    GlobalFree(handle);
  });
}

uint32_t SectRect(uint32_t ret, FarPtr a, FarPtr b, FarPtr result) {
  return fr_framed(VM_FN(SectRect), ret, [&](uint16_t) {
    int16_t left = word_at(a, 0), top = word_at(a, 1), right = word_at(a, 2), bottom = word_at(a, 3);
    top = std::max(top, word_at(b, 1));
    left = std::max(left, word_at(b, 0));
    bottom = std::min(bottom, word_at(b, 3));
    right = std::min(right, word_at(b, 2));
    if (bottom < top) top = bottom = 0;
    if (right < left) left = right = 0;
    put_word(result, 0, left);
    put_word(result, 1, top);
    put_word(result, 2, right);
    put_word(result, 3, bottom);
    return rt_set_ax((top != 0 || bottom != 0) && (left != 0 || right != 0) ? 1u : 0u);
  });
}

uint32_t GetIndString(uint32_t ret, FarPtr buffer, uint16_t resource_id, uint16_t index) {
  return fr_framed(VM_FN(GetIndString), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(GetIndString);
    if (static_cast<int16_t>(index) < 1) return empty(buffer);
    const auto h = static_cast<uint16_t>(
        rt_call_caller_pops(GetResource, from, gg_addr(gg::g_strStringListType), resource_id));
    if (h == 0) return empty(buffer);
    const FarPtr list = GlobalLock(h);
    const uint32_t size = rt_call_caller_pops(GetHandleSize, from, h);
    copy_indexed_string(from, list, size, static_cast<int16_t>(index), buffer);
    GlobalUnlock(h);
    rt_call_caller_pops(ReleaseResource, from, h);
  });
}

uint32_t EraseRect(uint32_t ret, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
  return fr_framed(VM_FN(EraseRect), ret, [&](uint16_t bp) {
    // The rectangle lies on the stack as pushed: its first word just above the return address.
    FillRect(port_dc(), vm_stack_ptr(static_cast<uint16_t>(bp + 6)), gg_read16(gg::g_hEraseBrush));
  });
}

uint32_t SelIText(uint32_t ret, FarPtr dialog_port, uint16_t item_id, uint16_t first, uint16_t last) {
  return fr_framed(VM_FN(SelIText), ret, [&](uint16_t) {
    SendDlgItemMessage(static_cast<uint16_t>(vm_read16(dialog_port)), static_cast<int16_t>(item_id), kEmSetSel, 0,
                       static_cast<uint32_t>(last) << 16 | first);
  });
}

uint32_t SetIText(uint32_t ret, uint16_t item, FarPtr counted) {
  return fr_framed(VM_FN(SetIText), ret, [&](uint16_t) {
    rt_call_caller_pops(PtoCstr, VM_FROM(SetIText), counted);
    SetWindowText(item, counted);
  });
}

uint32_t GetIText(uint32_t ret, uint16_t item, FarPtr buffer) {
  return fr_framed(VM_FN(GetIText), ret,
                   [&](uint16_t) { return rt_set_ax(static_cast<uint16_t>(GetWindowText(item, buffer, kGetITextMax))); });
}

uint32_t SelectWindow(uint32_t ret, FarPtr window_port) {
  return fr_framed(VM_FN(SelectWindow), ret,
                   [&](uint16_t) { rt_call_caller_pops(DebugBreakHook, VM_FROM(SelectWindow)); });
}

uint32_t SetPort(uint32_t ret, FarPtr port) {
  return fr_framed(VM_FN(SetPort), ret, [&](uint16_t) { gg_write32(gg::g_graf, 0, port); });
}

uint32_t GetPort(uint32_t ret, FarPtr port_variable) {
  return fr_framed(VM_FN(GetPort), ret, [&](uint16_t) { vm_write32(port_variable, gg_read32(gg::g_graf)); });
}

uint32_t ValidRect(uint32_t ret, FarPtr rect) {
  return fr_framed(VM_FN(ValidRect), ret, [&](uint16_t) { ValidateRect(port_window(), rect); });
}

uint32_t ClipRect(uint32_t ret, FarPtr rect) {
  return fr_framed(VM_FN(ClipRect), ret, [&](uint16_t) { rt_call_caller_pops(DebugBreakHook, VM_FROM(ClipRect)); });
}

uint32_t TextFont(uint32_t ret, uint16_t font) {
  return fr_framed(VM_FN(TextFont), ret, [&](uint16_t) { rt_call_caller_pops(SetQorFont, VM_FROM(TextFont), font); });
}

uint32_t TextSize(uint32_t ret, uint16_t size) {
  return fr_framed(VM_FN(TextSize), ret, [&](uint16_t) { rt_call_caller_pops(DebugBreakHook, VM_FROM(TextSize)); });
}

uint32_t Button(uint32_t ret) {
  return fr_framed(VM_FN(Button), ret, [&](uint16_t) {
    uint16_t pressed = 0;
    while (PeekMessage(gg_addr(gg::g_msg), 0, kWmMouseFirst, kWmMouseLast, kPmRemove) != 0)
      if (gg_read16(gg::g_msgMessage) == kWmLButtonDown) pressed = 1;
    return rt_set_ax(pressed);
  });
}

uint32_t SetItem(uint32_t ret, uint32_t unused1, uint32_t unused2) {
  return fr_framed(VM_FN(SetItem), ret, [](uint16_t) {});
}

uint32_t QdFrameRect(uint32_t ret, FarPtr rect) {
  return fr_framed(VM_FN(QdFrameRect), ret, [&](uint16_t) {
    const uint16_t dc = port_dc();
    const int16_t left = word_at(rect, 0), top = word_at(rect, 1);
    const auto right = static_cast<int16_t>(word_at(rect, 2) - 1), bottom = static_cast<int16_t>(word_at(rect, 3) - 1);
    MoveTo(dc, left, top);
    LineTo(dc, right, top);
    LineTo(dc, right, bottom);
    LineTo(dc, left, bottom);
    LineTo(dc, left, top);
  });
}

uint32_t UppercaseStringInPlace(uint32_t ret, FarPtr text) {
  return fr_framed(VM_FN(UppercaseStringInPlace), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(UppercaseStringInPlace);
    const uint32_t n = rt16::rt_call_strlen(from, text) & 0xFFFFu;
    for (uint32_t i = 0; i < n; ++i) {
      const FarPtr c = vm_far_add(text, i);
      vm_write8(c, rt_call_caller_pops(rt16::toupper, from, static_cast<uint16_t>(vm_read8(c))));
    }
  });
}

uint32_t ResetMouseButtonState(uint32_t ret) {
  return fr_framed(VM_FN(ResetMouseButtonState), ret, [&](uint16_t) {
    gg_write16(gg::g_mouseClickButton, 0, 0);
    gg_write16(gg::g_rightButtonDown, 0, 0);
    gg_write16(gg::g_mouseButtonDown, 0, 0);
    gg_write16(gg::g_mouseAnyButtonDown, 0, 0);
  });
}
