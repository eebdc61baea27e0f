// Cursor, icon and accelerator resources for the NE writer.
#include "support/ne_user_resources.h"

namespace {

void put8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v));
  put16(out, static_cast<uint16_t>(v >> 16));
}

uint8_t at(const std::vector<uint8_t>& values, size_t i) { return i < values.size() ? values[i] : 0; }

std::vector<uint8_t> group(uint16_t type, const std::vector<NeGroupEntry>& entries) {
  std::vector<uint8_t> out;
  put16(out, 0);
  put16(out, type);
  put16(out, static_cast<uint16_t>(entries.size()));
  for (const NeGroupEntry& e : entries) {
    if (type == 1) {
      put8(out, e.width);
      put8(out, e.height);
      put8(out, e.colours);
      put8(out, 0);
    } else {
      put16(out, e.width);
      put16(out, static_cast<uint16_t>(e.height * 2));
    }
    put16(out, 1);
    put16(out, e.bits);
    put32(out, e.bytes);
    put16(out, e.id);
  }
  return out;
}

}  // namespace

std::vector<uint8_t> ne_picture_dib(const NePicture& p) {
  std::vector<uint8_t> out;
  const uint32_t palette_count = p.colours_used != 0 ? p.colours_used : 1u << p.bits;
  const uint32_t xor_row = (static_cast<uint32_t>(p.width) * p.bits + 31) / 32 * 4;
  const uint32_t and_row = (static_cast<uint32_t>(p.width) + 31) / 32 * 4;
  put32(out, 40);
  put32(out, static_cast<uint32_t>(p.width));
  put32(out, static_cast<uint32_t>(p.height * 2));
  put16(out, 1);
  put16(out, p.bits);
  put32(out, 0);
  put32(out, (xor_row + and_row) * static_cast<uint32_t>(p.height));
  put32(out, 0);
  put32(out, 0);
  put32(out, p.colours_used);
  put32(out, 0);
  for (uint32_t i = 0; i < palette_count; ++i) {
    const uint32_t rgb = i < p.palette.size() ? p.palette[i] : 0;
    put8(out, static_cast<uint8_t>(rgb));        // blue
    put8(out, static_cast<uint8_t>(rgb >> 8));   // green
    put8(out, static_cast<uint8_t>(rgb >> 16));  // red
    put8(out, 0);
  }
  const size_t xor_at = out.size();
  out.resize(xor_at + (xor_row + and_row) * static_cast<size_t>(p.height), 0);
  const size_t and_at = xor_at + xor_row * static_cast<size_t>(p.height);
  for (int32_t y = 0; y < p.height; ++y) {
    const size_t stored = static_cast<size_t>(p.height - 1 - y);
    for (int32_t x = 0; x < p.width; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x);
      const uint32_t bit = static_cast<uint32_t>(x) * p.bits;
      const uint32_t value = at(p.pixels, i) & ((1u << p.bits) - 1);
      out[xor_at + stored * xor_row + bit / 8] |= static_cast<uint8_t>(value << (8 - p.bits - bit % 8));
      if (at(p.mask, i) != 0) out[and_at + stored * and_row + static_cast<size_t>(x) / 8] |= 0x80 >> (x % 8);
    }
  }
  return out;
}

std::vector<uint8_t> ne_icon_group(const std::vector<NeGroupEntry>& entries) { return group(1, entries); }
std::vector<uint8_t> ne_cursor_group(const std::vector<NeGroupEntry>& entries) { return group(2, entries); }

std::vector<uint8_t> ne_cursor_image(uint16_t hot_x, uint16_t hot_y, const NePicture& picture) {
  std::vector<uint8_t> out;
  put16(out, hot_x);
  put16(out, hot_y);
  const std::vector<uint8_t> dib = ne_picture_dib(picture);
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

void ne_add_icon(NeWriter& writer, uint16_t group_id, uint16_t first_id, const std::vector<NePicture>& pictures) {
  std::vector<NeGroupEntry> entries;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const NePicture& p = pictures[i];
    const std::vector<uint8_t> dib = ne_picture_dib(p);
    const uint16_t id = static_cast<uint16_t>(first_id + i);
    entries.push_back(NeGroupEntry{static_cast<uint8_t>(p.width), static_cast<uint8_t>(p.height),
                                   static_cast<uint8_t>(p.bits >= 8 ? 0 : 1u << p.bits), p.bits,
                                   static_cast<uint32_t>(dib.size()), id});
    writer.add_resource(NeWriterId::of(3), NeWriterId::of(id), dib);
  }
  writer.add_resource(NeWriterId::of(14), NeWriterId::of(group_id), ne_icon_group(entries));
}

void ne_add_cursor(NeWriter& writer, uint16_t group_id, uint16_t cursor_id, uint16_t hot_x, uint16_t hot_y,
                   const NePicture& picture) {
  const std::vector<uint8_t> image = ne_cursor_image(hot_x, hot_y, picture);
  writer.add_resource(NeWriterId::of(1), NeWriterId::of(cursor_id), image);
  writer.add_resource(NeWriterId::of(12), NeWriterId::of(group_id),
                      ne_cursor_group({NeGroupEntry{static_cast<uint8_t>(picture.width),
                                                    static_cast<uint8_t>(picture.height), 0, picture.bits,
                                                    static_cast<uint32_t>(image.size()), cursor_id}}));
}

std::vector<uint8_t> ne_accelerators(const std::vector<NeAccel>& entries, bool mark_last) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < entries.size(); ++i) {
    const bool last = mark_last && i + 1 == entries.size();
    put8(out, static_cast<uint8_t>(entries[i].flags | (last ? 0x80 : 0)));
    put16(out, entries[i].key);
    put16(out, entries[i].command);
  }
  return out;
}
