// The input side of the queue: host InputEvents made into Win16 keyboard and mouse messages,
// and the pump that moves them in (after the presentations have had their say) and paces the
// game's virtual clock against the host clock.
#pragma once
#include <cstdint>

#include "host/host_input.h"

// Timing modes of w16_input_reset: before it the pump does nothing.
inline constexpr int32_t kW16TimingHost = 1;     // the virtual clock is pulled to the host clock
inline constexpr int32_t kW16TimingClassic = 2;  // the host waits for the virtual clock
// w16_input_pump's mode: the pacing in the low bits, the flag suppresses the input transfer.
inline constexpr uint32_t kW16PumpNoPace = 0;
inline constexpr uint32_t kW16PumpPace = 1;
inline constexpr uint32_t kW16PumpPaceWhenIdle = 2;
inline constexpr uint32_t kW16PumpNoInput = 0x10;
// The line written for the first input lost to a full queue, once a run.
inline constexpr const char* kW16InputDroppedText = "w16: host input dropped: the emulated input queue is full";

// Once at start-up with the timing mode: the clock origin taken, both key tables and the drop
// counter cleared; the slept total stays.
void w16_input_reset(int32_t timing);
void w16_input_pump(uint32_t mode);
// One host event into the queue.
void w16_input_event(const InputEvent& event);
// Bookkeeping after each message made from input: a negative result counts a lost message.
void w16_post_input(int32_t result, uint16_t message, uint16_t wparam, uint32_t lparam, int16_t x, int16_t y,
                    uint16_t character);
// Microseconds the pump has slept waiting for the host clock.
uint64_t w16_input_clock_total();
// Messages made from input that the full queue refused.
uint32_t w16_input_drop_count();
