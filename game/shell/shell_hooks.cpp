// Code segment 1008: the empty hooks keep their frames because the game calls them; the key queue.
#include "game/shell/shell_hooks.h"

#include "game/game_globals.h"
#include "game/gr/gr_toolbox.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

uint32_t DebugBreakHook(uint32_t ret) {
  return fr_framed(VM_FN(DebugBreakHook), ret, [](uint16_t) {});
}

uint32_t StubReturnZero_0DF0(uint32_t ret) {
  return fr_framed(VM_FN(StubReturnZero_0DF0), ret, [](uint16_t) { return rt_set_ax(0); });
}

uint32_t EmptyHook_102D(uint32_t ret) {
  return fr_framed(VM_FN(EmptyHook_102D), ret, [](uint16_t) {});
}

namespace {

constexpr uint16_t kKeyQueueSlots = 10;
constexpr uint16_t kOrderKeysList = 152, kOrderKeysString = 19;
constexpr uint16_t kOrderKeysBytes = 26;  // the counted string's buffer on the frame

}  // namespace

uint32_t GetQueuedKey(uint32_t ret) {
  return fr_framed(VM_FN(GetQueuedKey), ret,
                   [](uint16_t) { return rt_set_ax(static_cast<uint16_t>(rt_call_caller_pops(DequeueKey, VM_FROM(GetQueuedKey)))); });
}

uint32_t DequeueKey(uint32_t ret) {
  return fr_framed(VM_FN(DequeueKey), ret, [](uint16_t) {
    const uint16_t count = gg_read16(gg::g_keyQueueCount, 0);
    if (count == 0) return rt_set_ax(0);
    const uint16_t key = gg_read16(gg::g_keyQueue, 0);
    const uint16_t left = static_cast<uint16_t>(count - 1);
    gg_write16(gg::g_keyQueueCount, 0, left);
    for (uint16_t i = 0; i < left; ++i) gg_write16(gg::g_keyQueue, i, gg_read16(gg::g_keyQueue, i + 1));
    return rt_set_ax(key);
  });
}

uint32_t EnqueueKey(uint32_t ret, uint16_t key) {
  return fr_framed(VM_FN(EnqueueKey), ret, [&](uint16_t) {
    const uint16_t count = gg_read16(gg::g_keyQueueCount, 0);
    if (static_cast<int16_t>(count) >= static_cast<int16_t>(kKeyQueueSlots)) return;
    gg_write16(gg::g_keyQueue, count, key);
    gg_write16(gg::g_keyQueueCount, 0, static_cast<uint16_t>(count + 1));
  });
}

uint32_t PostOrderMenuKey(uint32_t ret, uint16_t position) {
  return fr_framed(VM_FN(PostOrderMenuKey), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(PostOrderMenuKey);
    const FarPtr keys = vm_stack_ptr(static_cast<uint16_t>(bp - kOrderKeysBytes));
    rt_call_caller_pops(GetIndString, from, keys, kOrderKeysList, kOrderKeysString);
    rt_call_caller_pops(EnqueueKey, from, static_cast<uint16_t>(vm_read8(vm_far_add(keys, 1u + position))));
  });
}
