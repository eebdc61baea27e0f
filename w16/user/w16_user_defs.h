// The Win16 numbers the window manager speaks: message numbers, window and class style bits and
// hit-test codes, as the 16-bit program uses them.
#pragma once
#include <cstdint>

// Messages.
inline constexpr uint16_t kWmCreate = 0x0001;
inline constexpr uint16_t kWmDestroy = 0x0002;
inline constexpr uint16_t kWmMove = 0x0003;
// wParam carries one of the kSize values below and lParam the new client size, width in the low
// word and height in the high word.
inline constexpr uint16_t kWmSize = 0x0005;
inline constexpr uint16_t kWmActivate = 0x0006;
inline constexpr uint16_t kWmSetFocus = 0x0007;
inline constexpr uint16_t kWmKillFocus = 0x0008;
inline constexpr uint16_t kWmEnable = 0x000A;
inline constexpr uint16_t kWmSetText = 0x000C;
inline constexpr uint16_t kWmGetText = 0x000D;
inline constexpr uint16_t kWmGetTextLength = 0x000E;
inline constexpr uint16_t kWmPaint = 0x000F;
inline constexpr uint16_t kWmClose = 0x0010;
inline constexpr uint16_t kWmQueryEndSession = 0x0011;
// Belongs to no window: it ends the message loop, because GetMessage answers zero for it, and so
// it is not dispatched to a procedure.
inline constexpr uint16_t kWmQuit = 0x0012;
inline constexpr uint16_t kWmQueryOpen = 0x0013;
inline constexpr uint16_t kWmEraseBkgnd = 0x0014;
inline constexpr uint16_t kWmShowWindow = 0x0018;
// Win16 has this single colour message for the control kinds; the high word of lParam tells which
// kind asks.
inline constexpr uint16_t kWmCtlColor = 0x0019;
inline constexpr uint16_t kWmActivateApp = 0x001C;
inline constexpr uint16_t kWmSetCursor = 0x0020;
inline constexpr uint16_t kWmMouseActivate = 0x0021;
inline constexpr uint16_t kWmGetMinMaxInfo = 0x0024;
inline constexpr uint16_t kWmSetFont = 0x0030;
inline constexpr uint16_t kWmGetFont = 0x0031;
// Comes before WM_CREATE, as its partner WM_NCDESTROY comes after WM_DESTROY, so the non-client
// pair encloses the other.
inline constexpr uint16_t kWmNcCreate = 0x0081;
inline constexpr uint16_t kWmNcDestroy = 0x0082;
inline constexpr uint16_t kWmNcCalcSize = 0x0083;
inline constexpr uint16_t kWmNcHitTest = 0x0084;
inline constexpr uint16_t kWmNcPaint = 0x0085;
inline constexpr uint16_t kWmNcActivate = 0x0086;
// The non-client mouse numbers lie 0x0160 below their client partners: 0x00A1 + 0x0160 = 0x0201,
// the left button down, and 0x00A3 + 0x0160 = 0x0203, its double click.
inline constexpr uint16_t kWmNcMouseMove = 0x00A0;
inline constexpr uint16_t kWmNcLButtonDown = 0x00A1;
inline constexpr uint16_t kWmNcLButtonDblClk = 0x00A3;
inline constexpr uint16_t kWmKeyDown = 0x0100;
inline constexpr uint16_t kWmKeyUp = 0x0101;
inline constexpr uint16_t kWmChar = 0x0102;
// Each system key message is its plain one plus 4: 0x0100 becomes 0x0104 and 0x0102 becomes
// 0x0106.
inline constexpr uint16_t kWmSysKeyDown = 0x0104;
inline constexpr uint16_t kWmSysKeyUp = 0x0105;
inline constexpr uint16_t kWmSysChar = 0x0106;
inline constexpr uint16_t kWmSysCommand = 0x0112;
inline constexpr uint16_t kWmTimer = 0x0113;
inline constexpr uint16_t kWmMouseMove = 0x0200;
// Each button takes three numbers in the order down, up, double click: left from 0x0201, right
// from 0x0204, middle from 0x0207.
inline constexpr uint16_t kWmLButtonDown = 0x0201;
inline constexpr uint16_t kWmLButtonUp = 0x0202;
inline constexpr uint16_t kWmLButtonDblClk = 0x0203;
inline constexpr uint16_t kWmRButtonDown = 0x0204;
inline constexpr uint16_t kWmRButtonUp = 0x0205;
inline constexpr uint16_t kWmRButtonDblClk = 0x0206;
inline constexpr uint16_t kWmMButtonDown = 0x0207;
inline constexpr uint16_t kWmMButtonUp = 0x0208;
inline constexpr uint16_t kWmMButtonDblClk = 0x0209;
inline constexpr uint16_t kWmParentNotify = 0x0210;
inline constexpr uint16_t kWmQueryNewPalette = 0x030F;
// wParam names the window that changed the palette; a receiver that finds itself there must not
// realise its palette again, or the message would go round without end.
inline constexpr uint16_t kWmPaletteChanged = 0x0311;

// Window styles.
inline constexpr uint32_t kWsPopup = 0x80000000u;
inline constexpr uint32_t kWsChild = 0x40000000u;
inline constexpr uint32_t kWsMinimize = 0x20000000u;
inline constexpr uint32_t kWsVisible = 0x10000000u;
// The window record has disabled and visible bytes beside these style bits. EnableWindow changes
// byte and bit together, but SetWindowLong writes the bits alone, so the two can differ.
inline constexpr uint32_t kWsDisabled = 0x08000000u;
// Counts for windows below the top level only; the visible region cuts the siblings above a
// top-level window with or without it.
inline constexpr uint32_t kWsClipSiblings = 0x04000000u;
inline constexpr uint32_t kWsClipChildren = 0x02000000u;
inline constexpr uint32_t kWsMaximize = 0x01000000u;
// Two bits, border and dialog frame: 0x00800000 | 0x00400000. A caption test must compare with the
// whole mask, since a plain border alone already makes the masked value nonzero.
inline constexpr uint32_t kWsCaption = 0x00C00000u;
inline constexpr uint32_t kWsBorder = 0x00800000u;
inline constexpr uint32_t kWsDlgFrame = 0x00400000u;
inline constexpr uint32_t kWsVScroll = 0x00200000u;
inline constexpr uint32_t kWsHScroll = 0x00100000u;
inline constexpr uint32_t kWsSysMenu = 0x00080000u;
inline constexpr uint32_t kWsThickFrame = 0x00040000u;
// On controls in a dialog the same two bits mean WS_GROUP and WS_TABSTOP, so they speak of boxes
// only for a window with a caption.
inline constexpr uint32_t kWsMinimizeBox = 0x00020000u;
inline constexpr uint32_t kWsMaximizeBox = 0x00010000u;
// The sum of caption 0x00C0, system menu 0x0008, thick frame 0x0004 and the two boxes 0x0002 and
// 0x0001, in the high word: 0x00CF.
inline constexpr uint32_t kWsOverlappedWindow = 0x00CF0000u;
inline constexpr uint32_t kWsExDlgModalFrame = 0x0001u;
inline constexpr uint32_t kWsExNoParentNotify = 0x0004u;

// Class styles.
inline constexpr uint16_t kCsDblClks = 0x0008;
inline constexpr uint16_t kCsOwnDc = 0x0020;

// The cast makes this -32768, the value a 16-bit argument of 0x8000 has. An uncast 0x8000 is the
// int 32768, which no int16_t ever equals.
inline constexpr int16_t kCwUseDefault = static_cast<int16_t>(0x8000);

// Show commands.
inline constexpr int16_t kSwHide = 0;
inline constexpr int16_t kSwShowNormal = 1;
inline constexpr int16_t kSwShowMinimized = 2;
inline constexpr int16_t kSwShowMaximized = 3;
inline constexpr int16_t kSwShowNoActivate = 4;
inline constexpr int16_t kSwShow = 5;
inline constexpr int16_t kSwMinimize = 6;
inline constexpr int16_t kSwShowMinNoActive = 7;
inline constexpr int16_t kSwShowNa = 8;
inline constexpr int16_t kSwRestore = 9;

// WM_SIZE types.
inline constexpr uint16_t kSizeRestored = 0;
inline constexpr uint16_t kSizeMinimized = 1;
inline constexpr uint16_t kSizeMaximized = 2;

// GetWindowWord and SetWindowLong indexes.
inline constexpr int16_t kGwwHInstance = -6;
// Negative indexes name fields of the window; indexes from 0 up are byte offsets into its extra
// bytes, so the two ranges cannot meet.
inline constexpr int16_t kGwwHwndParent = -8;
inline constexpr int16_t kGwwId = -12;
inline constexpr int16_t kGwlWndProc = -4;
inline constexpr int16_t kGwlStyle = -16;
inline constexpr int16_t kGwlExStyle = -20;

// WM_ACTIVATE states and WM_MOUSEACTIVATE answers.
inline constexpr uint16_t kWaInactive = 0;
inline constexpr uint16_t kWaActive = 1;
inline constexpr uint32_t kMaActivate = 1;

// Hit-test codes.
inline constexpr int16_t kHtError = -2;
inline constexpr int16_t kHtNowhere = 0;
inline constexpr int16_t kHtClient = 1;
inline constexpr int16_t kHtCaption = 2;
inline constexpr int16_t kHtSysMenu = 3;
inline constexpr int16_t kHtGrowBox = 4;
inline constexpr int16_t kHtMenu = 5;
inline constexpr int16_t kHtHScroll = 6;
inline constexpr int16_t kHtVScroll = 7;
inline constexpr int16_t kHtReduce = 8;
inline constexpr int16_t kHtZoom = 9;
// The eight sizing edges and corners run without a gap from 10 to 17, so one range test finds
// them; the plain border, 18, stays outside.
inline constexpr int16_t kHtLeft = 10;
inline constexpr int16_t kHtRight = 11;
inline constexpr int16_t kHtTop = 12;
inline constexpr int16_t kHtTopLeft = 13;
inline constexpr int16_t kHtTopRight = 14;
inline constexpr int16_t kHtBottom = 15;
inline constexpr int16_t kHtBottomLeft = 16;
inline constexpr int16_t kHtBottomRight = 17;
inline constexpr int16_t kHtBorder = 18;

// System commands.
inline constexpr uint16_t kScSize = 0xF000;
// Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so mask with 0xFFF0 before
// comparing: 0xF012 gives 0xF010.
inline constexpr uint16_t kScMove = 0xF010;
inline constexpr uint16_t kScMaximize = 0xF030;
inline constexpr uint16_t kScClose = 0xF060;
inline constexpr uint16_t kScVScroll = 0xF070;
inline constexpr uint16_t kScHScroll = 0xF080;
inline constexpr uint16_t kScMouseMenu = 0xF090;
inline constexpr uint16_t kScRestore = 0xF120;

// Virtual keys.
inline constexpr uint16_t kVkLButton = 0x01;
inline constexpr uint16_t kVkRButton = 0x02;
inline constexpr uint16_t kVkTab = 0x09;
inline constexpr uint16_t kVkReturn = 0x0D;
inline constexpr uint16_t kVkShift = 0x10;
inline constexpr uint16_t kVkControl = 0x11;
// The Alt key.
inline constexpr uint16_t kVkMenu = 0x12;
inline constexpr uint16_t kVkEscape = 0x1B;
inline constexpr uint16_t kVkSpace = 0x20;
inline constexpr uint16_t kVkPrior = 0x21;
inline constexpr uint16_t kVkNext = 0x22;
inline constexpr uint16_t kVkEnd = 0x23;
inline constexpr uint16_t kVkHome = 0x24;
inline constexpr uint16_t kVkLeft = 0x25;
inline constexpr uint16_t kVkUp = 0x26;
inline constexpr uint16_t kVkRight = 0x27;
inline constexpr uint16_t kVkDown = 0x28;
inline constexpr uint16_t kVkDelete = 0x2E;
// Function keys count from 0x70 for F1: F4 is 0x70 + 3 and F10 is 0x70 + 9.
inline constexpr uint16_t kVkF4 = 0x73;
inline constexpr uint16_t kVkF10 = 0x79;
inline constexpr uint16_t kVkNumLock = 0x90;
