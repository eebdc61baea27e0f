// Dispatch of probe events to the listeners, the call counters and the hook installation.
#include "present/probe.h"

#include "present/core_events.h"
#include "present/core_read.h"
#include "present/core_reentry.h"
#include "w16/kernel/w16_clock.h"

uint16_t core_current_hook = kProbeNoHook;

namespace {
ProbeListener g_listeners[kProbeMaxListeners];
uint32_t g_listener_count = 0;
ProbeCallCounts g_call_counts[kProbeHookCount];
uint64_t g_window_counts[kProbeWindowEventKinds];

// The hook number of each installed position: the machine numbers the hooks it was given from 0,
// and the unused indexes are not given to it.
uint16_t g_hook_of_position[kVmMaxHooks];

// The working copy probe_init installs.
uint32_t g_addresses[kProbeHookCount];
uint8_t g_flags[kProbeHookCount];
}  // namespace

int32_t probe_add_listener(const ProbeListener& listener) {
  if (g_listener_count >= kProbeMaxListeners) return -1;
  g_listeners[g_listener_count++] = listener;
  return 0;
}

uint32_t probe_listener_count() { return g_listener_count; }

void probe_dispatch_call(CallEvent& event) {
  event.site = probe_find_callsite(event.callee, event.return_address);
  if (event.hook < kProbeHookCount) {
    if (event.phase == kVmHookEventLeave) ++g_call_counts[event.hook].exits;
    else ++g_call_counts[event.hook].entries;
  }
  // The count is read afresh after every handler: a listener registered during dispatch gets
  // this event too.
  for (uint32_t j = 0; j < g_listener_count; ++j)
    if (g_listeners[j].on_call) g_listeners[j].on_call(g_listeners[j].context, event);
}

void probe_dispatch_window_event(const WindowEvent& event) {
  if (event.kind < kProbeWindowEventKinds) ++g_window_counts[event.kind];
  for (uint32_t j = 0; j < g_listener_count; ++j)
    if (g_listeners[j].on_window) g_listeners[j].on_window(g_listeners[j].context, event);
}

ProbeCallCounts probe_call_counts(uint32_t hook) {
  return hook < kProbeHookCount ? g_call_counts[hook] : ProbeCallCounts{0, 0};
}

uint64_t probe_window_event_count(uint32_t kind) {
  return kind < kProbeWindowEventKinds ? g_window_counts[kind] : 0;
}

int32_t core_call_event_hook(uint16_t position, uint8_t phase, const FunctionRecord* record,
                             uint32_t return_address, uint16_t bp, uint16_t sp) {
  CallEvent e{};
  e.hook = position < kVmMaxHooks ? g_hook_of_position[position] : position;
  e.phase = phase;
  e.far = record->far;
  e.callee = record->address;
  e.return_address = return_address;
  e.site = -1;
  e.virtual_us = w16_virtual_us();
  // The argument word nearest the return address: above the saved BP in a framed function, above
  // the saved registers, locals and return address in a frameless one.
  const uint32_t ret_bytes = record->far ? 4u : 2u;
  const uint32_t offset = record->kind != kVmFrameNone
                              ? bp + 2u + ret_bytes
                              : sp + 2u * record->saved_count + record->local_bytes + ret_bytes;
  e.args = vm_far(kVmDataSelector, offset & 0xFFFFu);
  core_current_hook = e.hook;
  probe_dispatch_call(e);
  core_current_hook = kProbeNoHook;
  return 0;
}

int32_t core_install_probes(const uint32_t* addresses, const uint8_t* flags, uint32_t count) {
  if (core_reentry_flag) return -1;
  core_reentry_flag = 0;
  core_current_hook = kProbeNoHook;
  core_read_stats_reset();
  // The machine refuses a zero key and numbers the keys it holds by position, so the unused
  // indexes are left out and each position remembers its hook number.
  uint32_t keys[kVmMaxHooks];
  uint8_t key_flags[kVmMaxHooks];
  uint32_t n = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (addresses[i] == 0) continue;
    if (n == kVmMaxHooks) {  // more than the machine holds: nothing stays installed
      vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
      return -1;
    }
    keys[n] = addresses[i];
    key_flags[n] = flags[i];
    g_hook_of_position[n] = static_cast<uint16_t>(i);
    ++n;
  }
  return vm_set_call_hooks(keys, key_flags, n, core_call_event_hook);
}

void probe_clear() {
  g_listener_count = 0;
  for (ProbeListener& l : g_listeners) l = ProbeListener{};
  for (ProbeCallCounts& c : g_call_counts) c = ProbeCallCounts{0, 0};
  for (uint64_t& c : g_window_counts) c = 0;
}

int32_t probe_init() {
  probe_clear();
  for (uint32_t i = 0; i < kProbeHookCount; ++i) {
    g_addresses[i] = kProbeHooks[i].address;
    g_flags[i] = static_cast<uint8_t>(kProbeHooks[i].flags);
  }
  if (pres_register_all() != 0) return -1;
  return core_install_probes(g_addresses, g_flags, kProbeHookCount);
}
