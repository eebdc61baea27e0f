// MessageBox: the "#MsgBox" popup, its wrapped text and icon square, its buttons and keys, and
// the modal loop that runs the game's messages until a button is chosen. Windows the box
// disables and the focus it gives back are remembered with their creation serials, so a handle
// reused while the box was open is never enabled or focused by mistake.
#include "w16/user/w16_msgbox.h"

#include <cstring>

#include "host/host_api.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/gdi/w16_text.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_button.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_dialog.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_snapshot.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_window.h"
#include "w16/w16_stubs.h"

namespace {

constexpr int32_t kIdOk = 1;
constexpr int32_t kIdCancel = 2;
constexpr int32_t kIdAbort = 3;
constexpr int32_t kIdRetry = 4;
constexpr int32_t kIdIgnore = 5;
constexpr int32_t kIdYes = 6;
constexpr int32_t kIdNo = 7;

constexpr uint16_t kMbSystemModal = 0x1000;
constexpr uint16_t kMbTaskModal = 0x2000;
constexpr uint32_t kBoxStyle = 0x82C80000;
constexpr uint32_t kButtonStyle = 0x50010000;
// As many windows as one modal box disables; the list is kept so that exactly these are enabled
// again.
constexpr int32_t kMaxDisabled = 32;
constexpr int32_t kTopLevelMax = 2048;
constexpr uint32_t kMsgBytes = 18;
constexpr uint16_t kPmRemove = 1;


// The dialog base units, as GetDialogBaseUnits reports them.
constexpr int32_t kBaseWidth = kW16DialogBaseUnits & 0xFFFF;
constexpr int32_t kBaseHeight = kW16DialogBaseUnits >> 16;

// Indexed by the low four bits of the type: 4 gives Yes and No. A zero ends a row, which works
// because ids start at 1.
constexpr int32_t kButtonSets[6][3] = {
    {kIdOk, 0, 0},        {kIdOk, kIdCancel, 0},     {kIdAbort, kIdRetry, kIdIgnore},
    {kIdYes, kIdNo, kIdCancel}, {kIdYes, kIdNo, 0}, {kIdRetry, kIdCancel, 0},
};

struct ButtonLabel {
  const char* label;
  char mnemonic;  // 0: none
};
// By id 1 to 7.
constexpr ButtonLabel kLabels[8] = {{"", 0},      {"OK", 0},     {"Cancel", 0}, {"Abort", 'A'},
                                    {"Retry", 'R'}, {"Ignore", 'I'}, {"Yes", 'Y'},  {"No", 'N'}};

// Colours have red in the low byte, as GDI takes them: 0x0000FF is red, 0x00FFFF yellow and
// 0xFF0000 blue.
struct IconLook {
  uint32_t fill;
  char character;
  uint32_t colour;
};
// By icon value >> 4, 1 to 4.
constexpr IconLook kIcons[5] = {{0, 0, 0},
                                {0x0000FF, 'X', 0xFFFFFF},
                                {0xFFFFFF, '?', 0x000000},
                                {0x00FFFF, '!', 0x000000},
                                {0xFFFFFF, 'i', 0xFF0000}};

// Head of the chain of open boxes, linked through below. Several can be open at once, since the
// modal loop of one runs game code that may call MessageBox again.
W16MsgBox* g_newest = nullptr;
// The text as the game gave it; one buffer, since a box wraps its text before anything can nest.
char g_text[kW16MsgBoxTextMax + 1];

W16MsgBox* find_box(uint16_t window) {
  for (W16MsgBox* b = g_newest; b != nullptr; b = b->below) {
    if (b->box == window && window != 0) return b;
  }
  return nullptr;
}

// The answer for Escape and for closing: Cancel if the box has that button, OK if it is the only
// one. Otherwise 0, as with Yes and No alone, which leaves the box open.
int32_t escape_result(const W16MsgBox* b) {
  for (int32_t i = 0; i < b->button_count; ++i) {
    if (b->ids[i] == kIdCancel) return kIdCancel;
  }
  return b->button_count == 1 && b->ids[0] == kIdOk ? kIdOk : 0;
}

int32_t system_font_height() { return w16_font_height(w16_system_font()); }

int32_t text_width(const char* chars, int32_t count) {
  return w16_text_width(w16_system_font(), reinterpret_cast<const uint8_t*>(chars), count);
}

// The width is taken before the limits apply, so lines that are cut or dropped still count towards
// the widest.
void add_line(W16MsgBox* b, const char* chars, int32_t count, int32_t* widest) {
  const int32_t width = text_width(chars, count);
  if (width > *widest) *widest = width;
  if (b->line_count >= kW16MsgBoxLines) return;
  const int32_t kept = count < kW16MsgBoxLineChars - 1 ? count : kW16MsgBoxLineChars - 1;
  std::memcpy(b->lines[b->line_count], chars, static_cast<size_t>(kept));
  b->lines[b->line_count][kept] = '\0';
  ++b->line_count;
}

// One piece between line feeds, broken into lines of at most the wrap width.
void wrap_piece(W16MsgBox* b, const char* piece, int32_t length, int32_t* widest) {
  int32_t start = 0;
  // The body runs at least once, so an empty piece adds an empty line and a blank line in the text
  // keeps its height.
  do {
    int32_t n = length - start;
    // At least one character is kept however wide it is, so each round moves start forward.
    while (n > 1 && text_width(piece + start, n) > kW16MsgBoxWrapWidth) {
      // Looks back for the last space and breaks before it; without one the line gives up a single
      // character and is measured again. If only "aaa bbb" of "aaa bbb ccc" fits, n goes from 11
      // to 7 and the space is skipped before "ccc". A space at index 0 does not count, as it would
      // give an empty line.
      int32_t space = n - 1;
      while (space >= 1 && piece[start + space] != ' ') --space;
      n = space >= 1 ? space : n - 1;
    }
    add_line(b, piece + start, n, widest);
    start += n;
    while (start < length && piece[start] == ' ') ++start;
  } while (start < length);
}

// Copies the text with its terminator to scratch memory, where it lasts until the caller releases
// its mark; 0 if there is no room.
FarPtr far_copy(const char* text) {
  const auto n = static_cast<uint32_t>(std::strlen(text));
  const FarPtr p = w16_scratch_alloc(n + 1);
  if (p != 0) vm_write_bytes(p, text, n + 1);
  return p;
}

void paint_box(const W16MsgBox* b, uint16_t window) {
  const uint32_t mark = w16_scratch_mark();
  const FarPtr paint = w16_scratch_alloc(32);
  const FarPtr rect = w16_scratch_alloc(8);
  const FarPtr text = w16_scratch_alloc(kW16MsgBoxLineChars);
  if (paint == 0 || rect == 0 || text == 0) {
    w16_scratch_release(mark);
    return;
  }
  const uint16_t dc = BeginPaint(window, paint);
  const int32_t f = system_font_height();
  if (dc != 0 && b->icon >= 0x10 && b->icon <= 0x40) {
    // The icon value is a multiple of 16 here, so 0x30 picks entry 3, the exclamation mark.
    const IconLook& look = kIcons[b->icon >> 4];
    w16_write_far_rect(rect, W16Rect{16, 16, 48, 48});
    const uint16_t brush = CreateSolidBrush(look.fill);
    FillRect(dc, rect, brush);
    FrameRect(dc, rect, GetStockObject(kW16BlackBrush));
    // The brush was made for this paint and must be deleted; the black one is a stock object and
    // is left alone.
    DeleteObject(brush);
    // Transparent background, so the letter does not paint a box over the icon's fill.
    SetBkMode(dc, 1);
    SetTextColor(dc, look.colour);
    vm_write8(text, static_cast<uint8_t>(look.character));
    const int32_t cw = text_width(&look.character, 1);
    // Centred in the 32-pixel square at 16: a letter 8 wide starts at x = (32 - 8) / 2 + 16 = 28.
    TextOut(dc, static_cast<int16_t>((32 - cw) / 2 + 16), static_cast<int16_t>((32 - f) / 2 + 16), text, 1);
  }
  if (dc != 0) {
    SetBkMode(dc, 1);
    // Set again because the icon's letter may have left its own colour in the device context.
    SetTextColor(dc, 0x000000);
    for (int32_t i = 0; i < b->line_count; ++i) {
      const auto n = static_cast<int16_t>(std::strlen(b->lines[i]));
      // Nothing to draw, but the line still takes its row, since y comes from the index i.
      if (n == 0) continue;
      vm_write_bytes(text, b->lines[i], static_cast<uint32_t>(n));
      TextOut(dc, static_cast<int16_t>(b->text_x), static_cast<int16_t>(b->text_y + i * f), text, n);
    }
  }
  EndPaint(window, paint);
  w16_scratch_release(mark);
}

// Works through the link that points at the record, so head and middle need no separate case. A
// box whose window was not made is not in the chain, and nothing happens.
void unlink(W16MsgBox* b) {
  for (W16MsgBox** at = &g_newest; *at != nullptr; at = &(*at)->below) {
    if (*at == b) {
      *at = b->below;
      return;
    }
  }
}

void enable_if_same(W16WindowRef ref) {
  if (w16_window_of(ref) != nullptr) EnableWindow(ref.handle, 1);
}

}  // namespace

void w16_msgbox_reset() { g_newest = nullptr; }

// Returns the width of the widest line in pixels; an empty text gives 0 and no lines.
int32_t w16_msgbox_wrap_text(W16MsgBox* box, const char* text) {
  box->line_count = 0;
  int32_t widest = 0;
  const auto length = static_cast<int32_t>(std::strlen(text));
  if (length == 0) return 0;
  int32_t start = 0;
  while (true) {
    int32_t end = start;
    while (end < length && text[end] != '\n') ++end;
    int32_t piece_end = end;
    // A carriage return is dropped only right before a line feed, so "A\r\nB" gives the lines A
    // and B. A text ending in a line feed gets an empty last line.
    if (end < length && piece_end > start && text[piece_end - 1] == '\r') --piece_end;
    wrap_piece(box, text + start, piece_end - start, &widest);
    if (end >= length) break;
    start = end + 1;
  }
  return widest;
}

// Returns 1 when the message is used up, and the modal loop then neither translates nor dispatches
// it. A nonzero b->result ends that loop.
int32_t w16_msgbox_key(W16MsgBox* b, uint16_t msg, uint16_t wparam) {
  if (msg == kWmKeyDown) {
    const int32_t n = b->button_count;
    // Keys act from the button that has the focus, or from the default one if the focus is
    // elsewhere.
    int32_t i = b->default_index;
    for (int32_t k = 0; k < n; ++k) {
      if (b->buttons[k] != 0 && b->buttons[k] == w16_wm.focus) i = k;
    }
    int32_t step = 0;
    switch (wparam) {
      case kVkTab: step = (w16_key_state(kVkShift) & 0x80) != 0 ? -1 : 1; break;
      case kVkRight:
      case kVkDown: step = 1; break;
      case kVkLeft:
      case kVkUp: step = -1; break;
      case kVkReturn: b->result = b->ids[i]; return 1;
      // Counts as handled even when the answer is 0 and the box stays open.
      case kVkEscape: b->result = escape_result(b); return 1;
      default: return 0;
    }
    // Adding n keeps the index from going negative: from button 0 of 3, a step of -1 gives (0 - 1
    // + 3) % 3 = 2.
    SetFocus(b->buttons[(i + step + n) % n]);
    return 1;
  }
  // Letters arrive here because their key-down returned 0 and was translated. The space is left to
  // the focused button; other characters are swallowed whether or not they match a mnemonic.
  if (msg == kWmChar && wparam != ' ') {
    char c = static_cast<char>(wparam & 0xFF);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (int32_t k = 0; k < b->button_count; ++k) {
      const char mnemonic = kLabels[b->ids[k]].mnemonic;
      if (mnemonic != 0 && mnemonic == c) b->result = b->ids[k];
    }
    return 1;
  }
  return 0;
}

uint32_t w16_msgbox_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  W16MsgBox* b = find_box(window);
  // Also the way for messages sent while the window is being created, since its record is linked
  // only afterwards.
  if (b == nullptr) return DefWindowProc(window, msg, wparam, lparam);
  switch (msg) {
    case kWmPaint: paint_box(b, window); return 0;
    case kWmClose:
      // An answer already given stands. The default handling is skipped because it would destroy
      // the window; MessageBox does that itself after its loop.
      if (b->result == 0) b->result = escape_result(b);
      return 0;
    case kW16WmCommand:
      // The high word of lparam is the button's notification code, and 0 is a click. The id must
      // belong to this box.
      if ((lparam >> 16) == 0 && b->result == 0) {
        for (int32_t k = 0; k < b->button_count; ++k) {
          if (b->ids[k] == wparam) b->result = wparam;
        }
      }
      return 0;
    default: return DefWindowProc(window, msg, wparam, lparam);
  }
}

int32_t w16_msgbox_info(uint16_t window, W16MsgBoxInfo* out) {
  // Cleared first, so a refused query leaves zeros, and the label copies below, one byte short of
  // their field, end in a terminator.
  std::memset(out, 0, sizeof *out);
  const W16MsgBox* b = find_box(window);
  const W16Window* w = w16_window_record(window);
  if (b == nullptr || w == nullptr || !w->visible) return 0;
  out->window = window;
  out->line_count = static_cast<uint16_t>(b->line_count);
  for (int32_t i = 0; i < b->line_count; ++i) {
    std::memcpy(out->lines[i], b->lines[i], kW16MsgBoxLineChars);
    out->lines[i][kW16MsgBoxLineChars - 1] = '\0';
  }
  out->text_x = static_cast<uint16_t>(b->text_x);
  out->text_y = static_cast<uint16_t>(b->text_y);
  out->icon = static_cast<uint16_t>(b->icon);
  out->button_count = static_cast<uint16_t>(b->button_count);
  out->default_button = static_cast<uint16_t>(b->default_index);
  for (int32_t k = 0; k < b->button_count; ++k) {
    out->buttons[k].id = static_cast<uint16_t>(b->ids[k]);
    out->buttons[k].window = b->buttons[k];
    std::strncpy(out->buttons[k].label, kLabels[b->ids[k]].label, sizeof out->buttons[k].label - 1);
  }
  return 1;
}

int16_t MessageBox(uint16_t owner, FarPtr text, FarPtr caption, uint16_t type) {
  // 1. Sizes, the owner, what has the focus now.
  const int32_t button_width = 10 * kBaseWidth;
  // With base units of 8 by 16 a button is 80 by 28 pixels.
  const int32_t button_height = kBaseHeight * 14 / 8;
  const int32_t f = system_font_height();
  // The desktop or a dead handle counts as no owner, and nothing is then disabled on its behalf.
  if (owner == w16_wm.desktop || w16_window_record(owner) == nullptr) owner = 0;
  const W16Window* focus_w = w16_window_record(w16_wm.focus);
  const W16Window* active_w = w16_window_record(w16_wm.active);
  // Remembered before any window is disabled or created, since both can move the focus and the
  // activation.
  const W16WindowRef focus_ref = focus_w != nullptr ? w16_window_ref(focus_w) : W16WindowRef{};
  const W16WindowRef active_ref = active_w != nullptr ? w16_window_ref(active_w) : W16WindowRef{};

  // 2. The record, the text and the caption.
  auto* b = static_cast<W16MsgBox*>(host_calloc(sizeof(W16MsgBox)));
  // The record starts zeroed, so there is no answer and no button yet. It is only pointed at the
  // chain here; g_newest changes once the window exists.
  b->below = g_newest;
  // A null text pointer then gives an empty box text; a null caption keeps the title "Error".
  g_text[0] = '\0';
  if (text != 0) vm_read_string(text, g_text, sizeof g_text);
  char title[kW16MsgBoxCaptionMax + 1] = "Error";
  if (caption != 0) vm_read_string(caption, title, sizeof title);

  // 3. Buttons, default and icon.
  const int32_t set = (type & 0x0F) <= 5 ? (type & 0x0F) : 0;
  for (const int32_t id : kButtonSets[set]) {
    if (id != 0) b->ids[b->button_count++] = id;
  }
  // Bits 8 and 9 give the default button, so 0x0100 means the second. An index beyond the buttons
  // shown falls back to the first.
  b->default_index = (type >> 8 & 3) < b->button_count ? (type >> 8 & 3) : 0;
  const int32_t icon = type & 0xF0;
  b->icon = icon >= 0x10 && icon <= 0x40 ? icon : 0;

  // 4.-6. Lines, text place and box size.
  const int32_t widest = w16_msgbox_wrap_text(b, g_text);
  // With an icon: 16 margin, 32 icon and 16 gap make 64.
  b->text_x = b->icon != 0 ? 64 : 16;
  b->text_y = 16;
  int32_t text_height = f * b->line_count;
  if (b->icon != 0 && text_height < 32) {
    text_height = 32;
    // Text lower than the icon is centred beside it: one line of height 16 starts at y = 24.
    b->text_y = (32 - f * b->line_count) / 2 + 16;
  }
  // Gaps of 8 between buttons and 16 at both ends: two buttons of 80 need 88 * 2 + 24 = 200.
  const int32_t row_width = (button_width + 8) * b->button_count + 24;
  const int32_t text_room = widest + (b->icon != 0 ? 80 : 32);
  const int32_t client_width = row_width > text_room ? row_width : text_room;
  // Margins of 16 above the text, between text and buttons and below the buttons; the buttons
  // therefore start at text_height + 32.
  const int32_t client_height = text_height + 32 + 16 + button_height;
  W16Rect frame{0, 0, static_cast<int16_t>(client_width), static_cast<int16_t>(client_height)};
  w16_adjust_window_rect(&frame, kBoxStyle, kWsExDlgModalFrame, 0);
  // The adjusted frame can start at negative coordinates, so the outer size is the difference of
  // its edges.
  const int32_t box_width = frame.right - frame.left;
  const int32_t box_height = frame.bottom - frame.top;

  // 7. The owner and, for a modal box, every other shown top-level window are disabled.
  uint16_t instance = 0;
  W16WindowRef owner_disabled{};
  W16WindowRef disabled[kMaxDisabled];
  int32_t disabled_count = 0;
  if (owner != 0) {
    // Read from the window the caller named, before owner is replaced by its top-level window.
    instance = GetWindowWord(owner, kGwwHInstance);
    owner = w16_top_level_window(owner);
    W16Window* o = w16_window_record(owner);
    // A window the game had disabled itself is not remembered, so it stays disabled after the box.
    if (o != nullptr && !o->disabled) {
      owner_disabled = w16_window_ref(o);
      EnableWindow(owner, 0);
    }
  }
  if ((type & (kMbSystemModal | kMbTaskModal)) != 0) {
    W16WindowRef tops[kTopLevelMax];
    const int32_t n = w16_top_level_list(tops, kTopLevelMax);
    for (int32_t i = 0; i < n && disabled_count < kMaxDisabled; ++i) {
      // Each entry is looked up again, because EnableWindow runs game code that may destroy
      // windows later in the list. The box is not in the list, as it does not exist yet.
      W16Window* t = w16_window_of(tops[i]);
      if (t == nullptr || t->handle == owner || !t->visible || t->disabled) continue;
      disabled[disabled_count++] = tops[i];
      EnableWindow(t->handle, 0);
    }
  }

  // 8. The box.
  if (w16_wm.capture != 0) ReleaseCapture();
  w16_register_msgbox_class();
  uint32_t mark = w16_scratch_mark();
  // Created with the dialog frame it was sized for, so the client is the one computed above.
  const uint16_t box = w16_create_window_ex(
      kWsExDlgModalFrame, "#MsgBox", far_copy("#MsgBox"), far_copy(title), kBoxStyle,
      static_cast<int16_t>((w16_screen_width() - box_width) / 2),
      static_cast<int16_t>((w16_screen_height() - box_height) / 2), static_cast<int16_t>(box_width),
      static_cast<int16_t>(box_height), owner, 0, instance, 0);
  w16_scratch_release(mark);
  const W16Window* box_w = w16_window_record(box);
  const W16WindowRef box_ref = box_w != nullptr ? w16_window_ref(box_w) : W16WindowRef{};
  if (box_w != nullptr) {
    // The handle is set before the record is linked, since find_box matches on it; the buttons
    // come later so that their messages already find the box.
    b->box = box;
    g_newest = b;

    // 9. The buttons.
    for (int32_t k = 0; k < b->button_count && w16_window_of(box_ref) != nullptr; ++k) {
      const int32_t pitch = button_width + 8;
      // Centres the row without the gap after the last button: with a client width of 200 and two
      // buttons of 80, x is 16 and 104, leaving 16 on the right.
      const int32_t x = (client_width - b->button_count * pitch + 8) / 2 + pitch * k;
      mark = w16_scratch_mark();
      // The button's id goes in as the menu argument, which for a child window is its control id
      // and comes back as wparam of WM_COMMAND.
      b->buttons[k] = w16_create_window_ex(
          0, "BUTTON", far_copy("BUTTON"), far_copy(kLabels[b->ids[k]].label),
          kButtonStyle | (k == b->default_index ? kW16BsDefPushButton : 0), static_cast<int16_t>(x),
          static_cast<int16_t>(text_height + 32), static_cast<int16_t>(button_width),
          static_cast<int16_t>(button_height), box, static_cast<uint16_t>(b->ids[k]), instance, 0);
      w16_scratch_release(mark);
    }

    // 10. Shown, the default button focused, the beep.
    if (w16_window_of(box_ref) != nullptr) {
      ShowWindow(box, kSwShowNormal);
      // Checked again because showing the window runs game code that may destroy it.
      if (w16_window_of(box_ref) != nullptr) SetFocus(b->buttons[b->default_index]);
      w16_message_beep(static_cast<uint16_t>(b->icon));
    }

    // 11. The modal loop.
    mark = w16_scratch_mark();
    const FarPtr msg = w16_scratch_alloc(kMsgBytes);
    // Ends with an answer, with the death of the box or on quit. Messages for other windows are
    // dispatched too, so the game goes on behind the box.
    while (msg != 0 && b->result == 0 && w16_window_of(box_ref) != nullptr) {
      if (PeekMessage(msg, 0, 0, 0, kPmRemove) == 0) continue;
      const auto hwnd = static_cast<uint16_t>(vm_read16(msg));
      const auto message = static_cast<uint16_t>(vm_read16(vm_far_add(msg, 2)));
      const auto wparam = static_cast<uint16_t>(vm_read16(vm_far_add(msg, 4)));
      if (message == kWmQuit) {
        // Posted again for the loops outside this one, the game's or that of a box below.
        PostQuitMessage(static_cast<int16_t>(wparam));
        break;
      }
      if (hwnd != 0 && (hwnd == box || IsChild(box, hwnd)) && w16_msgbox_key(b, message, wparam)) continue;
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
    w16_scratch_release(mark);
  }

  // 12. The answer; everything the box changed is put back.
  const int16_t result = static_cast<int16_t>(b->result != 0 ? b->result : kIdCancel);
  // Taken out first, so the messages of DestroyWindow below find no record and go to the default
  // procedure.
  unlink(b);
  // The owner is enabled before the box is destroyed, so it can take the activation when the box
  // goes.
  enable_if_same(owner_disabled);
  for (int32_t i = 0; i < disabled_count; ++i) enable_if_same(disabled[i]);
  if (w16_window_of(box_ref) != nullptr) DestroyWindow(box);
  if (w16_window_of(focus_ref) != nullptr) {
    SetFocus(focus_ref.handle);
  } else if (const W16Window* a = w16_window_of(active_ref); a != nullptr && (a->style & kWsMinimize) == 0) {
    SetFocus(active_ref.handle);
  }
  // Freed last, when the chain no longer leads to it and the result has been copied out.
  host_free(b);
  return result;
}
