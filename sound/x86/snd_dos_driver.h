// One DOS sound driver in a small emulated PC of its own: the x86 interpreter with 1 MB, the driver's MZ image
// loaded at 1000:0000, the sound hardware of its kind, a timer that calls the driver at its tick rate and an
// output stage that turns the hardware's level into 16-bit samples. Time inside counts PIT ticks (1,193,182 a
// second); every call comes from the driver host under the audio lock.
#pragma once
#include <cstdint>

#include "host/host_pc_timer.h"
#include "sound/chips/snd_opl.h"
#include "sound/chips/snd_opn.h"
#include "sound/chips/snd_speaker.h"
#include "sound/chips/snd_tandy.h"
#include "sound/x86/cpu86.h"

inline constexpr uint32_t kDosMidiQueueBytes = 16384;
inline constexpr uint32_t kDosTickPeriod = 17024;     // kinds 1-4: 70.09 Hz
inline constexpr uint32_t kDosPc98TickPeriod = 21147;  // kind 5: 56.42 Hz
inline constexpr uint32_t kDosSubTickPeriod = 4256;
inline constexpr uint32_t kDosInitBudget = 4000000;
inline constexpr uint32_t kDosCallBudget = 200000;

enum DosDriverKind : int32_t { kDosSpeaker = 1, kDosTandy = 2, kDosOpl = 3, kDosMpu = 4, kDosOpn = 5 };

struct DosMidiByte {
  uint64_t time;  // PIT tick at which its transmission ends
  uint64_t byte;
};

// Receives each MIDI byte when the hardware reaches its time.
typedef void (*DosMidiOut)(void* value, uint64_t time, uint8_t byte);

struct DosSoundDriver {
  Cpu86 cpu;
  uint8_t* memory;  // 1 MB, owned
  uint16_t code_segment;
  uint16_t entries[11];
  int32_t kind;
  // PC speaker
  uint8_t port61;
  SpeakerTimer speaker;
  // Tandy
  TandyChip tandy;
  uint32_t tandy_thirds;  // thirds of a PIT tick since the chip's last step, 0..15
  int32_t tandy_level;
  // OPL2
  OplChip opl;
  uint8_t opl_address;
  uint32_t opl_phase;  // PIT ticks since the last sample, 0..23
  int32_t opl_level;
  uint64_t opl_reads;  // added to the timers' time base
  // PC-98 FM
  OpnChip opn;
  uint8_t opn_address;
  uint64_t opn_phase;  // in 1/3,993,600 of a PIT tick
  int32_t opn_level;
  // MPU-401
  bool uart;
  bool ack_pending;
  uint64_t busy_until;  // in 1/3125 of a PIT tick
  // PIT channel 0
  uint16_t pit0_latch;
  bool pit0_latched;
  bool pit0_high_next;
  // clocks
  uint64_t driver_clock;
  uint32_t call_start_steps;
  // MIDI out
  DosMidiByte* midi_queue;  // kDosMidiQueueBytes, owned (kind 4 only)
  uint32_t midi_head, midi_count, midi_dropped;
  DosMidiOut midi_out;
  void* midi_out_value;
  uint64_t render_clock;
  // timer
  uint64_t next_tick;
  int32_t tick_skip;
  bool fast;
  int32_t sub_ticks;
  uint64_t next_sub_tick;
  int32_t failure;
  uint32_t calls;
  // output
  uint32_t rate;
  uint64_t sample_pos;     // PIT ticks x rate
  uint64_t next_boundary;  // same unit
  int64_t level_sum;
  double prev_average;
  double hp_filter;
  int16_t* out;
  uint32_t made, capacity;
};

// 0; -2 a kind outside 1..5 or a rate outside 8000..192000; -1 a refused image; -3 the initialisation failed.
// The record is cleared first and left cleared on failure.
int32_t snd_dos_load_mz(DosSoundDriver* d, const uint8_t* image, uint32_t size, int32_t kind, uint32_t rate);
// The driver's AX, or 0 with *status set (a sticky failure gives its status at once).
uint16_t snd_dos_run(DosSoundDriver* d, int32_t entry, const uint16_t* args, int32_t arg_count, int32_t* status);
// 0, 2 nothing loaded, else the failure status.
int32_t snd_dos_command_slot(DosSoundDriver* d, int32_t code);
// Always fills and answers frames.
uint32_t snd_dos_render_slot(DosSoundDriver* d, int16_t* out, uint32_t frames);
void snd_dos_unload(DosSoundDriver* d);
void snd_dos_set_midi_out(DosSoundDriver* d, DosMidiOut routine, void* value);
uint8_t snd_dos_port_read(void* user, uint16_t port, uint16_t cs, uint16_t ip);
void snd_dos_port_write(void* user, uint16_t port, uint8_t value, uint16_t ip);
int32_t snd_dos_int_hook(void* user, Cpu86* cpu, uint8_t number);
