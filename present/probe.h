// The probes: what the running game does, handed to the presentations as events. Watched game
// functions (probe_tables.h) are installed into the machine's entry and exit routines; each call
// of one becomes a CallEvent, and w16's window events (core_events.h) become WindowEvents; both go
// to at most 8 listeners in registration order. The controller's reentry flag keeps events from
// nesting: the machine and the emitters take it before they dispatch.
#pragma once
#include <cstdint>

#include "machine/vm_frame.h"
#include "present/probe_tables.h"

inline constexpr uint16_t kProbeNoHook = 0xFFFF;
inline constexpr uint32_t kProbeMaxListeners = 8;
inline constexpr uint32_t kProbeWindowEventKinds = 32;

struct CallEvent {
  uint16_t hook;            // 0 to 234
  uint8_t phase;            // 1 entry, 2 exit
  uint8_t far;              // the function's far flag
  uint32_t callee;          // the function's address
  uint32_t return_address;  // entry: as called (near: the offset alone); exit: the shadow stack's, or 0
  int16_t site;             // the matching call-site record, or -1
  uint64_t virtual_us;      // w16's clock at the event
  uint32_t args;            // 1420:offset of the argument word nearest the return address
};

struct WindowEvent;

using ProbeWindowHandler = void (*)(void* context, const WindowEvent& event);
using ProbeCallHandler = void (*)(void* context, const CallEvent& event);

// Either handler may be null; a null one is skipped.
struct ProbeListener {
  ProbeWindowHandler on_window;
  ProbeCallHandler on_call;
  void* context;
};

struct ProbeCallCounts {
  uint64_t entries;
  uint64_t exits;
};

// The hook whose call event is being dispatched, kProbeNoHook outside one; the readers stamp it
// into their failure records.
extern uint16_t core_current_hook;

// Appends a copy; 0, or -1 (nothing changes) when 8 are registered. There is no removal.
int32_t probe_add_listener(const ProbeListener& listener);
// The number of listeners registered.
uint32_t probe_listener_count();

// Fills the event's site, counts it and calls every call handler; a listener added by a handler
// is called for the same event.
void probe_dispatch_call(CallEvent& event);
// Counts the kind (below 32) and calls every window handler, as probe_dispatch_call.
void probe_dispatch_window_event(const WindowEvent& event);

// Both 0 for a hook above 234.
ProbeCallCounts probe_call_counts(uint32_t hook);
// 0 for a kind above 31.
uint64_t probe_window_event_count(uint32_t kind);

// The machine's callback for a watched call (run under the reentry flag): builds the CallEvent
// and dispatches it with core_current_hook set. The installed position is translated back to the
// hook number.
int32_t core_call_event_hook(uint16_t position, uint8_t phase, const FunctionRecord* record,
                             uint32_t return_address, uint16_t bp, uint16_t sp);

// Installs the hooks of a list by hook number (an address of 0 is an unused index and is left
// out): -1 at once while the reentry flag is held; otherwise resets core_current_hook and the read
// statistics and answers what vm_set_call_hooks answers.
int32_t core_install_probes(const uint32_t* addresses, const uint8_t* flags, uint32_t count);

// No listeners, all counters zero; the first step of probe_init.
void probe_clear();

// Start-up: clears listeners and counters, has the controller register the presentations and
// installs the hook table; -1 when either fails (start-up is then fatal).
int32_t probe_init();

// The presentations' registration; returns 0, or -1 when a listener was refused.
int32_t pres_register_all();
