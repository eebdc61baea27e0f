// The picture, list and text encoders and the edition's first set of resource files.
#include "support/rsc_writer.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "host/host_bytes.h"
#include "support/game_rules.h"

namespace {

constexpr uint32_t kCodeSize = 8;
constexpr uint32_t kClear = 1u << kCodeSize, kEnd = kClear + 1;
constexpr uint32_t kWidth = kCodeSize + 1;
constexpr uint32_t kSubBlock = 255;

// LSB-first bit packing.
class Bits {
 public:
  void put(uint32_t code, uint32_t width) {
    buffer_ |= static_cast<uint64_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      bytes.push_back(static_cast<uint8_t>(buffer_));
      buffer_ >>= 8;
      count_ -= 8;
    }
  }
  void flush() {
    if (count_ > 0) bytes.push_back(static_cast<uint8_t>(buffer_));
    buffer_ = 0;
    count_ = 0;
  }
  std::vector<uint8_t> bytes;

 private:
  uint64_t buffer_ = 0;
  uint32_t count_ = 0;
};

// Bytes cut into sub-blocks, closed by an empty one.
std::vector<uint8_t> sub_blocks(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> blocks;
  for (size_t at = 0; at < bytes.size(); at += kSubBlock) {
    const size_t n = std::min<size_t>(kSubBlock, bytes.size() - at);
    blocks.push_back(static_cast<uint8_t>(n));
    blocks.insert(blocks.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  blocks.push_back(0);
  return blocks;
}

}  // namespace

std::vector<uint8_t> rsc_lzw_sub_blocks(uint8_t code_size, const std::vector<uint32_t>& codes) {
  const uint32_t clear = 1u << code_size;
  uint32_t width = code_size + 1u, next_free = clear + 2;
  bool first = true;
  Bits bits;
  for (uint32_t code : codes) {
    bits.put(code, width);
    if (code == clear) {
      width = code_size + 1u;
      next_free = clear + 2;
      first = true;
    } else if (first) {
      first = false;
    } else if (++next_free > (1u << width) - 1 && width < 12) {
      ++width;
    }
  }
  bits.flush();
  return sub_blocks(bits.bytes);
}

std::vector<uint8_t> rsc_picture_bytes_lzw(uint16_t width, uint16_t height, uint8_t code_size,
                                           const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& sub_blocks) {
  std::vector<uint8_t> out(6);
  store_be16(out.data(), width);
  store_be16(out.data() + 2, height);
  out[4] = code_size;
  out[5] = static_cast<uint8_t>(rgb.size() / 3 - 1);
  out.insert(out.end(), rgb.begin(), rgb.end());
  out.insert(out.end(), sub_blocks.begin(), sub_blocks.end());
  return out;
}

std::vector<uint8_t> rsc_picture_bytes_from_gif(const std::vector<uint8_t>& gif) {
  const size_t n = gif.size();
  auto le16 = [&](size_t at) { return static_cast<uint16_t>(gif[at] | gif[at + 1] << 8); };
  auto table_bytes = [](uint8_t flags) { return (flags & 0x80) != 0 ? size_t{3} << ((flags & 7) + 1) : size_t{0}; };
  if (n < 13 || gif[0] != 'G' || gif[1] != 'I' || gif[2] != 'F') return {};
  size_t at = 13 + table_bytes(gif[10]);
  if (at > n) return {};
  std::vector<uint8_t> rgb(gif.begin() + 13, gif.begin() + static_cast<std::ptrdiff_t>(at));
  // Extensions (0x21, a label, sub-blocks) up to the image separator.
  while (at < n && gif[at] == 0x21) {
    at += 2;
    while (at < n && gif[at] != 0) at += gif[at] + 1u;
    ++at;
  }
  if (at + 10 > n || gif[at] != 0x2C) return {};
  const uint16_t width = le16(at + 5), height = le16(at + 7);
  const uint8_t flags = gif[at + 9];
  if ((flags & 0x40) != 0) return {};
  at += 10;
  if (const size_t local = table_bytes(flags); local != 0) {
    if (at + local > n) return {};
    rgb.assign(gif.begin() + static_cast<std::ptrdiff_t>(at), gif.begin() + static_cast<std::ptrdiff_t>(at + local));
    at += local;
  }
  if (at >= n || rgb.empty()) return {};
  const uint8_t code_size = gif[at++];
  const size_t start = at;
  while (at < n && gif[at] != 0) at += gif[at] + 1u;
  if (at >= n) return {};
  return rsc_picture_bytes_lzw(width, height, code_size, rgb,
                               std::vector<uint8_t>(gif.begin() + static_cast<std::ptrdiff_t>(start),
                                                    gif.begin() + static_cast<std::ptrdiff_t>(at + 1)));
}

std::vector<uint8_t> rsc_picture_bytes(const RscPicture& picture) {
  // The decoder adds an entry for every code after the first behind a clear code and widens at
  // 512; a clear code every 254 codes keeps every code 9 bits wide.
  Bits bits;
  uint32_t since_clear = 0;
  bits.put(kClear, kWidth);
  for (uint8_t p : picture.pixels) {
    if (since_clear == 254) {
      bits.put(kClear, kWidth);
      since_clear = 0;
    }
    bits.put(p, kWidth);
    ++since_clear;
  }
  bits.put(kEnd, kWidth);
  bits.flush();
  return rsc_picture_bytes_lzw(picture.width, picture.height, kCodeSize, picture.rgb, sub_blocks(bits.bytes));
}

std::vector<uint8_t> rsc_picture_bytes_packed(const RscPicture& picture) {
  constexpr uint32_t kFirstFree = kEnd + 1, kLastEntry = 4094;
  std::vector<uint32_t> codes{kClear};
  std::unordered_map<uint32_t, uint32_t> table;  // prefix code x 256 + pixel -> its code
  uint32_t next = kFirstFree;
  int64_t prefix = -1;
  for (const uint8_t p : picture.pixels) {
    if (prefix < 0) {
      prefix = p;
      continue;
    }
    const uint32_t key = static_cast<uint32_t>(prefix) << 8 | p;
    if (const auto it = table.find(key); it != table.end()) {
      prefix = it->second;
      continue;
    }
    codes.push_back(static_cast<uint32_t>(prefix));
    if (next <= kLastEntry) {
      table[key] = next++;
    } else {  // a full table starts again
      codes.push_back(kClear);
      table.clear();
      next = kFirstFree;
    }
    prefix = p;
  }
  if (prefix >= 0) codes.push_back(static_cast<uint32_t>(prefix));
  codes.push_back(kEnd);
  return rsc_picture_bytes_lzw(picture.width, picture.height, kCodeSize, picture.rgb, rsc_lzw_sub_blocks(kCodeSize, codes));
}

MacrscWriterRes rsc_picture_packed(int16_t id, const RscPicture& picture) {
  return rsc_raw("QrPc", id, rsc_picture_bytes_packed(picture));
}

std::vector<uint8_t> rsc_string_list_bytes(const std::vector<std::string>& strings) {
  std::vector<uint8_t> out(2);
  store_be16(out.data(), static_cast<uint16_t>(strings.size()));
  for (const std::string& s : strings) {
    out.push_back(static_cast<uint8_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  return out;
}

MacrscWriterRes rsc_raw(const std::string& type, int16_t id, const std::vector<uint8_t>& bytes,
                        const std::string& name) {
  MacrscWriterRes r = macrsc_writer_res(type, id, "", name);
  r.data = bytes;
  return r;
}

MacrscWriterRes rsc_picture(int16_t id, const RscPicture& picture) {
  return rsc_raw("QrPc", id, rsc_picture_bytes(picture));
}

MacrscWriterRes rsc_string_list(int16_t id, const std::vector<std::string>& strings) {
  return rsc_raw("STR#", id, rsc_string_list_bytes(strings));
}

MacrscWriterRes rsc_text(int16_t id, const std::string& name, const std::string& text) {
  return macrsc_writer_res("QTXT", id, text, name);
}

RscPicture rsc_earth_map() {
  RscPicture world{320, 200, {}, {}};
  for (uint32_t c = 0; c < 246; ++c) world.rgb.insert(world.rgb.end(), {uint8_t(c), uint8_t(255 - c), uint8_t(c * 7)});
  for (uint32_t y = 0; y < world.height; ++y)
    for (uint32_t x = 0; x < world.width; ++x) {
      uint8_t colour = static_cast<uint8_t>((7 * x + 3 * y) % 240 + 5);
      if (x < 80 && y < 50) {
        static constexpr uint8_t kLand[4] = {2, 6, 12, 13};
        const bool water = x < 2 || x > 77 || y < 2 || y > 47 || (y >= 20 && y <= 22);
        colour = water ? 1 : kLand[(x / 9 + y / 7) % 4];
      }
      world.pixels.push_back(colour);
    }
  return world;
}

uint8_t rsc_sheet_pixel(uint32_t x, uint32_t y) { return static_cast<uint8_t>((7 * x + 13 * y) % 211); }
uint8_t rsc_sheet_key(uint32_t i) { return static_cast<uint8_t>(230 + i); }

RscPicture rsc_portraits(uint32_t style) {
  RscPicture p{kRscCourtWidth, 320, {}, {}};
  for (uint32_t c = 0; c < 100; ++c) p.rgb.insert(p.rgb.end(), {uint8_t(2 * c), uint8_t(c + 50), uint8_t(200 - c)});
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) p.pixels.push_back(static_cast<uint8_t>((x + 3 * y + 17 * style) % 100));
  // A solid block inside a frame of the key colour (the block's first pixel).
  const auto block = [&p](uint32_t left, uint32_t top, uint32_t right, uint32_t bottom, uint32_t border, uint8_t key,
                          uint8_t colour) {
    for (uint32_t y = top; y < bottom; ++y)
      for (uint32_t x = left; x < right; ++x) {
        const bool edge = x < left + border || x + border >= right || y < top + border || y + border >= bottom;
        p.pixels[size_t{y} * p.width + x] = edge ? key : colour;
      }
  };
  for (uint32_t k = 0; k < 4; ++k) {
    block((385 + 80 * k) * 133 / 100, 161, (463 + 80 * k) * 133 / 100, 320, 4, kRscAttendantKey, rsc_attendant_colour(k));
    for (uint32_t j = 0; j < 3; ++j) {
      const uint32_t x = j * 38 + k / 2 * 114 + 512, y = k % 2 * 40 + 80;
      block(x, y, x + 38, y + 40, 2, kRscAttendantFrameKey, rsc_attendant_frame_colour(k, j));
    }
  }
  return p;
}

MacrscWriterRes rsc_attendant_offsets(int16_t style) {
  std::vector<uint8_t> bytes(24);
  for (uint32_t i = 0; i < 12; ++i) {
    bytes[i] = static_cast<uint8_t>(rsc_attendant_offset_x(i / 3, i % 3));
    bytes[12 + i] = static_cast<uint8_t>(rsc_attendant_offset_y(i / 3, i % 3));
  }
  return rsc_raw("ATTN", static_cast<int16_t>(128 + style), bytes);
}

MacrscWriterRes rsc_face_offsets(int16_t p) {
  std::vector<uint8_t> bytes(28);
  for (uint32_t f = 0; f < 14; ++f) {
    bytes[f] = static_cast<uint8_t>(rsc_face_offset_x(f));
    bytes[14 + f] = static_cast<uint8_t>(rsc_face_offset_y(f));
  }
  return rsc_raw("LEAD", static_cast<int16_t>(128 + p), bytes);
}

std::vector<MacrscWriterRes> rsc_leader_screen(uint32_t p) {
  std::vector<MacrscWriterRes> v = rsc_court_portraits();
  for (int16_t style = 0; style < 7; ++style) v.push_back(rsc_attendant_offsets(style));
  v.push_back(rsc_picture_packed(static_cast<int16_t>(500 + p), rsc_leader_portrait(p)));
  v.push_back(rsc_face_offsets(static_cast<int16_t>(p)));
  return v;
}

std::vector<MacrscWriterRes> rsc_court_portraits() {
  std::vector<MacrscWriterRes> v;
  for (int16_t style = 0; style < 7; ++style) v.push_back(rsc_picture_packed(static_cast<int16_t>(400 + style), rsc_portraits(style)));
  return v;
}

RscPicture rsc_report_sheet() {
  RscPicture p{64, 32, {}, {}};
  for (uint32_t c = 0; c < 96; ++c) p.rgb.insert(p.rgb.end(), {uint8_t(c), uint8_t(c), uint8_t(c)});
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) p.pixels.push_back(static_cast<uint8_t>(x + y));
  return p;
}

RscPicture rsc_customize_picture() {
  RscPicture p{512, 320, {20, 40, 90, 150, 150, 150, 90, 60, 20}, {}};
  p.pixels.assign(size_t{p.width} * p.height, 0);
  auto fill = [&p](uint32_t x0, uint32_t y0, uint32_t w, uint32_t h, uint8_t colour) {
    for (uint32_t y = y0; y < y0 + h; ++y)
      for (uint32_t x = x0; x < x0 + w; ++x) p.pixels[size_t{y} * p.width + x] = colour;
  };
  for (uint32_t q = 0; q < 4; ++q) {
    for (uint32_t c = 0; c < 3; ++c) fill(20 + 124 * q, 20 + 30 * c, 60, 16, 1);
    fill(20 + 124 * q, 120, 100, 60, 2);
  }
  return p;
}

RscPicture rsc_setup_picture() {
  RscPicture p{512, 320, {}, {}};
  for (uint32_t c = 0; c < 10; ++c) p.rgb.insert(p.rgb.end(), {uint8_t(25 * c), uint8_t(100 + 15 * c), uint8_t(250 - 25 * c)});
  p.pixels.resize(size_t{p.width} * p.height);
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) p.pixels[size_t{y} * p.width + x] = static_cast<uint8_t>((x / 64 + y / 64) % 4);
  for (uint32_t d = 0; d < 5; ++d) {
    const uint32_t x0 = d % 2 == 0 ? 32 : 127, y0 = 54 * d + 5;
    for (uint32_t y = y0; y < y0 + 92; ++y)
      for (uint32_t x = x0; x < x0 + 87; ++x)
        p.pixels[size_t{y} * p.width + x] = static_cast<uint8_t>(((y - y0) / 8) % 2 == 0 ? 4 + d : 9);
  }
  return p;
}

RscPicture rsc_discovery_frame(uint32_t k) {
  RscPicture p{320, 200, {}, {}};
  for (uint32_t c = 0; c < 40; ++c)
    p.rgb.insert(p.rgb.end(), c < 32 ? std::initializer_list<uint8_t>{uint8_t(40 + 4 * c), uint8_t(20 + 2 * c), uint8_t(60 + 3 * (c % 8))}
                                     : std::initializer_list<uint8_t>{uint8_t(220 + (c % 8)), uint8_t(210 + (c % 8)), uint8_t(180)});
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) {
      const bool panel = x >= 16 && x < 304 && y >= 12 && y < 60;
      p.pixels.push_back(static_cast<uint8_t>(panel ? 32 + (x + y) % 8 : (x / 20 + y / 25 + 3 * k) % 32));
    }
  return p;
}

RscPicture rsc_advance_picture(uint32_t a) {
  RscPicture p{96, 72, {}, {}};
  for (uint32_t c = 0; c < 85; ++c)
    p.rgb.insert(p.rgb.end(), {uint8_t(30 + 5 * (c % 8)), uint8_t(200 - 2 * c), uint8_t(90 + c)});
  p.rgb.insert(p.rgb.end(), {250, 250, 40});
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) {
      const bool edge = x < 2 || y < 2 || x >= 94u || y >= 70u;
      p.pixels.push_back(static_cast<uint8_t>(edge ? 85 : ((x + y) / 6 + a) % 48));
    }
  return p;
}

RscPicture rsc_conquest_background(bool monochrome) {
  RscPicture p{647, 320, {}, {}};
  const uint32_t colours = monochrome ? 2 : 40;
  for (uint32_t c = 0; c < colours; ++c)
    p.rgb.insert(p.rgb.end(), monochrome ? std::initializer_list<uint8_t>{uint8_t(c * 255), uint8_t(c * 255), uint8_t(c * 255)}
                                         : std::initializer_list<uint8_t>{uint8_t(20 + 6 * c), uint8_t(120 - 3 * c), uint8_t(60 + 4 * (c % 5))});
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) {
      uint8_t v = static_cast<uint8_t>((x / 32 + y / 40) % (monochrome ? 2 : 20));
      if (x >= 512) {
        const uint32_t column = (x - 512) / 45, row = y / 55, cx = (x - 512) % 45, cy = y % 55;
        const uint32_t cell = 3 * row + column;
        const bool inside = cx < 43 && cy < 53 && cell < 15;
        const bool frame = cx < 2 || cy < 2 || cx >= 41 || cy >= 51;
        if (inside) v = monochrome ? (frame ? 0 : 1) : static_cast<uint8_t>(frame ? 39 : 20 + cell);
      }
      p.pixels.push_back(v);
    }
  return p;
}

RscPicture rsc_leader_portrait(uint32_t p) {
  RscPicture r{426, 320, {}, {}};
  for (uint32_t c = 0; c < 48; ++c) r.rgb.insert(r.rgb.end(), {uint8_t(250 - 5 * c), uint8_t(40 + 4 * c), uint8_t(100 + 2 * (c % 7))});
  for (uint32_t c = 0; c < 20; ++c) r.rgb.insert(r.rgb.end(), {uint8_t(20 + 11 * c), uint8_t(230 - 9 * c), uint8_t(60 + 7 * c)});
  for (uint32_t y = 0; y < r.height; ++y)
    for (uint32_t x = 0; x < r.width; ++x) {
      uint8_t v = static_cast<uint8_t>((x / 16 + y / 16 + p) % 32);
      const uint32_t column = x / 79, row = y == 0 ? 4 : (y - 1) / 81, c = row * 5 + column;
      const bool body = column >= 3 && row >= 1;
      if (column < 5 && row < 4 && !body && (y - 1) % 81 < 70) v = rsc_face_cell_colour(c);
      if (x < 79 && y >= 81 && y < 141) v = static_cast<uint8_t>(32 + p % 8);
      if (x < 79 && y >= 243 && y < 303) v = static_cast<uint8_t>(40 + p % 8);
      r.pixels.push_back(v);
    }
  return r;
}

MacrscWriterRes rsc_leader_animation(const std::string& type, int16_t id, uint8_t ax, uint8_t ay, uint8_t bx,
                                     uint8_t by) {
  std::vector<uint8_t> bytes(26, 0xEE);
  bytes[5] = ax;
  bytes[19] = ay;
  bytes[11] = bx;
  bytes[25] = by;
  return rsc_raw(type, id, bytes);
}

RscPicture rsc_spaceship_parts() {
  RscPicture p{336, 48, {}, {}};
  for (uint32_t c = 0; c < 160; ++c) {
    // The parts' colours bright and apart, the rest a grey ramp; the key a loud magenta.
    const bool part = c >= 20 && c < 40;
    const uint8_t r = part ? static_cast<uint8_t>(60 + (c - 20) * 37 % 190) : static_cast<uint8_t>(c);
    const uint8_t g = part ? static_cast<uint8_t>(220 - (c - 20) * 23 % 160) : static_cast<uint8_t>(c);
    const uint8_t b = part ? static_cast<uint8_t>(90 + (c - 20) * 53 % 160) : static_cast<uint8_t>(c);
    if (c == kRscSpaceshipKey) p.rgb.insert(p.rgb.end(), {255, 0, 255});
    else p.rgb.insert(p.rgb.end(), {r, g, b});
  }
  p.pixels.assign(size_t{p.width} * p.height, kRscSpaceshipKey);
  for (uint32_t k = 0; k < GameRules::kSpaceshipParts.size(); ++k) {
    const auto& part = GameRules::kSpaceshipParts[k];
    const int32_t left = part[1], top = part[2], right = part[3], bottom = part[2] + part[4];
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x) {
        const int32_t dx = std::min(x - left, right - 1 - x), dy = std::min(y - top, bottom - 1 - y);
        if (dx < 3 && dy < 3) continue;  // the notch
        const uint8_t colour = dx < 2 || dy < 2 ? static_cast<uint8_t>(rsc_spaceship_part_colour(k) + 1) : rsc_spaceship_part_colour(k);
        p.pixels[static_cast<size_t>(y) * p.width + static_cast<size_t>(x)] = colour;
      }
  }
  return p;
}

std::vector<std::vector<uint8_t>> rsc_edition_files() {
  std::vector<MacrscWriterRes> first = {rsc_picture(137, rsc_earth_map()), rsc_picture(140, rsc_customize_picture()),
                                        rsc_picture(141, rsc_setup_picture()),
                                        // The advisors a new game's court shows at first.
                                        rsc_picture_packed(400, rsc_portraits(0)), rsc_picture_packed(404, rsc_portraits(4))};
  for (int16_t list = 130; list <= 153; ++list) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < 8; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "Adv%02u", (list - 130) * 8 + i);
      names.push_back(name);
    }
    first.push_back(rsc_string_list(list, names));
  }
  RscPicture sheet{1472, 400, {}, {}};
  for (uint32_t c = 0; c < 32; ++c) sheet.rgb.insert(sheet.rgb.end(), {uint8_t(c * 8), uint8_t(c * 4), uint8_t(c * 2)});
  sheet.pixels.resize(size_t{sheet.width} * sheet.height);
  for (uint32_t y = 0; y + 1 < sheet.height; ++y)
    for (uint32_t x = 0; x < sheet.width; ++x) sheet.pixels[size_t{y} * sheet.width + x] = static_cast<uint8_t>((x / 16 + y / 20) % 30);
  // The key row: the transparent colour, then the shadow colour.
  for (uint32_t x = 0; x < sheet.width; ++x)
    sheet.pixels[(size_t{sheet.height} - 1) * sheet.width + x] = x == 0 ? 31 : x == 1 ? 30 : 0;
  std::vector<std::vector<uint8_t>> files = {macrsc_writer_build(first).bytes,
                                             macrsc_writer_build({rsc_picture(200, sheet)}).bytes};
  for (int16_t n = 2; n < 5; ++n) {
    std::vector<MacrscWriterRes> set = {rsc_text(static_cast<int16_t>(1000 + n), "TEXT" + std::to_string(n),
                                                 "Text of file " + std::to_string(n) + ".")};
    if (n == 2) {
      for (uint32_t k = 0; k < 2; ++k) set.push_back(rsc_picture(static_cast<int16_t>(142 + k), rsc_discovery_frame(k)));
      for (const uint32_t a : kRscAdvancePictures)
        set.push_back(rsc_picture(static_cast<int16_t>(1100 + a), rsc_advance_picture(a)));
    }
    // The advice notes the game shows while the instant advice option is on.
    if (n == 3) {
      int16_t id = 1200;
      for (const char* name : {GameRules::kAdviceNoUnits, GameRules::kAdviceOneUnit, GameRules::kAdviceBuildCity,
                               GameRules::kAdviceMining, GameRules::kAdviceIrrigate, GameRules::kAdviceRoad,
                               GameRules::kAdviceFirstAdvance, GameRules::kAdviceTurn20, GameRules::kAdviceTurn40,
                               GameRules::kAdviceFirstTurn, GameRules::kAdviceFirstCity})
        set.push_back(rsc_text(id++, std::string(GameRules::kAdvicePrefix) + GameRules::kUnderscore + name,
                               std::string("Advice ") + name + ": the first turns of a new world."));
    }
    files.push_back(macrsc_writer_build(set).bytes);
  }
  return files;
}

RscPicture rsc_lexicon_picture(int16_t id) {
  RscPicture p;
  int32_t cell_w = 0, cell_h = 0;
  if (id == 1013 || id == 1014) {
    p.width = 427, p.height = 278, cell_w = 143, cell_h = 139;
  } else if (id == 3335 || id == 3336) {
    p.width = 400, p.height = 320, cell_w = 80, cell_h = 80;
  } else if (id >= 1200) {
    p.width = 213, p.height = 98, cell_w = 213, cell_h = 98;
  } else {
    p.width = 178, p.height = 132, cell_w = 178, cell_h = 132;
  }
  for (uint32_t c = 0; c < 12; ++c)
    p.rgb.insert(p.rgb.end(), {uint8_t(40 + 17 * c), uint8_t(220 - 15 * c), uint8_t((60 * c + 7 * id) % 256)});
  const int32_t columns = p.width / cell_w + 1;
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      const int32_t cx = x % cell_w, cy = y % cell_h;
      const int32_t cell = (y / cell_h) * columns + x / cell_w;
      const bool frame = cx < 2 || cy < 2 || cx >= cell_w - 2 || cy >= cell_h - 2;
      p.pixels.push_back(static_cast<uint8_t>(frame ? 11 : (2 * cell + (cx + cy) / 8 % 2 + id % 7) % 11));
    }
  return p;
}

std::vector<MacrscWriterRes> rsc_lexicon() {
  auto numbered = [](const char* stem, uint32_t first, uint32_t last) {
    std::vector<std::string> out;
    for (uint32_t n = first; n <= last; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "%s%02u", stem, n);
      out.push_back(name);
    }
    return out;
  };
  std::vector<std::string> improvements = {"None"};
  for (const std::string& n : numbered("Imp", 1, 24)) improvements.push_back(n);
  for (const std::string& n : numbered("Won", 25, 45)) improvements.push_back(n);
  std::vector<MacrscWriterRes> out = {
      rsc_string_list(130, numbered("Adv", 0, 71)),
      rsc_string_list(131, improvements),
      rsc_string_list(132, numbered("Unit", 0, 27)),
      rsc_string_list(133, numbered("Ter", 0, 23)),
      rsc_string_list(134, {"Concept A", "Concept B", "Concept C"}),
      rsc_string_list(147, {"Advance", "Improvement", "Wonder", "Unit", "Terrain", "Concept"}),
  };
  for (const int16_t id : {1013, 1014, 1100, 1101, 1200, 3335, 3336}) out.push_back(rsc_picture(id, rsc_lexicon_picture(id)));
  return out;
}
