// The probes' constant tables: the watched game functions (the hook table, 235 indexes, sorted by
// address, so the index is the hook number a CallEvent carries) and the watched call places (the
// call-site table, 104 records sorted by callee and return address). Both are searched by binary
// search over their used entries only.
#pragma once
#include <cstdint>

inline constexpr uint32_t kProbeHookCount = 235;
inline constexpr uint32_t kProbeCallSiteCount = 104;
inline constexpr uint16_t kProbeUnusedHook = 147;

// Every hook number by its function's name (kHookShowHallOfFame, kHook_ErrorMessage): code that
// watches one function names it through these, never through the bare number.
enum ProbeHookNumber : uint16_t {
#define PROBE_HOOK(number, function, address, flags) kHook##function = number,
#define PROBE_HOOK_UNUSED(number)
#include "present/probe_hooks.def"
#undef PROBE_HOOK
#undef PROBE_HOOK_UNUSED
};

struct ProbeHook {
  uint32_t address;   // selector:offset of the watched function; 0 for an unused index
  uint32_t reserved;  // always 0
  const char* name;   // as the function table spells it; null for an unused index
  uint16_t flags;     // bit 0: report on entry, bit 1: report on exit
};

struct ProbeCallSite {
  uint32_t callee;          // address of the called function
  uint32_t return_address;  // the call + 5 (a far call), + 3 (pushed CS and a near call)
  uint8_t exact;            // 1: all 32 bits must match, 0: the offset alone
  const char* label;        // "Callee@SSSS:OOOO", the call instruction's address; null when unused
};

extern const ProbeHook kProbeHooks[kProbeHookCount];
extern const ProbeCallSite kProbeCallSites[kProbeCallSiteCount];

// The flags of the used hook whose function has this address, 0 for any other address.
uint16_t probe_hook_flags(uint32_t address);
// The index of the first call-site record of this callee matching the return address, or -1.
int16_t probe_find_callsite(uint32_t callee, uint32_t return_address);
