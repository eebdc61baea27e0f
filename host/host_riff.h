// The chunk walk of RIFF WAVE images held in memory, shared by the check that says whether an
// image can be played and by the sound-effect device that plays it. Portable; nothing here
// touches a device.
#pragma once
#include <cstdint>
#include <vector>

// Where the walk found the two chunks the device needs, as offsets into the image.
struct HostWaveParts {
  uint64_t format_offset;   // the "fmt " chunk's bytes
  uint32_t format_bytes;    // at least 16, all inside the image
  uint64_t data_offset;     // the "data" chunk's bytes
  uint32_t data_declared;   // the length the chunk header states
  uint32_t data_bytes;      // that length cut to the bytes present; never 0
  uint32_t riff_bytes;      // the RIFF length at byte 4
};

// Walks the chunks from byte 12 to the first "data" chunk: 1 with parts filled when a "fmt " chunk
// of at least 16 bytes came first and some data bytes are present, else 0 (data before the format,
// a short format, a chunk running past the image, no room for a further chunk header).
int32_t host_riff_walk(const uint8_t* image, uint64_t size_bytes, HostWaveParts* parts);
// 1 when the image can be played: the walk succeeds, the RIFF length lies in 4..size - 8, and the
// data chunk's declared end, padded to even, lies inside the image and inside the RIFF length + 8.
int32_t host_wav_valid(const uint8_t* image, uint64_t size_bytes);
// The wave format record the device opens with: the "fmt " bytes, at least 18 of them (zeros
// after a 16-byte chunk), the extra-size field at byte 16 cut to the bytes the chunk holds after
// its first 18.
std::vector<uint8_t> host_wave_format(const uint8_t* format, uint32_t format_bytes);
