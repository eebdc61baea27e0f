// Code segment 1058: the game's control classes, their shared GDI objects and styles, their paint
// routines and window procedures.
#include "game/map/map_controls.h"

#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/game_words.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/user/w16_control.h"  // kW16WmCommand
#include "w16/user/w16_user_defs.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;

namespace {

constexpr FarPtr kRadioProc = 0x105806AB, kStaticProc = 0x1058081A, kUserProc = 0x10580921, kRegionProc = 0x105809F6;
constexpr uint16_t kRadioClassStyle = 11, kPlainClassStyle = 3, kWindowExtra = 20;
constexpr uint32_t kGray = 0xC0C0C0, kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0x0000E0, kBlue = 0xE00000;
constexpr uint32_t kShadow = 0x404040, kDisabledText = 0x808080;
constexpr uint16_t kPaintNotify = 0x404, kRegionMouseMove = 0x401;
constexpr uint16_t kFromRadio = 0x0100, kFromStatic = 0x0300;
constexpr uint16_t kOkItem = 101;
constexpr uint16_t kSingleLine = 32;
constexpr int16_t kIdWord = -12;
constexpr int16_t kBox = 12, kTextIndent = 16;
constexpr int16_t kTransparent = 1, kOpaque = 2, kWinding = 2;
constexpr uint32_t kCreateStyle = 18;  // the style's low word in the CREATESTRUCT

// The window words the style bits give at creation.
constexpr int16_t kChecked = 0, kShadowed = 2, kFilled = 4, kOpaqueText = 6;

// PaintRandomRadio's and PaintRandomStatic's frames.
constexpr uint16_t kRadioText = 40, kRadioClient = 48, kRadioTextRect = 56, kRadioPoints = 76;
constexpr uint16_t kStaticText = 256, kStaticClient = 264;
constexpr uint16_t kPaintStruct = 32;

FarPtr controls_local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
int16_t controls_word_at(FarPtr p, uint32_t i) { return s16(vm_read_word_at(p, i)); }
uint32_t long_of(uint16_t low, uint16_t high) { return static_cast<uint32_t>(high) << 16 | low; }

void register_class(FarPtr wc, uint16_t style, FarPtr proc, const GameGlobal& name) {
  for (uint32_t i = 0; i < 13; ++i) vm_write_word_at(wc, i, 0);
  vm_write16(wc, style);
  vm_write32(vm_far_add(wc, 2), proc);
  vm_write16(vm_far_add(wc, 8), kWindowExtra);
  vm_write16(vm_far_add(wc, 10), gg_word(gg::g_hInstance));
  vm_write32(vm_far_add(wc, 22), gg_addr(name));
  RegisterClass(wc);
}

void set_flag_words(uint16_t window, uint32_t create_struct) {
  const auto style = static_cast<uint16_t>(vm_read16(vm_far_add(create_struct, kCreateStyle)));
  SetWindowWord(window, kChecked, style & 1u);
  SetWindowWord(window, kShadowed, (style >> 3) & 1u);
  SetWindowWord(window, kFilled, (style >> 1) & 1u);
  SetWindowWord(window, kOpaqueText, (style >> 2) & 1u);
}

// The DC's background mode and colours, as a paint routine found them.
struct SavedDc {
  uint16_t dc;
  int16_t mode;
  uint32_t back, text;
  explicit SavedDc(uint16_t d) : dc(d), mode(GetBkMode(d)), back(GetBkColor(d)), text(GetTextColor(d)) {}
  void restore() const {
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    SetBkMode(dc, mode);
  }
};

void select_control_font(uint16_t dc, const GameGlobal& font) {
  if (gg_word(font) != 0) SelectObject(dc, gg_word(font));
  else if (gg_word(gg::g_currentFontIndex) != 0)
    SelectObject(dc, gg_read16(gg::g_qorFonts, gg_word(gg::g_currentFontIndex)));
}

void notify_paint(uint16_t window, uint16_t dc, uint16_t from) {
  SendMessage(GetParent(window), kPaintNotify, dc, long_of(GetWindowWord(window, kIdWord), from));
}

uint32_t answer(uint32_t result) { return rt_set_dx_ax(result); }

// WM_PAINT of a control: the paint routine between BeginPaint and EndPaint.
template <class Paint>
uint32_t paint(uint16_t bp, uint16_t window, Paint&& paint_dc) {
  const FarPtr ps = controls_local(bp, kPaintStruct);
  const uint16_t dc = BeginPaint(window, ps);
  paint_dc(dc);
  EndPaint(window, ps);
  return answer(0);
}

}  // namespace

uint32_t RegisterRandomControlClasses(uint32_t ret) {
  return fr_framed(VM_FN(RegisterRandomControlClasses), ret, [](uint16_t bp) {
    const FarPtr wc = controls_local(bp, 26);
    register_class(wc, kRadioClassStyle, kRadioProc, gg::g_szRandomRadioClass);
    register_class(wc, kPlainClassStyle, kStaticProc, gg::g_szRandomStaticClass);
    register_class(wc, kPlainClassStyle, kUserProc, gg::g_szRandomUserClass);
    register_class(wc, kPlainClassStyle, kRegionProc, gg::g_szRegionClass);
    gg_set_word(gg::g_ctlGrayBrush, CreateSolidBrush(kGray));
    gg_set_word(gg::g_ctlWhiteBrush, CreateSolidBrush(kWhite));
    gg_set_word(gg::g_ctlBlackBrush, CreateSolidBrush(kBlack));
    gg_set_word(gg::g_ctlRedBrush, CreateSolidBrush(kRed));
    gg_set_word(gg::g_ctlBlueBrush, CreateSolidBrush(kBlue));
    gg_set_word(gg::g_ctlGrayPen, CreatePen(0, 1, kGray));
    gg_set_word(gg::g_ctlBlackPen, CreatePen(0, 1, kBlack));
    gg_set_word(gg::g_ctlWhitePen, CreatePen(0, 1, kWhite));
    gg_write32(gg::g_radioTextColorDefault, 0, kBlack);
    gg_write32(gg::g_radioShadowColorDefault, 0, kShadow);
    gg_write32(gg::g_radioBkColorDefault, 0, kGray);
    gg_write32(gg::g_radioDotColorDefault, 0, kBlack);
    gg_set_word(gg::g_radioBkBrushDefault, gg_word(gg::g_ctlGrayBrush));
    gg_set_word(gg::g_radioFaceBrushDefault, gg_word(gg::g_ctlGrayBrush));
    gg_set_word(gg::g_radioDarkPenDefault, gg_word(gg::g_ctlBlackPen));
    gg_set_word(gg::g_radioLightPenDefault, gg_word(gg::g_ctlWhitePen));
    gg_write32(gg::g_staticTextColorDefault, 0, kBlack);
    gg_write32(gg::g_staticBkColorDefault, 0, kGray);
    gg_write32(gg::g_staticShadowColorDefault, 0, kShadow);
    gg_set_word(gg::g_staticBkBrushDefault, gg_word(gg::g_ctlGrayBrush));
    return rt_set_ax(1);
  });
}

uint32_t DeleteRandomControlObjects(uint32_t ret) {
  return fr_framed(VM_FN(DeleteRandomControlObjects), ret, [](uint16_t) {
    for (const GameGlobal* g : {&gg::g_ctlGrayBrush, &gg::g_ctlBlackBrush, &gg::g_ctlWhiteBrush, &gg::g_ctlRedBrush,
                                &gg::g_ctlBlueBrush, &gg::g_ctlGrayPen, &gg::g_ctlWhitePen, &gg::g_ctlBlackPen}) {
      if (gg_word(*g) == 0) continue;
      DeleteObject(gg_word(*g));
      gg_set_word(*g, 0);
    }
  });
}

uint32_t CheckRandomRadioButton(uint32_t ret, uint16_t dialog, uint16_t first, uint16_t last, uint16_t check) {
  return fr_framed(VM_FN(CheckRandomRadioButton), ret, [&](uint16_t) {
    for (int32_t id = s16(first); id <= s16(last); ++id) {
      const uint16_t w = GetDlgItem(dialog, static_cast<int16_t>(id));
      if (w == 0) continue;
      SetWindowWord(w, kChecked, 0);
      if (id == s16(check)) SetWindowWord(w, kChecked, 1);
      InvalidateRect(w, 0, 0);
    }
  });
}

uint32_t PaintRandomRadio(uint32_t ret, uint16_t window, uint16_t dc, uint32_t colour) {
  return fr_framed(VM_FN(PaintRandomRadio), ret, [&](uint16_t bp) {
    const SavedDc saved(dc);
    for (const auto& [current, fallback] :
         {std::pair{&gg::g_radioTextColor, &gg::g_radioTextColorDefault}, {&gg::g_radioShadowColor, &gg::g_radioShadowColorDefault},
          {&gg::g_radioBkColor, &gg::g_radioBkColorDefault}, {&gg::g_radioDotColor, &gg::g_radioDotColorDefault}})
      gg_write32(*current, 0, gg_read32(*fallback));
    for (const auto& [current, fallback] :
         {std::pair{&gg::g_radioFont, &gg::g_radioFontDefault}, {&gg::g_radioBkBrush, &gg::g_radioBkBrushDefault},
          {&gg::g_radioFaceBrush, &gg::g_radioFaceBrushDefault}, {&gg::g_radioDarkPen, &gg::g_radioDarkPenDefault}})
      gg_set_word(*current, gg_word(*fallback));
    const bool enabled = IsWindowEnabled(window) != 0;
    if (enabled) {
      gg_set_word(gg::g_radioLightPen, gg_word(gg::g_radioLightPenDefault));
      gg_set_word(gg::g_radioDarkPen, gg_word(gg::g_radioDarkPenDefault));
    } else {
      gg_set_word(gg::g_radioLightPen, CreatePen(0, 1, colour));
      gg_set_word(gg::g_radioDarkPen, CreatePen(0, 1, colour));
    }
    notify_paint(window, dc, kFromRadio);

    const FarPtr client = controls_local(bp, kRadioClient), text_rect = controls_local(bp, kRadioTextRect), text = controls_local(bp, kRadioText);
    GetClientRect(window, client);
    GetWindowText(window, text, kRadioText);
    const int16_t left = controls_word_at(client, 0), top = controls_word_at(client, 1);
    const auto right = s16(left + kBox), bottom = s16(top + kBox);
    for (uint32_t i = 0; i < 4; ++i) vm_write_word_at(text_rect, i, vm_read_word_at(client, i));
    vm_write_word_at(text_rect, 0, u16(left + kTextIndent));

    SetBkMode(dc, GetWindowWord(window, kOpaqueText) != 0 ? kOpaque : kTransparent);
    SetBkColor(dc, gg_read32(gg::g_radioBkColor));
    if (GetWindowWord(window, kFilled) != 0) FillRect(dc, client, gg_word(gg::g_radioBkBrush));
    const uint16_t previous_brush = SelectObject(dc, gg_word(gg::g_radioFaceBrush));
    SetPolyFillMode(dc, kWinding);

    const auto cx = s16(left + (right - left) / 2), cy = s16(top + (bottom - top) / 2);
    const FarPtr points = controls_local(bp, kRadioPoints);
    const int16_t xy[10] = {cx, bottom, left, cy, cx, top, right, cy, cx, bottom};
    for (uint32_t i = 0; i < 10; ++i) vm_write_word_at(points, i, u16(xy[i]));
    Polygon(dc, points, 5);
    const bool checked = GetWindowWord(window, kChecked) != 0;
    // Pressed: the shade on the upper left edges; raised: the light there.
    const uint16_t first_pen = checked ? gg_word(gg::g_radioDarkPen) : gg_word(gg::g_radioLightPen);
    const uint16_t second_pen = checked ? gg_word(gg::g_radioLightPen) : gg_word(gg::g_radioDarkPen);
    const uint16_t previous_pen = SelectObject(dc, first_pen);
    Polyline(dc, points, 3);
    SelectObject(dc, second_pen);
    Polyline(dc, vm_far_add(points, 8), 3);
    if (checked) {
      const uint32_t dot = gg_read32(gg::g_radioDotColor);
      for (int16_t dy = -2; dy <= 2; ++dy) {
        const int16_t half = dy == -2 || dy == 2 ? 1 : 2;
        for (int16_t dx = -half; dx <= half; ++dx) SetPixel(dc, s16(cx + dx), s16(cy + dy), dot);
      }
    }
    SelectObject(dc, previous_pen);

    select_control_font(dc, gg::g_radioFont);
    if (GetWindowWord(window, kShadowed) != 0) {
      OffsetRect(text_rect, 1, 1);
      SetTextColor(dc, colour);
      DrawText(dc, text, -1, text_rect, kSingleLine);
      OffsetRect(text_rect, -1, -1);
    }
    SetTextColor(dc, colour);
    DrawText(dc, text, -1, text_rect, kSingleLine);
    if (!enabled) {
      DeleteObject(gg_word(gg::g_radioLightPen));
      DeleteObject(gg_word(gg::g_radioDarkPen));
      gg_set_word(gg::g_radioLightPen, gg_word(gg::g_radioLightPenDefault));
      gg_set_word(gg::g_radioDarkPen, gg_word(gg::g_radioDarkPenDefault));
    }
    SelectObject(dc, previous_brush);
    saved.restore();
  });
}

uint32_t PaintRandomStatic(uint32_t ret, uint16_t window, uint16_t dc) {
  return fr_framed(VM_FN(PaintRandomStatic), ret, [&](uint16_t bp) {
    const SavedDc saved(dc);
    gg_set_word(gg::g_staticFont, gg_word(gg::g_staticFontDefault));
    gg_write32(gg::g_staticTextColor, 0, gg_read32(gg::g_staticTextColorDefault));
    gg_write32(gg::g_staticBkColor, 0, gg_read32(gg::g_staticBkColorDefault));
    gg_write32(gg::g_staticShadowColor, 0, gg_read32(gg::g_staticShadowColorDefault));
    gg_set_word(gg::g_staticBkBrush, gg_word(gg::g_staticBkBrushDefault));
    notify_paint(window, dc, kFromStatic);
    const FarPtr client = controls_local(bp, kStaticClient), text = controls_local(bp, kStaticText);
    GetClientRect(window, client);
    GetWindowText(window, text, kStaticText);
    SetBkMode(dc, GetWindowWord(window, kOpaqueText) != 0 ? kOpaque : kTransparent);
    SetBkColor(dc, gg_read32(gg::g_staticBkColor));
    if (GetWindowWord(window, kFilled) != 0) FillRect(dc, client, gg_word(gg::g_staticBkBrush));
    select_control_font(dc, gg::g_staticFont);
    if (GetWindowWord(window, kShadowed) != 0) {
      OffsetRect(client, 1, 1);
      SetTextColor(dc, gg_read32(gg::g_staticShadowColor));
      DrawText(dc, text, -1, client, kSingleLine);
      OffsetRect(client, -1, -1);
    }
    SetTextColor(dc, gg_read32(gg::g_staticTextColor));
    DrawText(dc, text, -1, client, kSingleLine);
    saved.restore();
  });
}

uint32_t PaintRandomUser(uint32_t ret, uint16_t, uint16_t dc) {
  return fr_framed(VM_FN(PaintRandomUser), ret, [&](uint16_t) { SavedDc(dc).restore(); });
}

uint32_t PaintRegion(uint32_t ret, uint16_t, uint16_t dc) {
  return fr_framed(VM_FN(PaintRegion), ret, [&](uint16_t) { SavedDc(dc).restore(); });
}

uint32_t RandomRadioProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(RandomRadioProc), ret, [&](uint16_t bp) -> uint32_t {
    const uint32_t from = VM_FROM(RandomRadioProc);
    switch (msg) {
      case kWmCreate: set_flag_words(window, lparam); return answer(0);
      case kWmPaint:
        return paint(bp, window, [&](uint16_t dc) {
          rt_call_caller_pops(PaintRandomRadio, from, window, dc, IsWindowEnabled(window) != 0 ? 0 : kDisabledText);
        });
      case kWmLButtonUp:
        SendMessage(GetParent(window), kW16WmCommand, GetWindowWord(window, kIdWord), long_of(window, 0));
        return answer(0);
      case kWmLButtonDblClk:
        SendMessage(GetParent(window), kW16WmCommand, GetWindowWord(window, kIdWord), long_of(window, 0));
        SendMessage(GetParent(window), kW16WmCommand, kOkItem, 0);
        return answer(0);
      default: return answer(DefWindowProc(window, msg, wparam, lparam));
    }
  });
}

uint32_t RandomStaticProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(RandomStaticProc), ret, [&](uint16_t bp) -> uint32_t {
    const uint32_t from = VM_FROM(RandomStaticProc);
    switch (msg) {
      case kWmCreate: set_flag_words(window, lparam); return answer(0);
      case kWmPaint:
        return paint(bp, window, [&](uint16_t dc) { rt_call_caller_pops(PaintRandomStatic, from, window, dc); });
      case kWmLButtonUp:
        SendMessage(GetParent(window), kW16WmCommand, GetWindowWord(window, kIdWord), long_of(window, 0));
        return answer(0);
      default: return answer(DefWindowProc(window, msg, wparam, lparam));
    }
  });
}

uint32_t RandomUserProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(RandomUserProc), ret, [&](uint16_t bp) -> uint32_t {
    const uint32_t from = VM_FROM(RandomUserProc);
    switch (msg) {
      case kWmCreate: set_flag_words(window, lparam); return answer(0);
      case kWmPaint:
        return paint(bp, window, [&](uint16_t dc) { rt_call_caller_pops(PaintRandomUser, from, window, dc); });
      default: return answer(DefWindowProc(window, msg, wparam, lparam));
    }
  });
}

uint32_t RegionProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(RegionProc), ret, [&](uint16_t bp) -> uint32_t {
    const uint32_t from = VM_FROM(RegionProc);
    switch (msg) {
      case kWmCreate: set_flag_words(window, lparam); return answer(0);
      case kWmPaint: return paint(bp, window, [&](uint16_t dc) { rt_call_caller_pops(PaintRegion, from, window, dc); });
      case kWmMouseMove:
        SendMessage(GetParent(window), kRegionMouseMove, u16(GetDlgCtrlID(window)), 0);
        return answer(0);
      case kWmLButtonDown:
        gg_set_word(gg::g_regionPressed, 1);
        gg_set_word(gg::g_regionPressedHwnd, window);
        return answer(0);
      case kWmLButtonUp:
        if (gg_word(gg::g_regionPressed) != 0 && gg_word(gg::g_regionPressedHwnd) == window)
          SendMessage(GetParent(window), kW16WmCommand, u16(GetDlgCtrlID(window)), 0);
        gg_set_word(gg::g_regionPressed, 0);
        gg_set_word(gg::g_regionPressedHwnd, 0);
        return answer(0);
      default: return answer(DefWindowProc(window, msg, wparam, lparam));
    }
  });
}

void map_install_control_procs() {
  VmWindowProcFn* slots = game_routines.window_procs;
  slots[kGameRandomRadioProc] = RandomRadioProc;
  slots[kGameRandomStaticProc] = RandomStaticProc;
  slots[kGameRandomUserProc] = RandomUserProc;
  slots[kGameRegionProc] = RegionProc;
}
