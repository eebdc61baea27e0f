// Fuzzes the DOS drivers' sound chips with what a driver may write: the input is a run of three-byte
// commands (which chip and how far time moves, a register or port, a value), each followed by output,
// so every register state the driver can reach is rendered; the outputs must stay within their ranges.
#include <cstdint>
#include <cstdlib>

#include "sound/chips/snd_opl.h"
#include "sound/chips/snd_opn.h"
#include "sound/chips/snd_speaker.h"
#include "sound/chips/snd_tandy.h"

namespace {

void sound_chips_check(bool ok) {
  if (!ok) std::abort();
}

struct FuzzSpeakerSink {
  uint64_t until = 0;
  static void span(void* user, int32_t level, uint64_t until) {
    auto* s = static_cast<FuzzSpeakerSink*>(user);
    sound_chips_check(level == 0 || level == 1);
    sound_chips_check(until >= s->until);
    s->until = until;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  OplChip opl;
  opl_reset(&opl);
  OpnChip opn;
  opn_reset(&opn);
  TandyChip tandy;
  tandy_reset(&tandy);
  SpeakerTimer speaker{};
  uint8_t port61 = 0;
  FuzzSpeakerSink sink;
  uint64_t opl_time = 0, pit_time = 0;
  static constexpr uint16_t kSpeakerPorts[4] = {0x42, 0x43, 0x61, 0x40};
  for (size_t i = 0; i + 3 <= size; i += 3) {
    const uint8_t op = data[i], a = data[i + 1], b = data[i + 2];
    const int steps = 1 + (op >> 4);
    switch (op & 3) {
      case 0: {
        opl_time += static_cast<uint64_t>(op >> 2) * 24;
        opl_write(&opl, a, b, opl_time);
        const uint8_t status = opl_status(&opl, opl_time + 1);
        sound_chips_check((status & 0x1F) == 0x06 && ((status & 0x60) == 0) == ((status & 0x80) == 0));
        for (int k = 0; k < steps; ++k) opl_generate(&opl);
        break;
      }
      case 1:
        snd_opn_write(&opn, a, b);
        sound_chips_check(opn_ssg_read(&opn, a) == (a < 16 ? b : 0xFF));
        for (int k = 0; k < steps; ++k) opn_generate(&opn);
        break;
      case 2:
        tandy_write(&tandy, a);
        for (int k = 0; k < steps * 16; ++k) {
          tandy_step(&tandy);
          const int32_t level = tandy_output(&tandy);
          sound_chips_check(level >= 0 && level <= 80000);
        }
        break;
      case 3:
        speaker_port_write(&speaker, &port61, kSpeakerPorts[a & 3], b, pit_time);
        pit_time += static_cast<uint64_t>(op >> 2) * (a >> 2);
        speaker_run(&speaker, port61, pit_time, &FuzzSpeakerSink::span, &sink);
        sound_chips_check(sink.until == pit_time);
        break;
    }
  }
  return 0;
}
