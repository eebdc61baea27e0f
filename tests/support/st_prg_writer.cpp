#include "support/st_prg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {
constexpr uint32_t kImage = 421412;
constexpr uint32_t kData = 0x5A2D8, kSongs = 0x5A2CE, kEffects = 0x5BFF2, kEffectInsts = 0x5BF1E;
constexpr uint32_t kArpeggios = 0x5996C, kPeriods = 0x5A066, kThemes = 0x6555C;
constexpr uint32_t kChannels[4] = {0x595F4, 0x5962E, 0x59668, 0x596A2};
}  // namespace

StPrgInstrument st_prg_instrument(uint8_t mixer_byte, uint8_t start_volume, uint8_t attack, uint8_t decay,
                                  uint8_t waits, uint8_t release_point, uint8_t release) {
  StPrgInstrument r{};
  r[0] = mixer_byte;
  r[2] = start_volume;
  r[3] = attack;
  r[4] = decay;
  r[5] = waits;
  r[6] = release_point;
  r[7] = release;
  return r;
}

uint16_t st_prg_period(int note) {
  const double f = 440.0 * std::pow(2.0, (note - 69) / 12.0);
  const long p = std::lround(2005311.75 / (16.0 * f));
  return static_cast<uint16_t>(p < 1 ? 1 : p > 4095 ? 4095 : p);
}

StPrgWriter::StPrgWriter()
    : image_(kImage, 0),
      symbols_{{"_DOSOUND", 0x596DC}, {"MUSIC", 0x5974C}, {"_MUSIC_F", 0x5971C}},
      data_cursor_(0x5A380),
      effect_cursor_(kEffects + 16) {
  put16(0x5971C, 1);  // the music switch
  // The register pairs and the channels' mixer bits, as the program's variables start.
  const uint8_t tone[3] = {1, 2, 4}, noise[3] = {8, 16, 32};
  for (int i = 0; i < 4; ++i) {
    const uint32_t c = kChannels[i], ch = i < 3 ? i : 2;
    put8(c + 0, static_cast<uint8_t>(2 * ch));
    put8(c + 2, static_cast<uint8_t>(2 * ch + 1));
    put8(c + 50, tone[ch]);
    put8(c + 51, noise[ch]);
    put8(c + 52, tone[ch] | noise[ch]);
    put8(c + 54, 127);
  }
  put8(0x595E0, 6);
  put8(0x595E2, 7);
  put8(0x595E3, 127);
  for (int n = 0; n < 128; ++n) put16(kPeriods + 2 * n, st_prg_period(n));
  put8(0x5BF85, 0x92);  // a list that ends stops the music
  arpeggio(0, {0, 4, 7, -128});
}

void StPrgWriter::put8(uint32_t offset, uint8_t value) {
  if (offset >= image_.size()) throw std::out_of_range("st_prg put8");
  image_[offset] = value;
}

void StPrgWriter::put16(uint32_t offset, uint16_t value) {
  put8(offset, static_cast<uint8_t>(value >> 8));
  put8(offset + 1, static_cast<uint8_t>(value));
}

uint16_t StPrgWriter::add_data(const std::vector<uint8_t>& bytes) {
  const uint32_t at = data_cursor_;
  if (at + bytes.size() > kEffectInsts) throw std::length_error("st_prg data");
  for (size_t i = 0; i < bytes.size(); ++i) put8(at + static_cast<uint32_t>(i), bytes[i]);
  data_cursor_ += static_cast<uint32_t>((bytes.size() + 1) & ~size_t{1});
  return static_cast<uint16_t>(at - kData);
}

void StPrgWriter::song(int s, const std::vector<std::vector<uint8_t>> (&channels)[3],
                       const std::vector<StPrgInstrument>& instruments, uint8_t divider) {
  const uint32_t entry = kSongs + 10 * static_cast<uint32_t>(s);
  for (int ch = 0; ch < 3; ++ch) {
    if (channels[ch].empty()) continue;
    std::vector<uint8_t> list;
    for (const std::vector<uint8_t>& stream : channels[ch]) {
      const uint16_t at = add_data(stream);
      list.push_back(static_cast<uint8_t>(at >> 8));
      list.push_back(static_cast<uint8_t>(at));
    }
    list.push_back(0);
    list.push_back(0);
    put16(entry + 2 * ch, add_data(list));
  }
  std::vector<uint8_t> table;
  for (const StPrgInstrument& r : instruments) table.insert(table.end(), r.begin(), r.end());
  put16(entry + 6, add_data(table));
  put8(entry + 8, divider);
}

void StPrgWriter::effect(int e, const std::vector<uint8_t>& stream) {
  put16(kEffects + 2 * e, static_cast<uint16_t>(effect_cursor_ - kEffects));
  for (uint8_t b : stream) put8(effect_cursor_++, b);
}

void StPrgWriter::effect_instrument(int index, const StPrgInstrument& instrument) {
  for (int i = 0; i < 16; ++i) put8(kEffectInsts + 16 * index + i, instrument[i]);
}

void StPrgWriter::theme(int i, uint16_t a_command, uint16_t b_command) {
  put16(kThemes + 58 * i + 54, a_command);
  put16(kThemes + 58 * i + 56, b_command);
}

void StPrgWriter::arpeggio(int n, const std::vector<int8_t>& steps) {
  const uint32_t at = 0x59A00 + 16 * n;
  put16(kArpeggios + 2 * n, static_cast<uint16_t>(at - kArpeggios));
  for (size_t i = 0; i < steps.size(); ++i) put8(at + static_cast<uint32_t>(i), static_cast<uint8_t>(steps[i]));
}

void StPrgWriter::symbol(const std::string& name, uint32_t value) {
  for (auto& s : symbols_)
    if (s.first == name) s.second = value;
}

std::vector<uint8_t> StPrgWriter::bytes() const {
  std::vector<uint8_t> out(28 + image_.size(), 0);
  std::copy(image_.begin(), image_.end(), out.begin() + 28);
  auto be32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) out[at + k] = static_cast<uint8_t>(v >> (24 - 8 * k));
  };
  out[0] = 0x60;
  out[1] = 0x1A;
  be32(2, 0x6001C);
  be32(6, 0x6E08);
  be32(14, static_cast<uint32_t>(14 * symbols_.size()));
  for (const auto& [name, value] : symbols_) {
    uint8_t entry[14] = {};
    std::memcpy(entry, name.data(), std::min<size_t>(name.size(), 8));
    entry[8] = 0x03;
    for (int k = 0; k < 4; ++k) entry[10 + k] = static_cast<uint8_t>(value >> (24 - 8 * k));
    out.insert(out.end(), entry, entry + 14);
  }
  return out;
}

StPrgWriter st_prg_edition() {
  StPrgWriter w;
  for (int s = 1; s <= 17; ++s) {
    const auto n = static_cast<uint8_t>(57 + s);
    const std::vector<std::vector<uint8_t>> song[3] = {{{0xC0, 0xE7, n, static_cast<uint8_t>(n + 4), 0x80}},
                                                       {{0xC1, 0xEF, static_cast<uint8_t>(n - 12), 0x80}},
                                                       {{0xC0, 0xE3, 0xA0, static_cast<uint8_t>(n + 7), 0x80}}};
    w.song(s, song, {st_prg_instrument(50, 13, 0, 0x21, 0x22), st_prg_instrument(52, 10)}, 2);
  }
  w.effect_instrument(0, st_prg_instrument(51, 14));
  for (int e = 1; e <= 5; ++e) w.effect(e, {0xC0, static_cast<uint8_t>(0xE3 + e), static_cast<uint8_t>(40 + e), 0x94});
  for (int i = 0; i < 16; ++i) w.theme(i, static_cast<uint16_t>(2 + i % 15), static_cast<uint16_t>(2 + i % 15));
  return w;
}
