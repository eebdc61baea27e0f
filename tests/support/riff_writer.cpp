// RIFF WAVE images for the tests of the chunk walk and of the sound-effect device.
#include "support/riff_writer.h"

namespace {
void riff_put32(std::vector<uint8_t>& out, uint32_t v) {
  // Lowest byte first, as RIFF stores numbers: 0x12345678 becomes 78 56 34 12.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void riff_put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
}  // namespace

std::vector<uint8_t> riff_wave(const std::vector<RiffWriterChunk>& chunks, int64_t riff_length) {
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const RiffWriterChunk& c : chunks) {
    // The id must have at least four characters, since four are read without a check.
    out.insert(out.end(), c.id.begin(), c.id.begin() + 4);
    riff_put32(out, static_cast<uint32_t>(c.declared >= 0 ? c.declared : static_cast<int64_t>(c.body.size())));
    out.insert(out.end(), c.body.begin(), c.body.end());
    // Padding follows the real body size, not the declared one, so a false length does not move
    // the next chunk.
    if (c.pad && (c.body.size() & 1) != 0) out.push_back(0);
  }
  // Known only once the chunks are written; the 8 bytes of "RIFF" and the length itself do not
  // count.
  const uint32_t length = static_cast<uint32_t>(riff_length >= 0 ? riff_length : static_cast<int64_t>(out.size() - 8));
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(length >> (8 * i));
  return out;
}

std::vector<uint8_t> riff_pcm_format(uint16_t channels, uint32_t rate, uint16_t bits) {
  std::vector<uint8_t> f;
  // Bits round up to whole bytes: 12-bit stereo gives 2 * 2 = 4 bytes a block.
  const uint32_t block = channels * ((bits + 7u) / 8u);
  riff_put16(f, 1);
  riff_put16(f, channels);
  riff_put32(f, rate);
  riff_put32(f, rate * block);
  riff_put16(f, block);
  riff_put16(f, bits);
  return f;
}

std::vector<uint8_t> riff_pcm_wave(uint32_t data_bytes, uint16_t channels, uint32_t rate, uint16_t bits) {
  std::vector<uint8_t> data(data_bytes);
  // Wraps at 256; as 7 is odd, all 256 values occur before the pattern repeats.
  for (uint32_t i = 0; i < data_bytes; ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
  return riff_wave({{"fmt ", riff_pcm_format(channels, rate, bits)}, {"data", data}});
}
