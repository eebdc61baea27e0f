// The DOS engine's Birth progress as ops slot 7 reports it, kept apart from the Birth player so the
// other presentations, which reach the engine only through dos_routines.h, read the same record.
#pragma once
#include <cstdint>

// The state ops slot 7 fills (32 bytes, little-endian, in this order); the other looks read the
// first five fields.
struct DosBirthState {
  int32_t kind = 0;         // the step kind (kDosBirthNone .. kDosBirthAbandoned)
  int32_t value = 0;        // the step's scene or caption number
  uint32_t kind_frame = 0;  // the engine frame at which the step began
  int32_t kind_length = 0;  // the step's length in engine frames
  uint32_t frame = 0;       // the engine frame now
  uint64_t start_time = 0;
};
inline constexpr int32_t kDosBirthStateBytes = 32;
