// The mod import's rename in the Windows build: without MOVEFILE_REPLACE_EXISTING the move fails
// when the name is taken, so nothing that appeared at the name is ever replaced.
#include <windows.h>

#include "startup/intake/intake_mods.h"

namespace {

int32_t win_move_new(const char16_t* from, const char16_t* to) {
  return MoveFileExW(reinterpret_cast<const wchar_t*>(from), reinterpret_cast<const wchar_t*>(to),
                     MOVEFILE_WRITE_THROUGH)
             ? 0
             : -1;
}

}  // namespace

const IntakeModOps& intake_mod_ops_default() {
  static const IntakeModOps ops{win_move_new};
  return ops;
}

IntakeModOps& intake_mod_ops() {
  static IntakeModOps ops = intake_mod_ops_default();
  return ops;
}
