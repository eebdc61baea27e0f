// The dialog manager: the "#32770" procedure and DefDlgProc (the dialog procedure first, then the
// default handling), focus memory, tab and group order, IsDialogMessage's keys, and the window
// manager's services: focus after disabling, focus on activation, characters sent to a dialog.
#pragma once
#include <cstdint>

#include "w16/user/w16_control.h"  // WM_COMMAND, WM_GETDLGCODE

// Dialog messages, codes and styles.
inline constexpr uint16_t kW16WmInitDialog = 0x0110;
inline constexpr uint16_t kW16WmNextDlgCtl = 0x0028;
inline constexpr uint16_t kW16WmVKeyToItem = 0x002E;
inline constexpr uint16_t kW16WmCharToItem = 0x002F;
inline constexpr uint16_t kW16WmQueryDragIcon = 0x0037;
inline constexpr uint16_t kW16WmCompareItem = 0x0039;
inline constexpr uint16_t kW16DmGetDefId = 0x0400;
inline constexpr uint16_t kW16DmSetDefId = 0x0401;
inline constexpr uint16_t kW16DcHasDefId = 0x534B;
inline constexpr uint16_t kW16IdOk = 1;
inline constexpr uint16_t kW16IdCancel = 2;
inline constexpr uint16_t kW16CtlColorDlg = 4;
inline constexpr uint32_t kW16DlgcWantArrows = 0x01;
inline constexpr uint32_t kW16DlgcWantTab = 0x02;
inline constexpr uint32_t kW16DlgcWantAllKeys = 0x04;
// The push-button bits alone, without DLGC_BUTTON that every button's code carries.
inline constexpr uint32_t kW16DlgcDefPushBit = 0x10;
inline constexpr uint32_t kW16DlgcUndefPushBit = 0x20;
inline constexpr uint32_t kW16WsGroup = 0x00020000u;
inline constexpr uint32_t kW16WsTabStop = 0x00010000u;
inline constexpr int32_t kW16DwlMsgResult = 0;
inline constexpr int32_t kW16DwlDlgProc = 4;
inline constexpr int32_t kW16DialogChildMax = 64;  // later children are invisible to the searches
inline constexpr const char* kW16DialogProcNotPopped = "dialog procedure did not pop its 10 argument bytes";

// The built-in procedure of "#32770"; the same as DefDlgProc.
uint32_t w16_dialog_class_proc(uint16_t dialog, uint16_t msg, uint16_t wparam, uint32_t lparam);
uint32_t w16_dialog_default(uint16_t dialog, uint16_t msg, uint16_t wparam, uint32_t lparam);
// Calls a dialog procedure (class 7) and stops the run when it did not pop its 10 bytes.
uint32_t w16_call_dialog_proc(uint32_t proc, uint16_t dialog, uint16_t msg, uint16_t wparam, uint32_t lparam);

// Visible (own flag) and without WS_DISABLED.
int32_t w16_window_usable(uint16_t window);
// The next tab stop from a child (0: from none), backward with previous; 0 when none.
uint16_t w16_next_tab_item(uint16_t dialog, uint16_t from, int32_t previous);
// The next usable window of from's group, wrapping; 0 when none.
uint16_t w16_next_group_item(uint16_t dialog, uint16_t from, int32_t previous);
// The dialog's child that is the window or contains it, else 0.
uint16_t w16_dialog_child_of(uint16_t dialog, uint16_t window);

void w16_dialog_save_focus(uint16_t dialog);
void w16_dialog_restore_focus(uint16_t dialog);
// The saved focus while it still lies inside the dialog, else 0 (also for a window that is not
// a dialog).
uint16_t w16_dialog_saved_focus(uint16_t dialog);
// SetFocus of the window while the dialog is visible, else the window becomes the saved focus.
void w16_dialog_set_focus(uint16_t dialog, uint16_t window);
// The window that takes the focus when the focused window is disabled, or 0.
uint16_t w16_dialog_focus_after_disable(uint16_t window);
// 1 for a living top-level dialog, usable, without an IDCANCEL item.
int32_t w16_dialog_takes_char(uint16_t dialog);
// WM_CHAR posted for such a dialog: the queue's answer; 1 when nothing was posted.
int32_t w16_dialog_post_char(uint16_t dialog, uint16_t character, uint32_t lparam);
