// Fuzzes the DOS driver runner with what a player's file may hold: the input's first byte picks the kind (and
// a rate), the rest is the MZ image. An image that loads then takes commands from its own last bytes and
// renders a second; a load that fails must leave the record cleared, and the output must be whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/host_api.h"
#include "sound/x86/snd_dos_driver.h"

namespace {
void dos_driver_check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 65536) return 0;
  static const uint32_t kRates[4] = {44100, 8000, 32000, 192000};
  const int32_t kind = 1 + data[0] % 5;
  const uint32_t rate = kRates[(data[0] >> 4) & 3];
  DosSoundDriver* d = static_cast<DosSoundDriver*>(host_calloc(sizeof(DosSoundDriver)));
  const int32_t loaded = snd_dos_load_mz(d, data + 1, static_cast<uint32_t>(size - 1), kind, rate);
  if (loaded != 0) {
    dos_driver_check(loaded == -1 || loaded == -3);
    dos_driver_check(d->memory == nullptr && d->midi_queue == nullptr);
    host_free(d);
    return 0;
  }
  std::vector<int16_t> out(4410);
  for (int32_t part = 0; part < 10; ++part) {
    const int32_t code = data[size - 1 - part % (size - 1)] % 46;
    const int32_t status = snd_dos_command_slot(d, code);
    dos_driver_check(status >= 0 && status <= 5);
    dos_driver_check(snd_dos_render_slot(d, out.data(), 4410) == 4410);
  }
  dos_driver_check(d->midi_count <= kDosMidiQueueBytes);
  snd_dos_unload(d);
  host_free(d);
  return 0;
}
