// Fuzzes the RLL code: the input's bytes decoded at a capacity the input chooses must give what a
// plain decoder gives (packets cut by the end of the input left out) and never reach outside their
// blocks (ASan watches every host byte); encoded and decoded again they must come back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/world/world_rll.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_blocks.h"
#include "support/game_rules.h"
#include "w16/w16_imports.h"

#include "fuzz_bytes.h"

namespace {

constexpr uint32_t kRllReturn = 0x10080123;

void rll_check(bool ok) {
  if (!ok) std::abort();
}

// The packets as the format describes them, a cut packet and everything after it dropped.
std::vector<uint8_t> rll_plain_decode(const uint8_t* in, size_t n, size_t capacity) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < n;) {
    const uint32_t c = in[i], count = c & 0x7F;
    if (out.size() + count > capacity) break;
    if (c >= 0x80) {
      if (i + 1 + count > n) break;
      out.insert(out.end(), in + i + 1, in + i + 1 + count);
      i += 1 + count;
    } else {
      if (i + 2 > n) break;
      out.insert(out.end(), count, in[i + 1]);
      i += 2;
    }
  }
  return out;
}

FarPtr block(uint32_t size, uint16_t* handle) {
  *handle = GlobalAlloc(0x42, size == 0 ? 1 : size);
  rll_check(*handle != 0);
  return GlobalLock(*handle);
}
void rll_put(FarPtr p, const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) vm_write8(vm_huge_add(p, static_cast<uint32_t>(i)), bytes[i]);
}
std::vector<uint8_t> rll_get(FarPtr p, uint32_t n) {
  std::vector<uint8_t> v(n);
  for (uint32_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(vm_read8(vm_huge_add(p, i)));
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  const uint32_t capacity = in.take(3) % 0x30000;
  const uint8_t* body = data + in.at;
  const size_t n = size - in.at;
  vm_reset();
  vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
  static const GameRules rules;
  rules.install();
  const FarPtr word = vm_far(kVmDataSelector, 0x8000);

  // Decoding at the capacity.
  uint16_t h = 0;
  const FarPtr buffer = block(capacity > n ? capacity : static_cast<uint32_t>(n), &h);
  rll_put(buffer, body, n);
  vm_write32(word, capacity);
  rll_check(rt_call_caller_pops(RLLDecode, kRllReturn, buffer, static_cast<uint32_t>(n), word) == 0);
  const std::vector<uint8_t> want = rll_plain_decode(body, n, capacity);
  rll_check(vm_read32(word) == want.size() && rll_get(buffer, static_cast<uint32_t>(want.size())) == want);
  GlobalFree(h);

  // The round trip.
  const uint32_t len = static_cast<uint32_t>(n);
  const FarPtr packed = block(len + (len + 126) / 127 + 5, &h);
  rll_put(packed, body, n);
  vm_write32(word, len);
  rll_check(rt_call_caller_pops(RLLEncode, kRllReturn, packed, word) == 0);
  const uint32_t encoded = vm_read32(word);
  rll_check(encoded <= len + (len + 126) / 127);
  vm_write32(word, len);
  rll_check(rt_call_caller_pops(RLLDecode, kRllReturn, packed, encoded, word) == 0);
  rll_check(vm_read32(word) == len && rll_get(packed, len) == std::vector<uint8_t>(body, body + n));
  GlobalFree(h);
  return 0;
}
