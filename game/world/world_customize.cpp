// Code segment 1108: world creation's start, the customise-world dialog with its window procedure,
// and the click poll. The Earth always gets the middle parameters, whatever the dialog left.
#include "game/world/world_customize.h"

#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/game_words.h"
#include "game/gr/gr_pictures.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_cursor_palette.h"
#include "game/map/map_drawing.h"
#include "game/map/map_small_map.h"
#include "game/reports/reports_notes.h"
#include "game/shell/shell_dialogs.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_hooks.h"
#include "game/shell/shell_list_dialog.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_standins.h"
#include "game/units/units_unit_panel.h"
#include "game/world/world_generate.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/user/w16_control.h"  // kW16WmCommand
#include "w16/user/w16_user_defs.h"
#include "w16/w16_imports.h"

namespace {

using game_words::s16;
using game_words::u16;

constexpr uint32_t kGenerateReturn = 0x11080216;
constexpr uint16_t kWaitCursor = 132, kStopSound = 1;
constexpr uint16_t kNewWorld = 0, kEarth = 2, kCustomWorld = 3;
// The saved port is a far pointer in the four bytes at bp-4. The event record starts at bp-20, so
// it has 16 bytes before it would run into the port.
constexpr uint16_t kSavedPort = 4, kEvent = 20;  // below bp

// Choices run 0 to 2, so 1 is the middle one for each parameter. The dialog reads and writes
// through its params pointer, so this reset shows there only if params points at g_worldParams.
void middle_parameters() {
  for (uint32_t p = 0; p < gg::g_worldParams.count; ++p) gg_write16(gg::g_worldParams, p, 1);
}

// A port record begins with its window handle, which is why the first word can be compared with
// g_mouseHwnd.
uint16_t customize_window_of(const GameGlobal& port) { return static_cast<uint16_t>(vm_read16(gg_addr(port))); }

constexpr FarPtr kWndProcAddress = 0x11080705;
constexpr uint32_t kDialogOpenReturn = 0x11080290, kPaletteReturn = 0x11080307;
constexpr uint16_t kCustomizeTemplate = 143, kPicture = 140, kTexts = 153;
constexpr uint16_t kPictureFirstIndex = 16, kPaletteFirst = 16, kPaletteCount = 224;
constexpr uint32_t kYellow = 0x00FFFF;
constexpr uint16_t kArrowCursor = 129, kHelpCursor = 134;
constexpr uint16_t kHeadingFont = 8, kValueFont = 7;
constexpr uint16_t kHeadingFlags = 33, kValueFlags = 1;
// Items 803 to 818 are four groups of four, one group per parameter: three choices, then the
// heading. So 803 to 805 are the first parameter's choices and 806 is its heading.
constexpr uint16_t kConfirm = 101, kCancel = 102, kCustomizeFirstItem = 803, kCustomizeLastItem = 818;
constexpr uint16_t kHelpOverHeading = 0x401;
constexpr uint16_t kCustomizePmRemove = 1;
constexpr uint16_t kReturnKey = 13, kCustomizeEscapeKey = 27;
constexpr int16_t kFrameThickness = 5;
constexpr uint32_t kCustomizePortDc = 2;
constexpr uint32_t kParameters = 4;

// CustomizeWorldDialog's frame, offsets below BP.
constexpr uint16_t kBrush = 2, kDialog = 6, kPicturePort = kDialog + gr_port::kBytes, kRect = kPicturePort + 8,
                   kRect2 = kRect + 8, kOldProc = kRect2 + 4, kProc = kOldProc + 4, kItemType = kProc + 2,
                   kItemHandle = kItemType + 2;
// With a port record of 62 bytes the sum is 6 + 62 + 8 + 8 + 4 + 4 + 2 + 2 = 96. A change to the
// record's size moves every local after it and stops the build here.
static_assert(kItemHandle == 96, "CustomizeWorldDialog's row keeps 96 bytes of locals");
// CustomizeWorldWndProc's.
constexpr uint16_t kItemRect = 8;

// Locals live on the emulated stack, not in C++ variables, because game and Windows calls receive
// far pointers to them. The offset names a local's lowest byte.
FarPtr customize_local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
// Words 0 to 3 are left, top, right and bottom; they are read as signed because coordinates can be
// negative.
int16_t rect_word(FarPtr r, uint32_t i) { return s16(vm_read_word_at(r, i)); }

// Indexed by parameter number, so the order must match the item groups and the words behind
// params.
const GameGlobal* const kHelpNames[kParameters] = {&gg::g_szHelpLandMass, &gg::g_szHelpTemperature,
                                                   &gg::g_szHelpClimate, &gg::g_szHelpAge};

// A view of the dialog's frame that owns nothing. It is valid only while that frame is live, and
// dialog() only once GR_DialogOpen has filled its slot.
struct Customize {
  uint32_t from;
  uint16_t bp;
  FarPtr params;

  FarPtr dialog() const { return vm_read32(customize_local(bp, kDialog)); }
  // Unlike dialog(), which reads a pointer out of its slot, this is the address of the port record
  // itself, held within the frame.
  FarPtr picture() const { return customize_local(bp, kPicturePort); }
  uint16_t param(uint32_t p) const { return vm_read_word_at(params, p); }
  void item_rect(uint16_t id, FarPtr r) const {
    rt_call_caller_pops(GetDItem, from, dialog(), id, customize_local(bp, kItemType), customize_local(bp, kItemHandle), r, uint16_t{0});
  }
  // Monochrome mode ignores the index and gives the one drawing colour, so callers need not test
  // the mode.
  static uint16_t colour(uint32_t ega) {
    return gg_word(gg::g_monochromeMode) != 0 ? gg_read8(gg::g_monoDrawColor) : gg_read8(gg::g_egaToSystemColor, ega);
  }

  // Splits the heading item's rectangle into an upper half for the heading and a lower half for
  // the current value, then frames the chosen item. The parameter must be 0 to 2: a 3 would select
  // the heading's own text and item.
  void draw_parameter(uint32_t p, bool heading) const {
    const FarPtr r = customize_local(bp, kRect), r2 = customize_local(bp, kRect2);
    item_rect(u16(806 + 4 * p), r);
    for (uint32_t i = 0; i < 4; ++i) vm_write_word_at(r2, i, vm_read_word_at(r, i));
    // r2 has taken its full copy by now, so only r is cut. With top 40 and bottom 80, the heading
    // gets 40 to 60 and, through the later write to r2's top, the value gets 60 to 80.
    vm_write_word_at(r, 3, u16(s16(rect_word(r, 1) + rect_word(r, 3)) / 2));
    rt_call_caller_pops(SetQorFont, from, kHeadingFont);
    if (heading) rt_call_caller_pops(DrawIndStringInRect, from, kTexts, u16(4 * p + 4), r, kHeadingFlags, colour(9));
    rt_call_caller_pops(SetQorFont, from, kValueFont);
    vm_write_word_at(r2, 1, vm_read_word_at(r, 3));
    // Puts the bare picture back over the value's half, removing the previous word before the new
    // one is drawn. One rectangle serves both ports because the picture lies at the dialog's
    // origin.
    rt_call_caller_pops(CopyPortToWindow, from, picture(), dialog(), r2, r2);
    // The texts also go in fours, counted from 1: three values, then the heading. For parameter 1
    // with choice 2 this is text 7, and its heading is text 8.
    rt_call_caller_pops(DrawIndStringInRect, from, kTexts, u16(4 * p + param(p) + 1), r2, kValueFlags, colour(15));
    item_rect(u16(kCustomizeFirstItem + 4 * p + param(p)), r);
    const auto dc = static_cast<uint16_t>(vm_read16(vm_far_add(dialog(), kCustomizePortDc)));
    // FrameRect draws a border one unit thick, so five nested ones, each a step further in, make
    // the thick frame without going outside the item.
    for (int16_t i = 0; i < kFrameThickness; ++i) {
      FrameRect(dc, r, static_cast<uint16_t>(vm_read16(customize_local(bp, kBrush))));
      InflateRect(r, -1, -1);
    }
  }

  // The picture covers all earlier drawing, so it must go first and every heading, value and frame
  // is drawn again after it.
  void draw_all() const {
    const FarPtr r = customize_local(bp, kRect);
    const FarPtr pic = picture();
    SetRect(r, 0, 0, s16(vm_read16(vm_far_add(pic, gr_port::kWidth))), s16(vm_read16(vm_far_add(pic, gr_port::kHeight))));
    rt_call_caller_pops(CopyPortToWindow, from, pic, dialog(), r, r);
    // The erase flag is 0, so the repaint this requests does not ask for the background to be
    // cleared over the picture.
    InvalidateRect(static_cast<uint16_t>(vm_read16(dialog())), r, 0);
    for (uint32_t p = 0; p < kParameters; ++p) draw_parameter(p, true);
  }
};

// The item of 803-818 whose window holds the point, or 0.
uint16_t item_at(uint16_t bp, uint16_t window, uint32_t point, uint16_t wanted) {
  // The scratch rectangle belongs to the window procedure's frame, so bp must be that procedure's,
  // not the dialog's.
  const FarPtr r = customize_local(bp, kItemRect);
  for (uint16_t id = kCustomizeFirstItem; id <= kCustomizeLastItem; ++id) {
    GetWindowRect(GetDlgItem(window, s16(id)), r);
    // The mouse message's point is in the dialog's client coordinates, the item's rectangle in the
    // screen's: the rectangle is brought into the client's, so that a click on a choice hits it
    // wherever the dialog stands.
    ScreenToClient(window, r);
    // ScreenToClient converts one point of four bytes; the rectangle is two such points, and this
    // is its right and bottom corner.
    ScreenToClient(window, vm_far_add(r, 4));
    if (PtInRect(r, point) == 0) continue;
    // With wanted 0 the first item hit is the answer. Otherwise a hit on another item does not end
    // the search, and 0 comes back if the wanted one is not under the point.
    if (wanted == 0 || id == wanted) return id;
  }
  return 0;
}

}  // namespace

// Runs the dialog with its own message loop and returns 0 for confirm, 1 for cancel and 0xFFFF
// when the dialog or picture could not be opened. Choices go into params as they are clicked, so
// they stay there after a cancel too.
uint32_t CustomizeWorldDialog(uint32_t ret, FarPtr params) {
  return fr_framed(VM_FN(CustomizeWorldDialog), ret, [&](uint16_t bp) {
    const Customize c{VM_FROM(CustomizeWorldDialog), bp, params};
    const uint32_t from = c.from;
    const uint16_t brush = CreateSolidBrush(kYellow);
    vm_write16(customize_local(bp, kBrush), brush);
    middle_parameters();
    // The failure exits give back what they took: the brush, and the dialog once it is open.
    if (static_cast<uint8_t>(rt_call_caller_pops(GR_DialogOpen, kDialogOpenReturn, kCustomizeTemplate, uint16_t{1},
                                                  customize_local(bp, kDialog))) != 0) {
      DeleteObject(brush);
      return rt_set_ax(0xFFFF);
    }
    const FarPtr picture = c.picture();
    // The record is stack space with no defined contents, so it is cleared before the loader
    // receives it.
    for (uint32_t i = 0; i < gr_port::kBytes; ++i) vm_write8(vm_far_add(picture, i), 0);
    if (static_cast<uint16_t>(rt_call_caller_pops(LoadPictureToPortBitmap, from, kPicture, kPictureFirstIndex, picture)) != 0) {
      DeleteObject(brush);
      rt_call_caller_pops(GR_DialogClose, from, c.dialog());
      return rt_set_ax(0xFFFF);
    }
    const FarPtr dialog = c.dialog();
    const auto window = static_cast<uint16_t>(vm_read16(dialog));
    ShowWindow(window, kSwShow);
    rt_call_caller_pops(SelectWindow, from, dialog);
    rt_call_caller_pops(SetCurrentPort, from, dialog);
    // The picture is loaded from palette index 16 on, and the 224 entries animated here are 16 to
    // 239, which leaves the first and last 16 alone. Monochrome mode skips this.
    if (gg_word(gg::g_monochromeMode) == 0)
      rt_call_caller_pops(AnimatePaletteFromGrPort, kPaletteReturn, dialog, picture, kPaletteFirst, kPaletteCount);
    rt_call_caller_pops(SetGameCursor, from, kArrowCursor);
    // The window procedure is replaced only after the last failure exit, so those exits have
    // nothing to put back. Both pointers stay in the frame for the closing steps.
    const FarPtr proc = MakeProcInstance(kWndProcAddress, gg_word(gg::g_hInstance));
    vm_write32(customize_local(bp, kProc), proc);
    vm_write32(customize_local(bp, kOldProc), static_cast<uint32_t>(SetWindowLong(window, kGwlWndProc, static_cast<int32_t>(proc))));

    c.draw_all();
    for (;;) {
      ShowWindow(GetDlgItem(window, kConfirm), kSwShowNormal);
      ShowWindow(GetDlgItem(window, kCancel), kSwShowNormal);
      uint16_t n = 0;
      for (;;) {
        // g_customizeDlgCommand is the mailbox between the window procedure and this loop. It is
        // cleared first so that an old command is not taken twice, then messages are pumped until
        // the procedure stores a number; numbers that are neither button nor item are dropped.
        gg_set_word(gg::g_customizeDlgCommand, 0);
        while (gg_word(gg::g_customizeDlgCommand) == 0)
          if (PeekMessage(gg_addr(gg::g_msg), 0, 0, 0, kCustomizePmRemove) != 0) IsDialogMessage(window, gg_addr(gg::g_msg));
        n = gg_word(gg::g_customizeDlgCommand);
        if (n == kConfirm || n == kCancel || (n >= kCustomizeFirstItem && n <= kCustomizeLastItem)) break;
      }
      if (n == kConfirm || n == kCancel) {
        // The old procedure must be back in place before the instance thunk is freed, or the
        // messages sent while closing would go through a freed address.
        SetWindowLong(window, kGwlWndProc, static_cast<int32_t>(vm_read32(customize_local(bp, kOldProc))));
        FreeProcInstance(vm_read32(customize_local(bp, kProc)));
        DeleteObject(brush);
        rt_call_caller_pops(SetGameCursor, from, kWaitCursor);
        rt_call_caller_pops(GR_PortClose, from, picture);
        rt_call_caller_pops(GR_DialogClose, from, dialog);
        return rt_set_ax(n == kConfirm ? 0 : 1);
      }
      // Item 812 is 9 past the first, giving parameter 2 and choice 1. Item 818 is 15 past it,
      // giving parameter 3 and remainder 3, a heading, which opens help instead.
      const uint32_t p = (n - kCustomizeFirstItem) / 4u, choice = (n - kCustomizeFirstItem) % 4u;
      if (choice < 3) {
        const FarPtr r = customize_local(bp, kRect);
        // The old choice's rectangle is needed to wipe its frame, so it must be looked up before
        // params takes the new choice; afterwards the old item could no longer be found.
        c.item_rect(u16(kCustomizeFirstItem + 4 * p + c.param(p)), r);
        InflateRect(r, 2, 2);
        rt_call_caller_pops(CopyPortToWindow, from, picture, dialog, r, r);
        vm_write_word_at(params, p, u16(choice));
        c.draw_parameter(p, false);
      } else {
        rt_call_caller_pops(ShowHelpNote, from, gg_addr(*kHelpNames[p]));
        rt_call_caller_pops(SetCurrentPort, from, dialog);
        c.draw_all();
      }
    }
  });
}

// Turns keys and clicks into a number in g_customizeDlgCommand for the dialog's loop to act on; it
// changes no parameter itself. Messages it does not handle go to DefDlgProc.
uint32_t CustomizeWorldWndProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(CustomizeWorldWndProc), ret, [&](uint16_t bp) -> uint32_t {
    const uint32_t from = VM_FROM(CustomizeWorldWndProc);
    switch (msg) {
      case kWmChar:
        // Return and Escape are sent back as commands, so they take the same path as the confirm
        // and cancel buttons.
        if (wparam == kReturnKey) SendMessage(window, kW16WmCommand, kConfirm, 0);
        else if (wparam == kCustomizeEscapeKey) SendMessage(window, kW16WmCommand, kCancel, 0);
        else rt_call_caller_pops(EnqueueKey, from, wparam);
        return rt_set_dx_ax(0);
      case kW16WmCommand: gg_set_word(gg::g_customizeDlgCommand, wparam); return rt_set_dx_ax(0);
      case kWmMouseMove:
        // The flag records which cursor is showing, so the cursor is set only when it changes and
        // not on every mouse move.
        if (gg_word(gg::g_customizeHelpCursor) != 0) {
          rt_call_caller_pops(SetGameCursor, from, kArrowCursor);
          gg_set_word(gg::g_customizeHelpCursor, 0);
        }
        return rt_set_dx_ax(0);
      case kWmLButtonDown:
        // Only the item is remembered on the press; the command waits for the release.
        gg_set_word(gg::g_customizePressedItem, item_at(bp, window, lparam, 0));
        if (gg_word(gg::g_customizePressedItem) != 0) gg_set_word(gg::g_customizeMouseDown, 1);
        return rt_set_dx_ax(0);
      case kWmLButtonUp: {
        const uint16_t pressed = gg_word(gg::g_customizePressedItem);
        if (pressed != 0) {
          // A release counts only over the item that was pressed, so sliding off before letting go
          // cancels the click. The pressed state is cleared either way.
          const uint16_t id = item_at(bp, window, lparam, pressed);
          if (id != 0) gg_set_word(gg::g_customizeDlgCommand, id);
        }
        gg_set_word(gg::g_customizePressedItem, 0);
        gg_set_word(gg::g_customizeMouseDown, 0);
        return rt_set_dx_ax(0);
      }
      case kHelpOverHeading:
        // Only the headings 806, 810, 814 and 818 pass this test.
        if (gg_word(gg::g_customizeHelpCursor) == 0 && wparam >= 806 && wparam <= kCustomizeLastItem && (wparam - 806) % 4 == 0) {
          rt_call_caller_pops(SetGameCursor, from, kHelpCursor);
          gg_set_word(gg::g_customizeHelpCursor, 1);
        }
        return rt_set_dx_ax(0);
      default: return rt_set_dx_ax(DefDlgProc(window, msg, wparam, lparam));
    }
  });
}

void world_install_window_procs() { game_routines.window_procs[kGameCustomizeWorldWndProc] = CustomizeWorldWndProc; }

// Picks parameters and map kind from the main menu's choice and returns 1 in every case, even for
// a choice that generates nothing here.
uint32_t BeginWorldCreation(uint32_t ret) {
  return fr_framed(VM_FN(BeginWorldCreation), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(BeginWorldCreation);
    rt_call_caller_pops(SetGameCursor, from, kWaitCursor);
    rt_call_caller_pops(PlaySoundEffect, from, kStopSound, kStopSound);
    switch (gg_word(gg::g_mainMenuChoice)) {
      case kNewWorld:
        middle_parameters();
        rt_call_caller_pops(GenerateWorldMap, kGenerateReturn, uint16_t{0});
        break;
      case kEarth:
        middle_parameters();
        rt_call_caller_pops(GenerateWorldMap, kGenerateReturn, uint16_t{1});
        break;
      // The parameters are left as they stand, since resetting them here would discard the
      // player's choices.
      case kCustomWorld: rt_call_caller_pops(GenerateWorldMap, kGenerateReturn, uint16_t{0}); break;
      default: break;
    }
    return rt_set_ax(1);
  });
}

// Takes in one event and publishes the click through g_mouseClickButton, g_clickX and g_clickY.
// Coordinates stay 0 unless the click is on the map or the current dialog.
uint32_t PollMouseClick(uint32_t ret) {
  return fr_framed(VM_FN(PollMouseClick), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(PollMouseClick);
    const FarPtr saved = vm_stack_ptr(u16(bp - kSavedPort)), event = vm_stack_ptr(u16(bp - kEvent));
    rt_call_caller_pops(GetPort, from, saved);
    rt_call_caller_pops(GetNextEventShim, from, u16(event & 0xFFFFu), u16(event >> 16), uint16_t{0});
    gg_set_word(gg::g_clickX, 0);
    gg_set_word(gg::g_clickY, 0);
    // The left button wins when both are down.
    uint16_t button = gg_word(gg::g_mouseButtonDown) != 0 ? 1 : gg_word(gg::g_rightButtonDown) != 0 ? 2 : 0;
    gg_set_word(gg::g_mouseClickButton, button);
    const uint16_t under = gg_word(gg::g_mouseHwnd);
    if (button != 0 && under != 0) {
      const FarPtr dialog = gg_read32(gg::g_currentDialogPort);
      if (under == customize_window_of(gg::g_mapWindowPort)) {
        gg_set_word(gg::g_clickX, gg_word(gg::g_mouseX));
        gg_set_word(gg::g_clickY, gg_word(gg::g_mouseY));
      } else if (under == customize_window_of(gg::g_statusWindowPort)) {
        // The click is swallowed: callers see no button.
        gg_set_word(gg::g_mouseClickButton, 0);
      } else if (under == customize_window_of(gg::g_worldMapWindowPort)) {
        // A small-map click is dealt with completely here, so pending input is flushed and the
        // button is reported as 0.
        rt_call_caller_pops(CenterMapOnSmMapClick, from, gg_addr(gg::g_worldMapWindowPort), gg_word(gg::g_mouseX),
                            gg_word(gg::g_mouseY));
        rt_call_caller_pops(FlushInputEvents, from);
        gg_set_word(gg::g_mouseClickButton, 0);
      } else if (dialog != 0 && under == vm_read16(dialog)) {
        // Scales window coordinates by 10/16, so 320 becomes 200 and 100 becomes 62, the fraction
        // being dropped. The product is cut to a signed word first, so the result holds only up to
        // 3276.
        gg_set_word(gg::g_clickX, u16(s16(u16(s16(gg_word(gg::g_mouseX)) * 10)) / 16));
        gg_set_word(gg::g_clickY, u16(s16(u16(s16(gg_word(gg::g_mouseY)) * 10)) / 16));
      }
    }
    rt_call_caller_pops(SetCurrentPort, from, vm_read32(saved));
  });
}

// Does no work beyond handing its second argument back in AX; the first is ignored.
uint32_t TransitionStub_1108_01A9(uint32_t ret, uint16_t, uint16_t b) {
  return fr_framed(VM_FN(TransitionStub_1108_01A9), ret, [&](uint16_t) { return rt_set_ax(b); });
}
