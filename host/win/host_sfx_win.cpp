// The sound-effect device's wave output: the wave mapper opened without a callback, one header.
// The device polls the header's done flag; nothing here runs on another thread.
#include <windows.h>
#include <mmsystem.h>

#include "host/host_sfx.h"

namespace {
WAVEHDR g_header{};

HWAVEOUT out(void* device) { return static_cast<HWAVEOUT>(device); }

void* wave_open(const uint8_t* format, uint32_t format_bytes) {
  if (format_bytes < sizeof(WAVEFORMATEX)) return nullptr;
  HWAVEOUT device = nullptr;
  const MMRESULT r = waveOutOpen(&device, WAVE_MAPPER, reinterpret_cast<const WAVEFORMATEX*>(format), 0, 0,
                                 CALLBACK_NULL);
  return r == MMSYSERR_NOERROR ? device : nullptr;
}

int32_t wave_prepare(void* device, const uint8_t* bytes, uint32_t size_bytes) {
  g_header = WAVEHDR{};
  g_header.lpData = reinterpret_cast<LPSTR>(const_cast<uint8_t*>(bytes));
  g_header.dwBufferLength = size_bytes;
  return waveOutPrepareHeader(out(device), &g_header, sizeof g_header) == MMSYSERR_NOERROR ? 0 : -1;
}

int32_t wave_write(void* device) {
  return waveOutWrite(out(device), &g_header, sizeof g_header) == MMSYSERR_NOERROR ? 0 : -1;
}
int32_t wave_pause(void* device) { return waveOutPause(out(device)) == MMSYSERR_NOERROR ? 0 : -1; }
int32_t wave_restart(void* device) { return waveOutRestart(out(device)) == MMSYSERR_NOERROR ? 0 : -1; }
void wave_reset(void* device) { waveOutReset(out(device)); }
void wave_unprepare(void* device) { waveOutUnprepareHeader(out(device), &g_header, sizeof g_header); }
void wave_close(void* device) { waveOutClose(out(device)); }
int32_t wave_done(void*) { return (g_header.dwFlags & WHDR_DONE) != 0 ? 1 : 0; }
}  // namespace

const HostWaveOutOps& host_wave_out_ops_default() {
  static const HostWaveOutOps ops{wave_open,  wave_prepare,   wave_write, wave_pause, wave_restart,
                                  wave_reset, wave_unprepare, wave_close, wave_done};
  return ops;
}
