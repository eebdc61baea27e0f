// Build-time checks of the import list: every row's argument bytes must equal what its
// parameter list adds up to, so a wrong prototype is caught before it corrupts a stack.
#include "w16/w16_adapters.h"

#define W16_IMPORT(state, module, name, bytes, regs, result, params)                   \
  static_assert(W16Adapter<&name, W16ResultRegs::regs>::arg_bytes == (bytes),          \
                #name ": the parameters do not add up to the argument bytes of its row");
#include "w16/w16_imports.def"
#undef W16_IMPORT
