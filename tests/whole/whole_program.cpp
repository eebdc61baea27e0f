// The whole program: its data image, its resources and its functions.
#include "whole/whole_program.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/game_routines.h"
#include "machine/vm.h"
#include "machine/vm_callthru.h"
#include "machine/vm_frame.h"
#include "startup/startup_entry.h"
#include "support/dgroup_builder.h"
#include "support/dialog_template.h"
#include "support/ne_user_resources.h"
#include "support/ne_writer.h"
#include "support/static_colours.h"
#include "w16/w16_adapters.h"

namespace {

constexpr uint16_t kDgroup = 0x1420;

// Win16 values, as the program's own header would give them.
constexpr uint16_t kMsgCreate = 0x0001, kMsgDestroy = 0x0002, kMsgPaint = 0x000F, kMsgClose = 0x0010;
constexpr uint16_t kMsgQuit = 0x0012;
constexpr uint16_t kMsgInitDialog = 0x0110, kMsgCommand = 0x0111, kMsgTimer = 0x0113, kMsgVScroll = 0x0115;
constexpr uint32_t kStyleOverlappedWindow = 0x00CF0000, kStyleChild = 0x40000000, kStyleVisible = 0x10000000;
constexpr uint32_t kStyleBorder = 0x00800000, kStyleVScroll = 0x00200000, kStyleTabStop = 0x00010000;
constexpr uint32_t kStylePopup = 0x80000000, kStyleCaption = 0x00C00000, kStyleSysMenu = 0x00080000;
constexpr uint32_t kStyleModalFrame = 0x00000080;
constexpr uint16_t kPmRemove = 1, kSbVert = 1, kSbLineUp = 0, kSbLineDown = 1;
constexpr uint16_t kIdOk = 1, kIdCancel = 2, kMbOkCancel = 1;
constexpr uint16_t kLbAddString = 0x0401, kLbGetCurSel = 0x0409, kLbGetText = 0x040A;
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint16_t kWhiteBrush = 0, kLightGreyBrush = 1, kTransparent = 1, kCbmInit = 4, kDibRgbColours = 0;
constexpr uint16_t kIdcArrow = 32512, kGmemMoveable = 0x0002, kPcReserved = 0x01, kOfnOverwritePrompt = 0x0002;
constexpr uint16_t kTimerId = 1, kTimerMs = 55, kViewId = 1, kViewRows = 12, kScrollMax = 8;
constexpr uint16_t kMenuId = 1, kAccelId = 1, kNoteDialogId = 100;

constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
constexpr FarPtr int_resource(uint16_t id) { return id; }

// ---- the program's data segment: texts from E000, state words from F000, buffers after them,
// all clear of the runtime's data, of what its start-up clears and of the stack below D8BE.

enum Text : uint16_t {
  kTextMainClass,
  kTextViewClass,
  kTextTitle,
  kTextGreeting,
  kTextSmallFace,
  kTextPicture,
  kTextFont,
  kTextFace,
  kTextRed,
  kTextGreen,
  kTextBlue,
  kTextBoxText,
  kTextBoxCaption,
  kTextSaveTitle,
  kTextDefExt,
  kTextCount
};
constexpr const char* kTexts[kTextCount] = {
    "WholeMain",  "WholeView",       "Whole Program", "Plain words in the system font",
    "Plain words in a small face",   kWholePictureFile, kWholeFontFile, kWholeFontFace,
    "Red",        "Green",           "Blue",          "The note is kept until you save it.",
    "Whole",      "Save the note",   "TXT"};
constexpr uint32_t kTextArea = 0xE000;

uint16_t text_offset(Text t) {
  uint32_t at = kTextArea;
  for (uint16_t i = 0; i < t; ++i) at += static_cast<uint32_t>(std::strlen(kTexts[i]) + 1);
  return static_cast<uint16_t>(at);
}
FarPtr text(Text t) { return vm_far(kDgroup, text_offset(t)); }
int16_t text_length(Text t) { return static_cast<int16_t>(std::strlen(kTexts[t])); }

enum Var : uint16_t {
  kVarInstance,
  kVarMain,
  kVarView,
  kVarAccel,
  kVarPalette,
  kVarFont,
  kVarBitmap,
  kVarSteps,
  kVarScroll,
  kVarNoteDone,
  kVarCount
};
constexpr uint32_t kVarArea = 0xF000;
uint16_t var(Var v) { return static_cast<uint16_t>(vm_read16(vm_far(kDgroup, kVarArea + 2u * v))); }
void set_var(Var v, uint32_t value) { vm_write16(vm_far(kDgroup, kVarArea + 2u * v), value); }

constexpr uint16_t kNoteBuffer = 0xF100;   // 64 bytes
constexpr uint16_t kItemBuffer = 0xF140;   // 32 bytes
constexpr uint16_t kPathBuffer = 0xF180;   // 64 bytes
constexpr uint16_t kOpenFileName = 0xF200; // 72 bytes
constexpr uint16_t kLogFont = 0xF260;      // 50 bytes
constexpr uint16_t kLogPalette = 0xF2A0;   // 4 + 16 x 4 bytes
constexpr uint16_t kAnimEntries = 0xF300;  // 16 x 4 bytes
constexpr uint16_t kPoints = 0xF350;       // 5 points
constexpr uint16_t kRect = 0xF380;         // 8 bytes
constexpr uint16_t kWndClass = 0xF3A0;     // 26 bytes
constexpr uint16_t kRowText = 0xF3C0;      // 16 bytes
constexpr uint32_t kDataEnd = 0xF400;
FarPtr data(uint16_t offset) { return vm_far(kDgroup, offset); }

// The colours the 16 animated entries cycle through.
constexpr uint32_t kCycle[kWholeAnimatedEntries] = {
    rgb(255, 0, 0),   rgb(255, 96, 0),  rgb(255, 192, 0), rgb(224, 255, 0), rgb(128, 255, 0), rgb(32, 255, 0),
    rgb(0, 255, 64),  rgb(0, 255, 160), rgb(0, 255, 255), rgb(0, 160, 255), rgb(0, 64, 255),  rgb(32, 0, 255),
    rgb(128, 0, 255), rgb(224, 0, 255), rgb(255, 0, 192), rgb(255, 0, 96)};

// ---- calls into Windows: the arguments pushed in the callee's order, then its adapter

template <class T>
void push_arg(T value) {
  if constexpr (sizeof(T) == 4) vm_push_far(static_cast<uint32_t>(value));
  else vm_push(static_cast<uint16_t>(value));
}

template <class R, class... P, class... A>
R win(R (&adapter)(FarPtr, P...), uint32_t site, A... args) {
  static_assert(sizeof...(P) == sizeof...(A), "one argument per parameter");
  (push_arg<P>(static_cast<P>(args)), ...);
  return adapter(site, static_cast<P>(args)...);
}

void set_result(uint32_t value) {
  vm_regs.ax = static_cast<uint16_t>(value);
  vm_regs.dx = static_cast<uint16_t>(value >> 16);
}

// ---- the log

void log_line(const std::string& line) {
  WholeProgramLog& log = whole_program_log();
  log.lines.push_back(line);
  if (log.on_line) {
    const auto hook = log.on_line;  // a copy: the hook may replace itself
    hook(line);
  }
}
std::string format(const char* fmt, unsigned a, unsigned b = 0) {
  char line[96];
  std::snprintf(line, sizeof line, fmt, a, b);
  return line;
}
std::string read_text(uint16_t offset) {
  char buffer[80] = {};
  vm_read_string(data(offset), buffer, sizeof buffer);
  return buffer;
}

// ---- the functions' records

constexpr FarPtr kMainProcAt = 0xFF000000;
constexpr FarPtr kViewProcAt = 0xFF010000;
constexpr FarPtr kNoteProcAt = 0xFF020000;
constexpr uint16_t kPaintLocals = 32;  // PAINTSTRUCT
constexpr uint16_t kMsgLocals = 18;    // MSG

constexpr FunctionRecord kWinMain = vm_make_function_record(kGameWinMainAddress, "WinMain", 10, 10, kVmFrameFarDs,
                                                            1, 1, 276, 0, {kVmSaveSi, kVmSaveDi});
constexpr FunctionRecord kSetUpMain =
    vm_make_function_record(0x10080400, "SetUpMainWindow", 2, 2, kVmFrameFarDs, 1, 1, 0, 0, {kVmSaveSi});
constexpr FunctionRecord kPaintMain =
    vm_make_function_record(0x10080600, "PaintMainWindow", 2, 2, kVmFrameFarDs, 1, 1, kPaintLocals, 0, {kVmSaveSi});
constexpr FunctionRecord kStepPalette =
    vm_make_function_record(0x10080800, "StepPalette", 2, 2, kVmFrameFarDs, 1, 1, 0, 0, {});
constexpr FunctionRecord kRunNote =
    vm_make_function_record(0x10080A00, "RunNoteDialog", 2, 2, kVmFrameFarDs, 1, 1, kMsgLocals, 0, {kVmSaveSi});
constexpr FunctionRecord kSaveNote =
    vm_make_function_record(0x10080C00, "SaveNote", 2, 2, kVmFrameFarDs, 1, 1, 0, 0, {kVmSaveSi});
constexpr FunctionRecord kMainProc = vm_make_function_record(kMainProcAt, "WholeMainProc", 10, 10, kVmFrameFarDs,
                                                             1, 1, 0, 0, {kVmSaveSi, kVmSaveDi});
constexpr FunctionRecord kViewProc = vm_make_function_record(kViewProcAt, "WholeViewProc", 10, 10, kVmFrameFarDs,
                                                             1, 1, kPaintLocals, 0, {kVmSaveSi, kVmSaveDi});
constexpr FunctionRecord kNoteProc = vm_make_function_record(kNoteProcAt, "NoteDialogProc", 10, 10, kVmFrameFarDs,
                                                             1, 1, 0, 0, {kVmSaveSi, kVmSaveDi});

// A far Pascal call of one of the program's functions of one word.
template <class Fn>
void call_far(Fn fn, uint32_t site, uint16_t word) {
  vm_push(word);
  fn(site, word);
}

FarPtr local(uint16_t bp, uint16_t below) { return vm_far(kVmDataSelector, static_cast<uint16_t>(bp - below)); }

// ---- the main window

uint32_t set_up_main_window(uint32_t ret, uint16_t hwnd) {
  const uint16_t bp = fr_enter(&kSetUpMain, ret);
  constexpr uint32_t at = 0x10080400;
  set_var(kVarMain, hwnd);
  const uint16_t instance = var(kVarInstance);

  // 16 reserved entries the timer animates.
  vm_write16(data(kLogPalette), 0x0300);
  vm_write16(data(kLogPalette + 2), kWholeAnimatedEntries);
  for (uint16_t i = 0; i < kWholeAnimatedEntries; ++i) {
    const uint32_t c = kCycle[i];
    const FarPtr e = data(static_cast<uint16_t>(kLogPalette + 4 + 4 * i));
    vm_write8(e, c & 0xFF);
    vm_write8(vm_far_add(e, 1), c >> 8 & 0xFF);
    vm_write8(vm_far_add(e, 2), c >> 16 & 0xFF);
    vm_write8(vm_far_add(e, 3), kPcReserved);
  }
  const uint16_t palette = win(CreatePalette_adapter, at + 0x10, data(kLogPalette));
  set_var(kVarPalette, palette);
  const uint16_t dc = win(GetDC_adapter, at + 0x14, hwnd);
  win(SelectPalette_adapter, at + 0x18, dc, palette, 0);
  win(RealizePalette_adapter, at + 0x1C, dc);

  // The picture, read whole from its file.
  const uint16_t file = static_cast<uint16_t>(win(_lopen_adapter, at + 0x20, text(kTextPicture), 0));
  if (file != 0xFFFF) {
    const uint16_t block = win(GlobalAlloc_adapter, at + 0x24, kGmemMoveable, 1024u);
    const FarPtr bytes = win(GlobalLock_adapter, at + 0x28, block);
    win(_lread_adapter, at + 0x2C, file, bytes, 1024);
    win(_lclose_adapter, at + 0x30, file);
    const FarPtr info = vm_far_add(bytes, 14);
    const FarPtr bits = vm_far_add(bytes, vm_read32(vm_far_add(bytes, 10)));
    set_var(kVarBitmap, win(CreateDIBitmap_adapter, at + 0x34, dc, info, uint32_t{kCbmInit}, bits, info, kDibRgbColours));
  }
  win(ReleaseDC_adapter, at + 0x38, hwnd, dc);

  // A font file of the player's, when there is one.
  if (win(AddFontResource_adapter, at + 0x3C, text(kTextFont)) > 0) {
    for (uint16_t i = 0; i < 50; ++i) vm_write8(data(static_cast<uint16_t>(kLogFont + i)), 0);
    vm_write16(data(kLogFont), 11);
    vm_write16(data(kLogFont + 8), 400);
    win(lstrcpy_adapter, at + 0x3E, data(kLogFont + 18), text(kTextFace));
    set_var(kVarFont, win(CreateFontIndirect_adapter, at + 0x40, data(kLogFont)));
  }

  const uint16_t view = win(CreateWindow_adapter, at + 0x44, text(kTextViewClass), FarPtr{0},
                            kStyleChild | kStyleVisible | kStyleBorder | kStyleVScroll, kWholeViewX, kWholeViewY,
                            kWholeViewW, kWholeViewH, hwnd, kViewId, instance, FarPtr{0});
  set_var(kVarView, view);
  win(SetScrollRange_adapter, at + 0x48, view, kSbVert, 0, kScrollMax, 0);
  win(SetTimer_adapter, at + 0x4C, hwnd, kTimerId, kTimerMs, FarPtr{0});
  fr_leave(&kSetUpMain, bp);
  return 0;
}

uint32_t paint_main_window(uint32_t ret, uint16_t hwnd) {
  const uint16_t bp = fr_enter(&kPaintMain, ret);
  constexpr uint32_t at = 0x10080600;
  const FarPtr paint = local(bp, 2 + kPaintLocals);
  const uint16_t dc = win(BeginPaint_adapter, at + 0x10, hwnd, paint);
  win(SelectPalette_adapter, at + 0x14, dc, var(kVarPalette), 0);
  win(RealizePalette_adapter, at + 0x18, dc);
  win(SetBkMode_adapter, at + 0x1C, dc, kTransparent);
  win(TextOut_adapter, at + 0x20, dc, 16, 12, text(kTextGreeting), text_length(kTextGreeting));
  if (var(kVarFont) != 0) {
    const uint16_t old = win(SelectObject_adapter, at + 0x24, dc, var(kVarFont));
    win(SetTextColor_adapter, at + 0x28, dc, rgb(0, 0, 128));
    win(TextOut_adapter, at + 0x2C, dc, 16, 36, text(kTextSmallFace), text_length(kTextSmallFace));
    win(SelectObject_adapter, at + 0x30, dc, old);
  }

  // Lines.
  const uint16_t pen = win(CreatePen_adapter, at + 0x34, 0, 1, rgb(0, 0, 128));
  const uint16_t old_pen = win(SelectObject_adapter, at + 0x38, dc, pen);
  win(MoveTo_adapter, at + 0x3C, dc, 16, 64);
  win(LineTo_adapter, at + 0x40, dc, 220, 64);
  win(LineTo_adapter, at + 0x44, dc, 220, 120);
  win(SelectObject_adapter, at + 0x48, dc, old_pen);
  win(DeleteObject_adapter, at + 0x4C, pen);

  // A polygon.
  static constexpr int16_t kShape[5][2] = {{40, 130}, {100, 84}, {160, 130}, {130, 180}, {70, 180}};
  for (uint16_t i = 0; i < 5; ++i) {
    vm_write16(data(static_cast<uint16_t>(kPoints + 4 * i)), static_cast<uint16_t>(kShape[i][0]));
    vm_write16(data(static_cast<uint16_t>(kPoints + 4 * i + 2)), static_cast<uint16_t>(kShape[i][1]));
  }
  const uint16_t red = win(CreateSolidBrush_adapter, at + 0x50, rgb(255, 0, 0));
  const uint16_t old_brush = win(SelectObject_adapter, at + 0x54, dc, red);
  win(Polygon_adapter, at + 0x58, dc, data(kPoints), 5);
  win(SelectObject_adapter, at + 0x5C, dc, old_brush);
  win(DeleteObject_adapter, at + 0x60, red);

  // The picture.
  if (var(kVarBitmap) != 0) {
    const uint16_t memory = win(CreateCompatibleDC_adapter, at + 0x64, dc);
    const uint16_t old_bitmap = win(SelectObject_adapter, at + 0x68, memory, var(kVarBitmap));
    win(BitBlt_adapter, at + 0x6C, dc, 240, 90, 16, 16, memory, 0, 0, kSrcCopy);
    win(SelectObject_adapter, at + 0x70, memory, old_bitmap);
    win(DeleteDC_adapter, at + 0x74, memory);
  }

  // The swatches of the animated entries.
  for (uint16_t i = 0; i < kWholeAnimatedEntries; ++i) {
    const int16_t x = static_cast<int16_t>(kWholeSwatchX + i * (kWholeSwatchSize + 2));
    vm_write16(data(kRect), static_cast<uint16_t>(x));
    vm_write16(data(kRect + 2), static_cast<uint16_t>(kWholeSwatchY));
    vm_write16(data(kRect + 4), static_cast<uint16_t>(x + kWholeSwatchSize));
    vm_write16(data(kRect + 6), static_cast<uint16_t>(kWholeSwatchY + kWholeSwatchSize));
    const uint16_t brush = win(CreateSolidBrush_adapter, at + 0x78, 0x01000000u | i);
    win(FillRect_adapter, at + 0x7C, dc, data(kRect), brush);
    win(DeleteObject_adapter, at + 0x80, brush);
  }
  win(EndPaint_adapter, at + 0x84, hwnd, paint);
  fr_leave(&kPaintMain, bp);
  return 0;
}

uint32_t step_palette(uint32_t ret, uint16_t hwnd) {
  const uint16_t bp = fr_enter(&kStepPalette, ret);
  constexpr uint32_t at = 0x10080800;
  const uint16_t step = static_cast<uint16_t>(var(kVarSteps) + 1);
  set_var(kVarSteps, step);
  for (uint16_t i = 0; i < kWholeAnimatedEntries; ++i) {
    const uint32_t c = kCycle[(i + step) % kWholeAnimatedEntries];
    const FarPtr e = data(static_cast<uint16_t>(kAnimEntries + 4 * i));
    vm_write8(e, c & 0xFF);
    vm_write8(vm_far_add(e, 1), c >> 8 & 0xFF);
    vm_write8(vm_far_add(e, 2), c >> 16 & 0xFF);
    vm_write8(vm_far_add(e, 3), kPcReserved);
  }
  win(AnimatePalette_adapter, at + 0x10, var(kVarPalette), 0, kWholeAnimatedEntries, data(kAnimEntries));
  if (step == kWholePaletteSteps) {
    win(KillTimer_adapter, at + 0x14, hwnd, kTimerId);
    log_line(format("palette %u steps", step));
  }
  fr_leave(&kStepPalette, bp);
  return 0;
}

// The note dialog, modal as the game runs its own: the owner disabled, a loop over the queue
// with the dialog manager's keys, the owner enabled again before the dialog goes.
uint32_t run_note_dialog(uint32_t ret, uint16_t owner) {
  const uint16_t bp = fr_enter(&kRunNote, ret);
  constexpr uint32_t at = 0x10080A00;
  const FarPtr msg = local(bp, 2 + kMsgLocals);
  const uint16_t instance = var(kVarInstance);
  set_var(kVarNoteDone, 0);
  const FarPtr proc = win(MakeProcInstance_adapter, at + 0x10, kNoteProcAt, instance);
  const uint16_t dialog = win(CreateDialog_adapter, at + 0x14, instance, int_resource(kNoteDialogId), owner, proc);
  win(EnableWindow_adapter, at + 0x18, owner, 0);
  while (var(kVarNoteDone) == 0) {
    vm_statement(at + 0x1C);
    if (win(PeekMessage_adapter, at + 0x20, msg, 0, 0, 0, kPmRemove) == 0) continue;
    if (vm_read16(vm_far_add(msg, 2)) == kMsgQuit) break;
    if (win(IsDialogMessage_adapter, at + 0x24, dialog, msg) == 0) {
      win(TranslateMessage_adapter, at + 0x28, msg);
      win(DispatchMessage_adapter, at + 0x2C, msg);
    }
  }
  win(EnableWindow_adapter, at + 0x30, owner, 1);
  win(DestroyWindow_adapter, at + 0x34, dialog);
  win(FreeProcInstance_adapter, at + 0x38, proc);
  log_line("note closed");
  fr_leave(&kRunNote, bp);
  return 0;
}

uint32_t save_note(uint32_t ret, uint16_t owner) {
  const uint16_t bp = fr_enter(&kSaveNote, ret);
  constexpr uint32_t at = 0x10080C00;
  const FarPtr ofn = data(kOpenFileName);
  for (uint16_t i = 0; i < 72; ++i) vm_write8(vm_far_add(ofn, i), 0);
  vm_write8(data(kPathBuffer), 0);
  vm_write32(ofn, 72);
  vm_write16(vm_far_add(ofn, 4), owner);
  vm_write32(vm_far_add(ofn, 24), data(kPathBuffer));
  vm_write32(vm_far_add(ofn, 28), 64);
  vm_write32(vm_far_add(ofn, 44), text(kTextSaveTitle));
  vm_write32(vm_far_add(ofn, 48), kOfnOverwritePrompt);
  vm_write32(vm_far_add(ofn, 56), text(kTextDefExt));
  if (win(GetSaveFileName_adapter, at + 0x10, ofn) == 0) {
    log_line("save cancelled");
  } else {
    const int16_t file = win(_lcreat_adapter, at + 0x14, data(kPathBuffer), 0);
    const int16_t length = win(lstrlen_adapter, at + 0x18, data(kNoteBuffer));
    const uint16_t written = win(_lwrite_adapter, at + 0x1C, file, data(kNoteBuffer), length);
    win(_lclose_adapter, at + 0x20, file);
    log_line("saved " + read_text(kPathBuffer) + format(" %u", written));
  }
  fr_leave(&kSaveNote, bp);
  return 0;
}

uint32_t main_proc(uint32_t ret, uint16_t hwnd, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  const uint16_t bp = fr_enter(&kMainProc, ret);
  constexpr uint32_t at = 0x10081000;
  uint32_t result = 0;
  switch (msg) {
    case kMsgCreate:
      log_line("main CREATE");
      call_far(set_up_main_window, at + 0x10, hwnd);
      break;
    case kMsgPaint:
      log_line("main PAINT");
      call_far(paint_main_window, at + 0x14, hwnd);
      break;
    case kMsgTimer:
      log_line(format("main TIMER %u", wparam));
      call_far(step_palette, at + 0x18, hwnd);
      break;
    case kMsgCommand:
      log_line(format("main COMMAND %u %u", wparam, lparam >> 16));
      if (wparam == kWholeCmdNote) {
        call_far(run_note_dialog, at + 0x1C, hwnd);
      } else if (wparam == kWholeCmdInfo) {
        const int16_t answer = win(MessageBox_adapter, at + 0x20, hwnd, text(kTextBoxText), text(kTextBoxCaption),
                                   kMbOkCancel);
        log_line(format("box %u", static_cast<uint16_t>(answer)));
      } else if (wparam == kWholeCmdSave) {
        call_far(save_note, at + 0x24, hwnd);
      } else if (wparam == kWholeCmdExit) {
        win(DestroyWindow_adapter, at + 0x28, hwnd);
      }
      break;
    case kMsgClose:
      // The system menu's Close or the host's quit request: the default handling destroys the window.
      log_line("main CLOSE");
      result = win(DefWindowProc_adapter, at + 0x34, hwnd, msg, wparam, lparam);
      break;
    case kMsgDestroy:
      log_line("main DESTROY");
      win(PostQuitMessage_adapter, at + 0x2C, static_cast<int16_t>(kWholeExitCode));
      break;
    default:
      result = win(DefWindowProc_adapter, at + 0x30, hwnd, msg, wparam, lparam);
      break;
  }
  set_result(result);
  fr_leave(&kMainProc, bp);
  return result;
}

// ---- the child view: rows of text scrolled by its scroll bar

uint32_t view_proc(uint32_t ret, uint16_t hwnd, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  const uint16_t bp = fr_enter(&kViewProc, ret);
  constexpr uint32_t at = 0x10081200;
  uint32_t result = 0;
  switch (msg) {
    case kMsgCreate: {
      log_line("view CREATE");
      // Where the view lies on the screen, for a player who must click its scroll bar.
      win(GetWindowRect_adapter, at + 0x2C, hwnd, data(kRect));
      char line[64];
      std::snprintf(line, sizeof line, "view at %d %d %d %d", static_cast<int16_t>(vm_read16(data(kRect))),
                    static_cast<int16_t>(vm_read16(data(kRect + 2))), static_cast<int16_t>(vm_read16(data(kRect + 4))),
                    static_cast<int16_t>(vm_read16(data(kRect + 6))));
      log_line(line);
      break;
    }
    case kMsgPaint: {
      const uint16_t top = var(kVarScroll);
      log_line(format("view PAINT %u", top));
      const FarPtr paint = local(bp, 2 + kPaintLocals);
      const uint16_t dc = win(BeginPaint_adapter, at + 0x10, hwnd, paint);
      win(SetBkMode_adapter, at + 0x14, dc, kTransparent);
      for (uint16_t i = 0; i < kViewRows; ++i) {
        const char row[] = {'R', 'o', 'w', ' ', static_cast<char>('A' + top + i), 0};
        vm_write_bytes(data(kRowText), row, sizeof row);
        win(TextOut_adapter, at + 0x18, dc, 6, static_cast<int16_t>(2 + 16 * i), data(kRowText), 5);
      }
      win(EndPaint_adapter, at + 0x1C, hwnd, paint);
      break;
    }
    case kMsgVScroll: {
      log_line(format("view VSCROLL %u", wparam));
      uint16_t top = var(kVarScroll);
      if (wparam == kSbLineDown && top < kScrollMax) ++top;
      else if (wparam == kSbLineUp && top > 0) --top;
      else break;
      set_var(kVarScroll, top);
      win(SetScrollPos_adapter, at + 0x20, hwnd, kSbVert, top, 1);
      win(InvalidateRect_adapter, at + 0x24, hwnd, FarPtr{0}, 1);
      break;
    }
    default: result = win(DefWindowProc_adapter, at + 0x28, hwnd, msg, wparam, lparam); break;
  }
  set_result(result);
  fr_leave(&kViewProc, bp);
  return result;
}

// ---- the note dialog's procedure

uint32_t note_proc(uint32_t ret, uint16_t dialog, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  const uint16_t bp = fr_enter(&kNoteProc, ret);
  constexpr uint32_t at = 0x10081400;
  uint32_t result = 0;
  if (msg == kMsgInitDialog) {
    log_line("note INITDIALOG");
    for (Text t : {kTextRed, kTextGreen, kTextBlue})
      win(SendDlgItemMessage_adapter, at + 0x10, dialog, kWholeNoteList, kLbAddString, 0, text(t));
    result = 1;  // the focus goes to the first tab stop, the edit control
  } else if (msg == kMsgCommand) {
    log_line(format("note COMMAND %u %x", wparam, lparam >> 16));
    if (wparam == kIdOk) {
      const uint16_t edit = win(GetDlgItem_adapter, at + 0x14, dialog, kWholeNoteEdit);
      win(GetWindowText_adapter, at + 0x18, edit, data(kNoteBuffer), 64);
      const uint32_t item = win(SendDlgItemMessage_adapter, at + 0x1C, dialog, kWholeNoteList, kLbGetCurSel, 0, 0u);
      vm_write8(data(kItemBuffer), 0);
      if (static_cast<uint16_t>(item) != 0xFFFF)
        win(SendDlgItemMessage_adapter, at + 0x20, dialog, kWholeNoteList, kLbGetText, item, data(kItemBuffer));
      log_line("note \"" + read_text(kNoteBuffer) + "\" " + read_text(kItemBuffer));
      set_var(kVarNoteDone, 1);
    } else if (wparam == kIdCancel) {
      log_line("note cancelled");
      set_var(kVarNoteDone, 2);
    }
    result = 1;
  }
  set_result(result);
  fr_leave(&kNoteProc, bp);
  return result;
}

// ---- WinMain

void register_class(uint32_t site, FarPtr proc, uint16_t brush, FarPtr menu, Text name) {
  const FarPtr wc = data(kWndClass);
  for (uint16_t i = 0; i < 26; ++i) vm_write8(vm_far_add(wc, i), 0);
  vm_write32(vm_far_add(wc, 2), proc);
  vm_write16(vm_far_add(wc, 10), var(kVarInstance));
  vm_write16(vm_far_add(wc, 14), win(LoadCursor_adapter, site, uint16_t{0}, FarPtr{kIdcArrow}));
  vm_write16(vm_far_add(wc, 16), win(GetStockObject_adapter, site + 2, brush));
  vm_write32(vm_far_add(wc, 18), menu);
  vm_write32(vm_far_add(wc, 22), text(name));
  win(RegisterClass_adapter, site + 4, wc);
}

uint32_t win_main(uint32_t ret, uint16_t instance, uint16_t, FarPtr, uint16_t show) {
  const uint16_t bp = fr_enter(&kWinMain, ret);
  constexpr uint32_t at = 0x10080000;
  set_var(kVarInstance, instance);
  register_class(at + 0x10, kMainProcAt, kWhiteBrush, int_resource(kMenuId), kTextMainClass);
  register_class(at + 0x20, kViewProcAt, kLightGreyBrush, FarPtr{0}, kTextViewClass);
  set_var(kVarAccel, win(LoadAccelerators_adapter, at + 0x30, instance, int_resource(kAccelId)));
  const uint16_t main = win(CreateWindow_adapter, at + 0x34, text(kTextMainClass), text(kTextTitle),
                            kStyleOverlappedWindow | kStyleVisible, 0, 0, 640, 480, 0, 0, instance, FarPtr{0});
  win(ShowWindow_adapter, at + 0x38, main, show);
  win(UpdateWindow_adapter, at + 0x3C, main);

  const FarPtr msg = local(bp, 2 + 18);
  for (;;) {
    vm_statement(at + 0x40);
    if (win(PeekMessage_adapter, at + 0x44, msg, 0, 0, 0, kPmRemove) == 0) continue;
    if (vm_read16(vm_far_add(msg, 2)) == kMsgQuit) break;
    if (win(TranslateAccelerator_adapter, at + 0x48, main, var(kVarAccel), msg) != 0) continue;
    win(TranslateMessage_adapter, at + 0x4C, msg);
    win(DispatchMessage_adapter, at + 0x50, msg);
  }
  const uint16_t code = static_cast<uint16_t>(vm_read16(vm_far_add(msg, 4)));
  log_line(format("quit %u", code));
  set_result(code);
  fr_leave(&kWinMain, bp);
  return code;
}

}  // namespace

WholeProgramLog& whole_program_log() {
  static WholeProgramLog log;
  return log;
}

std::vector<uint8_t> whole_program_image() {
  NeWriter writer;
  writer.module_name = "WHOLE";
  // Segments numbered as the game's, so that DGROUP gets its selector 0x1420 and the table of
  // the static colours its own; the others are code.
  const auto number_of = [](uint16_t selector) { return static_cast<uint16_t>((selector - 0x1000) / 8 + 1); };
  std::vector<uint8_t> colours(kStaticColoursOffset + 80u, 0);
  for (uint32_t i = 0; i < 20; ++i) std::memcpy(&colours[kStaticColoursOffset + 4 * i], kStaticColours[i], 3);
  for (uint16_t n = 1; n < number_of(kDgroup); ++n) {
    if (n == number_of(kStaticColoursSelector)) writer.add_segment(NeWriterSegment{colours, 0x0001, 0x1000, {}});
    else writer.add_segment(NeWriterSegment{{0xCB}, 0, 16, {}});
  }
  DgroupBuilder dgroup;
  dgroup.runtime_part_one().runtime_files().runtime_streams().runtime_time().runtime_startup();
  dgroup.region("whole program texts", kTextArea, text_offset(kTextCount) - kTextArea);
  for (uint16_t t = 0; t < kTextCount; ++t) dgroup.put_string(text_offset(static_cast<Text>(t)), kTexts[t]);
  dgroup.region("whole program state", kVarArea, kDataEnd - kVarArea);
  writer.auto_data_segment = writer.add_segment(NeWriterSegment{dgroup.image(), 0x0001, 0, {}});

  writer.add_resource(NeWriterId::of(4), NeWriterId::of(kMenuId),
                      ne_menu_resource({NeMenuItem(0, 0, "&File",
                                                   {NeMenuItem(0, kWholeCmdNote, "&Note..."),
                                                    NeMenuItem(0, kWholeCmdSave, "&Save As..."),
                                                    NeMenuItem(0, 0, ""), NeMenuItem(0, kWholeCmdExit, "E&xit")}),
                                        NeMenuItem(0, 0, "&Help", {NeMenuItem(0, kWholeCmdInfo, "&Info\tF5")})}));
  writer.add_resource(NeWriterId::of(9), NeWriterId::of(kAccelId),
                      ne_accelerators({NeAccel{0x01, 0x74, kWholeCmdInfo}}));  // F5, a virtual key

  Win16DialogTemplate note;
  note.style = kStylePopup | kStyleVisible | kStyleCaption | kStyleSysMenu | kStyleModalFrame;
  note.x = 20, note.y = 20, note.cx = 160, note.cy = 100;
  note.caption = DialogText::of("Note");
  note.items = {
      DialogItem{8, 8, 60, 10, 0xFFFF, kStyleChild | kStyleVisible, 0x82, {}, DialogText::of("Note:"), {}},
      DialogItem{8, 20, 90, 12, kWholeNoteEdit, kStyleChild | kStyleVisible | kStyleBorder | kStyleTabStop,
                 0x81, {}, DialogText::of(""), {}},
      DialogItem{8, 38, 90, 40, kWholeNoteList,
                 kStyleChild | kStyleVisible | kStyleBorder | kStyleTabStop | kStyleVScroll | 0x0001, 0x83, {},
                 DialogText::of(""), {}},
      DialogItem{110, 20, 40, 14, kIdOk, kStyleChild | kStyleVisible | kStyleTabStop | 0x01, 0x80, {},
                 DialogText::of("OK"), {}},
      DialogItem{110, 40, 40, 14, kIdCancel, kStyleChild | kStyleVisible | kStyleTabStop, 0x80, {},
                 DialogText::of("Cancel"), {}},
  };
  add_dialog(writer, NeWriterId::of(kNoteDialogId), note);
  std::vector<uint8_t> image = writer.build();
  image.resize(kIntakeWindowsExeSize, 0);  // start-up takes only a qor.exe of the pinned size
  return image;
}

std::vector<uint8_t> whole_program_picture() {
  constexpr uint32_t kColours = 16, kSide = 16;
  constexpr uint32_t kBitsAt = 14 + 40 + 4 * kColours;
  std::vector<uint8_t> out(kBitsAt + kSide * kSide, 0);
  out[0] = 'B', out[1] = 'M';
  ne_put32(out, 2, static_cast<uint32_t>(out.size()));
  ne_put32(out, 10, kBitsAt);
  ne_put32(out, 14, 40);
  ne_put32(out, 18, kSide);
  ne_put32(out, 22, kSide);
  ne_put16(out, 26, 1);
  ne_put16(out, 28, 8);
  ne_put32(out, 46, kColours);
  // The 16 colours of the standard VGA set, which the static colours hold exactly.
  static constexpr uint32_t kVga[kColours] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                              0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                              0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (uint32_t i = 0; i < kColours; ++i) {
    out[54 + 4 * i] = static_cast<uint8_t>(kVga[i]);  // blue, green, red, 0
    out[55 + 4 * i] = static_cast<uint8_t>(kVga[i] >> 8);
    out[56 + 4 * i] = static_cast<uint8_t>(kVga[i] >> 16);
  }
  // Diagonal bands of every colour.
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) out[kBitsAt + y * kSide + x] = static_cast<uint8_t>((x + y) % kColours);
  }
  return out;
}

void whole_program_install() {
  vm_register_far_code(kMainProcAt, kVmClassWindowProc, 10, kMainProc.name, {.window_proc = &main_proc});
  vm_register_far_code(kViewProcAt, kVmClassWindowProc, 10, kViewProc.name, {.window_proc = &view_proc});
  vm_register_far_code(kNoteProcAt, kVmClassDialogProc, 10, kNoteProc.name, {.dialog_proc = &note_proc});
  game_routines.win_main = &win_main;
}
