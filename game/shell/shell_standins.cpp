// STAND-IN(game): PixelsToDialogUnits and QorDialogProc until the GR dialogs' segment brings them with
// their rows.
#include "game/shell/shell_standins.h"

#include "game/game_globals.h"
#include "game/game_routines.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_arith.h"
#include "w16/w16_imports.h"

// Converts a pixel rectangle to dialog units and passes dialog messages to Windows' default dialog
// procedure. All four coordinates are read before any is written, so source and destination may be
// the same rectangle.
uint32_t PixelsToDialogUnits(uint32_t ret, FarPtr source, FarPtr destination) {
  const uint32_t base = GetDialogBaseUnits();
  const auto base_x = static_cast<int16_t>(base), base_y = static_cast<int16_t>(base >> 16);
  int16_t r[4];
  for (int i = 0; i < 4; ++i) r[i] = static_cast<int16_t>(vm_read16(vm_far_add(source, 2u * i)));
  // Multiplies before dividing to keep precision: 100 pixels across at base 8 give 100 * 4 / 8 =
  // 50. The product is cut to 16 bits, so sizes must stay below 8192 across and 4096 down.
  auto scale = [](int16_t v, int16_t by, int16_t base_units) {
    return vm_idiv16(static_cast<int16_t>(v * by), base_units);
  };
  r[1] = scale(r[1], 8, base_y);
  r[0] = scale(r[0], 4, base_x);
  r[2] = scale(r[2], 4, base_x);
  r[3] = scale(r[3], 8, base_y);
  for (int i = 0; i < 4; ++i) vm_write16(vm_far_add(destination, 2u * i), static_cast<uint16_t>(r[i]));
  return vm_regs.ax;
}

uint32_t QorDialogProc(uint32_t ret, uint16_t dialog, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  constexpr uint16_t kDialogProcArgBytes = 10;
  const uint32_t result = DefDlgProc(dialog, msg, wparam, lparam);
  // The callee removes its arguments: three words and one doubleword make 10 bytes.
  vm_sp_add(kDialogProcArgBytes);
  return rt_set_dx_ax(result);
}

void shell_install_dialog_procs() { game_routines.window_procs[kGameQorDialogProc] = QorDialogProc; }
