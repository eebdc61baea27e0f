// Accelerator tables from the program's RT_ACCELERATOR resources and TranslateAccelerator, which
// turns a matching key or character into WM_COMMAND as a menu choice would.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"
#include "w16/w16_imports.h"  // LoadAccelerators, TranslateAccelerator

inline constexpr int32_t kW16AccelTableMax = 4;
inline constexpr int32_t kW16AccelEntryMax = 64;
inline constexpr uint8_t kW16AccelVirtKey = 0x01;  // FVIRTKEY
inline constexpr uint8_t kW16AccelShift = 0x04;    // FSHIFT
inline constexpr uint8_t kW16AccelControl = 0x08;  // FCONTROL
inline constexpr uint8_t kW16AccelAlt = 0x10;      // FALT
inline constexpr uint8_t kW16AccelLast = 0x80;     // the table's last entry
inline constexpr uint32_t kW16AccelCommandLparam = 0x00010000;  // WM_COMMAND's mark of an accelerator

struct W16AccelEntry {
  uint8_t flags;
  uint16_t key;
  uint16_t command;
};

struct W16AccelTable {
  uint16_t handle;
  int32_t count;
  W16AccelEntry entries[kW16AccelEntryMax];
};

// The table of a handle, or null.
const W16AccelTable* w16_accel_table(uint16_t handle);
// Forgets every table (start-up).
void w16_accel_reset();
