// Code segment 10F8: RLL encoding and decoding over huge pointers. Three guards the 16-bit code
// lacks: the encoder's work block holds the longest encoding (len + ceil(len / 127) + 5 bytes, one
// control byte per 127 literals) where len + len / 128 + 5 could be passed; an encoding longer than
// the caller's global block has room for is refused with the game's message and nothing changed;
// and the decoder stops before a packet cut short by the end of its input.
#include "game/world/world_rll.h"

#include "game/game_globals.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_menuz.h"
#include "game/map/map_standins.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/w16_adapters.h"

namespace {

constexpr uint16_t kMoveableZeroed = 0x42;
// Low seven bits of a control byte, so this serves both as the longest packet and as the mask that
// extracts a count.
constexpr uint32_t kMaxCount = 127;
constexpr uint8_t kLiteral = 0x80;
// A pair costs two bytes as a run, saving nothing, and it may split a literal packet and add
// another control byte; three equal bytes are the first length that shrinks.
constexpr uint32_t kShortestRun = 3;

// Writes packets of at most 127 bytes into the work block at out.
class PacketWriter {
 public:
  explicit PacketWriter(FarPtr out) : start_(out), out_(out) {}
  // A run longer than one packet is split: 300 equal bytes become counts 127, 127 and 46, six
  // bytes in all.
  void run(uint8_t value, uint32_t n) {
    while (n > 0) {
      const uint32_t k = n > kMaxCount ? kMaxCount : n;
      put(static_cast<uint8_t>(k));
      put(value);
      n -= k;
    }
  }
  void literals(FarPtr from, uint32_t n) {
    while (n > 0) {
      const uint32_t k = n > kMaxCount ? kMaxCount : n;
      // With k at most 127 the sum stays within a byte: 5 literals give 0x85, 127 give 0xFF.
      put(static_cast<uint8_t>(kLiteral + k));
      for (uint32_t i = 0; i < k; ++i) put(static_cast<uint8_t>(vm_read8(vm_huge_add(from, i))));
      from = vm_huge_add(from, k);
      n -= k;
    }
  }
  uint32_t length() const { return vm_huge_diff(out_, start_); }

 private:
  void put(uint8_t v) {
    vm_write8(out_, v);
    out_ = vm_huge_add(out_, 1);
  }
  FarPtr start_, out_;
};

}  // namespace

// Measures to the end of the whole global block, which may span several selectors, so the distance
// is taken from the block's first selector and not from p's own.
uint32_t world_room_behind(FarPtr p) {
  const uint32_t owner = GlobalHandle(vm_sel(p));
  if (owner == 0) {
    const DescriptorEntry* d = vm_descriptor(vm_sel(p));
    // The limit is the last valid offset, hence the added 1: limit 0xFFFF and offset 0xFFF0 leave
    // 16 bytes.
    return d != nullptr && vm_off(p) <= d->limit ? d->limit + 1u - vm_off(p) : 0u;
  }
  const uint32_t size = GlobalSize(static_cast<uint16_t>(owner)), used = vm_huge_diff(p, vm_far(owner >> 16, 0));
  return size > used ? size - used : 0u;
}

uint32_t RLLEncode(uint32_t ret, FarPtr buffer, FarPtr length) {
  return fr_framed(VM_FN(RLLEncode), ret, [&](uint16_t) -> uint32_t {
    const uint32_t from = VM_FROM(RLLEncode);
    const uint32_t len = vm_read32(length);
    auto no_memory = [&] {
      rt_call_caller_pops(ShowTextDialog, from, gg_addr(gg::g_strRllEncodeNoMemory), uint16_t{0}, uint16_t{0});
      return rt_set_ax(kRllNoMemory);
    };
    // Computed in 64 bits so that a length near 4 GB cannot wrap to a small block. For 128 bytes
    // this gives 128 + 2 + 5 = 135.
    const uint64_t work_bytes = uint64_t{len} + (uint64_t{len} + kMaxCount - 1) / kMaxCount + 5;
    const uint16_t work = work_bytes > 0xFFFFFFFFu ? 0 : rt_call_pascal(GlobalAlloc_adapter, from, kMoveableZeroed,
                                                                         static_cast<uint32_t>(work_bytes));
    if (work == 0) return no_memory();
    const FarPtr out = rt_call_pascal(GlobalLock_adapter, from, work);
    PacketWriter writer(out);
    const uint32_t end = len;
    uint32_t mi = 0;  // m's index; g's below
    auto at = [&](uint32_t i) { return static_cast<uint8_t>(vm_read8(vm_huge_add(buffer, i))); };
    // Each pass emits at most one run and then the literals up to the next run. 5 5 5 7 8 becomes
    // 03 05 82 07 08. When the run is too short, mi stays put and those bytes join the literals.
    while (mi < end) {
      uint32_t gi = mi + 1;
      const uint8_t value = at(mi);
      while (gi < end && at(gi) == value) ++gi;
      if (gi - mi >= kShortestRun) {
        writer.run(value, gi - mi);
        mi = gi;
      }
      while (gi < end && !(gi + 2 < end && at(gi) == at(gi + 1) && at(gi) == at(gi + 2))) ++gi;
      if (gi > mi) {
        writer.literals(vm_huge_add(buffer, mi), gi - mi);
        mi = gi;
      }
    }
    const uint32_t encoded = writer.length();
    auto drop_work = [&] {
      rt_call_pascal(GlobalUnlock_adapter, from, work);
      rt_call_pascal(GlobalFree_adapter, from, work);
    };
    // The caller's buffer is still untouched here, so refusing leaves data and length as they
    // were. The room is looked up only when the encoding has grown.
    if (encoded > len && encoded > world_room_behind(buffer)) {
      drop_work();
      return no_memory();
    }
    vm_write32(length, encoded);
    rt_call_caller_pops(BlockMove, from, out, buffer, encoded);
    drop_work();
    return rt_set_ax(0);
  });
}

uint32_t RLLDecode(uint32_t ret, FarPtr buffer, uint32_t count, FarPtr capacity) {
  return fr_framed(VM_FN(RLLDecode), ret, [&](uint16_t) -> uint32_t {
    const uint32_t from = VM_FROM(RLLDecode);
    const uint16_t work = rt_call_pascal(GlobalAlloc_adapter, from, kMoveableZeroed, count);
    if (work == 0) {
      rt_call_caller_pops(ShowTextDialog, from, gg_addr(gg::g_strRllDecodeNoMemory), uint16_t{0}, uint16_t{0});
      return rt_set_ax(kRllNoMemory);
    }
    const FarPtr in = rt_call_pascal(GlobalLock_adapter, from, work);
    // Decoded output can overtake the input it is read from, so the packets are read from a copy.
    rt_call_caller_pops(BlockMove, from, buffer, in, count);
    const uint32_t limit = vm_read32(capacity);
    uint32_t out = 0;
    for (uint32_t i = 0; i < count;) {
      const uint8_t c = static_cast<uint8_t>(vm_read8(vm_huge_add(in, i)));
      const uint32_t n = c & kMaxCount;
      // A packet that does not fit is dropped whole: with limit 10 and 8 written, a packet of 5
      // ends decoding at 8. This keeps out <= limit, so the subtraction cannot wrap.
      if (n > limit - out) break;
      if (c >= kLiteral) {
        if (n > count - i - 1) break;  // cut short by the end of the input
        for (uint32_t k = 0; k < n; ++k)
          vm_write8(vm_huge_add(buffer, out + k), vm_read8(vm_huge_add(in, i + 1 + k)));
        i += 1 + n;
      } else {
        // A run needs its value byte as well as the control byte.
        if (count - i < 2) break;
        const uint32_t v = vm_read8(vm_huge_add(in, i + 1));
        for (uint32_t k = 0; k < n; ++k) vm_write8(vm_huge_add(buffer, out + k), v);
        i += 2;
      }
      out += n;
    }
    rt_call_pascal(GlobalUnlock_adapter, from, work);
    rt_call_pascal(GlobalFree_adapter, from, work);
    // Stopping early still returns 0; the written count stored here is what shows how far decoding
    // got.
    vm_write32(capacity, out);
    return rt_set_ax(0);
  });
}
