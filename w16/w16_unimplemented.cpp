// Stand-ins for the imported Win16 functions whose area is not built yet: each stops the
// program with fault 8 naming the function, which is what the system does with any request
// it does not carry out. A function leaves this file when its row in w16_imports.def says BUILT.
#include "machine/vm_fault.h"
#include "w16/w16_adapters.h"

void w16_not_implemented(const char* message) { vm_fault(kVmFaultUnsupported, 0, message); }

#define W16_STAND_IN_TODO(module, name, result, params) \
  result name params { w16_not_implemented(#module ": " #name " is not implemented yet"); }
#define W16_STAND_IN_BUILT(module, name, result, params)
#define W16_IMPORT(state, module, name, arg_bytes, regs, result, params) \
  W16_STAND_IN_##state(module, name, result, params)
#include "w16/w16_imports.def"
#undef W16_IMPORT
