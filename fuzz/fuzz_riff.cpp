// Fuzzes the RIFF WAVE chunk walk with arbitrary images: the check and the walk agree, every part
// the walk hands out lies inside the image, and the sound-effect device, on a wave output that
// checks what it is given, prepares only bytes of the image in a well-formed format record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/host_bytes.h"
#include "host/host_sfx.h"

namespace {

void riff_check(bool ok) {
  if (!ok) std::abort();
}

const uint8_t* g_riff_image = nullptr;
size_t g_riff_size = 0;
int g_device = 0;

void* checked_open(const uint8_t* format, uint32_t bytes) {
  riff_check(bytes >= 18 && bytes == 18u + load_le16(format + 16));
  return &g_device;
}
int32_t checked_prepare(void*, const uint8_t* bytes, uint32_t size) {
  riff_check(size != 0 && bytes >= g_riff_image && bytes + size <= g_riff_image + g_riff_size);
  return 0;
}
int32_t ok(void*) { return 0; }
void nothing(void*) {}
int32_t not_done(void*) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_riff_image = data;
  g_riff_size = size;
  const int32_t valid = host_wav_valid(data, size);
  HostWaveParts parts{};
  const int32_t walks = host_riff_walk(data, size, &parts);
  riff_check(valid == 0 || walks == 1);
  if (walks == 1) {
    riff_check(parts.format_bytes >= 16 && parts.format_offset + parts.format_bytes <= size);
    riff_check(parts.data_bytes != 0 && parts.data_bytes <= parts.data_declared);
    riff_check(parts.data_offset + parts.data_bytes <= size);
    const std::vector<uint8_t> record = host_wave_format(data + parts.format_offset, parts.format_bytes);
    riff_check(record.size() >= 18 &&
               (parts.format_bytes <= 18 ? record.size() == 18 : record.size() <= parts.format_bytes));
  }
  host_wave_out_ops() = HostWaveOutOps{checked_open, checked_prepare, ok, ok, ok, nothing, nothing, nothing, not_done};
  riff_check((host_sfx_play(data, size, nullptr) == 0) == (walks == 1));
  host_sfx_stop();
  return 0;
}
