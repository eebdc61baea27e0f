#include "support/vm_hooks_join.h"

#include <algorithm>
#include <vector>

#include "machine/vm_functable.h"

namespace {

struct Join {
  VmCallHook own = nullptr, forward = nullptr;
  std::vector<uint8_t> own_flags, forward_flags;  // by position
};
Join g_join;

int32_t join_on_call(uint16_t position, uint8_t event, const FunctionRecord* record, uint32_t return_address,
                     uint16_t bp, uint16_t sp) {
  const uint8_t asked = event == kVmHookEventEntry ? kVmHookOnEntry : kVmHookOnLeave;
  if (position < g_join.forward_flags.size() && (g_join.forward_flags[position] & asked) != 0)
    g_join.forward(position, event, record, return_address, bp, sp);
  if (position < g_join.own_flags.size() && (g_join.own_flags[position] & asked) != 0)
    g_join.own(position, event, record, return_address, bp, sp);
  return 0;
}

}  // namespace

int32_t vm_hooks_join(const uint32_t* keys, const uint8_t* flags, uint32_t count, VmCallHook own,
                      VmCallHook forward) {
  // The machine tells a key's position and flags but not the keys: the game's functions are asked.
  const uint32_t n = vm_hook_count();
  std::vector<uint32_t> installed(n, 0);
  std::vector<uint8_t> installed_flags(n, 0);
  uint32_t found = 0;
  for (const FunctionRecord& f : vm_function_table) {
    const CallHookSlot* slot = vm_find_hook(f.address);
    if (slot == nullptr || slot->hook_index >= n || installed[slot->hook_index] != 0) continue;
    installed[slot->hook_index] = f.address;
    installed_flags[slot->hook_index] = slot->flags;
    ++found;
  }
  if (found != n || (n != 0 && forward == nullptr) || own == nullptr) return -1;
  std::vector<uint32_t> all = installed;
  std::vector<uint8_t> all_flags = installed_flags;
  std::vector<uint8_t> own_flags(n, 0);
  for (uint32_t i = 0; i < count; ++i) {
    const auto at = std::find(all.begin(), all.end(), keys[i]);
    if (at != all.end()) {
      const auto position = static_cast<size_t>(at - all.begin());
      all_flags[position] |= flags[i];
      own_flags[position] |= flags[i];
    } else {
      all.push_back(keys[i]);
      all_flags.push_back(flags[i]);
      own_flags.push_back(flags[i]);
    }
  }
  g_join = Join{own, forward, own_flags, installed_flags};
  if (vm_set_call_hooks(all.data(), all_flags.data(), static_cast<uint32_t>(all.size()), &join_on_call) == 0)
    return 0;
  g_join = Join{};
  vm_set_call_hooks(installed.data(), installed_flags.data(), n, forward);
  return -1;
}
