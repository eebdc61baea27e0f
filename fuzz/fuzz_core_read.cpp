// Fuzzes the readers of game memory over descriptor tables the input builds (blocks of any size,
// some freed, defined data segments): a block, string or span read must stay inside a descriptor
// (ASan watches every host byte) and must equal the rules written plainly over the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "machine/vm_blocks.h"
#include "machine/vm_fault.h"
#include "present/core_read.h"

#include "fuzz_bytes.h"

namespace {

using Input = FuzzBytes;

bool readable(uint32_t sel, uint32_t off) {
  if (sel == 0 || (sel & 7) != 0 || sel >= 0x8000) return false;
  const DescriptorEntry& d = vm_descriptor_table[sel >> 3];
  return d.base != nullptr && d.type != kDescUnused && d.type != kDescCode && d.type != kDescFreedTile &&
         off <= d.limit;
}

bool hidden(uint32_t sel, uint32_t off) { return sel == kVmDataSelector && off >= 0x4EE0 && off <= 0x4EE3; }

void core_read_check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  vm_reset();
  vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 1 + in.take(2));
  std::vector<uint32_t> sels{kVmDataSelector, 0, 8, 0x7FF8};
  const uint32_t blocks = in.take(1) % 8;
  for (uint32_t i = 0; i < blocks; ++i) {
    const uint32_t s = vm_alloc_block(1 + in.take(3) % 0x30000, 0, nullptr);
    if (s == 0) continue;
    sels.push_back(s);
    if (in.take(1) & 1) vm_free_block(s);
  }
  core_read_stats_reset();
  std::vector<uint8_t> got(0x400), want(0x400);
  while (in.at < in.size) {
    const uint32_t sel = sels[in.take(1) % sels.size()] + 8 * (in.take(1) % 4);
    const uint32_t off = in.take(2);
    const uint32_t n = in.take(2) % 0x400;
    const FarPtr a = vm_far(sel & 0xFFFF, off);

    const uint32_t copied = core_read_block(a, got.data(), n);
    uint32_t s = sel & 0xFFFF, o = off, w = 0;
    while (w < n && readable(s, o)) {
      const DescriptorEntry& d = vm_descriptor_table[s >> 3];
      want[w++] = hidden(s, o) ? 0 : d.base[o];
      if (o < d.limit) {
        ++o;
        continue;
      }
      if (!(d.type == kDescBlockTile && d.limit == 0xFFFF && ((s - d.first_selector) >> 3) + 1 < d.tiles)) break;
      s += 8;
      o = 0;
    }
    core_read_check(copied == w && std::memcmp(got.data(), want.data(), w) == 0);

    char text[0x40];
    const uint32_t room = 1 + n % sizeof text;
    const uint32_t length = core_read_string(a, text, room);
    uint32_t k = 0;
    while (k + 1 < room) {
      const uint32_t at = (off + k) & 0xFFFF;
      if (hidden(sel & 0xFFFF, at) || !readable(sel & 0xFFFF, at)) break;
      const uint8_t c = vm_descriptor_table[(sel & 0xFFFF) >> 3].base[at];
      if (c == 0) break;
      core_read_check(static_cast<uint8_t>(text[k]) == c);
      ++k;
    }
    core_read_check(length == k && text[k] == 0);

    const uint8_t* span = core_mem_span(a, n);
    const bool ok = n > 0 && readable(sel & 0xFFFF, off) && readable(sel & 0xFFFF, off + n - 1) &&
                    !(sel == kVmDataSelector && off <= 0x4EE3 && off + n > 0x4EE0);
    core_read_check((span != nullptr) == ok);
    if (span != nullptr) core_read_check(span == vm_descriptor_table[(sel & 0xFFFF) >> 3].base + off);
  }
  return 0;
}
