// Builds RIFF WAVE images in memory for tests: chunks in any order, lengths that lie, pad bytes
// left out, and the RIFF length wrong on purpose.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RiffWriterChunk {
  std::string id;                   // four characters
  std::vector<uint8_t> body;
  int64_t declared = -1;            // the length in the header; -1: the body's
  bool pad = true;                  // a zero after an odd body
};

// "RIFF", the length (-1: what follows it), "WAVE", then the chunks.
std::vector<uint8_t> riff_wave(const std::vector<RiffWriterChunk>& chunks, int64_t riff_length = -1);
// A PCM "fmt " body of 16 bytes.
std::vector<uint8_t> riff_pcm_format(uint16_t channels, uint32_t rate, uint16_t bits);
// The common case: a PCM format chunk, then a data chunk of data_bytes counting bytes.
std::vector<uint8_t> riff_pcm_wave(uint32_t data_bytes, uint16_t channels = 1, uint32_t rate = 11025,
                                   uint16_t bits = 8);
