// The pictures a run of qor64_whole dumps (--dump-frames, --dump-presented) read back as the
// player saw them: each pixel's 0x00RRGGBB, rows top to bottom.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "formats/png_read.h"
#include "formats/png_write.h"
#include "host/host_api.h"
#include "support/test_files.h"

struct DumpedFrame {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> indexes;  // 8-bit frames only
  std::array<uint32_t, 256> palette{};
  std::vector<uint32_t> pixels;
  uint32_t rgb(size_t i) const { return pixels[i]; }
};

inline uint32_t dump_u32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// An 8-bit BMP with its colour table or a 24-bit one, bottom row first; false for anything else.
inline bool read_dumped_bmp(const std::filesystem::path& path, DumpedFrame* out) {
  const std::vector<uint8_t> b = read_file_bytes(path);
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  const uint32_t depth = b[28] | b[29] << 8;
  if ((depth != 8 && depth != 24) || (depth == 8 && b.size() < 54 + 1024)) return false;
  const uint32_t bits = dump_u32(b, 10);
  out->width = static_cast<int32_t>(dump_u32(b, 18));
  out->height = static_cast<int32_t>(dump_u32(b, 22));
  const size_t w = static_cast<size_t>(out->width), h = static_cast<size_t>(out->height);
  const size_t pitch = (w * (depth / 8) + 3) / 4 * 4;
  if (out->width <= 0 || out->height <= 0 || bits + pitch * h > b.size()) return false;
  if (depth == 8) {
    for (size_t i = 0; i < 256; ++i) out->palette[i] = dump_u32(b, 54 + 4 * i) & 0xFFFFFF;
    out->indexes.resize(w * h);
  }
  out->pixels.resize(w * h);
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* row = &b[bits + pitch * (h - 1 - y)];
    for (size_t x = 0; x < w; ++x) {
      if (depth == 8) {
        out->indexes[y * w + x] = row[x];
        out->pixels[y * w + x] = out->palette[row[x]];
      } else {
        out->pixels[y * w + x] = row[3 * x] | row[3 * x + 1] << 8 | static_cast<uint32_t>(row[3 * x + 2]) << 16;
      }
    }
  }
  return true;
}

// A golden picture (PNG) as a frame's pixels; false when it cannot be read.
inline bool read_golden_png(const std::filesystem::path& path, DumpedFrame* out) {
  const std::vector<uint8_t> png = read_file_bytes(path);
  PngImage image{};
  char msg[128] = {};
  if (png.empty() || png_read(png.data(), png.size(), &image, msg, sizeof msg, 1u << 22) != 0) return false;
  out->width = image.width;
  out->height = image.height;
  out->pixels.assign(image.pixels, image.pixels + static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (uint32_t& p : out->pixels) p &= 0xFFFFFF;
  png_free(&image);
  return true;
}

inline bool write_golden_png(const std::filesystem::path& path, const DumpedFrame& f) {
  uint64_t size = 0;
  uint8_t* png = png_encode(f.pixels.data(), f.width, f.height, false, &size);
  if (png == nullptr) return false;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png), static_cast<std::streamsize>(size));
  host_free(png);
  return true;
}
