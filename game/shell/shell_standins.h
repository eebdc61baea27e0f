// STAND-IN(game): the dialog unit conversion of segment 1098 that the toolbox's GetDItem calls and
// the game dialogs' class procedure, until the GR dialogs arrive. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// STAND-IN(game): pixels to dialog units with GetDialogBaseUnits (x x 4 / base x, y x 8 / base y,
// signed 16-bit arithmetic); source and destination may be the same rectangle.
uint32_t PixelsToDialogUnits(uint32_t ret, FarPtr source, FarPtr destination);

// STAND-IN(game): the "QORDIALOG" class's procedure (callee pops): DefDlgProc.
uint32_t QorDialogProc(uint32_t ret, uint16_t dialog, uint16_t msg, uint16_t wparam, uint32_t lparam);
// The shell's dialog procedure into the call-through table's slot.
void shell_install_dialog_procs();
