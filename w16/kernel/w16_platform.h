// The w16 platform between the loaded program and its first instruction: the start of w16's
// own subsystems in their fixed order, the scratch selector 7FF8 (a stack of 16-bit memory for
// structures handed to game code during one call), the DOS environment and the task.
#pragma once
#include <cstdint>

#include "machine/vm_regs.h"  // W16TaskRegisters

inline constexpr uint16_t kW16ScratchSelector = 0x7FF8;
inline constexpr uint32_t kW16ScratchBytes = 0x10000;
inline constexpr uint32_t kW16EnvironmentMaxBytes = 0x7F00;
inline constexpr uint32_t kW16DefaultEnvironmentBytes = 58;
inline constexpr uint32_t kW16PspBytes = 256;

inline constexpr const char* kW16ScratchExhaustedText = "w16: platform scratch selector exhausted";
// What the start-up stops with when the default environment is refused.
inline constexpr const char* kW16EnvironmentFailedText = "The emulated environment could not be set up.";

// One subsystem's start in the platform's order; a subsystem not built yet has no routine.
struct W16StartRoutine {
  const char* name;
  void (*start)();
};

// Installs w16's routine table, defines the scratch selector when it is unused, empties it and
// starts the subsystems in order.
void w16_platform_start();
// The start order, for inspection.
const W16StartRoutine* w16_platform_start_routines(uint32_t* count);

// 7FF8:offset of n bytes (rounded up to even), zero-filled; 0 with a log line when they do not
// fit (or n is 0). Users take a mark first and release to it after the call, nesting as a stack.
uint32_t w16_scratch_alloc(uint32_t n);
uint32_t w16_scratch_mark();
// Lowers the fill level to the mark; never raises it.
void w16_scratch_release(uint32_t mark);

// A NUL-separated block ending in an empty string, 3 to 0x7F00 bytes, or null for the default.
// 0, or -1 for a refused block, which leaves the environment in force unchanged.
int32_t w16_set_environment(const uint8_t* block, uint32_t size);
// Makes the PSP and the environment block, writes the instance data words of DGROUP and fills
// the start registers; 0, or -1 when a block cannot be allocated.
int32_t w16_init_task(W16TaskRegisters* regs);
// The first selector of the task's environment block, 0 before the task exists.
uint16_t w16_environment_selector();
