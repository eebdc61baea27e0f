// Code segment 1220: SplitMenuText, MenuZ with its subclass procedure, ShowTextDialog and
// RepaintMainWindows.
#include "game/map/map_menuz.h"

#include "game/ai/ai_leaders.h"
#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_controls.h"
#include "game/map/map_cursor_palette.h"
#include "game/map/map_logical_point.h"
#include "game/map/map_name_dialog.h"
#include "game/map/map_standins.h"
#include "game/map/map_window.h"
#include "game/map/map_startup.h"
#include "game/map/map_strings.h"
#include "game/map/map_text_input.h"
#include "game/reports/reports_screen.h"
#include "game/reports/reports_text_boxes.h"
#include "game/shell/shell_dialogs.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_hooks.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_unit_panel.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/user/w16_control.h"  // kW16WmCommand
#include "w16/user/w16_user_defs.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;

namespace {

constexpr FarPtr kSubclassAddress = 0x12201289;
// The calls the presentations watch, by their return addresses.
constexpr uint32_t kTimerReportReturn = 0x1220022A, kKeyTestReturn = 0x12200AA5, kPaletteReturn = 0x12200B44;
constexpr uint32_t kOpenReturn = 0x12200102, kMenuZReturn = 0x12200130, kCloseReturn = 0x12200141,
                   kRepaintReturn = 0x12200149;

// The pointer array in MenuZ's frame and the window-handle table hold 24 choices. The disabled
// mask is one 16-bit word, so choices 16 to 23 cannot be disabled. From 16 choices on, a
// one-column menu is laid out in two.
constexpr uint16_t kMaxChoices = 24, kMaskedChoices = 16, kTwoColumnsAbove = 15;
constexpr uint16_t kTextBytes = 512;
constexpr uint16_t kOkItem = 101, kSecondItem = 102, kTextItem = 103, kSlotItem = 104;
// A choice's control id is 500 plus its index, and the command handler subtracts 500 again: id 503
// is choice 3.
constexpr uint16_t kTitleId = 400, kFirstChoiceId = 500, kLastRadioId = 520;
constexpr uint16_t kTimerId = 2, kTimerMs = 100;
constexpr uint16_t kMenuFontSize = 14;
constexpr int16_t kColumnGap = 10;
constexpr int16_t kLeaderTextHeight = 12;
constexpr uint32_t kTitleStyle = 0x50000000, kChoiceStyle = 0x50010000;
constexpr uint16_t kPmRemove = 1;
constexpr uint16_t kReturnKey = 13;
constexpr uint16_t kTransparent = 1, kOpaque = 2;
constexpr uint32_t kDialogText = 0x202020, kDisabledText = 0x808080, kControlBack = 0xC0C0C0;
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint16_t kPictureFirstEntry = 72, kPictureEntries = 80;
constexpr int16_t kSliceWidth = 81, kSliceHeight = 116, kPortraitWidth = 59, kPortraitHeight = 102;
constexpr uint16_t kPortraitInset = 3;
constexpr uint16_t kTextTemplate = 136, kTwoButtonTemplate = 145;
// Byte offsets into a port record: the window handle sits at 0, the device context at 2 and the
// rectangle at 10.
constexpr uint32_t kPortDc = 2, kPortRect = 10;

// The option globals and the values they have after every menu.
struct OptionReset {
  const GameGlobal* global;
  uint16_t value;
};
// MenuZ puts these values back before it returns, so an option holds for one menu and a caller
// must set what it wants before each call. MenuZ must read the options it still needs before this
// reset.
const OptionReset kOptionResets[] = {
    {&gg::g_messagePicture, 0xFFFF},    {&gg::g_menuInitialSelection, 0xFFFF}, {&gg::g_menuSunkenFrameMode, 0},
    {&gg::g_dialogMenuMode, 0},         {&gg::g_messageUnderscoreAsList, 0},   {&gg::g_menuDisabledMask, 0},
    {&gg::g_menuColumns, 1},            {&gg::g_menuMinTitleWidth, 150},       {&gg::g_menuFontId, 216},
};

// MenuZ's frame, offsets below BP.
constexpr uint16_t kText = 512, kLines = kText + 4 * kMaxChoices, kMetrics = kLines + 32, kTextBox = kMetrics + 2,
                   kTimer = kTextBox + 2, kPreviousProc = kTimer + 4, kInstance = kPreviousProc + 4,
                   kPreviousFont = kInstance + 2, kPicturePort = kPreviousFont + gr_port::kBytes,
                   kSlot = kPicturePort + 8, kTextArea = kSlot + 8, kRow = kTextArea + 8, kPictureRect = kRow + 8,
                   kWindowRect = kPictureRect + 8, kClient = kWindowRect + 8, kItemRect = kClient + 8,
                   kCaption = kItemRect + 8, kDestination = kCaption + 8, kItemType = kDestination + 2,
                   kItemWindow = kItemType + 2, kMaxWidth = kItemWindow + 2, kGrow = kMaxWidth + 2,
                   kSavedPort = kGrow + 4;
// Each constant is the distance from BP down to a local's lowest byte, so a local's size is its
// constant minus the one before: kLines is 512 + 4 * 24 = 608. The sum reaches 800 only while
// gr_port::kBytes is 62. A new local or a larger port moves the ones after it and trips this
// check.
static_assert(kSavedPort == 800, "MenuZ's row keeps 800 bytes of locals");
// MenuZSubclassWndProc's frame.
constexpr uint16_t kPaint = 32, kFrameRect = 40, kInitials = 44;
constexpr uint32_t kPaintRect = 4;  // the paint record's rectangle
constexpr uint16_t kInitialsBytes = 3;

// The address is the local's lowest byte, so the fields of a rectangle or port are reached by
// adding to it.
FarPtr local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
// Reads word i, not byte i, as a signed value. In a rectangle the words are 0 left, 1 top, 2 right
// and 3 bottom.
int16_t word_at(FarPtr p, uint32_t i) { return s16(vm_read_word_at(p, i)); }
int16_t width_of(FarPtr r) { return s16(word_at(r, 2) - word_at(r, 0)); }
int16_t height_of(FarPtr r) { return s16(word_at(r, 3) - word_at(r, 1)); }
uint16_t port_window(FarPtr port) { return static_cast<uint16_t>(vm_read16(port)); }
uint16_t port_dc(FarPtr port) { return static_cast<uint16_t>(vm_read16(vm_far_add(port, kPortDc))); }
uint16_t current_font() { return gg_read16(gg::g_qorFonts, gg_word(gg::g_currentFontIndex)); }

// Bit n of the mask disables choice n: a mask of 5 disables choices 0 and 2. An index outside 0 to
// 15 counts as enabled, which also keeps the shift in range.
bool choice_disabled(int32_t n) {
  return n >= 0 && n < kMaskedChoices && ((gg_word(gg::g_menuDisabledMask) >> n) & 1u) != 0;
}

// Zeroing each handle after its window is destroyed makes a second call harmless. Choices drawn as
// plain text have a zero handle and are passed over.
void destroy_menu_windows() {
  const auto count = s16(gg_word(gg::g_menuItemCount));
  for (int32_t j = 0; j < count && j < kMaxChoices; ++j) {
    const uint16_t w = gg_read16(gg::g_menuItemWindows, static_cast<uint32_t>(j));
    if (w == 0) continue;
    DestroyWindow(w);
    gg_write16(gg::g_menuItemWindows, static_cast<uint32_t>(j), 0);
  }
  if (gg_word(gg::g_dialogTitleStatic) != 0) {
    DestroyWindow(gg_word(gg::g_dialogTitleStatic));
    gg_set_word(gg::g_dialogTitleStatic, 0);
  }
}

// Moves an item's window by (dx, dy) in the dialog, its size kept; nothing when it has none.
void move_item(uint32_t from, uint16_t bp, FarPtr port, uint16_t item, int16_t dx, int16_t dy) {
  const FarPtr r = local(bp, kItemRect), handle = local(bp, kItemWindow);
  rt_call_caller_pops(GetDItem, from, port, item, local(bp, kItemType), handle, r, uint16_t{0});
  const auto w = static_cast<uint16_t>(vm_read16(handle));
  if (w == 0) return;
  // MoveWindow takes a width and a height, while the rectangle holds right and bottom, hence the
  // differences. The last argument, 0, suppresses the repaint; MenuZ invalidates the whole window
  // once the layout is done.
  MoveWindow(w, s16(word_at(r, 0) + dx), s16(word_at(r, 1) + dy), width_of(r), height_of(r), 0);
}

// The handle is cleared before the lookup so that an item for which GetDItem stores nothing comes
// back as 0. The item's rectangle is left in rect for the caller, and the handle and type go
// through the frame's shared scratch words.
uint16_t item_window(uint32_t from, uint16_t bp, FarPtr port, uint16_t item, FarPtr rect) {
  const FarPtr handle = local(bp, kItemWindow);
  vm_write16(handle, 0);
  rt_call_caller_pops(GetDItem, from, port, item, local(bp, kItemType), handle, rect, uint16_t{0});
  return static_cast<uint16_t>(vm_read16(handle));
}

// The selection keys: the choice a character selects, or -1 when it goes to the default processing.
// The searches visit every choice once at most, so a selection outside the choices or a menu whose
// choices are all disabled keeps the selection instead of looping.
int32_t select_by_key(uint32_t from, uint16_t bp, uint16_t key) {
  const auto n = s16(gg_word(gg::g_menuSelection));
  const auto count = s16(gg_word(gg::g_menuItemCount));
  const auto ch = static_cast<uint16_t>(rt_call_caller_pops(rt16::tolower, from, key));
  if (ch >= 'a' && ch <= 'z') {
    // The search starts after the current choice and wraps, so pressing a letter again steps
    // through the choices that share it. With Attack, Build, Ally and choice 0 selected, "a" gives
    // 2, and "a" again gives 0. The letter is compared with the first character of the window's
    // text, so choices without a window cannot be found.
    int32_t l = n;
    const FarPtr initial = local(bp, kInitials);
    for (int32_t visits = 0; visits < count; ++visits) {
      l = l + 1 >= count ? 0 : l + 1;
      const uint16_t w = l < kMaxChoices ? gg_read16(gg::g_menuItemWindows, static_cast<uint32_t>(l)) : 0;
      if (w != 0 && !choice_disabled(l)) {
        GetWindowText(w, initial, kInitialsBytes);
        if (static_cast<uint16_t>(rt_call_caller_pops(rt16::tolower, from, static_cast<uint16_t>(vm_read8(initial)))) == ch) return l;
      }
      // Coming back to the starting choice ends the search after that choice has been tested too.
      // If the selection lies outside the choices this never matches, and the visit count ends the
      // loop.
      if (l == n) break;
    }
    return n;
  }
  if (ch == '8' || ch == '2') {
    int32_t l = n;
    // '8' steps up and '2' steps down, both wrapping: of five choices, '8' on 0 gives 4 and '2' on
    // 4 gives 0. Disabled choices are stepped over. With no choices one step is still made, and
    // '8' then returns -1.
    const int32_t visits = count > 0 ? count : 1;
    for (int32_t i = 0; i < visits; ++i) {
      if (ch == '8') l = l - 1 < 0 ? count - 1 : l - 1;
      else l = l + 1 >= count ? 0 : l + 1;
      if (!choice_disabled(l)) return l;
    }
    return n;
  }
  // Any other character returns the current selection, so on_char checks the same button again and
  // reports the key as handled.
  return n;
}

}  // namespace

// Cuts the text in place: each underscore becomes a NUL, and lines receives pointers into text,
// which must therefore outlive them. The first piece is the title and is not counted. "Pick
// one_Yes_No" gives the title "Pick one", the lines "Yes" and "No", and AX 2. Widths are measured
// in the current font, so the menu font must be set beforehand.
uint32_t SplitMenuText(uint32_t ret, FarPtr text, FarPtr lines, FarPtr max_width) {
  return fr_framed(VM_FN(SplitMenuText), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(SplitMenuText);
    vm_write16(max_width, 0);
    uint16_t count = 0;
    bool title = true;
    FarPtr line = text;
    for (FarPtr p = text;;) {
      const uint8_t c = vm_read8(p);
      const FarPtr at = p;
      p = vm_far_add(p, 1);
      if (c != '_' && c != 0) continue;
      vm_write8(at, 0);
      if (title) {
        // The minimum width applies to a title that has at least one character. Text that starts
        // with an underscore has an empty title, and its width comes from the choices alone.
        if (at != text) vm_write16(max_width, gg_word(gg::g_menuMinTitleWidth));
        title = false;
      } else {
        vm_write32(vm_far_add(lines, 4u * count), line);
        const auto w = s16(rt_call_caller_pops(GetCStringWidth, from, line));
        if (w > game_words::word(max_width)) vm_write16(max_width, u16(w));
        // The caller's array has 24 entries, so splitting stops there and the rest of the text is
        // ignored.
        if (++count == kMaxChoices) return rt_set_ax(count);
      }
      line = p;
      if (c == 0) return rt_set_ax(count);
    }
  });
}

// Runs a modal menu in an already open dialog and returns the index of the selected choice. It
// replaces the window's procedure with MenuZSubclassWndProc, lays out the title, picture and
// choices, then loops. The two share globals: the procedure updates g_menuSelection and ends the
// loop by making g_menuDialogResult nonzero. The caller's text is copied before it is split. x and
// y are used only when size_to_content is nonzero; otherwise the window is not moved.
uint32_t MenuZ(uint32_t ret, FarPtr port, FarPtr text, uint16_t x, uint16_t y, uint16_t colour,
               uint16_t size_to_content, FarPtr backdrop) {
  return fr_framed(VM_FN(MenuZ), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(MenuZ);
    const uint16_t window = port_window(port), dc = port_dc(port);
    const FarPtr buffer = local(bp, kText), lines = local(bp, kLines), metrics = local(bp, kMetrics);
    const FarPtr own_port = local(bp, kPicturePort), picture_rect = local(bp, kPictureRect);
    const FarPtr slot = local(bp, kSlot), area = local(bp, kTextArea), row = local(bp, kRow);
    const FarPtr client = local(bp, kClient), window_rect = local(bp, kWindowRect);
    const FarPtr max_width = local(bp, kMaxWidth), grow = local(bp, kGrow);
    auto set_local = [&](uint16_t below, uint32_t bytes, uint32_t v) {
      if (bytes == 2) vm_write16(local(bp, below), v);
      else vm_write32(local(bp, below), v);
    };
    auto get16 = [&](uint16_t below) { return static_cast<uint16_t>(vm_read16(local(bp, below))); };

    // Set-up.
    gg_write32(gg::g_dialogBackdropPort, 0, backdrop);
    // SelectObject hands back the font it replaces, which is kept for the end. Selecting comes
    // before GetTextMetrics so that the height, the first word of the metrics, belongs to the game
    // font.
    set_local(kPreviousFont, 2, SelectObject(dc, current_font()));
    GetTextMetrics(dc, metrics);
    const int16_t th = s16(gg_word(gg::g_leaderMood)) != -1 ? kLeaderTextHeight : game_words::word(metrics);
    const FarPtr instance = MakeProcInstance(kSubclassAddress, gg_word(gg::g_hInstance));
    set_local(kInstance, 4, instance);
    // SetWindowLong returns the old procedure, which must be put back before the dialog outlives
    // this call. The instance thunk has to stay allocated for as long as the window points to it.
    set_local(kPreviousProc, 4, static_cast<uint32_t>(SetWindowLong(window, kGwlWndProc, static_cast<int32_t>(instance))));
    set_local(kTimer, 2, SetTimer(window, kTimerId, kTimerMs, 0));
    // A missing timer is reported but does not stop the menu. The saved id stays 0, and KillTimer
    // is then skipped at the end.
    if (get16(kTimer) == 0) rt_call_caller_pops(ShowErrorMessage, kTimerReportReturn, uint32_t{1}, gg_addr(gg::g_strMenuNoTimer));
    for (uint32_t j = 0; j < kMaxChoices; ++j) gg_write16(gg::g_menuItemWindows, j, 0);
    rt_call_caller_pops(FlushInputEvents, from);
    rt_call_caller_pops(SetGameCursor, from, uint16_t{129});

    // Pictures 0 to 2 are slices of the shared report picture, 81 wide and side by side, so
    // picture 2 spans x 162 to 243. Pictures 3 to 6 are portraits 0 to 3, drawn into a port of
    // this frame. Any other value, such as the reset value 0xFFFF, means no picture, and the
    // caption table is then not indexed.
    const auto picture = s16(gg_word(gg::g_messagePicture));
    const bool has_picture = picture >= 0 && picture <= 6;
    const bool slice = has_picture && picture <= 2, portrait = has_picture && picture >= 3;
    const int16_t pw = !has_picture ? 0 : slice ? kSliceWidth : kPortraitWidth;
    const int16_t ph = !has_picture ? 0 : slice ? kSliceHeight : kPortraitHeight;
    if (portrait) {
      SetRect(picture_rect, 0, 0, kPortraitWidth, kPortraitHeight);
      for (uint32_t i = 0; i < gr_port::kBytes; ++i) vm_write8(vm_far_add(own_port, i), 0);
      rt_call_caller_pops(GR_PortOpen, from, own_port, picture_rect, gg_word(gg::g_hAdvisorColorTable), uint32_t{0});
      rt_call_caller_pops(SetGrPort, from, own_port);
      rt_call_caller_pops(DrawAdvisorPortrait, from, own_port, u16(picture - 3), kPortraitInset, kPortraitInset);
    } else if (slice) {
      SetRect(picture_rect, s16(kSliceWidth * picture), 0, s16(kSliceWidth * (picture + 1)), kSliceHeight);
    }
    const FarPtr caption = has_picture ? gg_read32(gg::g_messagePictureCaptions, static_cast<uint32_t>(picture)) : 0;
    // The copy holds 511 characters and its NUL: a longer text is cut.
    rt16::rt_call_strncpy(from, buffer, text, kTextBytes - 1);
    vm_write8(vm_far_add(buffer, kTextBytes - 1), 0);

    // Layout.
    for (uint32_t i = 0; i < 4; ++i) {
      vm_write_word_at(slot, i, 0);
      vm_write_word_at(area, i, 0);
    }
    ShowWindow(item_window(from, bp, port, kSlotItem, slot), kSwHide);
    auto row_height = s16(height_of(slot));
    // The template's slot item gives the row height, but a row must be at least one text line
    // high. For a lower slot the bottom is moved to top + th + 1.
    if (row_height < th) {
      row_height = th;
      vm_write_word_at(slot, 3, u16(word_at(slot, 1) + th + 1));
    }
    gg_set_word(gg::g_menuRowHeight, u16(row_height));
    // The menu font has to be set before the split, which measures the choices with it.
    rt_call_caller_pops(SetTextFontSizeColor, from, gg_word(gg::g_menuFontId), kMenuFontSize, uint16_t{0}, colour);
    SelectObject(dc, current_font());
    const auto count = s16(rt_call_caller_pops(SplitMenuText, from, buffer, lines, max_width));
    gg_set_word(gg::g_menuItemCount, u16(count));
    // An explicit column count other than 1 is kept. The count must not be 0, because the layout
    // divides by it.
    if (count > kTwoColumnsAbove && s16(gg_word(gg::g_menuColumns)) == 1) gg_set_word(gg::g_menuColumns, 2);
    const auto columns = s16(gg_word(gg::g_menuColumns));
    // Taken before the slot is widened by the text, so tw is the template's own slot width, which
    // the dialog already allows for once.
    const int16_t tw = width_of(slot);
    vm_write_word_at(slot, 2, u16(word_at(slot, 2) + game_words::word(max_width)));
    // The extra width is the text of all columns plus a slot and a gap for each column after the
    // first. With a widest text of 120, two columns and a slot of 20, it is 120 * 2 + 1 * (20 +
    // 10) = 270.
    const auto extra = s16(game_words::word(max_width) * columns + (columns - 1) * (tw + kColumnGap));
    int16_t top = has_picture ? s16(th + 2) : 0;
    const uint16_t area_window = item_window(from, bp, port, kTextItem, area);
    if (size_to_content != 0) vm_write_word_at(area, 2, u16(word_at(area, 2) + extra));
    OffsetRect(area, pw, top);
    ShowWindow(area_window, kSwHide);
    const bool titled = vm_read8(buffer) != 0;
    // Zero stands for no text box. With a title, TextBoxSetup runs with the dialog's port current
    // and the previous port is restored after it. The growth it reports pushes the choices down.
    set_local(kTextBox, 2, 0);
    const int16_t mode = s16(gg_word(gg::g_dialogMenuMode));
    if (titled) {
      const FarPtr saved = local(bp, kSavedPort);
      rt_call_caller_pops(GetPort, from, saved);
      rt_call_caller_pops(SetPort, from, port);
      set_local(kTextBox, 2, rt_call_caller_pops(TextBoxSetup, from, buffer, area, grow));
      rt_call_caller_pops(SetPort, from, vm_read32(saved));
      top = s16(top + game_words::word(grow));
    } else {
      // Without a title the choices move up into the title's place. The lift is minus the area's
      // height: a top of 10 and a bottom of 30 give -20. The window loses one row height, and the
      // buttons move up by the same amount to stay inside it.
      const auto lift = s16(word_at(area, 1) - word_at(area, 3));
      OffsetRect(slot, 0, lift);
      const FarPtr port_rect = vm_far_add(port, kPortRect);
      GetWindowRect(window, port_rect);
      rt_call_caller_pops(SizeWindow, from, port, u16(width_of(port_rect)), u16(height_of(port_rect) - row_height),
                          uint16_t{0});
      GetWindowRect(window, port_rect);
      if (mode != 0) move_item(from, bp, port, kSecondItem, 0, s16(-row_height));
      move_item(from, bp, port, kOkItem, 0, s16(-row_height));
    }
    // The height to add: the rows after the first, the space above the choices and half a row of
    // margin. Five choices in two columns with 20-pixel rows and top 0 give 4 / 2 * 20 + 0 + 10 =
    // 50.
    auto content = s16(s16((count - 1) / columns) * row_height + top + row_height / 2);
    GetClientRect(window, client);
    int16_t client_height = height_of(client);
    if (size_to_content != 0) {
      GetWindowRect(window, window_rect);
      // The client area must be at least as high as the picture. With a client height of 60,
      // content of 30 and a picture of 116, content is raised to 56.
      if (client_height + content < ph) content = s16(ph - client_height);
      client_height = s16(client_height + content);
      rt_call_caller_pops(SizeWindow, from, port, u16(pw + width_of(window_rect) + extra),
                          u16(height_of(window_rect) + content), uint16_t{0});
      rt_call_caller_pops(MoveWindowPortTo, from, port, x, y);
      if (mode != 0) move_item(from, bp, port, kSecondItem, s16(extra + pw), content);
      move_item(from, bp, port, kOkItem, s16(extra + pw), content);
    }
    if (mode != 0) {
      const uint16_t second = item_window(from, bp, port, kSecondItem, local(bp, kItemRect));
      // A mode of -1 shows the second button disabled, and any other nonzero mode enables it.
      if (second != 0) EnableWindow(second, mode != -1 ? 1 : 0);
    }
    ShowWindow(window, kSwShow);
    rt_call_caller_pops(SetCurrentPort, from, port);
    if (gg_word(gg::g_menuSunkenFrameMode) != 0) {
      const FarPtr frame = local(bp, kCaption);
      GetClientRect(window, frame);
      InflateRect(frame, -3, -3);
      rt_call_caller_pops(DrawSunkenFrame3, from, frame);
    }
    const auto initial = s16(gg_word(gg::g_menuInitialSelection));
    int16_t sel = initial == -1 ? 0 : initial;
    rt_call_caller_pops(SetForeColor, from, colour);
    gg_set_word(gg::g_dialogTitleStatic, 0);
    if (titled)
      gg_set_word(gg::g_dialogTitleStatic,
                  CreateWindow(gg_addr(gg::g_strMenuTitleClass), gg_addr(gg::g_strMenuTitleText), kTitleStyle,
                               word_at(area, 0), word_at(area, 1), width_of(area), height_of(area), window, kTitleId,
                               gg_word(gg::g_hInstance), 0));

    // The choices, left to right and then top to bottom.
    OffsetRect(slot, pw, top);
    // slot stays at the left edge of the current row while row moves across the columns, so a new
    // row can start again from slot.
    for (uint32_t i = 0; i < 4; ++i) vm_write_word_at(row, i, vm_read_word_at(slot, i));
    for (int16_t j = 0; j < count;) {
      const FarPtr line = vm_read32(vm_far_add(lines, 4u * static_cast<uint32_t>(j)));
      // In this mode the choices are drawn as text with no windows behind them. Their zero handles
      // make the letter search and destroy_menu_windows pass over them.
      if (gg_word(gg::g_messageUnderscoreAsList) == 1) {
        rt_call_caller_pops(DrawTextInRect, from, line, row, uint16_t{2}, colour);
        gg_write16(gg::g_menuItemWindows, static_cast<uint32_t>(j), 0);
      } else {
        // An initial selection on a disabled choice moves on; past the last one it stays beyond
        // the choices until a key moves it, as the game has it.
        if (choice_disabled(j) && j == sel) ++sel;
        const uint16_t w = CreateWindow(gg_addr(gg::g_strMenuChoiceClass), line, kChoiceStyle, word_at(row, 0),
                                        word_at(row, 1), width_of(row), height_of(row), window,
                                        u16(kFirstChoiceId + j), gg_word(gg::g_hInstance), 0);
        gg_write16(gg::g_menuItemWindows, static_cast<uint32_t>(j), w);
        if (choice_disabled(j) && w != 0) EnableWindow(w, 0);
      }
      ++j;
      // j is already the next choice here. With two columns, j = 1 moves right by the slot width
      // plus 10, and j = 2 drops to the start of the next row.
      if (j % columns != 0) {
        OffsetRect(row, s16(width_of(slot) + kColumnGap), 0);
      } else {
        OffsetRect(slot, 0, row_height);
        for (uint32_t i = 0; i < 4; ++i) vm_write_word_at(row, i, vm_read_word_at(slot, i));
      }
    }
    rt_call_caller_pops(CheckRandomRadioButton, from, window, kFirstChoiceId, kLastRadioId, u16(kFirstChoiceId + sel));
    gg_set_word(gg::g_menuSelection, u16(sel));
    // Set once the choices exist. Until then the command handler accepts OK but does nothing with
    // it, so the menu cannot be closed half built.
    gg_set_word(gg::g_menuActive, 1);
    gg_set_word(gg::g_menuDialogResult, 0);
    InvalidateRect(window, 0, 1);

    // The loop: queued keys come as characters, the dialog's own messages are processed, all
    // others dropped.
    const FarPtr msg = gg_addr(gg::g_msg);
    const FarPtr source = slice ? gg_addr(gg::g_reportPicturesPort) : own_port;
    for (;;) {
      // Queued keys are sent straight to the dialog as characters, so they reach the subclass
      // procedure whichever control has the focus.
      if (static_cast<uint8_t>(rt_call_caller_pops(IsKeyPending, kKeyTestReturn)) != 0)
        SendMessage(window, kWmChar, static_cast<uint16_t>(rt_call_caller_pops(GetQueuedKey, from)), 0);
      if (PeekMessage(msg, 0, 0, 0, kPmRemove) == 0 || IsDialogMessage(window, msg) == 0) continue;
      // Tested after a dialog message has been processed, so a close caused by a queued Return is
      // noticed with the next such message. The timer keeps these messages coming when the user
      // does nothing.
      if (gg_word(gg::g_menuDialogResult) != 0) break;
      if (gg_word(gg::g_msgMessage) != kWmPaint) continue;
      // By now IsDialogMessage has let the window procedure paint the background. The picture,
      // caption and title must follow, or the background would cover them.
      if (has_picture) {
        rt_call_caller_pops(AnimatePaletteFromGrPort, kPaletteReturn, port, source, kPictureFirstEntry, kPictureEntries);
        const FarPtr destination = local(bp, kDestination);
        const auto c = s16((client_height - ph) / 2);
        // Centres the picture vertically: a client height of 150 and a picture of 116 give c = 17.
        SetRect(destination, 0, c, pw, s16(c + ph));
        rt_call_caller_pops(CopyPortToWindow, from, source, port, picture_rect, destination);
        const FarPtr caption_rect = local(bp, kCaption);
        SetRect(caption_rect, word_at(row, 0), 2, word_at(row, 2), s16(rt_call_caller_pops(GetPortTextHeight, from)));
        rt_call_caller_pops(SetTextFontSizeColor, from, gg_word(gg::g_menuFontId), kMenuFontSize, uint16_t{2}, colour);
        SelectObject(dc, current_font());
        rt_call_caller_pops(DrawTextInRect, from, caption, caption_rect, uint16_t{2}, colour);
      }
      if (titled) rt_call_caller_pops(TextBoxDraw, from, get16(kTextBox), uint16_t{2});
    }

    // The end.
    gg_set_word(gg::g_menuActive, 0);
    // The old procedure goes back first and the thunk is freed after it; the other way round the
    // window would point at freed code.
    SetWindowLong(window, kGwlWndProc, static_cast<int32_t>(vm_read32(local(bp, kPreviousProc))));
    FreeProcInstance(vm_read32(local(bp, kInstance)));
    const uint16_t result = gg_word(gg::g_menuSelection);
    // The result is -1 after the second button. mode is the copy read during layout. This flag is
    // how a caller tells that button from OK, as the return value is the selected choice in both
    // cases.
    gg_set_word(gg::g_dialogHelpRequested, mode > 0 && s16(gg_word(gg::g_menuDialogResult)) == -1 ? 1 : 0);
    // Only a portrait opened a port here; the slices come from the shared report port, which stays
    // open.
    if (portrait) rt_call_caller_pops(GR_PortClose, from, own_port);
    for (const OptionReset& o : kOptionResets) gg_set_word(*o.global, o.value);
    if (get16(kTimer) != 0) KillTimer(window, get16(kTimer));
    // The block made by TextBoxSetup belongs to this call and is used on each repaint, so it is
    // released after the loop.
    if (get16(kTextBox) != 0) GlobalFree(get16(kTextBox));
    SelectObject(dc, get16(kPreviousFont));
    return rt_set_ax(result);
  });
}

uint32_t MenuZSubclassWndProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(MenuZSubclassWndProc), ret, [&](uint16_t bp) -> uint32_t {
    const uint32_t from = VM_FROM(MenuZSubclassWndProc);
    auto unhandled = [&]() -> uint32_t {
      // With the sunken frame on, unhandled messages are swallowed with a result of 0. Otherwise
      // they go to DefDlgProc, not to the procedure MenuZ saved.
      if (gg_word(gg::g_menuSunkenFrameMode) != 0) return rt_set_dx_ax(0);
      return rt_set_dx_ax(DefDlgProc(window, msg, wparam, lparam));
    };
    auto on_char = [&](uint16_t key) -> uint32_t {
      // Return is turned into the OK command, so the keyboard and the button close the menu
      // through the same code.
      if (key == kReturnKey) {
        SendMessage(window, kW16WmCommand, kOkItem, 0);
        return rt_set_dx_ax(0);
      }
      const int32_t l = select_by_key(from, bp, key);
      if (l < 0) return unhandled();
      rt_call_caller_pops(CheckRandomRadioButton, from, window, kFirstChoiceId, kLastRadioId, u16(kFirstChoiceId + l));
      gg_set_word(gg::g_menuSelection, u16(l));
      return rt_set_dx_ax(1);
    };
    switch (msg) {
      case kWmPaint: {
        const FarPtr paint = local(bp, kPaint);
        const uint16_t dc = map_begin_dialog_paint(window, paint);
        map_paint_dialog_background(dc, paint, gg_word(gg::g_hGrayBrush));
        // The background has just covered the frame MenuZ drew, so it is drawn again while the
        // menu is active.
        if (gg_word(gg::g_menuActive) != 0 && gg_word(gg::g_menuSunkenFrameMode) != 0) {
          const FarPtr frame = local(bp, kFrameRect);
          GetClientRect(window, frame);
          InflateRect(frame, -3, -3);
          rt_call_caller_pops(DrawSunkenFrame3, from, frame);
        }
        EndPaint(window, paint);
        return rt_set_dx_ax(0);
      }
      // Erasing is left out because the paint case fills the background itself.
      case kWmEraseBkgnd: return rt_set_dx_ax(0);
      case kWmCtlColor:
        // wparam is the device context and the low word of lparam the control's window. The
        // returned brush is what Windows fills the control's background with.
        SetBkMode(wparam, kOpaque);
        SetTextColor(wparam, IsWindowEnabled(static_cast<uint16_t>(lparam)) != 0 ? kDialogText : kDisabledText);
        SetBkColor(wparam, kControlBack);
        return rt_set_dx_ax(gg_word(gg::g_hGrayBrush));
      // Navigation keys become digits and take the same path as typed characters. A zero means the
      // key has no digit, and it gets the default processing.
      case kWmKeyDown: {
        const auto k = static_cast<uint8_t>(rt_call_caller_pops(TranslateNavKeyToDigit, from, wparam));
        return k != 0 ? on_char(k) : unhandled();
      }
      case kWmChar: return on_char(wparam);
      case kW16WmCommand:
        if (wparam == kOkItem || wparam == kSecondItem) {
          // The active flag makes a repeated command harmless. OK stores 1 and the second button
          // 0xFFFF; both are nonzero, which ends MenuZ's loop. The selection is left as it was.
          if (gg_word(gg::g_menuActive) != 0) {
            destroy_menu_windows();
            gg_set_word(gg::g_menuDialogResult, wparam == kOkItem ? 1 : 0xFFFF);
          }
          return rt_set_dx_ax(1);
        }
        if (wparam >= kFirstChoiceId && wparam <= kLastRadioId) {
          rt_call_caller_pops(CheckRandomRadioButton, from, window, kFirstChoiceId, kLastRadioId, wparam);
          gg_set_word(gg::g_menuSelection, u16(wparam - kFirstChoiceId));
          return rt_set_dx_ax(1);
        }
        return unhandled();
      case kWmTimer:
        rt_call_caller_pops(UpdateActiveAnimation, from);
        if (s16(gg_word(gg::g_leaderMood)) != -1) rt_call_caller_pops(AnimateLeaderPortrait, from);
        return rt_set_dx_ax(0);
      default: return unhandled();
    }
  });
}

// Opens the one-button or two-button template, runs MenuZ at 0, 0 sized to its content and without
// a backdrop, then closes the dialog. Options such as g_dialogMenuMode must be set before the
// call, since the template is chosen from them. A caller cannot tell a dialog that failed to open
// from a pick of choice 0.
uint32_t ShowTextDialog(uint32_t ret, FarPtr text, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(ShowTextDialog), ret, [&](uint16_t bp) {
    const FarPtr variable = local(bp, 4);
    const uint16_t id = gg_word(gg::g_dialogMenuMode) != 0 ? kTwoButtonTemplate : kTextTemplate;
    const auto failed = static_cast<uint8_t>(rt_call_caller_pops(GR_DialogOpen, kOpenReturn, id, uint16_t{0}, variable));
    // The game leaves the result of a dialog that could not be made undefined: it is the first choice.
    if (failed != 0) return rt_set_ax(0);
    const FarPtr port = vm_read32(variable);
    const auto result = static_cast<uint16_t>(rt_call_caller_pops(MenuZ, kMenuZReturn, port, text, uint16_t{0},
                                                                  uint16_t{0}, uint16_t{gg_read8(gg::g_egaToSystemColor, 1)},
                                                                  uint16_t{1}, FarPtr{0}));
    rt_call_caller_pops(GR_DialogClose, kCloseReturn, port);
    // MenuZ's loop drops messages meant for other windows, so the main windows are told to paint
    // once the dialog is gone.
    rt_call_caller_pops(RepaintMainWindows, kRepaintReturn);
    return rt_set_ax(result);
  });
}

// A port's first word is its window handle, and 0 marks a window that is not there. SendMessage
// waits for the window procedure, so the windows have handled the message when this returns.
uint32_t RepaintMainWindows(uint32_t ret) {
  return fr_framed(VM_FN(RepaintMainWindows), ret, [](uint16_t) {
    for (const GameGlobal* g : {&gg::g_mapWindowPort, &gg::g_worldMapWindowPort, &gg::g_statusWindowPort}) {
      const auto w = static_cast<uint16_t>(vm_read16(gg_addr(*g)));
      if (w != 0) SendMessage(w, kWmPaint, 0, 0);
    }
  });
}

// The caller must match this with EndPaint on the same paint record, which also holds the
// rectangle that the background fill uses.
uint16_t map_begin_dialog_paint(uint16_t window, FarPtr paint) {
  const uint16_t dc = BeginPaint(window, paint);
  SetBkMode(dc, kTransparent);
  SetTextColor(dc, kDialogText);
  SetBkColor(dc, 0);
  return dc;
}

// A backdrop is copied whole from its port to the window's origin. Without one, just the paint
// record's rectangle is filled with the brush.
void map_paint_dialog_background(uint16_t dc, FarPtr paint, uint16_t brush) {
  if (const FarPtr backdrop = gg_read32(gg::g_dialogBackdropPort); backdrop != 0) {
    auto field = [&](uint32_t offset) { return static_cast<uint16_t>(vm_read16(vm_far_add(backdrop, offset))); };
    BitBlt(dc, 0, 0, s16(field(gr_port::kWidth)), s16(field(gr_port::kHeight)), field(gr_port::kDc), 0, 0, kSrcCopy);
  } else {
    FillRect(dc, vm_far_add(paint, kPaintRect), brush);
  }
}

// Unlike the colour case in MenuZSubclassWndProc, this draws text transparently and makes no
// difference for disabled controls. The result is the brush to hand back to Windows for the
// control's background.
uint16_t map_colour_dialog_control(uint16_t dc) {
  SetBkMode(dc, kTransparent);
  SetTextColor(dc, kDialogText);
  SetBkColor(dc, kControlBack);
  return gg_word(gg::g_hGrayBrush);
}

void map_install_routines() {
  game_routines.window_procs[kGameMenuZSubclassWndProc] = MenuZSubclassWndProc;
  map_install_name_dialog_proc();
  map_install_text_input_proc();
  map_install_control_procs();
  map_install_callbacks();
}
