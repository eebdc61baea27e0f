// The picture, list and text encoders and the edition's first set of resource files.
#include "support/rsc_writer.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <utility>

#include "host/host_bytes.h"
#include "support/game_rules.h"

namespace {

constexpr uint32_t kCodeSize = 8;
constexpr uint32_t kClear = 1u << kCodeSize, kEnd = kClear + 1;
constexpr uint32_t kWidth = kCodeSize + 1;
constexpr uint32_t kSubBlock = 255;

// LSB-first bit packing.
// The bytes are written through a pointer into room grown in steps, not pushed one at a time: the
// vector's members may come from the unoptimised tests' copies, a call or more a byte, and the
// pictures are packed a pixel a code. bytes holds exactly what was written after flush().
class Bits {
 public:
  void put(uint32_t code, uint32_t width) {
    buffer_ |= static_cast<uint64_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      if (used_ == room_) grow();
      out_[used_++] = static_cast<uint8_t>(buffer_);
      buffer_ >>= 8;
      count_ -= 8;
    }
  }
  void flush() {
    if (count_ > 0) {
      if (used_ == room_) grow();
      out_[used_++] = static_cast<uint8_t>(buffer_);
    }
    buffer_ = 0;
    count_ = 0;
    bytes.resize(used_);
    room_ = used_;
  }
  std::vector<uint8_t> bytes;

 private:
  void grow() {
    bytes.resize(bytes.size() * 2 + 4096);
    out_ = bytes.data();
    room_ = bytes.size();
  }
  uint8_t* out_ = nullptr;
  size_t used_ = 0, room_ = 0;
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
  // Packing the seven pictures costs more than most tests that open them: packed once.
  static const std::vector<MacrscWriterRes> packed = [] {
    std::vector<MacrscWriterRes> v;
    for (int16_t style = 0; style < 7; ++style)
      v.push_back(rsc_picture_packed(static_cast<int16_t>(400 + style), rsc_portraits(style)));
    return v;
  }();
  return packed;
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

namespace {

// The edition's sprite sheet by colour number (a pixel shows as palette entry 10 + its number). The
// game looks for its sixteen interface colours among numbers 1 to 64, so they come right after the
// transparent colour, each exactly its target; and it turns numbers 64 to 71 round one step at a
// time while the map is shown, so those are the sea's, in shades that make its waves move.
namespace sheet {

constexpr uint8_t kTransparent = 0, kUi = 1, kLightKey = 17, kDarkKey = 18, kNations = 19, kPanelFill = 35, kBorder = 36,
                  kTerrain = 37, kShore = 57, kMeadow = 58, kWater = 59, kHighWater = 60, kWaves = 64, kColours = 72;
enum Ega : uint8_t { kBlack, kBlue, kGreen, kCyan, kRed, kMagenta, kBrown, kLightGrey, kDarkGrey, kLightBlue,
                     kLightGreen, kLightCyan, kLightRed, kLightMagenta, kYellow, kWhite };
constexpr uint8_t ui(Ega e) { return static_cast<uint8_t>(kUi + e); }
// A terrain row's two shades: its ground and the edge towards other ground.
constexpr uint8_t terrain(uint32_t t, bool edge) { return static_cast<uint8_t>(kTerrain + 2 * t + (edge ? 1 : 0)); }
constexpr uint32_t kTerrainRows = 10;

constexpr uint32_t kNationRgb[8][2] = {{0xE63C3C, 0x781414}, {0xF0F0F0, 0x646464}, {0x50C850, 0x145A14},
                                       {0x5078F0, 0x142878}, {0xF0DC3C, 0x826E0A}, {0x50DCDC, 0x0A646E},
                                       {0xF08C28, 0x823C0A}, {0xC85ADC, 0x5A1E6E}};

std::vector<uint8_t> palette() {
  std::vector<uint8_t> rgb;
  rgb.reserve(3 * kColours);
  const auto add = [&rgb](uint32_t c) { rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)}); };
  add(0x006464);
  for (const uint32_t c : GameRules::kEgaRgb) add(c);
  add(0xFFA0FF);  // the keys the unit figures are recoloured from: loud, and nothing else's
  add(0x600060);
  for (const auto& pair : kNationRgb) add(pair[0]), add(pair[1]);
  add(0xD0D0C8);
  add(0x282838);
  // Each terrain row a softer shade of the small map's colour of that terrain, so the two maps agree.
  for (uint32_t t = 0; t < kTerrainRows; ++t) {
    const uint32_t map = GameRules::kEgaRgb[GameRules::kTerrainColor[t]];
    uint32_t base = 0, edge = 0;
    for (uint32_t shift : {16u, 8u, 0u}) {
      const uint32_t v = ((map >> shift) & 0xFF) * 5 / 8 + 48;
      base |= v << shift;
      edge |= (v / 2) << shift;
    }
    add(base), add(edge);
  }
  // The shore, the river's ground, its water and its high water; three unused, dim and of their own.
  for (const uint32_t c : {0xD6BE78u, 0xA8C070u, 0x3C78E6u, 0x2850B4u, 0x141418u, 0x1E1E24u, 0x2A2A30u}) add(c);
  for (uint32_t w = 0; w < 8; ++w) {
    // A loop from dark to light and back, a little greener on the way back.
    const uint32_t up = w < 5 ? w : 8 - w, back = w < 5 ? 0 : 6;
    add((60 + 10 * up) << 16 | (80 + 12 * up + back) << 8 | (180 + 11 * up));
  }
  return rgb;
}

// Digits of 3 x 5 pixels, the top row in the highest bits.
constexpr uint16_t kDigits[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7252, 0x7BEF, 0x7BCF};

// A cell of the sheet; drawing stays inside it.
struct Canvas {
  RscPicture& p;
  int32_t ox, oy, w, h;
  void put(int32_t x, int32_t y, uint8_t c) const {
    if (x >= 0 && y >= 0 && x < w && y < h) p.pixels[size_t(oy + y) * p.width + size_t(ox + x)] = c;
  }
  void fill(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t c) const {
    for (int32_t j = y; j < y + h; ++j)
      for (int32_t i = x; i < x + w; ++i) put(i, j, c);
  }
  // A filled box in c inside a one-pixel outline.
  void box(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t c, uint8_t outline) const {
    fill(x, y, w, h, outline);
    fill(x + 1, y + 1, w - 2, h - 2, c);
  }
  void disc(int32_t cx, int32_t cy, int32_t r, uint8_t c, uint8_t outline) const {
    for (int32_t y = -r - 1; y <= r + 1; ++y)
      for (int32_t x = -r - 1; x <= r + 1; ++x) {
        const int32_t d = x * x + y * y;
        if (d <= r * r) put(cx + x, cy + y, c);
        else if (d <= (r + 1) * (r + 1)) put(cx + x, cy + y, outline);
      }
  }
  void cross(int32_t x, int32_t y, int32_t n, uint8_t c) const {
    for (int32_t i = 0; i < n; ++i) put(x + i, y + i, c), put(x + n - 1 - i, y + i, c);
  }
  // The number n in digits of scale s, centred on cx, from y down.
  void number(int32_t cx, int32_t y, uint32_t n, int32_t s, uint8_t c) const {
    const std::string text = std::to_string(n);
    int32_t x = cx - (static_cast<int32_t>(text.size()) * 4 * s - s) / 2;
    for (const char ch : text) {
      for (int32_t b = 0; b < 15; ++b)
        if (kDigits[ch - '0'] >> (14 - b) & 1) fill(x + b % 3 * s, y + b / 3 * s, s, s, c);
      x += 4 * s;
    }
  }
  // A line of width w from the cell's middle towards direction d (1 north, clockwise to 8), drawn at
  // every step'th pixel.
  void spoke(uint32_t d, int32_t w, uint8_t c, int32_t step = 1) const {
    for (int32_t t = 0; t <= 16; t += step)
      fill(16 + GameRules::kDirDX[d] * t - w / 2, 16 + GameRules::kDirDY[d] * t - w / 2, w, w, c);
  }
};

// The ground of a 32 x 32 ocean square whose neighbours in the land mask (bit d - 1 for direction d)
// are land: a shore along those sides and in those corners.
bool shore(int32_t x, int32_t y, uint32_t land) {
  const bool n = y < 5, e = x >= 27, s = y >= 27, w = x < 5;
  const auto is = [land](uint32_t d) { return (land >> (d - 1) & 1) != 0; };
  return (n && is(1)) || (n && e && is(2)) || (e && is(3)) || (s && e && is(4)) || (s && is(5)) ||
         (s && w && is(6)) || (w && is(7)) || (n && w && is(8));
}
// Diagonal bands of the sea's turning shades, which meet across squares.
void ocean(const Canvas& c, uint32_t land, int32_t x0 = 0, int32_t y0 = 0, int32_t size = 32) {
  for (int32_t y = y0; y < y0 + size; ++y)
    for (int32_t x = x0; x < x0 + size; ++x)
      c.put(x, y, shore(x, y, land) ? kShore : static_cast<uint8_t>(kWaves + (x + y) / 4 % 8));
}

// What a region's cells show; cell i of the region is drawn by its look.
enum class Look {
  kTerrain, kCoast, kMouth, kRoad, kRail, kRiver, kPalace, kEdge, kWork, kYield, kShortage, kSmallYield,
  kCitizen, kMark, kBurst, kUnit, kImprovement, kStatus, kWholeOcean, kWholeOther, kFrame
};

struct Region {
  Look look;
  int32_t x, y, w, h;    // the first cell
  uint32_t columns, rows;
  int32_t dx, dy;        // from cell to cell
  uint32_t first;        // cell i is item first + i, row by row
};

constexpr Region kRegions[] = {
    {Look::kTerrain, 640, 0, 32, 32, 16, kTerrainRows, 32, 32, 0},
    {Look::kCoast, 640, 352, 32, 32, 8, 1, 32, 32, 0},
    {Look::kMouth, 896, 352, 32, 32, 4, 1, 32, 32, 0},
    {Look::kRoad, 0, 96, 32, 32, 8, 1, 32, 32, 1},
    {Look::kRail, 256, 192, 32, 32, 8, 1, 32, 32, 1},
    {Look::kRiver, 32, 128, 32, 32, 15, 1, 32, 32, 1},
    {Look::kRiver, 32, 160, 32, 32, 15, 1, 32, 32, 17},
    {Look::kPalace, 320, 0, 14, 32, 20, 3, 14, 32, 0},
    {Look::kEdge, 160, 256, 32, 32, 4, 1, 32, 32, 0},
    {Look::kWork, 96, 64, 32, 32, 4, 1, 32, 32, 3},  // the city screen's pollution, then the map's irrigation, mine, pollution
    {Look::kYield, 258, 66, 14, 14, 4, 2, 16, 16, 0},
    {Look::kShortage, 258, 50, 14, 14, 3, 1, 16, 16, 0},
    {Look::kSmallYield, 256, 25, 12, 12, 4, 2, 12, 12, 0},
    {Look::kCitizen, 0, 256, 16, 32, 9, 1, 16, 32, 0},
    {Look::kMark, 2, 226, 30, 30, 16, 1, 32, 32, 0},
    {Look::kBurst, 2, 194, 30, 30, 8, 1, 32, 32, 0},
    {Look::kUnit, 0, 322, 30, 30, 20, 2, 32, 32, 0},
    {Look::kImprovement, 1154, 0, 36, 20, 8, 5, 38, 20, 0},
    {Look::kImprovement, 1154, 100, 36, 20, 2, 1, 38, 20, 40},
    {Look::kStatus, 1152, 140, 16, 16, 4, 2, 16, 16, 0},
    {Look::kWholeOcean, 1248, 100, 32, 32, 7, 1, 32, 32, 0},
    {Look::kWholeOther, 1344, 140, 32, 32, 4, 1, 32, 32, 7},
    {Look::kFrame, 1216, 140, 16, 16, 4, 2, 16, 16, 0},
    {Look::kFrame, 1280, 140, 16, 16, 4, 2, 16, 16, 8},
};

constexpr uint32_t kUnitPictures = 28;
// The land masks of the ocean's whole-square shapes 1 to 6.
constexpr uint8_t kWholeOceanLand[7] = {0, 0x1C, 0xC1, 0x07, 0x70, 0x8F, 0xF8};
// The yields' colours: food, shields, trade, gold, science, the unhappy, luxury, the grassland's shield.
constexpr Ega kYieldColours[8] = {kLightGreen, kLightRed, kYellow, kBrown, kLightCyan, kLightMagenta, kMagenta, kLightRed};

void draw(const Canvas& c, Look look, uint32_t item, uint32_t row, uint32_t column) {
  switch (look) {
    case Look::kTerrain: {
      // Column bit j: the neighbour on side j (north, east, south, west) is the same ground. Other
      // sides get a dark edge, so that a stretch of ground reads as one.
      const uint32_t t = row, k = column;
      for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
          const int32_t depth = std::min({k & 1 ? 99 : y, k & 2 ? 99 : 31 - x, k & 4 ? 99 : 31 - y, k & 8 ? 99 : x});
          const bool grain = x % 8 == int32_t(t % 4) * 2 && y % 8 == int32_t(t / 4) * 2 + 1;
          c.put(x, y, terrain(t, depth == 0 || grain));
        }
      return;
    }
    case Look::kCoast:
      // The shape's three bits per quarter: the side before, the corner and the side after, clockwise.
      for (uint32_t q = 0; q < 4; ++q) {
        uint32_t land = 0;
        for (uint32_t b = 0; b < 3; ++b)
          if (item >> b & 1) land |= 1u << ((2 * q + 6 + b) % 8);
        ocean(c, land, q == 1 || q == 2 ? 16 : 0, q >= 2 ? 16 : 0, 16);
      }
      return;
    case Look::kMouth:
      c.spoke(2 * item + 1, 6, kWater);
      c.fill(10, 10, 12, 12, kTransparent);
      return;
    case Look::kRoad:
      c.spoke(item, 3, ui(kBrown));
      return;
    case Look::kRail:
      c.spoke(item, 6, ui(kDarkGrey), 4);  // the sleepers
      c.spoke(item, 2, ui(kBlack));
      return;
    case Look::kRiver:
      for (uint32_t j = 0; j < 4; ++j)
        if (item >> j & 1) c.spoke(2 * j + 1, 4, item > 16 ? kHighWater : kWater);
      c.fill(13, 13, 6, 6, item > 16 ? kHighWater : kWater);
      return;
    case Look::kPalace: {
      // Three styles of four sizes of five pieces: the ends, the wings and the taller middle.
      const uint32_t size = column / 5, piece = column % 5;
      const int32_t h = 8 + 5 * int32_t(size) + (piece == 2 ? 4 : 0);
      const Ega colours[3] = {kLightGrey, kYellow, kLightCyan};
      c.box(0, 32 - h, 14, h, ui(colours[row]), ui(kBlack));
      for (int32_t y = 35 - h; y < 29; y += 4) c.fill(piece == 0 ? 4 : 3, y, 2, 2, ui(kBlack)), c.fill(9, y, 2, 2, ui(kBlack));
      return;
    }
    case Look::kEdge: {
      // The unknown beyond side item (north, east, south, west): black, then a fringe.
      for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
          const int32_t depth = item == 0 ? y : item == 1 ? 31 - x : item == 2 ? 31 - y : x;
          if (depth < 5 || (depth < 9 && (x + y) % 2 == 0)) c.put(x, y, ui(kBlack));
        }
      return;
    }
    case Look::kWork:
      if (item == 4) {
        for (int32_t x = 4; x < 28; x += 6) c.fill(x, 6, 2, 20, kWater);
      } else if (item == 5) {
        for (int32_t y = 0; y < 10; ++y) c.fill(20 - y, 12 + y, 2 * y + 1, 1, ui(kDarkGrey));
        c.fill(10, 22, 21, 1, ui(kBlack));
      } else {
        for (const auto& [x, y] : {std::pair{4, 4}, std::pair{18, 8}, std::pair{8, 18}, std::pair{20, 20}})
          c.box(x, y, 7, 7, ui(kBrown), ui(kBlack));
      }
      return;
    case Look::kYield:
      c.disc(7, 7, item == 7 ? 4 : 5, ui(kYieldColours[item]), ui(kBlack));
      return;
    case Look::kShortage:
      c.disc(7, 7, 5, ui(kYieldColours[item]), ui(kBlack));
      c.cross(2, 2, 11, ui(kBlack));
      return;
    case Look::kSmallYield:
      if (item == 5) c.cross(1, 1, 10, ui(kBlack));  // a square that yields nothing
      else c.box(1, 1, 10, 10, ui(kYieldColours[item]), ui(kBlack));
      return;
    case Look::kCitizen: {
      // Happy, content, unhappy in pairs (the second with a hat), then the specialists.
      const Ega colours[9] = {kYellow, kYellow, kWhite, kWhite, kLightRed, kLightRed, kLightMagenta, kLightCyan, kLightGreen};
      c.disc(8, 8, 3, ui(kYellow), ui(kBlack));
      c.box(3, 13, 10, 12, ui(colours[item]), ui(kBlack));
      c.box(4, 24, 3, 7, ui(kDarkGrey), ui(kBlack));
      c.box(9, 24, 3, 7, ui(kDarkGrey), ui(kBlack));
      if (item % 2 == 1 && item < 6) c.fill(4, 3, 9, 2, ui(kBlack));
      return;
    }
    case Look::kMark:
      if (item < 12) {
        c.box(2, 2, 9, 9, ui(kYellow), ui(kBlack));  // a special resource
      } else if (item == 12) {
        for (const auto& [x, y] : {std::pair{1, 1}, std::pair{22, 1}, std::pair{1, 22}, std::pair{22, 22}})
          c.box(x, y, 6, 6, ui(kDarkGrey), ui(kBlack));
      } else if (item == 13) {
        for (int32_t i = 0; i < 30; ++i) {
          const uint8_t v = i % 4 == 0 ? ui(kBlack) : ui(kLightGrey);
          c.put(i, 0, v), c.put(i, 29, v), c.put(0, i, v), c.put(29, i, v);
        }
      } else if (item == 14) {
        c.fill(1, 1, 27, 3, ui(kBrown)), c.fill(1, 25, 27, 3, ui(kBrown));
        c.fill(1, 1, 3, 27, ui(kBrown)), c.fill(25, 1, 3, 27, ui(kBrown));
      } else {
        c.box(9, 13, 12, 9, ui(kBrown), ui(kBlack));
        for (int32_t y = 0; y < 6; ++y) c.fill(15 - y, 7 + y, 2 * y + 1, 1, ui(kYellow));
      }
      return;
    case Look::kBurst:
      c.disc(15, 15, 2 + int32_t(item) * 3 / 2, ui(kYellow), ui(kLightRed));
      return;
    case Look::kUnit:
      // The nation's light colour outlined in its dark one, and the picture's number.
      if (item >= kUnitPictures) return;
      c.box(4, 2, 22, 24, kLightKey, kDarkKey);
      c.fill(6, 26, 18, 2, kDarkKey);
      c.number(15, 9, item, 2, ui(kBlack));
      return;
    case Look::kImprovement: {
      // Column by column; the number is the improvement's own (after 21 come the wonders, from 25).
      const uint32_t entry = item < 40 ? 5 * column + row : item;
      c.box(1, 1, 34, 18, ui(entry < 21 ? kLightCyan : kYellow), ui(kBlack));
      c.number(18, 5, entry < 21 ? entry + 1 : entry + 4, 2, ui(kBlack));
      return;
    }
    case Look::kStatus: {
      // Research's four stages, then warming's: a gauge filled to the stage.
      c.box(1, 1, 14, 14, ui(kWhite), ui(kBlack));
      const int32_t filled = 3 * int32_t(item % 4 + 1);
      c.fill(2, 14 - filled, 12, filled, ui(item < 4 ? kLightBlue : kLightRed));
      return;
    }
    case Look::kWholeOcean:
      ocean(c, kWholeOceanLand[item]);
      return;
    case Look::kWholeOther:
      if (item == 8) {
        for (int32_t y = 0; y < 32; ++y)
          for (int32_t x = 0; x < 32; ++x) c.put(x, y, (x + 3 * y) % 9 == 0 ? terrain(0, true) : kMeadow);
      } else if (item == 9) {
        // The status window's background.
        for (int32_t y = 0; y < 32; ++y)
          for (int32_t x = 0; x < 32; ++x) c.put(x, y, (x + y) % 4 == 0 && y % 2 == 0 ? ui(kLightGrey) : kPanelFill);
      } else {
        ocean(c, 0);
      }
      return;
    case Look::kFrame: {
      // The corners (top left, top right, bottom left, bottom right), then the bottom, right, top and
      // left sides: each the outer band of its sides, in two styles.
      static constexpr uint8_t kSides[8] = {9, 3, 12, 6, 4, 2, 1, 8};  // north 1, east 2, south 4, west 8
      const uint8_t sides = kSides[item % 8];
      const uint8_t outer = item < 8 ? kBorder : ui(kBrown), inner = item < 8 ? ui(kLightGrey) : ui(kYellow);
      for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
          const int32_t depth = std::min({sides & 1 ? y : 99, sides & 2 ? 15 - x : 99, sides & 4 ? 15 - y : 99, sides & 8 ? x : 99});
          if (depth < 3) c.put(x, y, outer);
          else if (depth == 3) c.put(x, y, inner);
        }
      return;
    }
  }
}

}  // namespace sheet

}  // namespace

uint8_t rsc_edition_sheet_key(uint32_t i) {
  using namespace sheet;
  if (i == 0) return kTransparent;
  if (i == 1) return kLightKey;
  if (i == 2) return kDarkKey;
  if (i < 19) return static_cast<uint8_t>(kNations + i - 3);
  return i == 19 ? kPanelFill : kBorder;
}

RscPicture rsc_edition_sheet() {
  using namespace sheet;
  RscPicture p{1472, 400, palette(), {}};
  p.pixels.assign(size_t{p.width} * p.height, kTransparent);
  for (const Region& r : kRegions)
    for (uint32_t row = 0; row < r.rows; ++row)
      for (uint32_t column = 0; column < r.columns; ++column) {
        const Canvas c{p, r.x + r.dx * int32_t(column), r.y + r.dy * int32_t(row), r.w, r.h};
        draw(c, r.look, r.first + row * r.columns + column, row, column);
      }
  for (uint32_t i = 0; i < 21; ++i) p.pixels[size_t{p.height - 1u} * p.width + i] = rsc_edition_sheet_key(i);
  return p;
}

RscPicture rsc_birth_picture(uint32_t scene) {
  RscPicture p;
  p.width = kRscBirthWidth, p.height = kRscBirthHeight;
  for (uint32_t c = 0; c < 32; ++c)
    p.rgb.insert(p.rgb.end(), {uint8_t(8 * c), uint8_t(255 - 6 * c), uint8_t((40 * c + 30 * scene) % 256)});
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) p.pixels.push_back(static_cast<uint8_t>((x / 32 + y / 16 + 3 * scene) % 32));
  return p;
}

std::vector<std::string> rsc_birth_captions() {
  std::vector<std::string> captions;
  for (uint32_t k = 1; k <= 44; ++k) captions.push_back("Birth caption " + std::to_string(k) + ".");
  return captions;
}

std::vector<std::vector<uint8_t>> rsc_edition_files() {
  // Every synthetic Windows edition holds these files, and their pictures take long to pack: built once.
  static const std::vector<std::vector<uint8_t>> built = [] {
    std::vector<MacrscWriterRes> first = {rsc_picture(137, rsc_earth_map()), rsc_picture(140, rsc_customize_picture()),
                                          rsc_picture(141, rsc_setup_picture())};
    // The seven courts (the advisors a new game's court shows at first among them) and the leader screen of
    // portrait 0, every nation's in the rule set: an emissary's audience shows its court.
    for (MacrscWriterRes& res : rsc_leader_screen(0)) first.push_back(std::move(res));
    for (int16_t list = 130; list <= 153; ++list) {
      std::vector<std::string> names;
      for (uint32_t i = 0; i < 8; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "Adv%02u", (list - 130) * 8 + i);
        names.push_back(name);
      }
      first.push_back(rsc_string_list(list, list == 139 ? rsc_birth_captions() : names));
    }
    std::vector<std::vector<uint8_t>> files = {macrsc_writer_build(first).bytes,
                                               macrsc_writer_build({rsc_picture(200, rsc_edition_sheet())}).bytes};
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
        for (uint32_t s = 0; s < 8; ++s) set.push_back(rsc_picture_packed(static_cast<int16_t>(128 + s), rsc_birth_picture(s)));
        int16_t id = 1200;
        for (const char* name : {GameRules::kAdviceNoUnits, GameRules::kAdviceOneUnit, GameRules::kAdviceBuildCity,
                                 GameRules::kAdviceMining, GameRules::kAdviceIrrigate, GameRules::kAdviceRoad,
                                 GameRules::kAdviceFirstAdvance, GameRules::kAdviceTurn20, GameRules::kAdviceTurn40,
                                 GameRules::kAdviceFirstTurn, GameRules::kAdviceFirstCity})
          set.push_back(rsc_text(id++, std::string(GameRules::kAdvicePrefix) + GameRules::kUnderscore + name,
                                 std::string("Advice ") + name + ": the first turns of a new world."));
        // The leader's speeches in an audience, the treaty's among them.
        for (const GameRules::AudienceKingText& t : GameRules::kAudienceKingTexts)
          set.push_back(rsc_text(id++, std::string(GameRules::kKingTextPrefix) + GameRules::kUnderscore + t.name, t.speech));
        set.push_back(rsc_text(id++, std::string(GameRules::kKingTextPrefix) + GameRules::kUnderscore + GameRules::kTreatyText,
                               "[treaty]"));
      }
      files.push_back(macrsc_writer_build(set).bytes);
    }
    return files;
  }();
  return built;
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
  // Packed once a process: every Qorlexicon and report test starts from a copy.
  static const std::vector<MacrscWriterRes> built = [] {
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
  }();
  return built;
}
