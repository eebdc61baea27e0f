// Fuzzes the NE reader with arbitrary files: a load must give a result code without reading
// outside the input, resource spans must stay inside it, and a loaded module must define its
// segments, return a code or stop in a protection fault (caught here), never crash.
#include <cstddef>
#include <cstdint>

#include "machine/vm_blocks.h"
#include "machine/vm_fault.h"
#include "w16/kernel/w16_ne.h"

namespace {

struct NeFuzzFault {};

void throw_ne_fault(int32_t, uint32_t, uint32_t, const char*) { throw NeFuzzFault{}; }

NeModule g_ne_module;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  if (ne_load(&g_ne_module, data, static_cast<uint32_t>(size)) != 0) return 0;

  uint32_t sum = 0;
  for (int32_t i = 0; i < g_ne_module.resource_count; ++i) {
    const NeResource& r = g_ne_module.resources[i];
    const uint8_t* bytes = ne_resource_data(&g_ne_module, &r);
    if (bytes != nullptr && r.length != 0) sum += bytes[0] + bytes[r.length - 1];
  }
  if (const NeResource* r = ne_find_resource(&g_ne_module, 8, 80)) sum += r->length;

  vm_reset();
  vm_set_fault_callback(&throw_ne_fault);
  try {
    ne_define_segments(&g_ne_module);
  } catch (const NeFuzzFault&) {
  }
  vm_set_fault_callback(nullptr);
  return static_cast<int>(sum & 0);
}
