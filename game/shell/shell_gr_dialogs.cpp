// Code segment 1098: the GR dialogs, their stack and procedures, and text in rectangles.
#include "game/shell/shell_gr_dialogs.h"

#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_standins.h"
#include "game/map/map_window.h"
#include "game/shell/shell_dialogs.h"
#include "game/shell/shell_list_dialog.h"
#include "game/shell/shell_setup.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"
#include "w16/user/w16_control.h"  // kW16WmCommand
#include "w16/user/w16_dlgmgr.h"   // kW16WmInitDialog
#include "w16/user/w16_user_defs.h"
#include "w16/w16_imports.h"

namespace {

constexpr FarPtr kDlgProcAddress = 0x109816E2;
// GR_DialogClose's call of RestoreMapAfterDialog, which the presentations watch.
constexpr uint32_t kRestoreMapCallReturn = 0x109816DB;

constexpr uint16_t kEnterKey = 13;
constexpr uint16_t kFlagCentre = 0x01, kFlagShow = 0x40;
constexpr uint16_t kTransparentMode = 1, kOpaqueMode = 2;
constexpr uint32_t kControlText = 0x202020, kControlBack = 0xC0C0C0;
constexpr uint32_t kGrDialogsSrcCopy = 0x00CC0020;
constexpr uint16_t kGrDialogsGmemMoveableZeroInit = 0x0042;
constexpr uint32_t kColourTableBytes = 944;
constexpr uint16_t kDialogFontNumber = 16;
constexpr uint16_t kWideDialog = 143, kWideDialogToo = 148;
constexpr uint16_t kWideWidth = 512, kWideHeight = 320;
constexpr uint16_t kFirstItem = 101, kLastItem = 110, kFirstWideItem = 803, kLastWideItem = 818;
constexpr int16_t kShadowFontSize = 24;
constexpr int16_t kTruncateReserve = 4;
constexpr uint16_t kTextBuffer = 256;

// The dialog port record's words.
constexpr uint32_t kPortWindow = 0, kPortDc = 2, kPortPalette = 6, kPortColourTable = 8, kPortRect = 10;
constexpr uint32_t kPortFontSize = 18, kPortProc = 20;
constexpr uint32_t kTmHeight = 0;  // TEXTMETRIC

FarPtr gr_dialogs_local(uint16_t bp, uint16_t below) { return vm_stack_ptr(static_cast<uint16_t>(bp - below)); }
int16_t gr_dialogs_word_at(FarPtr p, uint32_t i) { return static_cast<int16_t>(vm_read_word_at(p, i)); }
uint16_t port_word(FarPtr port, uint32_t offset) { return static_cast<uint16_t>(vm_read16(vm_far_add(port, offset))); }
uint16_t graf_dc() { return port_word(gg_read32(gg::g_graf), kPortDc); }

void move_to_rect(uint16_t window, FarPtr r) {
  MoveWindow(window, gr_dialogs_word_at(r, 0), gr_dialogs_word_at(r, 1), static_cast<int16_t>(gr_dialogs_word_at(r, 2) - gr_dialogs_word_at(r, 0)),
             static_cast<int16_t>(gr_dialogs_word_at(r, 3) - gr_dialogs_word_at(r, 1)), 0);
}

}  // namespace

void dialog_note_mouse(uint16_t window, uint16_t msg, uint32_t lparam) {
  const uint16_t down = msg == kWmLButtonDown ? 1 : 0;
  gg_set_word(gg::g_mouseX, lparam & 0xFFFFu);
  gg_set_word(gg::g_mouseY, lparam >> 16);
  gg_set_word(gg::g_mouseHwnd, window);
  gg_set_word(gg::g_mouseAnyButtonDown, down);
  gg_set_word(gg::g_mouseButtonDown, down);
}

bool dialog_is_button_message(uint16_t msg) { return msg == kWmLButtonDown || msg == kWmLButtonUp; }

uint32_t TruncateStringToWidth(uint32_t ret, FarPtr text, uint16_t width_px) {
  return fr_framed(VM_FN(TruncateStringToWidth), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(TruncateStringToWidth);
    const auto width = static_cast<int16_t>(width_px);
    const FarPtr buffer = gr_dialogs_local(bp, kTextBuffer);
    rt16::rt_call_strcpy(from, buffer, text);
    rt_call_caller_pops(CtoPstr, from, buffer);
    auto measured = [&] { return static_cast<int16_t>(rt_call_caller_pops(StringWidth, from, buffer)); };
    if (measured() <= width) return;
    uint16_t length = vm_read8(buffer);
    auto shorten = [&] { vm_write8(buffer, --length); };
    while (length != 0 && measured() + kTruncateReserve > width) shorten();
    while (length != 0 && vm_read8(vm_far_add(buffer, length)) == ' ') shorten();
    vm_write8(vm_far_add(text, length), '.');
    vm_write8(vm_far_add(text, length + 1u), 0);
  });
}

uint32_t PixelsToDialogUnits(uint32_t ret, FarPtr source, FarPtr destination) {
  return fr_framed(VM_FN(PixelsToDialogUnits), ret, [&](uint16_t bp) {
    const uint32_t base = GetDialogBaseUnits();
    const auto base_x = static_cast<int16_t>(base), base_y = static_cast<int16_t>(base >> 16);
    const FarPtr r = gr_dialogs_local(bp, 8);
    for (uint32_t i = 0; i < 4; ++i) vm_write_word_at(r, i, vm_read_word_at(source, i));
    auto scale = [&](uint32_t i, int16_t by, int16_t base_units) {
      vm_write_word_at(r, i, static_cast<uint16_t>(vm_idiv16(static_cast<int16_t>(gr_dialogs_word_at(r, i) * by), base_units)));
    };
    scale(1, 8, base_y);
    scale(0, 4, base_x);
    scale(2, 4, base_x);
    scale(3, 8, base_y);
    for (uint32_t i = 0; i < 4; ++i) vm_write_word_at(destination, i, vm_read_word_at(r, i));
  });
}

uint32_t GetPortTextHeight(uint32_t ret) {
  return fr_framed(VM_FN(GetPortTextHeight), ret, [&](uint16_t bp) {
    const FarPtr metrics = gr_dialogs_local(bp, 32);
    GetTextMetrics(graf_dc(), metrics);
    return rt_set_ax(static_cast<uint16_t>(vm_read16(vm_far_add(metrics, kTmHeight))));
  });
}

uint32_t DrawTextInRect(uint32_t ret, FarPtr text, FarPtr rect, uint16_t flags, uint16_t colour) {
  return fr_framed(VM_FN(DrawTextInRect), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawTextInRect);
    const FarPtr port = gg_read32(gg::g_graf);
    const uint16_t dc = port_word(port, kPortDc);
    const uint16_t previous = SelectObject(dc, gg_read16(gg::g_qorFonts, gg_word(gg::g_currentFontIndex)));
    const FarPtr metrics = gr_dialogs_local(bp, 32);
    GetTextMetrics(dc, metrics);
    const auto length = static_cast<int16_t>(rt16::rt_call_strlen(from, text));
    const auto width = static_cast<int16_t>(GetTextExtent(dc, text, length));
    const int16_t left = gr_dialogs_word_at(rect, 0), top = gr_dialogs_word_at(rect, 1), right = gr_dialogs_word_at(rect, 2), bottom = gr_dialogs_word_at(rect, 3);
    const auto y = static_cast<int16_t>(
        top + static_cast<int16_t>(bottom - top - static_cast<int16_t>(vm_read16(vm_far_add(metrics, kTmHeight)))) / 2);
    int16_t x = 0;
    switch (flags & 0x0F) {
      case 1: x = static_cast<int16_t>(left + static_cast<int16_t>(right - left - width) / 2); break;
      case 2: x = left; break;
      case 3: x = static_cast<int16_t>(right - width); break;
      // No caller passes another alignment; the font is still put back, so the DC keeps what it had.
      default: SelectObject(dc, previous); return;
    }
    SetBkMode(dc, kTransparentMode);
    SetTextAlign(dc, 0);
    auto out = [&](int16_t dx, int16_t dy) {
      TextOut(dc, static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy), text, length);
    };
    if ((flags & 0x30) != 0) {
      rt_call_caller_pops(SetForeColor, from, (flags & 0x20) != 0 ? uint16_t{0} : static_cast<uint16_t>(colour + 1));
      if (static_cast<int16_t>(port_word(port, kPortFontSize)) > kShadowFontSize) {
        out(1, 2);
        out(2, 2);
      }
      out(1, 1);
    }
    rt_call_caller_pops(SetForeColor, from, colour);
    out(0, 0);
    SelectObject(dc, previous);
  });
}

uint32_t GR_DialogOpen(uint32_t ret, uint16_t id, uint16_t flags, FarPtr port_out) {
  return fr_framed(VM_FN(GR_DialogOpen), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(GR_DialogOpen);
    rt_call_caller_pops(SetGameCursor, from, uint16_t{129});
    const FarPtr owner_port = gg_read32(gg::g_currentDialogPort);
    const uint16_t parent = owner_port != 0 ? port_word(owner_port, kPortWindow)
                                            : static_cast<uint16_t>(vm_read16(gg_addr(gg::g_mapWindowPort)));
    const FarPtr procedure = MakeProcInstance(kDlgProcAddress, gg_word(gg::g_hInstance));
    // The stack holds ten dialogs and the depth word lies right behind it: an eleventh is refused
    // as a dialog that could not be made, instead of writing its port over the depth.
    const uint16_t dialog =
        gg_word(gg::g_dialogDepth) < kDialogStackSlots ? CreateDialog(gg_word(gg::g_hInstance), id, parent, procedure) : 0;
    if (dialog == 0) {
      FreeProcInstance(procedure);
      return rt_set_ax(1);
    }
    if (id == kWideDialog || id == kWideDialogToo) {
      gg_set_word(gg::g_dialogFixedSizeRequest, 1);
      gg_set_word(gg::g_dialogFixedWidth, kWideWidth);
      gg_set_word(gg::g_dialogFixedHeight, kWideHeight);
    }
    const FarPtr w = gr_dialogs_local(bp, 8), c = gr_dialogs_local(bp, 16);
    GetWindowRect(dialog, w);
    if (gg_word(gg::g_dialogFixedSizeRequest) != 0) {
      GetClientRect(dialog, c);
      const auto width = static_cast<int16_t>(gr_dialogs_word_at(w, 2) - gr_dialogs_word_at(w, 0) - (gr_dialogs_word_at(c, 2) - gr_dialogs_word_at(c, 0)) +
                                              static_cast<int16_t>(gg_word(gg::g_dialogFixedWidth)));
      const auto height = static_cast<int16_t>(gr_dialogs_word_at(w, 3) - gr_dialogs_word_at(w, 1) - (gr_dialogs_word_at(c, 3) - gr_dialogs_word_at(c, 1)) +
                                               static_cast<int16_t>(gg_word(gg::g_dialogFixedHeight)));
      MoveWindow(dialog, gr_dialogs_word_at(w, 0), gr_dialogs_word_at(w, 1), width, height, 0);
      gg_set_word(gg::g_dialogFixedSizeRequest, 0);
    } else {
      rt_call_caller_pops(PixelsToDialogUnits, from, w, w);
      move_to_rect(dialog, w);
    }

    const auto port = static_cast<FarPtr>(rt_call_caller_pops(NewPtr, from, uint32_t{kDialogPortBytes}));
    vm_write32(port_out, port);
    vm_write32(vm_far_add(port, kPortProc), procedure);
    vm_write16(vm_far_add(port, kPortWindow), dialog);
    vm_write16(vm_far_add(port, kPortDc), GetDC(dialog));

    const FarPtr type = gr_dialogs_local(bp, 18), handle = gr_dialogs_local(bp, 20), box = gr_dialogs_local(bp, 28);
    auto relay = [&](uint16_t item) { rt_call_caller_pops(GetDItem, from, port, item, type, handle, box, uint16_t{1}); };
    for (uint16_t item = kFirstItem; item <= kLastItem; ++item) {
      const uint16_t control = GetDlgItem(dialog, static_cast<int16_t>(item));
      if (control == 0) continue;
      relay(item);
      SendMessage(control, kWmSetFont, gg_read16(gg::g_qorFonts, kDialogFontNumber), 0);
    }
    if (id == kWideDialog)
      for (uint16_t item = kFirstWideItem; item <= kLastWideItem; ++item) relay(item);

    if ((flags & kFlagCentre) != 0) rt_call_caller_pops(CenterWindowPortOnScreen, from, port);
    rt_call_caller_pops(SetCurrentPort, from, port);
    if ((flags & kFlagShow) != 0) ShowWindow(dialog, kSwShow);
    GetWindowRect(dialog, vm_far_add(port, kPortRect));
    rt_call_caller_pops(InitPortPalette, from, port);
    vm_write16(vm_far_add(port, kPortPalette), gg_word(gg::g_hGodPalette));
    vm_write16(vm_far_add(port, kPortColourTable), GlobalAlloc(kGrDialogsGmemMoveableZeroInit, kColourTableBytes));
    const uint16_t dc = port_word(port, kPortDc);
    SelectPalette(dc, gg_word(gg::g_hGodPalette), 0);
    RealizePalette(dc);

    const uint16_t depth = gg_word(gg::g_dialogDepth);
    gg_write32(gg::g_currentDialogPort, 0, port);
    gg_write32(gg::g_dialogPortStack, depth, port);
    gg_set_word(gg::g_dialogDepth, depth + 1u);
    vm_write32(port_out, port);
    return rt_set_ax(0);
  });
}

uint32_t GR_DialogClose(uint32_t ret, FarPtr port) {
  return fr_framed(VM_FN(GR_DialogClose), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(GR_DialogClose);
    DestroyWindow(port_word(port, kPortWindow));
    // A close with nothing open would read the slot before the stack: it leaves the depth at 0.
    uint16_t depth = gg_word(gg::g_dialogDepth);
    if (depth != 0) gg_set_word(gg::g_dialogDepth, --depth);
    gg_write32(gg::g_currentDialogPort, 0, depth != 0 ? gg_read32(gg::g_dialogPortStack, depth - 1u) : 0);
    gg_write32(gg::g_dialogBackingPort, 0, 0);
    FreeProcInstance(vm_read32(vm_far_add(port, kPortProc)));
    if (const uint16_t table = port_word(port, kPortColourTable); table != 0) GlobalFree(table);
    if (gg_read32(gg::g_graf) == port) gg_write32(gg::g_graf, 0, 0);
    rt_call_caller_pops(DisposPtr, from, port);
    if (vm_read16(gg_addr(gg::g_mapWindowPort)) != 0)
      rt_call_caller_pops(RestoreMapAfterDialog, kRestoreMapCallReturn, gg_addr(gg::g_mapWindowPort));
  });
}

uint32_t DlgProc(uint32_t ret, uint16_t dialog, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(DlgProc), ret, [&](uint16_t bp) -> uint32_t {
    switch (msg) {
      case kW16WmInitDialog: return rt_set_dx_ax(1);
      case kWmPaint: {
        const FarPtr backing = gg_read32(gg::g_dialogBackingPort), current = gg_read32(gg::g_currentDialogPort);
        if (backing == 0 || current == 0 || port_word(current, kPortWindow) != dialog) return rt_set_dx_ax(0);
        const FarPtr paint = gr_dialogs_local(bp, 32);
        BeginPaint(dialog, paint);
        BitBlt(port_word(current, kPortDc), 0, 0, static_cast<int16_t>(port_word(backing, gr_port::kWidth)),
               static_cast<int16_t>(port_word(backing, gr_port::kHeight)), port_word(backing, gr_port::kDc), 0, 0,
               kGrDialogsSrcCopy);
        EndPaint(dialog, paint);
        return rt_set_dx_ax(1);
      }
      case kWmCtlColor:
        SetBkMode(wparam, kOpaqueMode);
        SetTextColor(wparam, kControlText);
        SetBkColor(wparam, kControlBack);
        return rt_set_dx_ax(gg_word(gg::g_hGrayBrush));
      case kW16WmCommand:
        if (wparam == kDialogOk || wparam == kDialogCancel) {
          gg_set_word(gg::g_dialogResult, wparam == kDialogOk ? 1u : 0xFFFFu);
          return rt_set_dx_ax(1);
        }
        // Any other command is the key of the same number.
        [[fallthrough]];
      case kWmChar:
        if (wparam == kEnterKey) SendMessage(dialog, kW16WmCommand, kDialogOk, 0);
        return rt_set_dx_ax(0);
      default: return rt_set_dx_ax(0);
    }
  });
}

uint32_t QorDialogProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(QorDialogProc), ret, [&](uint16_t) {
    if (dialog_is_button_message(msg)) {
      dialog_note_mouse(window, msg, lparam);
      return rt_set_dx_ax(0);
    }
    return rt_set_dx_ax(DefDlgProc(window, msg, wparam, lparam));
  });
}

void shell_install_dialog_procs() {
  VmWindowProcFn* slots = game_routines.window_procs;
  slots[kGameDlgProc] = DlgProc;
  slots[kGameQorDialogProc] = QorDialogProc;
  slots[kGameListDialogSubclassProc] = ListDialogSubclassProc;
}
