// Code segment 11D0: texts from the named resources into the one message buffer and the token
// substitution. Two guards the 16-bit code lacks: a resource is measured unsigned and never copied
// past character 511, and a parameter holding its own token is not searched again, with the whole
// message cut at 1,023 characters; every other text comes out as the game builds it.
#include "game/units/units_texts.h"

#include <algorithm>

#include "game/game_globals.h"
#include "game/gr/gr_toolbox.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/world/world_resources.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_adapters.h"

namespace {

// AppendTextResource's frame: the resource name (name, separator, section) below BP.
constexpr uint16_t kResourceNameBytes = 70;
// SubstituteTextTokens' frame: the text behind a token, as long as the whole message may be.
constexpr uint16_t kTailBytes = kMessageTextLimit + 1;

FarPtr frame_buffer(uint16_t bp, uint16_t bytes) { return vm_stack_ptr(static_cast<uint16_t>(bp - bytes)); }

FarPtr message() { return gg_addr(gg::g_messageText); }

// Length of the string at p, looking at no more than max bytes.
uint16_t bounded_length(FarPtr p, uint16_t max) {
  uint16_t n = 0;
  while (n < max && vm_read8(vm_far_add(p, n)) != 0) ++n;
  return n;
}

// Copies the string at source to destination (at most max characters) and terminates it; returns
// the characters copied.
uint16_t copy_bounded(FarPtr destination, FarPtr source, uint16_t max) {
  const uint16_t n = bounded_length(source, max);
  vm_copy_far(destination, source, n);
  vm_write8(vm_far_add(destination, n), 0);
  return n;
}

}  // namespace

uint32_t EmptyStub_11D0_0000(uint32_t ret, uint16_t value) {
  return fr_framed(VM_FN(EmptyStub_11D0_0000), ret, [](uint16_t) {});
}

uint32_t AppendTextResource(uint32_t ret, FarPtr name, FarPtr section) {
  return fr_framed(VM_FN(AppendTextResource), ret, [&](uint16_t bp) {
    using namespace rt16;
    const uint32_t from = VM_FROM(AppendTextResource);
    const FarPtr resource_name = frame_buffer(bp, kResourceNameBytes);
    rt_call_strcpy(from, resource_name, name);
    rt_call_strcat(from, resource_name, gg_addr(gg::g_strUnderscore));
    rt_call_strcat(from, resource_name, section);
    const uint16_t length = static_cast<uint16_t>(rt_call_strlen(from, message()));
    const uint16_t handle = static_cast<uint16_t>(
        rt_call_caller_pops(GetNamedResource, from, gg_addr(gg::g_strTextResType), resource_name));
    if (handle == 0) return rt_set_ax(1);
    // Unsigned sizes: a resource of 32 KiB or more is cut like any other, and a message that
    // already reaches character 511 takes nothing more.
    const uint32_t size = rt_call_caller_pops(GetHandleSize, from, handle);
    const uint32_t room = length < kTextResourceLimit ? kTextResourceLimit - length : 0u;
    const uint32_t count = std::min(size, room);
    const FarPtr data = rt_call_pascal(GlobalLock_adapter, from, handle);
    if (count != 0) {
      const FarPtr end = vm_far_add(message(), length);
      rt_call_caller_pops(BlockMove, from, data, end, count);
      vm_write8(vm_far_add(end, count), 0);
    }
    rt_call_pascal(GlobalUnlock_adapter, from, handle);
    rt_call_caller_pops(ReleaseResource, from, handle);
    return rt_set_ax(1);
  });
}

uint32_t LoadTextResource(uint32_t ret, FarPtr name, FarPtr section) {
  return fr_framed(VM_FN(LoadTextResource), ret, [&](uint16_t) {
    vm_write8(message(), 0);
    rt_call_caller_pops(AppendTextResource, VM_FROM(LoadTextResource), name, section);
    return rt_set_ax(0);
  });
}

uint32_t LoadKingText(uint32_t ret, FarPtr section) {
  return fr_framed(VM_FN(LoadKingText), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(LoadKingText);
    vm_write8(message(), 0);
    rt_call_caller_pops(LoadTextResource, from, gg_addr(gg::g_strKingTextPrefix), section);
    rt_call_caller_pops(SubstituteTextTokens, from);
    rt_call_caller_pops(EmptyStub_11D0_0000, from, uint16_t{80});
  });
}

uint32_t SubstituteTextTokens(uint32_t ret) {
  return fr_framed(VM_FN(SubstituteTextTokens), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(SubstituteTextTokens);
    const FarPtr text = message();
    const FarPtr tail = frame_buffer(bp, kTailBytes);
    // A message that fills its whole buffer is cut to the limit first.
    if (bounded_length(text, kMessageTextLimit + 1) > kMessageTextLimit)
      vm_write8(vm_far_add(text, kMessageTextLimit), 0);
    for (uint16_t i = 0; i < kTextTokenCount; ++i) {
      const FarPtr token = gg_read32(gg::g_textSubstTokens, i);
      const uint16_t token_length = static_cast<uint16_t>(rt16::rt_call_strlen(from, token));
      if (token_length == 0) continue;  // an empty token would match everywhere
      const FarPtr parameter = gg_addr(gg::g_textSubstParams, i);
      FarPtr search = text;
      for (;;) {
        const FarPtr at = rt_call_caller_pops(rt16::strstr, from, search, token);
        if (at == 0) break;
        // Head, parameter and the rest behind the token, within the message's limit.
        uint16_t used = static_cast<uint16_t>(vm_off(at) - vm_off(text));
        copy_bounded(tail, vm_far_add(at, token_length), kTailBytes - 1);
        used += copy_bounded(vm_far_add(text, used), parameter, static_cast<uint16_t>(kMessageTextLimit - used));
        // The search goes on behind the inserted parameter, so a parameter that holds the token
        // is kept as it is.
        search = vm_far_add(text, used);
        copy_bounded(vm_far_add(text, used), tail, static_cast<uint16_t>(kMessageTextLimit - used));
      }
    }
  });
}

uint32_t TruncateStringToLogicalWidth(uint32_t ret, FarPtr text, uint16_t width) {
  return fr_framed(VM_FN(TruncateStringToLogicalWidth), ret, [&](uint16_t) {
    const int16_t product = static_cast<int16_t>(width * 16u);
    const int16_t pixels = static_cast<int16_t>(product / 10);
    rt_call_caller_pops(TruncateStringToWidth, VM_FROM(TruncateStringToLogicalWidth), text,
                        static_cast<uint16_t>(pixels));
  });
}
