// The synthetic DOS and PC-98 editions and their encoders. Every file is made to the size the
// file lists give, so the opening sequence and the size checks run exactly as on real files.
#include "support/dos_edition.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

#include "formats/dos/dosfmt_descriptor.h"
#include "formats/dos/dosfmt_files.h"
#include "formats/dos/dosfmt_pc98.h"
#include "host/host_bytes.h"
#include "host/host_sha256.h"
#include "support/edition_glyphs.h"

namespace {

void put16(Bytes& b, size_t at, uint32_t v) { store_le16(b.data() + at, v); }
void append16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
void append(Bytes& b, const std::string& text) { b.insert(b.end(), text.begin(), text.end()); }

std::string hex_of(const Bytes& b) {
  char hex[65];
  sha256_hex(b.data(), b.size(), hex);
  return hex;
}

struct BitWriter {
  Bytes out;
  uint64_t acc = 0;
  uint32_t held = 0;
  void put(uint32_t code, uint32_t width) {
    acc |= uint64_t{code} << held;
    held += width;
    while (held >= 8) {
      out.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      held -= 8;
    }
  }
  Bytes finish() {
    if (held) out.push_back(static_cast<uint8_t>(acc));
    acc = 0;
    held = 0;
    return out;
  }
};

}  // namespace

// --- Pictures --------------------------------------------------------------------------------

Bytes dos_rle_encode(const Bytes& pixels) {
  Bytes out;
  auto literal = [&out](uint8_t b) {
    out.push_back(b);
    if (b == 0x90) out.push_back(0);
  };
  for (size_t i = 0; i < pixels.size();) {
    const uint8_t b = pixels[i];
    size_t run = 1;
    while (i + run < pixels.size() && pixels[i + run] == b) ++run;
    i += run;
    literal(b);
    size_t rest = run - 1;
    while (rest >= 2) {
      const size_t k = std::min<size_t>(rest, 254);
      out.push_back(0x90);
      out.push_back(static_cast<uint8_t>(k + 1));
      rest -= k;
    }
    if (rest == 1) literal(b);
  }
  return out;
}

Bytes dos_lzw_encode(const Bytes& in, uint8_t largest_width) {
  const uint32_t max_width = largest_width > 10 ? 11 : largest_width;
  std::unordered_map<uint32_t, uint32_t> dict;
  uint32_t next = 256, width = 9, mask = 511;
  BitWriter w;
  if (in.empty()) return {};
  // Mirrors the decoder: every code read takes a dictionary slot (the first one after a reset a
  // slot nobody can use), the code widens past the mask and resets past the largest width.
  auto emitted = [&]() {
    if (++next > mask) {
      mask = mask * 2 + 1;
      if (++width > max_width) {
        dict.clear();
        next = 256;
        width = 9;
        mask = 511;
        return true;
      }
    }
    return false;
  };
  uint32_t current = in[0];
  for (size_t i = 1; i < in.size(); ++i) {
    const uint32_t key = current << 8 | in[i];
    auto found = dict.find(key);
    if (found != dict.end()) {
      current = found->second;
      continue;
    }
    w.put(current, width);
    if (!emitted()) dict[key] = next;
    current = in[i];
  }
  w.put(current, width);
  emitted();
  return w.finish();
}

uint8_t dos_sheet_source_pixel(int32_t source, int32_t x, int32_t y, int32_t height) {
  static constexpr uint8_t kBands[4] = {2, 7, 10, 15};
  if (height == 200 && y >= 160 && y < 192) return kBands[(x / 4) % 4];
  return static_cast<uint8_t>(1 + (7 * x + 13 * y + 31 * source) % 100);
}

Bytes dos_sheet_source_pixels(int32_t source, uint16_t width, uint16_t height) {
  Bytes p(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) p[static_cast<size_t>(y) * width + x] = dos_sheet_source_pixel(source, x, y, height);
  return p;
}

Bytes dos_pic_chunk(const char tag[2], const Bytes& data) {
  Bytes out{static_cast<uint8_t>(tag[0]), static_cast<uint8_t>(tag[1])};
  const size_t even = (data.size() + 1) & ~size_t{1};
  append16(out, static_cast<uint32_t>(even));
  append(out, data);
  if (even != data.size()) out.push_back(0);
  return out;
}

Bytes dos_pic_build(const PicSpec& spec, uint32_t pad_to) {
  Bytes head;
  if (spec.palette_first >= 0) {
    Bytes m0{static_cast<uint8_t>(spec.palette_first), static_cast<uint8_t>(spec.palette_last)};
    append(m0, spec.palette);
    append(head, dos_pic_chunk("M0", m0));
  }
  if (!spec.ega_map.empty()) {
    Bytes e0{0, static_cast<uint8_t>(spec.ega_map.size() - 1)};
    append(e0, spec.ega_map);
    append(head, dos_pic_chunk("E0", e0));
  }
  for (const Bytes& chunk : spec.extra_chunks) append(head, chunk);
  Bytes pixel_chunk{'X', static_cast<uint8_t>(spec.sixteen ? '1' : '0')};
  append16(pixel_chunk, 0);
  append16(pixel_chunk, spec.width);
  append16(pixel_chunk, spec.height);
  if (spec.width != 0) {
    pixel_chunk.push_back(spec.largest_width);
    if (!spec.raw_stream.empty()) {
      append(pixel_chunk, spec.raw_stream);
    } else {
      Bytes packed = spec.pixels;
      if (spec.sixteen) {
        packed.clear();
        for (uint32_t y = 0; y < spec.height; ++y) {
          for (uint32_t x = 0; x < spec.width; x += 2) {
            const uint8_t lo = spec.pixels[y * spec.width + x] & 15;
            const uint8_t hi = x + 1 < spec.width ? spec.pixels[y * spec.width + x + 1] & 15 : 0;
            packed.push_back(static_cast<uint8_t>(lo | hi << 4));
          }
        }
      }
      append(pixel_chunk, dos_lzw_encode(dos_rle_encode(packed), spec.largest_width));
    }
  }
  Bytes tail;
  if (pad_to) {
    const size_t have = head.size() + pixel_chunk.size();
    if (have > pad_to) throw std::runtime_error("picture does not fit its size");
    size_t need = pad_to - have;
    while (need > 6148) {
      append(head, dos_pic_chunk("PD", Bytes(6144, 0x20)));
      need -= 6148;
    }
    if (need >= 4) {
      append(head, dos_pic_chunk("PD", Bytes((need - 4) & ~size_t{1}, 0x20)));
      need -= 4 + ((need - 4) & ~size_t{1});
    }
    tail.assign(need, 0);
  }
  Bytes out = head;
  append(out, pixel_chunk);
  append(out, tail);
  return out;
}

Bytes dos_pal_build(uint8_t seed) {
  PicSpec spec;
  spec.palette_first = 0;
  spec.palette_last = 255;
  for (int i = 0; i < 768; ++i) spec.palette.push_back(static_cast<uint8_t>((i * 5 + seed) % 64));
  return dos_pic_build(spec);
}

// --- Fonts and texts -------------------------------------------------------------------------

Bytes dos_fonts_build(const std::vector<FontSpec>& fonts, uint32_t pad_to) {
  Bytes out;
  append16(out, static_cast<uint32_t>(fonts.size()));
  out.resize(2 + 2 * fonts.size());
  for (size_t i = 0; i < fonts.size(); ++i) {
    const FontSpec& f = fonts[i];
    const uint32_t count = f.last >= f.first ? f.last - f.first + 1 : 0;
    if (f.fixed_width == 0) {
      if (f.widths.empty()) out.insert(out.end(), count, 6);
      else append(out, f.widths);
    }
    append(out, Bytes{f.first, f.last, f.bytes_per_row, f.fixed_width, f.rows_a, f.spacing, f.rows_b, f.spare});
    put16(out, 2 + 2 * i, static_cast<uint32_t>(out.size()));
    if (!f.bitmap.empty()) {
      append(out, f.bitmap);
    } else {
      const uint32_t bytes = count * f.bytes_per_row * (f.rows_a + f.rows_b);
      for (uint32_t k = 0; k < bytes; ++k) out.push_back(static_cast<uint8_t>(k * 37 + i));
    }
  }
  if (pad_to) {
    if (out.size() > pad_to) throw std::runtime_error("fonts do not fit their size");
    out.resize(pad_to, 0);
  }
  return out;
}

FontSpec dos_font_lettered(uint8_t fixed_width, uint8_t spacing, uint8_t rows_a, uint8_t rows_b) {
  FontSpec f;
  f.first = 32;
  f.last = 127;
  f.fixed_width = fixed_width;
  f.spacing = spacing;
  f.rows_a = rows_a;
  f.rows_b = rows_b;
  const uint32_t count = f.last - f.first + 1u, rows = uint32_t{rows_a} + rows_b;
  if (fixed_width == 0) f.widths.assign(count, 6);
  f.bitmap.assign(count * rows, 0);
  for (uint32_t c = f.first; c < f.last; ++c) {
    const auto design = edition_glyph_design(static_cast<char>(c));
    for (uint32_t r = 0; r < rows && r < design.size(); ++r) {
      uint8_t bits = 0;
      for (size_t col = 0; col < design[r].size() && col < 8; ++col)
        if (design[r][col] == '#') bits |= static_cast<uint8_t>(0x80u >> col);
      f.bitmap[r * count + (c - f.first)] = bits;
    }
  }
  return f;
}

uint8_t dos_key_checksum(const std::string& key) {
  uint32_t s = 0;
  for (size_t k = 0; k < key.size() && key[k] != 0; ++k) s += static_cast<uint32_t>(k) * static_cast<uint8_t>(key[k]);
  return static_cast<uint8_t>(s);
}

Bytes dos_keyed_build(const std::vector<TopicSpec>& topics, const KeyedOptions& options, uint32_t pad_to) {
  const std::string eol = options.crlf ? "\r\n" : "\n";
  Bytes out(512, 0);
  append(out, options.preamble + eol);
  std::vector<std::pair<std::string, uint32_t>> keys;
  for (const TopicSpec& t : topics) {
    keys.push_back({t.key, static_cast<uint32_t>(out.size())});
    append(out, t.key + eol);
    for (const std::string& line : t.lines) append(out, line + eol);
  }
  append(out, options.closing + eol);
  if (pad_to) {
    if (out.size() > pad_to) throw std::runtime_error("keyed text does not fit its size");
    out.resize(pad_to, 0x1A);
  }
  const uint32_t size = static_cast<uint32_t>(out.size());
  auto line_equals = [&](uint32_t v, const std::string& key) {
    if (v >= size) return false;
    uint32_t e = v;
    while (e < size && out[e] != '\n' && out[e] != 0x1A) ++e;
    uint32_t n = e - v;
    if (e < size && out[e] == '\n' && n && out[e - 1] == '\r') --n;
    return n == key.size() && std::memcmp(out.data() + v, key.data(), n) == 0;
  };
  // Each key goes where the reader's probing would first meet an empty slot.
  for (size_t i = 0; i < keys.size() && !options.unindexed; ++i) {
    uint32_t s = dos_key_checksum(keys[i].first);
    for (int probe = 0; probe < 256; ++probe) {
      const uint32_t c = s + s / 32;
      if (2 * c + 2 > size) break;
      const uint32_t v = load_le16(out.data() + 2 * c);
      if (v <= 511 || v == 0x3030) {
        if (c < 256) put16(out, 2 * c, keys[i].second);
        break;
      }
      if (line_equals(v, keys[i].first)) break;
      s = (s + 1) & 0xFF;
    }
  }
  for (const auto& [slot, value] : options.slots) put16(out, 2 * slot, value);
  return out;
}

Bytes dos_lines_build(const std::vector<std::string>& lines, bool crlf, uint32_t pad_to) {
  Bytes out;
  for (const std::string& line : lines) append(out, line + (crlf ? "\r\n" : "\n"));
  if (pad_to) {
    if (out.size() > pad_to) throw std::runtime_error("line text does not fit its size");
    out.resize(pad_to, 0x1A);
  }
  return out;
}

// --- PC-98 -----------------------------------------------------------------------------------

namespace {

struct FlagWriter {
  Bytes out;
  size_t word_at = 0;
  uint32_t word = 0, bits = 0;
  FlagWriter() { reserve(); }
  void reserve() {
    word_at = out.size();
    out.push_back(0);
    out.push_back(0);
  }
  // The reader takes its next flag word as soon as it has used the sixteenth bit.
  void bit(uint32_t b) {
    word |= b << bits;
    if (++bits == 16) {
      put16(out, word_at, word);
      word = 0;
      bits = 0;
      reserve();
    }
  }
  void byte(uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
  Bytes finish() {
    put16(out, word_at, word);
    return out;
  }
};

}  // namespace

Bytes pc98_plane_encode(const Bytes& plane) {
  FlagWriter w;
  const size_t n = plane.size();
  static const uint32_t kDistances[] = {1, 2, 4, 8, 16, 80, 160, 240, 400, 800, 1600, 4000, 8000};
  for (size_t i = 0; i < n;) {
    uint32_t best = 0, best_distance = 0;
    for (uint32_t d : kDistances) {
      if (d > i) break;
      uint32_t len = 0;
      while (len < 256 && i + len < n && plane[i + len] == plane[i + len - d]) ++len;
      if (len > best) {
        best = len;
        best_distance = d;
      }
    }
    if (best >= 2 && best <= 5 && best_distance <= 256) {
      w.bit(0), w.bit(0), w.bit((best - 2) >> 1), w.bit((best - 2) & 1);
      w.byte(256 - best_distance);
    } else if (best >= 3) {
      const uint32_t v = 8192 - best_distance;
      w.bit(0), w.bit(1);
      w.byte(v & 0xFF);
      if (best <= 9) {
        w.byte((v >> 8) << 3 | (best - 2));
      } else {
        w.byte((v >> 8) << 3);
        w.byte(best - 1);
      }
    } else {
      w.bit(1);
      w.byte(plane[i]);
      best = 1;
    }
    i += best;
  }
  w.bit(0), w.bit(1);
  w.byte(0), w.byte(0), w.byte(0);
  return w.finish();
}

Bytes pc98_pattern(uint32_t seed) {
  Bytes pixels(kPc98Pixels);
  for (uint32_t y = 0; y < kPc98Height; ++y) {
    for (uint32_t x = 0; x < kPc98Width; ++x) pixels[y * kPc98Width + x] = static_cast<uint8_t>((x / 80 + (y / 50) * 3 + seed) & 15);
  }
  return pixels;
}

Bytes pc98_spc_build(const std::vector<SpcFrameSpec>& frames, uint32_t pad_to) {
  auto put16 = [](Bytes& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  Bytes out(2 + 2 * frames.size());
  put16(out, 0, static_cast<uint32_t>(frames.size()));
  for (size_t f = 0; f < frames.size(); ++f) {
    const SpcFrameSpec& spec = frames[f];
    out.resize((out.size() + 15) / 16 * 16);
    put16(out, 2 + 2 * f, static_cast<uint32_t>(out.size() / 16));
    const size_t head = out.size();
    out.resize(head + 4);
    put16(out, head, spec.width);
    put16(out, head + 2, spec.height);
    auto pixel = [&spec](int c, int r) {
      return spec.pixels.empty() ? spec.colour : spec.pixels[static_cast<size_t>(r) * spec.width + c];
    };
    const int groups = (spec.width + 7) / 8;
    for (int r = 0; r < spec.height; ++r) {
      int first = -1, last = -1;
      for (int c = 0; c < spec.width; ++c)
        if (pixel(c, r) & 15) {
          if (first < 0) first = c / 8;
          last = c / 8;
        }
      const int count = first < 0 ? 0 : last - first + 1;
      const size_t at = out.size();
      out.resize(at + 4 + 4 * static_cast<size_t>(count));
      put16(out, at, static_cast<uint32_t>(count));
      put16(out, at + 2, first < 0 ? 0u : static_cast<uint32_t>(first));
      for (int k = 0; k < count; ++k) {
        uint8_t* g = &out[at + 4 + 4 * static_cast<size_t>(k)];
        for (int p = 0; p < 8; ++p) {
          const int c = 8 * (first + k) + p;
          const uint8_t v = c < spec.width && c / 8 < groups ? static_cast<uint8_t>(pixel(c, r) & 15) : 0;
          const int bit = 7 - p;
          g[1] |= static_cast<uint8_t>((v & 1) << bit);
          g[0] |= static_cast<uint8_t>((v >> 1 & 1) << bit);
          g[3] |= static_cast<uint8_t>((v >> 2 & 1) << bit);
          g[2] |= static_cast<uint8_t>((v >> 3 & 1) << bit);
        }
      }
    }
  }
  if (pad_to > out.size()) out.resize(pad_to, 0);
  return out;
}

Bytes pc98_pic_build(const Bytes& pixels, const Bytes& palette, uint32_t pad_to) {
  Bytes out{0x00, 0x48, 56, 0};
  append16(out, kPc98Width);
  append16(out, kPc98Height);
  append(out, palette);
  out.resize(56, 0);
  for (uint32_t p = 0; p < 4; ++p) {
    Bytes plane(kPc98PlaneBytes, 0);
    for (uint32_t i = 0; i < kPc98Pixels; ++i) {
      if ((pixels[i] >> p) & 1) plane[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    }
    const Bytes code = pc98_plane_encode(plane);
    append16(out, static_cast<uint32_t>(code.size()));
    append(out, code);
  }
  if (pad_to) {
    if (out.size() > pad_to) throw std::runtime_error("PC-98 picture does not fit its size");
    out.resize(pad_to, 0);
  }
  return out;
}

// --- Program files ---------------------------------------------------------------------------

void dos_mz_put(Bytes& file, uint32_t at, uint32_t image_size, uint32_t header_paragraphs, uint16_t relocs,
                uint16_t reloc_offset, uint16_t cs, uint16_t ip, uint16_t overlay) {
  if (file.size() < at + 28u) file.resize(at + 28u, 0);
  uint8_t* h = file.data() + at;
  std::memset(h, 0, 28);
  h[0] = 'M';
  h[1] = 'Z';
  store_le16(h + 2, image_size % 512);
  store_le16(h + 4, (image_size + 511) / 512);
  store_le16(h + 6, relocs);
  store_le16(h + 8, header_paragraphs);
  store_le16(h + 14, 0x1000);  // SS
  store_le16(h + 16, 0x0800);  // SP
  store_le16(h + 20, ip);
  store_le16(h + 22, cs);
  store_le16(h + 24, reloc_offset);
  store_le16(h + 26, overlay);
}

Bytes dos_exepack_pack(const Bytes& module) {
  // Forward records (fills of runs, copies of the rest); the unpacker meets them from the end,
  // and the first one, which it meets last, carries the last-command bit.
  Bytes out;
  bool first = true;
  for (size_t i = 0; i < module.size();) {
    size_t run = 1;
    while (i + run < module.size() && run < 65535 && module[i + run] == module[i]) ++run;
    const uint8_t last_bit = first ? 1 : 0;
    if (run >= 16) {
      out.push_back(module[i]);
      append16(out, static_cast<uint32_t>(run));
      out.push_back(static_cast<uint8_t>(0xB0 | last_bit));
      i += run;
    } else {
      size_t end = i;
      while (end < module.size() && end - i < 65535) {
        size_t r = 1;
        while (end + r < module.size() && r < 16 && module[end + r] == module[end]) ++r;
        if (r >= 16) break;
        end += r;
      }
      end = std::min(end, i + 65535);
      out.insert(out.end(), module.begin() + i, module.begin() + end);
      append16(out, static_cast<uint32_t>(end - i));
      out.push_back(static_cast<uint8_t>(0xB2 | last_bit));
      i = end;
    }
    first = false;
  }
  return out;
}

Bytes dos_exepack_program(const Bytes& module, const std::vector<DosRelocation>& relocs, uint32_t packed_size) {
  Bytes packed = dos_exepack_pack(module);
  const uint32_t p = packed_size != 0 ? packed_size : static_cast<uint32_t>((packed.size() + 15) / 16 * 16);
  if (packed.size() > p) throw std::runtime_error("module packs too large");
  packed.resize(p, 0xFF);
  Bytes tail(16, 0);
  store_le16(tail.data() + 0, 0x0010);  // real IP
  store_le16(tail.data() + 2, 0x0000);  // real CS
  store_le16(tail.data() + 8, 0x0800);  // real SP
  store_le16(tail.data() + 10, kDosDgroupStart / 16);  // real SS
  store_le16(tail.data() + 12, static_cast<uint32_t>((module.size() + 15) / 16));
  tail[14] = 'R';
  tail[15] = 'B';
  tail.resize(293, 0xCC);  // the unpacking stub's place
  for (uint32_t j = 0; j < 16; ++j) {
    std::vector<uint16_t> offsets;
    for (const DosRelocation& r : relocs) {
      if (r.segment == j * 0x1000) offsets.push_back(r.offset);
    }
    append16(tail, static_cast<uint32_t>(offsets.size()));
    for (uint16_t o : offsets) append16(tail, o);
  }
  store_le16(tail.data() + 6, static_cast<uint32_t>(tail.size()));  // EXEPACK size
  Bytes file(32, 0);
  const uint32_t m = p + static_cast<uint32_t>(tail.size());
  dos_mz_put(file, 0, 32 + m, 2, 0, 0x1C, static_cast<uint16_t>(p / 16), 16, 0);
  append(file, packed);
  append(file, tail);
  return file;
}

Bytes dos_unpacked_program(const Bytes& module, const std::vector<DosRelocation>& relocs) {
  const uint32_t header = 28 + 4 * static_cast<uint32_t>(relocs.size());
  const uint32_t paragraphs = (header + 15) / 16;
  Bytes file(paragraphs * 16, 0);
  dos_mz_put(file, 0, paragraphs * 16 + static_cast<uint32_t>(module.size()), paragraphs,
             static_cast<uint16_t>(relocs.size()), 0x1C, 0, 0x10, 0);
  for (size_t i = 0; i < relocs.size(); ++i) {
    store_le16(file.data() + 28 + 4 * i, relocs[i].offset);
    store_le16(file.data() + 30 + 4 * i, relocs[i].segment);
  }
  append(file, module);
  return file;
}

std::string dos_lexo_name(int32_t category, int32_t index) {
  static const char* const kSyllables[10] = {"ba", "de", "fi", "go", "ku", "la", "me", "ni", "po", "ru"};
  const int32_t p = ((category * 100 + index) * 373 + 101) % 1000;
  std::string name = std::string(kSyllables[p / 100]) + kSyllables[p / 10 % 10] + kSyllables[p % 10];
  name[0] = static_cast<char>(name[0] - 32);
  return name;
}

std::string dos_lexo_text(int32_t n) {
  if (n == 0) return "A";
  if (n == 5) return "Zz";
  return "T" + std::to_string(n);
}

// --- The leader screen's pictures -------------------------------------------------------------
namespace {

constexpr int32_t kLeaderPortraitX = 181, kLeaderPortraitY = 67;

Bytes leader_picture_fit(const char* what, PicSpec spec, uint32_t size) {
  const size_t built = dos_pic_build(spec).size();
  if (built > size) throw std::runtime_error(std::string(what) + " does not fit: " + std::to_string(built));
  return dos_pic_build(spec, size);
}

PicSpec leader_picture_spec(uint8_t (*pixel)(int32_t, int32_t, int32_t), int32_t n, bool sixteen) {
  PicSpec spec;
  spec.width = 320;
  spec.height = 200;
  spec.sixteen = sixteen;
  spec.pixels.resize(320 * 200);
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x) spec.pixels[y * 320 + x] = pixel(n, x, y);
  return spec;
}

}  // namespace

uint8_t dos_back_pixel(int32_t back, int32_t x, int32_t y) {
  return static_cast<uint8_t>(100 + (x / 8 + y / 8 + back) % 20);
}
uint8_t dos_back_ega_pair(uint8_t colour) { return static_cast<uint8_t>(0x90 | ((colour + 4) & 7)); }
uint8_t dos_govt_pixel(int32_t govt, int32_t x, int32_t y) { return static_cast<uint8_t>(1 + (x + y + 7 * govt) % 50); }
uint8_t dos_govt_ega_pair(uint8_t colour) { return static_cast<uint8_t>((colour & 15) << 4); }
uint8_t dos_king_pixel(int32_t leader, int32_t x, int32_t y) {
  if (x < kLeaderPortraitX || y < kLeaderPortraitY) return static_cast<uint8_t>(150 + (x + 2 * y + leader) % 40);
  if (y < kLeaderPortraitY + 10) return static_cast<uint8_t>(200 + (x + leader) % 10);
  return (x / 8 + y / 8) % 2 == 0 ? static_cast<uint8_t>(210 + (x / 16 + y / 16 + leader) % 20) : 0;
}
uint8_t dos_kink_pixel(int32_t leader, int32_t x, int32_t y) {
  const uint8_t king = dos_king_pixel(leader, x, y);
  return king == 0 ? 0 : static_cast<uint8_t>(1 + king % 15);
}

Bytes dos_back_picture_build(int32_t back, uint32_t size) {
  PicSpec spec = leader_picture_spec(dos_back_pixel, back, false);
  for (int32_t c = 0; c < 120; ++c) spec.ega_map.push_back(dos_back_ega_pair(static_cast<uint8_t>(c)));
  return leader_picture_fit("a BACK picture", spec, size);
}
Bytes dos_govt_picture_build(int32_t govt, uint32_t size) {
  PicSpec spec = leader_picture_spec(dos_govt_pixel, govt, false);
  for (int32_t c = 0; c <= 50; ++c) spec.ega_map.push_back(dos_govt_ega_pair(static_cast<uint8_t>(c)));
  return leader_picture_fit("a GOVT picture", spec, size);
}
Bytes dos_king_picture_build(int32_t leader, uint32_t size) {
  return leader_picture_fit("a KING picture", leader_picture_spec(dos_king_pixel, leader, false), size);
}
Bytes dos_kink_picture_build(int32_t leader, uint32_t size) {
  return leader_picture_fit("a KINK picture", leader_picture_spec(dos_kink_pixel, leader, true), size);
}

uint8_t dos_back_palette_level(int32_t back, int32_t i) { return static_cast<uint8_t>((i * 3 + back) % 64); }
int32_t dos_back_palette_last(int32_t back) { return back % 2 != 0 ? -1 : back == 2 ? 191 : 255; }
Bytes dos_back_palette_build(int32_t back) {
  PicSpec spec;
  if (dos_back_palette_last(back) >= 0) {
    spec.palette_first = 0;
    spec.palette_last = dos_back_palette_last(back);
    for (int32_t i = 0; i < 3 * (spec.palette_last + 1); ++i) spec.palette.push_back(dos_back_palette_level(back, i));
  }
  return dos_pic_build(spec, 782);
}

namespace {

constexpr uint32_t kPacked = 172544;        // P: QOR.EXE's packed data
constexpr uint32_t kOverlayBytes = 127079;  // the overlays after either program
constexpr uint32_t kFarBirth = 0x2604, kFarIcon = 0x2620, kFarLeader = 0x2630, kFarWonder = 0x2660;

uint32_t dgroup(uint32_t offset) { return kDosDgroupStart + offset; }

void put_text(Bytes& m, uint32_t at, const std::string& text) {
  std::memcpy(m.data() + at, text.c_str(), text.size() + 1);
}

// The menu bar's and the report menus' texts, invented, at the places of their tables: each
// drop-down row a run of lines ("\n"), item lines starting with a space.
void put_menu_texts(Bytes& m) {
  auto put_strings = [&m](uint32_t offset, std::initializer_list<const char*> texts) {
    uint32_t at = dgroup(offset);
    for (const char* t : texts) {
      put_text(m, at, t);
      at += static_cast<uint32_t>(std::strlen(t)) + 1;
    }
  };
  put_strings(0x2BD4, {" Tax\n Lux\n Find\n Opts\n Save\n Rev\n\n Ret\n Quit\n"});  // MENU_GAME
  put_strings(0x2C30, {" Replay\n"});                                                 // MENU_REPLAY
  put_strings(0x2C3E, {"Options\n Sound\n Animate\n Pause\n Autosave\n Tips\n Delay\n Hints\n Palace\n"});
  put_strings(0x2CA9, {" Wait\n", " Join\n", " Build\n", " Road\n", " Rail\n", " Irrigate", " Change to ", "\n",
                       " Mine", " Turn to ", "\n", " Clean\n", " Fort\n", " Fort\n", " Hold\n Sentry\n GoTo\n",
                       " Pillage\n", " Home\n", " Unload\n", "\n Disband\n"});  // MENU_ORDERS
  put_strings(0x2DD6, {" City\n Army\n Trade\n", " Lab\n Home\n Old\n"});                  // MENU_ADVISORS
  put_strings(0x2E5D, {" Wonders\n Top 5\n Score\n", " Map\n Demo\n Ships\n"});            // MENU_WORLD
  put_strings(0x2ED1, {" Advances\n Towns\n Units\n", " Lands\n Rules\n Terms\n"});        // MENU_LEXO
  put_strings(0x2FB4, {" Rpt"});                                                         // REPORT_SUFFIX
  put_strings(0x2FBD, {"F1 for help"});                                                  // HELP_AVAILABLE
  const char* captions[] = {"City", "Army", "Trade", "Science", "Home", "Elders", "Wonders"};
  uint32_t text_at = 0x5680;
  for (uint32_t i = 0; i < 7; ++i) {  // REPORT_CAPTIONS: near pointers
    store_le16(m.data() + dgroup(0x2FA6 + 2 * i), text_at);
    put_text(m, dgroup(text_at), captions[i]);
    text_at += static_cast<uint32_t>(std::strlen(captions[i])) + 1;
  }
  const char* terrains[] = {"Sand", "Meadow", "Wood", "Hill", "Peak", "Marsh", "Steppe", "Ice", "Lake", "Sea",
                            "Jungle", "Moor"};
  for (uint32_t i = 0; i < 12; ++i) put_text(m, dgroup(0x0282 + 19 * i), terrains[i]);  // TERRAIN_NAMES
  for (uint32_t c = 0; c < 16; ++c) store_le16(m.data() + dgroup(0x2BA6 + 2 * c), c < 12 ? 11 - c : 0xFFFF);
  // The saved-game list: its headings (the load heading opens with a character above 127), the slot
  // line's pieces (SL_TEXT) and the five rank titles (FAME_RANKS: near pointers).
  put_strings(0x41B0, {"\x8E" "Load which game?\n"});
  put_strings(0x41D7, {" ", " ", " of ", ", ", " BC", " AD", " (none)\n"});
  put_strings(0x41F4, {"Save as which game?\n"});
  const char* ranks[] = {"Chief", "Lord", "Prince", "King", "Emperor"};
  text_at = 0x5720;
  for (uint32_t i = 0; i < 5; ++i) {
    store_le16(m.data() + dgroup(0x33A2 + 2 * i), text_at);
    put_text(m, dgroup(text_at), ranks[i]);
    text_at += static_cast<uint32_t>(std::strlen(ranks[i])) + 1;
  }
  const char* advances[] = {"Masonry", "Writing", "Sea Writing"};
  for (uint32_t i = 0; i < 3; ++i) put_text(m, dgroup(0x04DA + 22 * i), advances[i]);  // ADVANCE_NAMES
  // The city screen's texts, marker texts that name their table and row.
  put_strings(0x2FD2, {"FP0", "FP1", "FP2"});                                              // FAME_POP
  // The Hall of Fame's pieces (FAME_TEXT): the headings, the empty row, the rows' joins, the year's
  // suffixes, the difficulty's two-letter marks after the score and the rating's frame.
  put_strings(0x33BE, {"HALL OF FAME", "Best rulers", "- empty -", ". ", " the ", " of the ", " in ", " BC", " AD",
                       "Pop ", " Score ", " CH", " LO", " PR", " KI", " EM", "Rating ", "%"});
  // The custom world's questions, one line per LF, answers after "_" (CUSTOM_LAND to CUSTOM_AGE):
  // the temperature has seven lines and a fourth answer, the climate's last piece lacks its LF.
  // Their help topics (CUSTOM_HELP_*) complete HELP_PREFIX to HELP.TXT's keys, in small letters;
  // the climate's names no topic.
  put_text(m, dgroup(0x1B48), "LAND\n_Small\n_Normal\n_Large\n");
  put_text(m, dgroup(0x1B6A), "ic1");
  put_text(m, dgroup(0x1B6F), "TEMP\n_Cool\n_Mild\n_Warm\n_Hot\n\nX\n");
  put_text(m, dgroup(0x1B94), "ic2");
  put_text(m, dgroup(0x1BA0), "CLIMATE\n_Dry\n_Mild\n_Wet\n_X");
  put_text(m, dgroup(0x1BBD), "zz");
  put_text(m, dgroup(0x1BC5), "AGE\n_3 billion\n_4 billion\n_5 billion\n");
  put_text(m, dgroup(0x1BFE), "ic4");
  put_text(m, dgroup(0x34B0), "*TOP");                                                     // HELP_PREFIX
  put_strings(0x24EC, {"CP0", "CP1"});                                                     // CITY_POP
  put_strings(0x25EA, {"T0", "T1", "T2", "T3", "T4"});                                     // CITY_TABS
  put_strings(0x262A, {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"});       // CITY_PANEL
  put_strings(0x2913, {"NONE"});                                                           // CITY_NONE
  // The boxes' own wordings: the revolution's KING.TXT key, the rates' pieces, the quit question,
  // the discovery and research texts and the sale's pieces.
  put_strings(0x1F6A, {"*TOPIC1"});                                                      // BOX_REV_SECTION
  put_strings(0x1F9F, {"Set rates:\nnow\n", " tax ", " lux\nleft", "Rates B:\n", " / ", " sci\n"});  // BOX_RATES
  put_strings(0x2037, {"Quit the game?\n Keep playing\n Quit\n"});                        // BOX_QUIT
  put_strings(0x2327, {"NEWS:\nWe now know ", "!\n", "It gives:\n", "\n", " (built)\n", "Advisor:\n",
                       "Pick a goal\n", "Next goal\n", "Choose one.\nthen", ""});          // SCIENCE_TEXTS
  put_strings(0x26AD, {"Sell the ", " for ", "$?\n Sell\n Keep\n"});                       // SALE_TEXTS
  // The replica dialogs' texts: the production title's pieces and the wonders' marker, the page
  // switch, the purchase question's lines and choices, the veteran mark, the name prompt, the note's title.
  put_strings(0x222A, {"Make in ", "?", "W:"});                                            // PROD_TEXTS
  put_strings(0x225F, {"More", "Back"});                                                   // PROD_MORE
  put_strings(0x266E, {"Buy?", " for $", "\nGold $\nx", "", "Short.", "x\n Yes\n No\n Maybe\n"});  // BUY_TEXTS
  put_strings(0x2224, {" V"});                                                             // STACK_VETERAN
  put_strings(0x539E, {"City name?"});                                                     // CITY_NAME_PROMPT
  put_strings(0x34E7, {"Advice"});                                                         // NOTE_TITLE
  for (uint32_t r = 0; r < 45; ++r)  // IMPR_RECORDS: the improvements' names, then the wonders'
    put_text(m, dgroup(0x0BB8 + 30 * r), (r < 24 ? "I" + std::to_string(r + 1) : "W" + std::to_string(r - 23)).c_str());
  // The new-game setup's texts: each question's text ends in the blank that makes the next line a row.
  put_strings(0x3526, {"Difficulty?\n Chief\n Lord\n Prince\n King\n Emperor\n"});  // SETUP_DIFFICULTY
  put_strings(0x357B, {"How many nations?\n "});                                    // SETUP_COMPETITION
  put_strings(0x3595, {" Qors\n "});                                                // SETUP_QORS
  put_strings(0x35A6, {"Pick your tribe:\n "});                                     // SETUP_TRIBE
  put_strings(0x35BB, {"\n ", "\n ", "s"});                                         // SEP1, SEP2, PLURAL
  put_strings(0x35C3, {"*INIT", ", ", "\n"});                                       // INIT_SECTION, _SEP, _BREAK
  put_strings(0x35CE, {" and roads."});                                             // INIT_ROADS
  put_strings(0x53AB, {"Your name?", "Name your tribe:"});                          // NAME_LEADER, NAME_TRIBE
  for (uint32_t j = 0; j < 16; ++j) {  // TRIBE_RECORDS: "Tribe<j>", plural "<j>folk" but none for row 12
    const uint32_t at = dgroup(0x14E2 + 58 * j);
    if (j != 12) put_text(m, at + 16, std::to_string(j) + "folk");
    put_text(m, at + 32, "Tribe" + std::to_string(j));
  }
}

// The newspaper's tables: the ornaments (NEWS_ORNAMENT), the press box (NEWS_PRESS) and the pieces
// of the discovery sentence (DISCOVERY_TEXTS), in bytes the other tables leave empty.
void put_news_texts(Bytes& m) {
  auto put_strings = [&m](uint32_t offset, std::initializer_list<const char*> texts) {
    uint32_t at = dgroup(offset);
    for (const char* t : texts) {
      for (size_t i = 0; i <= std::strlen(t); ++i)
        if (m[at + i] != 0) throw std::runtime_error("the newspaper's tables overlap another table");
      put_text(m, at, t);
      at += static_cast<uint32_t>(std::strlen(t)) + 1;
    }
  };
  put_strings(0x5147, {kDosNewsOrnaments[0], kDosNewsOrnaments[1]});
  put_strings(0x5181, {kDosNewsPress});
  put_strings(0x22CC, {kDosDiscoveryTexts[0], kDosDiscoveryTexts[1], kDosDiscoveryTexts[2], kDosDiscoveryTexts[3],
                       kDosDiscoveryTexts[4]});
}

// The Qorlexicon's tables: every row of the five record tables, the concepts and the texts. Names
// are generated (dos_lexo_name), the texts are markers "T<n>" but for the index's bounds 0 and 5.
void put_lexo_tables(Bytes& m) {
  auto put_name = [&m](uint32_t at, int32_t category, int32_t index) {
    if (m[at] == 0) put_text(m, at, dos_lexo_name(category, index));  // the menu texts' names stay
  };
  for (int32_t i = 0; i < 72; ++i) {  // ADVANCE_NAMES
    const uint32_t at = dgroup(0x04DA + 22 * static_cast<uint32_t>(i));
    put_name(at, 0, i);
    m[at + 20] = static_cast<uint8_t>(i >= 2 ? i / 2 : -1);
    m[at + 21] = static_cast<uint8_t>(i >= 3 && i % 3 == 0 ? i - 2 : -1);
  }
  for (int32_t k = 1; k <= 45; ++k) {  // IMPR_RECORDS
    const uint32_t at = dgroup(0x0BB8 + 30 * static_cast<uint32_t>(k - 1));
    put_name(at, 1, k);
    store_le16(m.data() + at + 24, static_cast<uint32_t>(k));
    store_le16(m.data() + at + 26, static_cast<uint32_t>(k % 4));
    store_le16(m.data() + at + 28, static_cast<uint32_t>(20 + k));
  }
  for (int32_t j = 0; j < 28; ++j) {  // UNIT_RECORDS
    const uint32_t at = dgroup(0x112A + 34 * static_cast<uint32_t>(j));
    put_name(at, 2, j);
    store_le16(m.data() + at + 16, static_cast<uint32_t>(j % 3 + 1));
    store_le16(m.data() + at + 20, static_cast<uint32_t>(j + 1));
    store_le16(m.data() + at + 22, static_cast<uint32_t>(j % 5));
    store_le16(m.data() + at + 24, static_cast<uint32_t>(j + 2));
    store_le16(m.data() + at + 32, static_cast<uint32_t>(10 + j));
  }
  for (int32_t r = 0; r < 24; ++r) {  // TERRAIN_RECORDS
    const uint32_t at = dgroup(0x0282 + 19 * static_cast<uint32_t>(r));
    put_name(at, 3, r);
    m[at + 12] = static_cast<uint8_t>(r % 5);
    m[at + 13] = static_cast<uint8_t>(r % 4);
    m[at + 14] = static_cast<uint8_t>(r == 4 ? 2 : r % 3);
    m[at + 15] = static_cast<uint8_t>(r % 2);
    m[at + 16] = static_cast<uint8_t>(r % 4 == 3 ? 3 : 0);
  }
  for (uint32_t t = 0; t < 12; ++t) {  // TERRAIN_RULES
    store_le16(m.data() + dgroup(0x044A + 12 * t), t == 6 ? 0xFFFE : 0xFFFF);
    store_le16(m.data() + dgroup(0x044A + 12 * t + 4), t == 8 ? 0xFFFD : 0xFFFF);
  }
  uint32_t text_at = 0x5800;
  for (int32_t c = 0; c < 21; ++c) {  // LEXO_CONCEPTS: near pointers
    const std::string name = dos_lexo_name(4, c);
    store_le16(m.data() + dgroup(0x3C64 + 2 * static_cast<uint32_t>(c)), text_at);
    put_text(m, dgroup(text_at), name);
    text_at += static_cast<uint32_t>(name.size()) + 1;
  }
  uint32_t at = dgroup(0x3C8E);
  for (int32_t n = 0; n < 72; ++n) {  // LEXO_TEXTS
    const std::string text = dos_lexo_text(n);
    put_text(m, at, text);
    at += static_cast<uint32_t>(text.size()) + 1;
  }
}

// The palace's tables (PALACE_WIDTHS, _YOFS, _PROMPT, _SELECT): widths 50, 23, 7 (unused), 29 and 26;
// the y offset of piece index i is i % 4; a prompt of two lines and the variant boxes' title.
void put_palace_tables(Bytes& m) {
  const uint16_t widths[5] = {kDosPalaceWidth0, kDosPalaceWidth1, 7, kDosPalaceWidth3, kDosPalaceWidth4};
  for (uint32_t i = 0; i < 5; ++i) store_le16(m.data() + dgroup(0x4B2C + 2 * i), widths[i]);
  for (uint32_t i = 0; i < 75; ++i) m[dgroup(0x4B36 + i)] = static_cast<uint8_t>(i % 4);
  put_text(m, dgroup(0x4AF0), kDosPalacePromptText);
  put_text(m, dgroup(0x4B13), kDosPalaceSelectText);
}

// The spaceship's tables: SPACE_PARTS rectangles of DOCKER.PIC (dos_space_part_picture_rect) in
// bytes 18-25 of each 26-byte record, the rest of a record its kind in every byte; SPACE_LAUNCH.
void put_space_tables(Bytes& m) {
  for (int32_t n = 0; n < 10; ++n) {
    const uint32_t at = dgroup(0x4BD0 + 26 * n);
    for (uint32_t i = 0; i < 18; ++i) m[at + i] = static_cast<uint8_t>(n);
    const DosSpacePartRect r = dos_space_part_picture_rect(n);
    const int16_t v[4] = {r.x, r.y, r.w, r.h};
    for (uint32_t i = 0; i < 4; ++i) store_le16(m.data() + at + 18 + 2 * i, static_cast<uint16_t>(v[i]));
  }
  put_text(m, dgroup(0x4D8E), kDosSpaceLaunchText);
  put_text(m, dgroup(0x32F2), kDosSpaceOwnKey);
  put_text(m, dgroup(0x32F9), kDosSpaceOtherKey);
}

Bytes build_module() {
  Bytes m(kDosModuleSize, 0);
  // Code: alternating stretches of zeros and of varied bytes, so the packer copies and fills.
  for (uint32_t i = 0; i < kDosFarDataStart; ++i) {
    if ((i / 512) % 2) m[i] = static_cast<uint8_t>(i * 7 + i / 512 + 1);
  }
  // The far tables behind the four segment words.
  const uint32_t birth = kFarBirth * 16;
  const uint32_t groups[8] = {5, 5, 5, 5, 5, 5, 5, 6};
  uint32_t at = birth;
  for (uint32_t g = 0; g < 8; ++g) {
    for (uint32_t r = 0; r < groups[g]; ++r) {
      m[at] = static_cast<uint8_t>(g + 1);
      m[at + 1] = static_cast<uint8_t>(r);
      m[at + 2] = static_cast<uint8_t>(r * 3 + 1);
      at += 3;
    }
    m[at++] = 0;
  }
  for (uint32_t i = 0; i < 44; ++i) store_le16(m.data() + birth + 0x83 + 2 * i, 10 * i + 10);
  store_le16(m.data() + birth + 0x83 + 88, 0xFFFF);
  // The Qorlexicon's picture orders: advances 0-67, then units 0-27 (the advance table's tail, as
  // the two tables overlap) and terrain 0-11 from byte 97.
  for (uint32_t i = 0; i < 72; ++i) m[kFarIcon * 16 + i] = static_cast<uint8_t>(i < 68 ? i : i - 68);
  for (uint32_t j = 4; j < 28; ++j) m[kFarIcon * 16 + 68 + j] = static_cast<uint8_t>(j);
  for (uint32_t t = 0; t < 12; ++t) m[kFarIcon * 16 + 97 + t] = static_cast<uint8_t>(t);
  for (uint32_t i = 0; i < 16; ++i) m[kFarLeader * 16 + i] = static_cast<uint8_t>(i % 3);
  // The leader screen's tables after LEADER_FONT: every leader's face at (200 - 20 - 90, 120 - 16 -
  // 64) = (90, 40); attendant rows x = o at even o, y 80 at even o, 0 at odd ones.
  for (uint32_t p = 0; p < 14; ++p) {
    store_le16(m.data() + kFarLeader * 16 + 0x10 + 4 * p, 200);
    store_le16(m.data() + kFarLeader * 16 + 0x12 + 4 * p, 20);
    store_le16(m.data() + kFarLeader * 16 + 0x48 + 4 * p, 120);
    store_le16(m.data() + kFarLeader * 16 + 0x4A + 4 * p, 16);
  }
  for (uint32_t o = 0; o < 56; o += 2) {
    store_le16(m.data() + kFarLeader * 16 + 0x80 + 2 * o, o);
    store_le16(m.data() + kFarLeader * 16 + 0xF0 + 2 * o, 80);
  }
  for (uint32_t i = 0; i < 88; ++i) store_le16(m.data() + kFarWonder * 16 + 2 * i, 100 + i);
  // DGROUP: the segment words, the colour tables and a few texts; the rest stays zero, which
  // every other descriptor accepts (empty strings, pointers to the NUL at offset 0).
  store_le16(m.data() + dgroup(0x6416), kFarBirth);
  store_le16(m.data() + dgroup(0x6420), kFarIcon);
  store_le16(m.data() + dgroup(0x640A), kFarLeader);
  store_le16(m.data() + dgroup(0x6444), kFarWonder);
  for (uint32_t i = 0; i < 8; ++i) {
    store_le16(m.data() + dgroup(0x1946 + 2 * i), i + 1);
    store_le16(m.data() + dgroup(0x1956 + 2 * i), 15 - i);
  }
  // The EGA palette map (DGROUP:19FE): the colour numbers 0-15 and border 0, the default registers.
  for (uint32_t i = 0; i < 17; ++i) m[dgroup(0x19FE + i)] = static_cast<uint8_t>(i < 16 ? i : 0);
  // LEADER_PORTRAIT (DGROUP:3938): tribe t has leader picture t, but 6 has 4 and 14, 15 have 0, 1;
  // LEADER_SLOT_X (DGROUP:3AFE): the figures 80 apart.
  for (uint32_t t = 0; t < 16; ++t) m[dgroup(0x3938 + t)] = static_cast<uint8_t>(t == 6 ? 4 : t % 14);
  for (uint32_t i = 0; i < 4; ++i) store_le16(m.data() + dgroup(0x3AFE + 2 * i), 80 * i);
  // BIRTH_BUILDING (DGROUP:3B28) and BIRTH_STATE (DGROUP:3B62): the story starts at picture 0.
  put_text(m, dgroup(0x3B28), "Creating the world...");
  for (uint32_t i = 0; i < 4; ++i) store_le16(m.data() + dgroup(0x3B62 + 2 * i), 0);
  // TITLE_MENU: a heading and the five lettered rows, one line each.
  put_text(m, dgroup(0x1AE2), "QORVANIA\n Start a New Game\n Load a Saved Game\n EARTH\n Customize World\n View Hall of Fame\n");
  const char* titles[] = {"Game", "Orders", "Advisors", "World", "Lexicon"};
  at = dgroup(0x1D6F);
  for (const char* t : titles) {
    put_text(m, at, t);
    at += static_cast<uint32_t>(std::strlen(t)) + 1;
  }
  put_menu_texts(m);
  put_lexo_tables(m);
  put_news_texts(m);
  put_palace_tables(m);
  put_space_tables(m);
  const char* tokens[] = {"CITY", "UNIT", "QOR", "TRIBE", "LEADER"};
  uint32_t text_at = 0x5600;
  for (uint32_t i = 0; i < 5; ++i) {
    store_le16(m.data() + dgroup(0x30AE + 2 * i), text_at);
    put_text(m, dgroup(text_at), tokens[i]);
    text_at += static_cast<uint32_t>(std::strlen(tokens[i])) + 1;
  }
  return m;
}

std::vector<DosRelocation> build_relocations() {
  std::vector<uint32_t> linear;
  for (uint32_t k = 0; k < 2521; ++k) linear.push_back(16 + k * 60);
  for (uint32_t w : {0x6416u, 0x6420u, 0x640Au, 0x6444u}) linear.push_back(dgroup(w));
  std::sort(linear.begin(), linear.end());
  std::vector<DosRelocation> items;
  for (uint32_t a : linear) items.push_back({static_cast<uint16_t>(a & 0xFFFF), static_cast<uint16_t>((a >> 16) * 0x1000)});
  return items;
}

Bytes build_overlays() {
  Bytes out(kOverlayBytes, 0);
  uint32_t at = 0;
  for (uint16_t i = 1; i <= kDosOverlayCount; ++i) {
    const uint32_t image = i < kDosOverlayCount ? 5500 : kOverlayBytes - at;
    dos_mz_put(out, at, image, 2, 0, 0x1C, 0, 0, i);
    for (uint32_t k = 32; k < image; ++k) out[at + k] = static_cast<uint8_t>(k * 3 + i);
    at += image + (i < kDosOverlayCount ? 25 : 0);
  }
  return out;
}

Bytes build_driver(uint32_t size) {
  Bytes file(size, 0);
  dos_mz_put(file, 0, size, 2, 0, 0x1C, 0, 0, 0);
  for (uint32_t i = 32; i < size; ++i) file[i] = static_cast<uint8_t>(i * 13);
  for (uint32_t i = 0; i < 384; ++i) file[32 + 0x1410 + i] = static_cast<uint8_t>((i * 5) % 64);
  return file;
}

Bytes band_pixels(uint32_t w, uint32_t h, uint32_t seed) {
  Bytes p(w * h);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x)
      p[y * w + x] = dos_band_picture_pixel(static_cast<int32_t>(seed), static_cast<int32_t>(x), static_cast<int32_t>(y));
  }
  return p;
}

Bytes build_picture(uint32_t size, uint32_t seed) {
  static const uint16_t kDims[][2] = {{320, 200}, {160, 100}, {64, 40}, {16, 10}};
  for (const auto& d : kDims) {
    PicSpec spec;
    spec.width = d[0];
    spec.height = d[1];
    spec.pixels = band_pixels(d[0], d[1], seed);
    spec.palette_first = 0;
    spec.palette_last = 15;
    for (int i = 0; i < 48; ++i) spec.palette.push_back(static_cast<uint8_t>((i * 4 + seed) % 64));
    spec.ega_map = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    Bytes trial = dos_pic_build(spec);
    if (trial.size() <= size) return dos_pic_build(spec, size);
  }
  throw std::runtime_error("no picture fits");
}

// The intro's pictures, 320 x 200 with all 256 colours: LOGO.PIC's logo band is rows 64-143,
// letter blocks in the logo cycle's colours 224-239 on black; the Birth pictures are diagonal
// stripes of their own colours, so that a scrolled column shows where it came from.
bool is_intro_picture(const std::string& name) {
  return name == "LOGO.PIC" || name == "BIRTH0.PIC" || name == "BIRTH1.PIC";
}

uint8_t intro_logo_pixel(uint32_t x, uint32_t y) {
  if (y < 64 || y >= 144) return 0;
  const bool letter = (x / 20) % 2 == 0 && ((y - 64) / 10) % 4 != 3;
  return letter ? static_cast<uint8_t>(224 + (x / 4 + y / 8) % 16) : 0;
}

Bytes build_intro_picture(const std::string& name, uint32_t size) {
  PicSpec spec;
  spec.width = 320;
  spec.height = 200;
  spec.pixels.resize(320 * 200);
  const uint32_t seed = name == "BIRTH0.PIC" ? 16 : 64;
  for (uint32_t y = 0; y < 200; ++y)
    for (uint32_t x = 0; x < 320; ++x)
      spec.pixels[y * 320 + x] =
          name == "LOGO.PIC" ? intro_logo_pixel(x, y) : static_cast<uint8_t>(seed + ((x + y) / 8) % 32);
  spec.palette_first = 0;
  spec.palette_last = 255;
  for (int i = 0; i < 768; ++i) spec.palette.push_back(static_cast<uint8_t>((i * 7 + seed) % 64));
  // Every colour a plain EGA one (1-15 in turn), black staying black.
  for (uint32_t c = 0; c < 256; ++c) spec.ega_map.push_back(c == 0 ? 0 : static_cast<uint8_t>((c % 15 + 1) * 0x11));
  const size_t built = dos_pic_build(spec).size();
  if (built > size) throw std::runtime_error(name + " does not fit: " + std::to_string(built));
  return dos_pic_build(spec, size);
}

// DIFFS.PIC: the five difficulty portraits (53 x 47 at x 21 or 80, y 6 + 35 d) each in its own colour
// 100 + 10 d with a darker diagonal, the panel (x 150, 160 x 200) in bands of colours 60-67, the rest 0.
uint8_t diffs_pixel(uint32_t x, uint32_t y) {
  for (uint32_t d = 0; d < 5; ++d) {
    const uint32_t left = d % 2 == 0 ? 21 : 80;
    const uint32_t top = 6 + 35 * d;
    if (x >= left && x < left + 53 && y >= top && y < top + 47)
      return static_cast<uint8_t>(100 + 10 * d + ((x - left) == (y - top) ? 1 : 0));
  }
  if (x >= 150 && x < 310) return static_cast<uint8_t>(60 + y / 25);
  return 0;
}

Bytes build_diffs_picture(uint32_t size) {
  PicSpec spec;
  spec.width = 320;
  spec.height = 200;
  spec.pixels.resize(320 * 200);
  for (uint32_t y = 0; y < 200; ++y)
    for (uint32_t x = 0; x < 320; ++x) spec.pixels[y * 320 + x] = diffs_pixel(x, y);
  spec.palette_first = 0;
  spec.palette_last = 255;
  for (int i = 0; i < 768; ++i) spec.palette.push_back(static_cast<uint8_t>((i * 5 + 3) % 64));
  for (uint32_t c = 0; c < 256; ++c) spec.ega_map.push_back(c == 0 ? 0 : static_cast<uint8_t>((c % 15 + 1) * 0x11));
  const size_t built = dos_pic_build(spec).size();
  if (built > size) throw std::runtime_error("DIFFS.PIC does not fit: " + std::to_string(built));
  return dos_pic_build(spec, size);
}

// STORY.TXT: lines of 20 characters or more and shorter ones, each picture brought by a line of
// at most 3 characters (the intake keeps no empty line), and a tenth picture beyond the nine.
Bytes build_story(uint32_t size) { return dos_lines_build(dos_story_lines(), true, size); }

// CREDITS.TXT: fewer lines than the intro's credit events take, so that the last ones find none.
Bytes build_credits(uint32_t size) {
  return dos_lines_build({"QORVANIA", "Designed by", "Tam Orrel", "Vey Lasko", "Programmed by", "Orin Dask",
                          "Bel Ardune", "Pictures by", "Mela Forn", "Kai Sorrow", "Music by", "Jorun Pell",
                          "Sound by", "Ivo Marsk", "Produced by", "Lena Gorst", "Tested by", "Ada Quist",
                          "Pim Olver", "Thank you"},
                         true, size);
}

// NUKE1.PIC: the blast's 28 frames of 44 x 44, seven to a row 45 pixels apart from (1, 1), frame e
// filled with e + 1, and an E0 map of a dither pair per colour ((c & 15, (c + 1) & 15)).
Bytes build_blast_picture(uint32_t size, uint32_t seed) {
  PicSpec spec;
  spec.width = 320;
  spec.height = 200;
  spec.pixels.assign(320 * 200, 0);
  for (uint32_t f = 0; f < 28; ++f)
    for (uint32_t y = 0; y < 44; ++y)
      for (uint32_t x = 0; x < 44; ++x)
        spec.pixels[(45 * (f / 7) + 1 + y) * 320 + 45 * (f % 7) + 1 + x] = static_cast<uint8_t>(f + 1);
  spec.palette_first = 0;
  spec.palette_last = 31;
  for (int i = 0; i < 96; ++i) spec.palette.push_back(static_cast<uint8_t>((i * 2 + seed) % 64));
  for (uint32_t c = 0; c < 32; ++c) spec.ega_map.push_back(static_cast<uint8_t>((c & 15) << 4 | ((c + 1) & 15)));
  const size_t built = dos_pic_build(spec).size();
  if (built > size) throw std::runtime_error("NUKE1.PIC does not fit: " + std::to_string(built) + " > " + std::to_string(size));
  return dos_pic_build(spec, size);
}

// The conqueror ending's pictures. SLAM1.PIC: a hall of 320 x 200, the sky in rows 0-132 (colours
// 160 + y / 12), pillars every 64 columns (176 + y / 20), the floor from row 133 a checker of 188
// and 189, with an E0 map of plain pairs (sky 1 and 9, pillars 7, floor 6 and 14). The trophy sheets
// SLAG2.PIC (sixteen colours) and SLAM2.PIC (256) are 320 x 67: two rows of seven 28 x 34 cells,
// head v at (28 (v % 7), 34 (v / 7)), an oval face with hair above and two eyes, in colours 1 + v
// (hair 6, eyes 15) or 200 + 4 v (hair + 1, eyes + 2); the rest 0. SLAM1.PAL: the sixteen plain
// colours, 20 the texts' shadow, 23 their gold, 34 the closing box's red, the hall's colours and a
// hue per head from 200; grey elsewhere.
bool is_conquest_picture(const char* name) {
  return std::strcmp(name, "SLAM1.PIC") == 0 || std::strcmp(name, "SLAG2.PIC") == 0 ||
         std::strcmp(name, "SLAM2.PIC") == 0;
}

uint8_t conquest_head_pixel(int32_t u, int32_t w, int32_t v, bool sixteen) {
  const int32_t du = u - 14, dw = w - 17;
  if (u < 1 || du * du * 196 + dw * dw * 100 > 19600) return 0;
  const int32_t part = w < 9 ? 1 : (w == 14 || w == 15) && (u == 9 || u == 10 || u == 18 || u == 19) ? 2 : 0;
  if (sixteen) return static_cast<uint8_t>(part == 1 ? 6 : part == 2 ? 15 : 1 + v);
  return static_cast<uint8_t>(200 + 4 * v + part);
}

Bytes conquest_palette_rgb() {
  static constexpr uint8_t kPlain[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                            {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                            {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                            {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  Bytes rgb(768);
  for (int32_t c = 0; c < 256; ++c)
    for (int32_t k = 0; k < 3; ++k) rgb[3 * c + k] = static_cast<uint8_t>(c / 4);
  auto put = [&rgb](int32_t c, int32_t r, int32_t g, int32_t b) {
    rgb[3 * c] = static_cast<uint8_t>(r);
    rgb[3 * c + 1] = static_cast<uint8_t>(g);
    rgb[3 * c + 2] = static_cast<uint8_t>(b);
  };
  for (int32_t c = 0; c < 16; ++c) put(c, kPlain[c][0], kPlain[c][1], kPlain[c][2]);
  put(20, 6, 4, 2);
  put(23, 63, 52, 20);
  put(34, 40, 6, 6);
  for (int32_t k = 0; k < 12; ++k) put(160 + k, 8 + k, 16 + 2 * k, 36 + 2 * k);
  for (int32_t k = 0; k < 10; ++k) put(176 + k, 34 + 2 * k, 32 + 2 * k, 28 + 2 * k);
  put(188, 36, 24, 12);
  put(189, 46, 32, 18);
  for (int32_t v = 0; v < 14; ++v) {
    const int32_t r = 20 + (v * 37) % 44, g = 20 + (v * 23) % 44, b = 20 + (v * 53) % 44;
    put(200 + 4 * v, r, g, b);
    put(201 + 4 * v, r / 3, g / 3, b / 3);
    put(202 + 4 * v, 63, 63, 63);
    put(203 + 4 * v, r / 2, g / 2, b / 2);
  }
  return rgb;
}

Bytes build_conquest_picture(const char* name, uint32_t size) {
  PicSpec spec;
  spec.width = 320;
  if (std::strcmp(name, "SLAM1.PIC") == 0) {
    spec.height = 200;
    spec.pixels.resize(320 * 200);
    for (int32_t y = 0; y < 200; ++y)
      for (int32_t x = 0; x < 320; ++x)
        spec.pixels[y * 320 + x] = static_cast<uint8_t>(
            y >= 133 ? 188 + ((x / 20 + y / 10) & 1) : x % 64 < 8 ? 176 + y / 20 : 160 + y / 12);
    spec.ega_map.resize(190);
    for (int32_t c = 0; c < 190; ++c)
      spec.ega_map[c] = static_cast<uint8_t>(c >= 188   ? (c == 188 ? 0x66 : 0xE6)
                                             : c >= 176 ? 0x77
                                             : c >= 160 ? (c < 166 ? 0x19 : 0x99)
                                                        : (c & 15) * 0x11);
  } else {
    const bool sixteen = std::strcmp(name, "SLAG2.PIC") == 0;
    spec.height = 67;
    spec.pixels.assign(320 * 67, 0);
    for (int32_t v = 0; v < 14; ++v)
      for (int32_t w = 0; w < 34 && 34 * (v / 7) + w < 67; ++w)
        for (int32_t u = 0; u < 28; ++u)
          spec.pixels[(34 * (v / 7) + w) * 320 + 28 * (v % 7) + u] = conquest_head_pixel(u, w, v, sixteen);
  }
  const Bytes rgb = conquest_palette_rgb();
  spec.palette_first = 0;
  spec.palette_last = 255;
  spec.palette = rgb;
  const size_t built = dos_pic_build(spec).size();
  if (built > size) throw std::runtime_error(std::string(name) + " does not fit: " + std::to_string(built));
  return dos_pic_build(spec, size);
}

Bytes build_conquest_palette() {
  PicSpec spec;
  spec.palette_first = 0;
  spec.palette_last = 255;
  spec.palette = conquest_palette_rgb();
  return dos_pic_build(spec);
}

// The city view's pictures, 320 x 200, coded by position so that a drawn pixel tells where it was
// cut from: HILL.PIC bands of the cycle colours 64-79 with all 256 colours and an EGA map of
// dither pairs; CITYPIX1.PIC house tiles (32-pixel cells, 1 + column + 10 row) above roads (24 x 8
// strips from y 65, 30 + column + 8 strip row); CITYPIX2/3.PIC pieces in 50-pixel cells, 1 (101)
// + 4 column + row; WONDERS.PIC / WONDERS2.PIC 16-pixel cells, 1 (150) + (column + 20 row) mod
// 100; POP.PIC 35 x 51 cells, 1 + column + 10 row; the animations' 16-pixel cells, 1 + (column +
// 20 row) mod 200; SETTLERS.PIC four 48 x 16 frames, 1 + frame. Cell borders are 0 (transparent).
int32_t city_view_picture_of(const char* name) {
  static const char* const kNames[] = {"HILL.PIC",  "CITYPIX1.PIC", "CITYPIX2.PIC", "CITYPIX3.PIC", "WONDERS.PIC",
                                       "WONDERS2.PIC", "POP.PIC",   "SETTLERS.PIC", "LOVE1.PIC",    "LOVE2.PIC",
                                       "RIOT.PIC",  "RIOT2.PIC",    "INVADERS.PIC", "INVADER2.PIC", "INVADER3.PIC"};
  for (int32_t k = 0; k < static_cast<int32_t>(std::size(kNames)); ++k)
    if (std::strcmp(name, kNames[k]) == 0) return k;
  return -1;
}

uint8_t city_view_pixel(int32_t kind, uint32_t x, uint32_t y) {
  switch (kind) {
    case 0: return static_cast<uint8_t>(64 + (x / 20 + y / 25) % 16);
    case 1:
      if (y < 64) return x % 32 == 0 || y % 32 == 0 ? 0 : static_cast<uint8_t>(1 + x / 32 + 10 * (y / 32));
      return y < 65 || y >= 97 || x >= 192 ? 0 : static_cast<uint8_t>(30 + x / 24 + 8 * ((y - 65) / 8));
    case 2:
    case 3:
      return x % 50 == 0 || y % 50 == 0 ? 0 : static_cast<uint8_t>((kind == 2 ? 1 : 101) + 4 * (x / 50) + y / 50);
    case 4:
    case 5:
      return x % 16 == 0 || y % 16 == 0 ? 0 : static_cast<uint8_t>((kind == 4 ? 1 : 150) + (x / 16 + 20 * (y / 16)) % 100);
    case 6: return x % 35 == 0 || y % 51 == 0 ? 0 : static_cast<uint8_t>(1 + x / 35 + 10 * (y / 51));
    case 7: return x >= 48 || y >= 64 || y % 16 == 0 ? 0 : static_cast<uint8_t>(1 + y / 16);
    default: return x % 16 == 0 || y % 16 == 0 ? 0 : static_cast<uint8_t>(1 + (x / 16 + 20 * (y / 16)) % 200);
  }
}

Bytes build_city_view_picture(const char* name, int32_t kind, uint32_t size) {
  PicSpec spec;
  spec.width = 320;
  spec.height = 200;
  spec.pixels.resize(320 * 200);
  for (uint32_t y = 0; y < 200; ++y)
    for (uint32_t x = 0; x < 320; ++x) spec.pixels[y * 320 + x] = city_view_pixel(kind, x, y);
  spec.palette_first = 0;
  spec.palette_last = kind == 0 ? 255 : 15;
  for (int i = 0; i < (kind == 0 ? 768 : 48); ++i) spec.palette.push_back(static_cast<uint8_t>((i * 5 + 3 * kind) % 64));
  if (kind == 0) {
    for (uint32_t c = 0; c < 256; ++c)
      spec.ega_map.push_back(c == 0 ? 0 : static_cast<uint8_t>((c % 15 + 1) << 4 | ((c + 3) % 15 + 1)));
  } else {
    spec.ega_map = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  }
  const size_t built = dos_pic_build(spec).size();
  if (built > size) throw std::runtime_error(std::string(name) + " does not fit: " + std::to_string(built));
  return dos_pic_build(spec, size);
}

// DISCOVR1.PIC and DISCOVR2.PIC: coordinate-coded pixels (dos_discovery_pixel), a palette chunk and an
// EGA pair map for colours 0-47.
Bytes build_discovery_picture(int32_t k, uint32_t size) {
  PicSpec spec;
  spec.width = 320;
  spec.height = 200;
  spec.pixels.resize(320 * 200);
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x) spec.pixels[y * 320 + x] = dos_discovery_pixel(k, x, y);
  spec.palette_first = 0;
  spec.palette_last = 47;
  for (int i = 0; i < 48 * 3; ++i) spec.palette.push_back(static_cast<uint8_t>((i * 7 + 11 * k) % 64));
  for (int c = 0; c < 48; ++c) spec.ega_map.push_back(dos_discovery_pair(c));
  const size_t built = dos_pic_build(spec).size();
  if (built > size) throw std::runtime_error("a discovery picture does not fit: " + std::to_string(built));
  return dos_pic_build(spec, size);
}

// The palace's pictures, coded by position (dos_palace_picture_pixel): CASTLE0-4.PIC, CBACK.PIC,
// CBACKS1-3.PIC, CBRUSH0-5.PIC and SAD.PIC; the brushes' EGA maps hold pairs of two colours.
int32_t palace_picture_of(const char* name) {
  static const char* const kNames[] = {"CASTLE0.PIC", "CASTLE1.PIC", "CASTLE2.PIC", "CASTLE3.PIC", "CASTLE4.PIC",
                                       "CBACK.PIC",   "CBACKS1.PIC", "CBACKS2.PIC", "CBACKS3.PIC", "CBRUSH0.PIC",
                                       "CBRUSH1.PIC", "CBRUSH2.PIC", "CBRUSH3.PIC", "CBRUSH4.PIC", "CBRUSH5.PIC",
                                       "SAD.PIC"};
  for (int32_t k = 0; k < static_cast<int32_t>(std::size(kNames)); ++k)
    if (std::strcmp(name, kNames[k]) == 0) return k;
  return -1;
}

Bytes build_palace_picture(const char* name, int32_t kind, uint32_t size) {
  PicSpec spec;
  spec.width = static_cast<uint16_t>(dos_palace_picture_width(kind));
  spec.height = static_cast<uint16_t>(dos_palace_picture_height(kind));
  spec.pixels.resize(size_t{spec.width} * spec.height);
  for (uint32_t y = 0; y < spec.height; ++y)
    for (uint32_t x = 0; x < spec.width; ++x)
      spec.pixels[y * spec.width + x] = dos_palace_picture_pixel(kind, static_cast<int32_t>(x), static_cast<int32_t>(y));
  spec.palette_first = 0;
  spec.palette_last = 15;
  for (int i = 0; i < 48; ++i) spec.palette.push_back(static_cast<uint8_t>((i * 7 + 5 * kind) % 64));
  if (kind >= 9 && kind <= 14) {
    for (uint32_t c = 0; c < 256; ++c) spec.ega_map.push_back(dos_palace_ega_pair(static_cast<uint8_t>(c)));
  }
  const size_t built = dos_pic_build(spec).size();
  if (built > size) throw std::runtime_error(std::string(name) + " does not fit: " + std::to_string(built));
  return dos_pic_build(spec, size);
}

// The spaceship's pictures (dos_space_picture_pixel): DOCKER.PIC a band picture whose EGA map
// holds pairs, PLANET1.PIC coded by rows, PLANET2.PIC's planet cells coded by frame.
int32_t space_picture_of(const char* name) {
  static const char* const kNames[] = {"DOCKER.PIC", "PLANET1.PIC", "PLANET2.PIC"};
  for (int32_t k = 0; k < static_cast<int32_t>(std::size(kNames)); ++k)
    if (std::strcmp(name, kNames[k]) == 0) return k;
  return -1;
}

Bytes build_space_picture(int32_t kind, int32_t file, uint32_t size) {
  PicSpec spec;
  spec.width = kind == 2 ? 300 : 320;
  spec.height = 200;
  spec.pixels.resize(size_t{spec.width} * spec.height);
  for (uint32_t y = 0; y < spec.height; ++y)
    for (uint32_t x = 0; x < spec.width; ++x)
      spec.pixels[y * spec.width + x] =
          dos_space_picture_pixel(kind, file, static_cast<int32_t>(x), static_cast<int32_t>(y));
  spec.palette_first = 0;
  spec.palette_last = 15;
  for (int i = 0; i < 48; ++i) spec.palette.push_back(static_cast<uint8_t>((i * 5 + 3 * kind) % 64));
  for (uint32_t c = 0; c < 256; ++c) spec.ega_map.push_back(dos_space_ega_pair(static_cast<uint8_t>(c)));
  const size_t built = dos_pic_build(spec).size();
  if (built > size) throw std::runtime_error("a spaceship picture does not fit: " + std::to_string(built));
  return dos_pic_build(spec, size);
}

// The style sheets' sources are cut by position, so they keep their sizes: TORCH.PIC 13 x 14, the
// others 320 x 200 of 8-bit coordinate-coded pixels.
int32_t sheet_source_of(const char* name) {
  static const char* const kSources[kDosSheetSourceCount] = {"SP299.PIC", "TER257.PIC", "SP257.PIC", "SPRITES.PIC",
                                                             "TORCH.PIC"};
  for (int32_t s = 0; s < kDosSheetSourceCount; ++s)
    if (std::strcmp(name, kSources[s]) == 0) return s;
  return -1;
}

Bytes build_sheet_source(uint32_t size, int32_t source, uint32_t seed) {
  PicSpec spec;
  spec.width = source == 4 ? 13 : 320;
  spec.height = source == 4 ? 14 : 200;
  spec.pixels = dos_sheet_source_pixels(source, spec.width, spec.height);
  spec.palette_first = 0;
  spec.palette_last = 15;
  for (int i = 0; i < 48; ++i) spec.palette.push_back(static_cast<uint8_t>((i * 4 + seed) % 64));
  spec.ega_map = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const size_t built = dos_pic_build(spec).size();
  if (built > size) throw std::runtime_error("a sheet source does not fit: " + std::to_string(source) + " " + std::to_string(built) + " > " + std::to_string(size));
  return dos_pic_build(spec, size);
}

Bytes build_keyed(const std::string& name, uint32_t size) {
  KeyedOptions options;
  options.crlf = size > 1000;
  if (size < 1000) options.preamble = "Qorvania texts";
  std::vector<TopicSpec> topics;
  const uint32_t eol = options.crlf ? 2 : 1;
  uint32_t used = 512 + static_cast<uint32_t>(options.preamble.size()) + eol + 4 + eol;
  if (name == "KING.TXT") {  // the new-game text box's opening topic (INIT_SECTION) with its placeholders
    TopicSpec t;
    t.key = "*INIT";
    t.lines = {"Hail $RPLC1 of the $US!$THEM$BUCKS$RPLC2^You know "};
    used += static_cast<uint32_t>(t.key.size() + t.lines[0].size()) + 2 * eol;
    topics.push_back(t);
    std::vector<TopicSpec> extra = dos_news_topics();
    for (const TopicSpec& arrival : dos_space_topics()) extra.push_back(arrival);
    for (const TopicSpec& news : extra) {
      used += static_cast<uint32_t>(news.key.size()) + eol;
      for (const std::string& l : news.lines) used += static_cast<uint32_t>(l.size()) + eol;
      topics.push_back(news);
    }
  }
  for (uint32_t n = 0;; ++n) {
    TopicSpec t;
    char key[32];
    std::snprintf(key, sizeof(key), size < 1000 ? "*%u" : "*TOPIC%u", n);
    t.key = key;
    if (size < 1000) {
      t.lines = {"Hi"};
    } else {
      for (uint32_t k = 0; k < 3; ++k) t.lines.push_back("Line " + std::to_string(k) + " of topic " + std::to_string(n) + " in " + name + ".");
    }
    uint32_t bytes = static_cast<uint32_t>(t.key.size()) + eol;
    for (const std::string& l : t.lines) bytes += static_cast<uint32_t>(l.size()) + eol;
    if (used + bytes > size) break;
    used += bytes;
    topics.push_back(t);
  }
  return dos_keyed_build(topics, options, size);
}

Bytes build_lines(const std::string& name, uint32_t size) {
  std::vector<std::string> lines;
  uint32_t used = 0;
  for (uint32_t n = 0;; ++n) {
    std::string line = name + " line " + std::to_string(n) + ": the story of Qorvania.";
    if (used + line.size() + 2 > size) break;
    used += static_cast<uint32_t>(line.size()) + 2;
    lines.push_back(line);
  }
  return dos_lines_build(lines, true, size);
}

Bytes build_fonts(uint32_t size) {
  FontSpec small;  // proportional, one byte a row
  FontSpec wide;   // fixed, two bytes a row
  wide.bytes_per_row = 2;
  wide.fixed_width = 12;
  wide.rows_a = 12;
  wide.rows_b = 2;
  wide.spacing = 0;
  FontSpec digits;
  digits.first = '0';
  digits.last = '9';
  digits.rows_a = 5;
  digits.rows_b = 0;
  return dos_fonts_build({small, wide, digits}, size);
}

// The leader screen's pictures by file number; empty for another file.
Bytes build_leader_picture(int32_t n, uint32_t size) {
  if (n >= kDosBackFile && n < kDosBackFile + 7) return dos_back_picture_build(n - kDosBackFile, size);
  if (n >= kDosGovtFile && n < kDosGovtFile + 7) return dos_govt_picture_build(n - kDosGovtFile, size);
  if (n >= kDosKingFile && n < kDosKingFile + 14) return dos_king_picture_build(n - kDosKingFile, size);
  if (n == kDosKinkFile || n == kDosKinkFile + 1) return dos_kink_picture_build(n == kDosKinkFile ? 0 : 3, size);
  return {};
}

DosEdition build_edition() {
  DosEdition e;
  e.module = build_module();
  e.relocations = build_relocations();
  for (const DosRelocation& r : e.relocations) {
    append16(e.relocation_bytes, r.offset);
    append16(e.relocation_bytes, r.segment);
  }
  const Bytes overlays = build_overlays();
  Bytes packed = dos_exepack_program(e.module, e.relocations, kPacked);
  e.exepack_packed = kPacked;
  append(packed, overlays);
  Bytes unpacked = dos_unpacked_program(e.module, e.relocations);
  append(unpacked, overlays);
  for (int32_t n = 0; n < kDosFileCount; ++n) {
    const DosFileEntry entry = dos_file_entry(n);
    Bytes data;
    switch (entry.kind) {
      case kDosKindProgram: data = n == kDosProgramFile ? packed : unpacked; break;
      case kDosKindDriver: data = build_driver(entry.size); break;
      case kDosKindFonts: data = build_fonts(entry.size); break;
      case kDosKindPicture:
        data = build_leader_picture(n, entry.size);
        if (!data.empty()) break;
        data = is_intro_picture(entry.name)      ? build_intro_picture(entry.name, entry.size)
               : is_conquest_picture(entry.name) ? build_conquest_picture(entry.name, entry.size)
               : city_view_picture_of(entry.name) >= 0
                   ? build_city_view_picture(entry.name, city_view_picture_of(entry.name), entry.size)
               : palace_picture_of(entry.name) >= 0
                   ? build_palace_picture(entry.name, palace_picture_of(entry.name), entry.size)
               : sheet_source_of(entry.name) >= 0
                   ? build_sheet_source(entry.size, sheet_source_of(entry.name), static_cast<uint32_t>(n))
               : std::strcmp(entry.name, "DIFFS.PIC") == 0 ? build_diffs_picture(entry.size)
               : std::strcmp(entry.name, "DISCOVR1.PIC") == 0 ? build_discovery_picture(0, entry.size)
               : std::strcmp(entry.name, "DISCOVR2.PIC") == 0 ? build_discovery_picture(1, entry.size)
               : std::strcmp(entry.name, "NUKE1.PIC") == 0 ? build_blast_picture(entry.size, static_cast<uint32_t>(n))
               : space_picture_of(entry.name) >= 0 ? build_space_picture(space_picture_of(entry.name), n, entry.size)
                                                           : build_picture(entry.size, static_cast<uint32_t>(n));
        break;
      case kDosKindPalette:
        data = std::strncmp(entry.name, "BACK", 4) == 0   ? dos_back_palette_build(n - kDosBackPaletteFile)
               : std::strcmp(entry.name, "SLAM1.PAL") == 0 ? build_conquest_palette()
                                                           : dos_pal_build(static_cast<uint8_t>(n));
        break;
      case kDosKindLineText:
        data = std::strcmp(entry.name, "CREDITS.TXT") == 0 ? build_credits(entry.size)
               : std::strcmp(entry.name, "STORY.TXT") == 0 ? build_story(entry.size)
                                                           : build_lines(entry.name, entry.size);
        break;
      case kDosKindKeyedText: data = build_keyed(entry.name, entry.size); break;
      default: continue;  // the sound drivers stay absent
    }
    if (data.size() != entry.size) {
      throw std::runtime_error(std::string(entry.name) + " is " + std::to_string(data.size()) + " bytes");
    }
    e.files[entry.name] = std::move(data);
  }
  return e;
}

// The synthetic set's sheets: 16 x 16 frames with a transparent lattice, enough of them for the
// pieces, the blast, the leader screen and the Birth's animations (frames 0-5 of picture 2, 0-13 of picture 3, 0-9 of
// picture 5); SPDATA.DAT's nine 40-byte animation records (20 delays, 20 frames).
uint32_t spc_frames_of(const std::string& name) {
  static const std::map<std::string, uint32_t> kCounts = {
      {"BASE1.SPC", 119}, {"BASE2.SPC", 197}, {"ARMY1.SPC", 112}, {"ARMY2.SPC", 119}, {"NUKE1.SPC", 28},
      {"BIRTH2.SPC", 6},  {"BIRTH3.SPC", 14},  {"BIRTH5.SPC", 10},
      // the city view's sheets
      {"CITYPIX1.SPC", 52}, {"CITYPIX2.SPC", 23}, {"CITYPIX3.SPC", 23}, {"WONDERS1.SPC", 8}, {"WONDERS2.SPC", 14},
      {"POP.SPC", 18}, {"LOVE1.SPC", 5}, {"LOVE1B.SPC", 5}, {"LOVE2.SPC", 5}, {"LOVE2B.SPC", 5}, {"RIOT.SPC", 10},
      {"RIOT2.SPC", 10}, {"INVADERS.SPC", 10}, {"INVADER2.SPC", 10}, {"INVADER3.SPC", 10}, {"SETTLERS.SPC", 4},
      // the palace's castle sheets: S1 the centre's and the wings' frames 0-11, S2 the ends' 0-7
      {"ECASTLE1.SPC", 12}, {"GCASTLE1.SPC", 12}, {"ACASTLE1.SPC", 12}, {"JCASTLE1.SPC", 12},
      {"ECASTLE2.SPC", 8}, {"GCASTLE2.SPC", 8}, {"ACASTLE2.SPC", 8}, {"JCASTLE2.SPC", 8}};
  const auto found = kCounts.find(name);
  if (found != kCounts.end()) return found->second;
  // The leader screen's court sheets (12 animation frames, then 4 still figures) and face sheets
  // (two parts of 14 faces).
  if (name.rfind("GOVT", 0) == 0) return 16;
  if (name.rfind("KING", 0) == 0 && name.size() == 11 && name[6] == 'A') return 28;
  return 4;
}

// SLAM2.SPC: the conqueror ending's thirteen heads, 40 x 48, frame f an oval face in colour
// 1 + f % 14 with hair 6 above and eyes 15; transparent around.
Bytes spc_conquest_heads(uint32_t size) {
  std::vector<SpcFrameSpec> frames(13);
  for (uint32_t f = 0; f < frames.size(); ++f) {
    SpcFrameSpec& frame = frames[f];
    frame.width = 40;
    frame.height = 48;
    frame.pixels.assign(40 * 48, 0);
    for (int32_t y = 0; y < 48; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        const int32_t dx = x - 20, dy = y - 24;
        if (dx * dx * 529 + dy * dy * 324 > 324 * 529) continue;
        const bool eye = (y == 20 || y == 21) && (x == 13 || x == 14 || x == 25 || x == 26);
        frame.pixels[y * 40 + x] = static_cast<uint8_t>(y < 12 ? 6 : eye ? 15 : 1 + f % 14);
      }
  }
  return pc98_spc_build(frames, size);
}

// DOCKER.SPC: the parts 0-8 (no frame for the empty part 9), frame n of 2 x the DOS part's size
// (20 x (10 + n) DOS pixels) in colour 1 + n with a border of colour 15 and its first column clear.
Bytes spc_docker_parts(uint32_t size) {
  std::vector<SpcFrameSpec> frames(9);
  for (uint32_t f = 0; f < frames.size(); ++f) {
    SpcFrameSpec& frame = frames[f];
    frame.width = 40;
    frame.height = static_cast<uint16_t>(2 * (10 + f));
    frame.pixels.assign(size_t{frame.width} * frame.height, 0);
    for (int32_t y = 0; y < frame.height; ++y)
      for (int32_t x = 1; x < frame.width; ++x)
        frame.pixels[y * frame.width + x] = static_cast<uint8_t>(
            x == 1 || y == 0 || x == frame.width - 1 || y == frame.height - 1 ? 15 : dos_space_spc_colour(f));
  }
  return pc98_spc_build(frames, size);
}

Bytes spc_sheet_for(const std::string& name, uint32_t index, uint32_t size) {
  if (name == "SLAM2.SPC") return spc_conquest_heads(size);
  if (name == "DOCKER.SPC") return spc_docker_parts(size);
  std::vector<SpcFrameSpec> frames(spc_frames_of(name));
  for (uint32_t f = 0; f < frames.size(); ++f) {
    SpcFrameSpec& frame = frames[f];
    frame.pixels.resize(16 * 16);
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c)
        frame.pixels[r * 16 + c] = (c + r) % 5 == 0 ? 0 : static_cast<uint8_t>(1 + (f + index + c / 4) % 15);
  }
  return pc98_spc_build(frames, size);
}

// Delays of 6 to 8 ticks and frames 0-3, but for picture 3 delays of 2 and frames 0-13 in turn
// (every place of its sprite, the last one drawn only until step 18) and for picture 4 a second
// delay of -1, so that its first step repeats alone.
Bytes spdata_records(uint32_t size) {
  Bytes data(size);
  for (uint32_t n = 0; n + 40 <= size; n += 40)
    for (uint32_t k = 0; k < 20; ++k) {
      data[n + k] = static_cast<uint8_t>(n == 3 * 40 ? 2 : 6 + k % 3);
      data[n + 20 + k] = static_cast<uint8_t>(n == 3 * 40 ? k % 14 : k % 4);
    }
  if (size >= 5 * 40) data[4 * 40 + 1] = 0xFF;
  return data;
}

// The PC-98 CREDITS.TXT: CR LF lines, a line without its CR, an empty line, then a Ctrl-Z and
// text after it that no reader may take.
Bytes pc98_credits(uint32_t size) {
  Bytes data = dos_lines_build({"QORVANIA", "PC-98 version by", "Kei Marun", "Sora Ibet", "Pictures by", "Nao Hirel",
                                "Music by", "Ren Tobai"},
                               true);
  append(data, std::string("Tested by\n\r\nUla Tenmo\r\n"));
  data.push_back(0x1A);
  append(data, std::string("Never shown\r\n"));
  if (data.size() > size) throw std::runtime_error("the PC-98 credits do not fit");
  data.resize(size, 0x1A);
  return data;
}

Pc98Edition build_pc98() {
  Pc98Edition e;
  uint32_t count = 0;
  const PinnedFile* rows = pinned_rows(PinnedList::pc98, &count);
  for (uint32_t i = 0; i < count; ++i) {
    const std::string name = rows[i].name;
    Bytes data;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".PIC") {
      Bytes palette(48);
      for (int k = 0; k < 48; ++k) palette[k] = static_cast<uint8_t>(0xA0 | ((k + i) & 15));
      data = pc98_pic_build(pc98_pattern(i), palette);
      if (data.size() > rows[i].size) data = pc98_pic_build(Bytes(kPc98Pixels, 0), palette);
      data.resize(rows[i].size, 0);
    } else if (name.size() > 4 && name.substr(name.size() - 4) == ".SPC") {
      data = spc_sheet_for(name, i, rows[i].size);
    } else if (name == "SPDATA.DAT") {
      data = spdata_records(rows[i].size);
    } else if (name == "CREDITS.TXT") {
      data = pc98_credits(rows[i].size);
    } else {
      data.resize(rows[i].size);
      for (uint32_t k = 0; k < rows[i].size; ++k) data[k] = static_cast<uint8_t>(k * 11 + i);
    }
    e.files[name] = std::move(data);
  }
  return e;
}

DosEditionSource* g_source = nullptr;

int32_t fake_read(const char* name, void* buffer, uint32_t size) {
  DosEditionSource& s = *g_source;
  s.reads.push_back(name);
  if (auto f = s.forced.find(name); f != s.forced.end()) return f->second;
  if (s.no_path) return 1;
  auto found = s.edition.files.find(name);
  if (found == s.edition.files.end()) return 2;
  if (found->second.size() != size) return 3;
  std::memcpy(buffer, found->second.data(), size);
  return 0;
}

const char* fake_path() { return g_source->no_path ? nullptr : g_source->path.c_str(); }

}  // namespace

const DosEdition& dos_edition() {
  static const DosEdition edition = build_edition();
  return edition;
}

std::vector<std::string> dos_story_lines() {
  return {"In the beginning the world was without form.", "--", "The sky", "abc",
          "Then the land rose out of the sea.", "-", "Rain fell.", "-", "The rivers ran wide.", "-",
          "Life began in the waters.", "-", "Plants grew.", "-", "Beasts walked the land.", "-",
          "Then came people.", "-", "They gathered in tribes.", "-",
          "And so the world was made ready for you."};
}

void dos_edition_set_story(DosEdition* edition, const std::vector<std::string>& lines) {
  const DosFileEntry story = dos_file_entry(157);
  edition->files[story.name] = dos_lines_build(lines, true, story.size);
}

DosEdition dos_edition_lettered(uint32_t font_count) {
  DosEdition e = dos_edition();
  const DosFileEntry fonts = dos_file_entry(2);
  std::vector<FontSpec> specs = {dos_font_lettered(7, 1, 8, 0), dos_font_lettered(0, 1, 6, 0),
                                 dos_font_lettered(7, 1, 7, 1), dos_font_lettered(7, 1, 8, 0),
                                 dos_font_lettered(0, 1, 8, 1)};
  // Fonts 6 on are proportional, eight rows, as the screens that use them need only readable text.
  while (specs.size() < font_count) specs.push_back(dos_font_lettered(0, 1, 8, 0));
  e.files[fonts.name] = dos_fonts_build(specs, fonts.size);
  return e;
}

const DosEdition& dos_edition_whole() {
  static const DosEdition edition = dos_edition_lettered(8);
  return edition;
}

const Pc98Edition& pc98_edition() {
  static const Pc98Edition edition = build_pc98();
  return edition;
}

PinnedTable pinned_table_for(const DosEdition* dos, const Pc98Edition* pc98, const Bytes* windows_exe) {
  PinnedTable table;
  auto add = [&table](PinnedList list, const PinnedFile& row, const Bytes* data) {
    table.text.push_back(row.name);
    const char* name = table.text.back().c_str();
    const char* digest = nullptr;
    if (data) {
      table.text.push_back(hex_of(*data));
      digest = table.text.back().c_str();
    }
    table.rows.push_back({list, name, row.size, digest});
  };
  for (PinnedList list : {PinnedList::dos, PinnedList::pc98, PinnedList::windows}) {
    uint32_t count = 0;
    pinned_install(nullptr, 0);
    const PinnedFile* rows = pinned_rows(list, &count);
    for (uint32_t i = 0; i < count; ++i) {
      const Bytes* data = nullptr;
      if (list == PinnedList::dos && dos) {
        if (i == kDosRootDigest) data = &dos->module;
        else if (i == kDosRelocDigest) data = &dos->relocation_bytes;
        else if (auto f = dos->files.find(rows[i].name); f != dos->files.end()) data = &f->second;
      }
      if (list == PinnedList::pc98 && pc98) {
        if (auto f = pc98->files.find(rows[i].name); f != pc98->files.end()) data = &f->second;
      }
      if (list == PinnedList::windows) data = windows_exe;
      add(list, rows[i], data);
    }
  }
  return table;
}

DosEditionSource::DosEditionSource(DosEdition e, bool pinned, const char* source_path)
    : edition(std::move(e)), path(source_path), saved_(host_data_routines) {
  g_source = this;
  host_data_routines = HostDataRoutines{.read_data_file = fake_read, .dos_data_path = fake_path};
  if (pinned) {
    pinned_table = pinned_table_for(&dos_edition(), nullptr);
    pinned_install(pinned_table.rows.data(), static_cast<uint32_t>(pinned_table.rows.size()));
  } else {
    pinned_install(nullptr, 0);
  }
}

DosEditionSource::~DosEditionSource() {
  host_data_routines = saved_;
  pinned_install(nullptr, 0);
  g_source = nullptr;
}

int64_t pc98_edition_read(void* source, const char* name, uint8_t* buffer, uint64_t capacity) {
  const auto& files = static_cast<const Pc98Edition*>(source)->files;
  auto found = files.find(name);
  if (found == files.end()) return -1;
  if (buffer) {
    if (capacity < found->second.size()) return -1;
    std::memcpy(buffer, found->second.data(), found->second.size());
  }
  return static_cast<int64_t>(found->second.size());
}

uint8_t dos_discovery_pixel(int32_t k, int32_t x, int32_t y) {
  return static_cast<uint8_t>(1 + (x / 4 + 3 * (y / 4) + 5 * k) % 47);
}
uint8_t dos_discovery_pair(int32_t colour) {
  return static_cast<uint8_t>((colour % 16) << 4 | (colour + 5) % 16);
}
DosSpacePartRect dos_space_part_picture_rect(int32_t n) {
  if (n == 9) return DosSpacePartRect{0, 0, 0, 8};  // the empty record
  return DosSpacePartRect{static_cast<int16_t>((n % 5) * 8), static_cast<int16_t>((n / 5) * 20), 20,
                          static_cast<int16_t>(10 + n)};
}

uint8_t dos_space_picture_pixel(int32_t kind, int32_t file, int32_t x, int32_t y) {
  if (kind == 1) return static_cast<uint8_t>(1 + y / 2);  // PLANET1: rows
  if (kind == 2) return x % 50 == 0 || y % 50 == 0 || (x % 50 - 25) * (x % 50 - 25) + (y % 50 - 25) * (y % 50 - 25) > 400
                            ? 0
                            : static_cast<uint8_t>(100 + (y / 50) * 6 + x / 50);  // PLANET2: a disc a cell
  return dos_band_picture_pixel(file, x, y);  // DOCKER
}
uint8_t dos_space_ega_pair(uint8_t c) { return static_cast<uint8_t>((c % 7 + 1) << 4 | (c % 5 + 9)); }
uint8_t dos_space_spc_colour(uint32_t n) { return static_cast<uint8_t>(1 + n); }
const std::vector<TopicSpec>& dos_space_topics() {
  static const std::vector<TopicSpec> topics = {
      {kDosSpaceOwnKey,
       {"The ship^of the $US lands^on a new world.^Year 3^Year 4^Year 5^Year 6^Year 7^Year 8^Year 9^Year 10^"
        "Year 11^Year 12^Year 13^Year 14^Long live^the $US!^Never shown"}},
      {kDosSpaceOtherKey, {"Alas^the $THEM^reached the stars.^Never shown"}},
  };
  return topics;
}

uint8_t dos_band_picture_pixel(int32_t file, int32_t x, int32_t y) {
  return static_cast<uint8_t>((x / 16 + y / 10 + file) & 0xFF);
}
const std::vector<TopicSpec>& dos_news_topics() {
  static const std::vector<TopicSpec> topics = {
      {"*NEWSTOP", {"The $US Herald   ^", "the second line"}},
      {"*NEWSBREAK", {"^Nothing on the first line"}},
  };
  return topics;
}

int32_t dos_palace_picture_width(int32_t kind) {
  if (kind >= 9 && kind <= 14) return 40 + 8 * (kind - 9);
  return 320;
}

int32_t dos_palace_picture_height(int32_t kind) {
  if (kind >= 6 && kind <= 8) return 65;
  if (kind >= 9 && kind <= 14) return 30 + 5 * (kind - 9);
  return 200;
}

uint8_t dos_palace_picture_pixel(int32_t kind, int32_t x, int32_t y) {
  if (kind >= 0 && kind <= 4) {  // CASTLE e: quadrant q, part p
    if (y == 0 || y == 100 || x == 159 || x == 319) return 0;
    const int32_t q = (x >= 160 ? 1 : 0) + (y > 100 ? 2 : 0);
    const int32_t qx = x % 160;
    int32_t p = -1;
    if (q == 3) {
      p = qx < 35 ? 3 : qx >= 36 && qx < 71 ? 4 : -1;
    } else {
      p = qx < 52 ? 0 : qx >= 53 && qx < 77 ? 1 : qx >= 78 && qx < 102 ? 2 : qx >= 103 && qx < 131 ? 3
                                                                          : qx >= 132 ? 4 : -1;
    }
    return p < 0 ? 0 : static_cast<uint8_t>(1 + 20 * kind + 5 * q + p);
  }
  if (kind == 5) return static_cast<uint8_t>(101 + y / 20);                        // CBACK: bands
  if (kind >= 6 && kind <= 8) return static_cast<uint8_t>(111 + 4 * (kind - 6) + y / 20);  // CBACKS k
  if (kind >= 9 && kind <= 14) {                                                    // CBRUSH n
    if (x == 0 || y == 0) return 0;
    return static_cast<uint8_t>(140 + 4 * (kind - 9) + (x / 8 + y / 8) % 4);
  }
  return static_cast<uint8_t>(200 + x / 32);  // SAD: columns
}

uint8_t dos_palace_ega_pair(uint8_t c) {
  if (c >= 140 && c < 164) return static_cast<uint8_t>(((c - 140) % 7 + 1) << 4 | ((c - 140) % 7 + 8));
  return static_cast<uint8_t>((c % 15 + 1) * 17);
}
