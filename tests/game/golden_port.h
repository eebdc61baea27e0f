// A port's picture compared with a golden PNG of tests/game/golden that a developer has looked at.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/png_read.h"
#include "formats/png_write.h"
#include "game/gr/gr_ports.h"
#include "host/host_api.h"
#include "machine/vm_memory.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_palette.h"
#include "support/test_files.h"

// A screen colour (red in the low byte) as the PNG reader gives it (red in the high byte).
inline uint32_t png_rgb(uint32_t screen) {
  return (screen & 0xFFu) << 16 | (screen & 0xFF00u) | (screen >> 16 & 0xFFu);
}

// Pixels (colour indices, rows top to bottom) as an 8-bit PNG with the screen's colours: compared
// with tests/game/golden/<name> by colour, or written there when QOR_WRITE_GOLDEN is set.
inline void expect_golden_pixels(const uint8_t* pixels, int32_t width, int32_t height, const std::string& name) {
  struct {
    const uint8_t* pixels;
    int32_t width, height;
  } b{pixels, width, height};
  const std::filesystem::path path = std::filesystem::path(QOR_SOURCE_DIR) / "tests/game/golden" / name;
  if (std::getenv("QOR_WRITE_GOLDEN") != nullptr) {
    std::vector<uint8_t> rows;
    for (int32_t y = 0; y < b.height; ++y) {
      rows.push_back(0);  // no filter
      rows.insert(rows.end(), b.pixels + y * b.width, b.pixels + (y + 1) * b.width);
    }
    uint64_t packed = 0;
    uint8_t* idat = deflate_fixed(rows.data(), rows.size(), &packed);
    std::vector<uint8_t> plte;
    for (uint32_t i = 0; i < 256; ++i)
      for (const uint32_t shift : {0u, 8u, 16u}) plte.push_back(static_cast<uint8_t>(w16_index_rgb(static_cast<uint8_t>(i)) >> shift));
    const uint8_t ihdr[13] = {0, 0, static_cast<uint8_t>(b.width >> 8), static_cast<uint8_t>(b.width), 0, 0,
                              static_cast<uint8_t>(b.height >> 8), static_cast<uint8_t>(b.height), 8, 3, 0, 0, 0};
    std::vector<uint8_t> file(8 + 25 + 12 + plte.size() + 12 + packed + 12);
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::memcpy(file.data(), signature, 8);
    uint8_t* at = png_write_chunk(file.data() + 8, "IHDR", ihdr, 13);
    at = png_write_chunk(at, "PLTE", plte.data(), static_cast<uint32_t>(plte.size()));
    at = png_write_chunk(at, "IDAT", idat, static_cast<uint32_t>(packed));
    at = png_write_chunk(at, "IEND", nullptr, 0);
    host_free(idat);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), at - file.data());
    return;
  }
  ASSERT_TRUE(std::ifstream(path, std::ios::binary).good()) << "missing golden " << path;
  const std::vector<uint8_t> bytes = read_file_bytes(path);
  PngImage golden{};
  char msg[128];
  ASSERT_EQ(png_read_indexed(bytes.data(), static_cast<uint32_t>(bytes.size()), 4096, &golden, msg, sizeof msg), 0) << msg;
  EXPECT_EQ(golden.width, b.width);
  EXPECT_EQ(golden.height, b.height);
  int32_t different = 0;
  for (int32_t i = 0; golden.width == b.width && golden.height == b.height && i < b.width * b.height; ++i)
    different += (golden.pixels[i] & 0xFFFFFFu) != png_rgb(w16_index_rgb(b.pixels[i])) ? 1 : 0;
  EXPECT_EQ(different, 0) << name;
  png_free(&golden);
}

// The port's bitmap, as expect_golden_pixels compares it.
inline void expect_golden_port(FarPtr port, const std::string& name) {
  const W16Bitmap& b = w16_gdi_object(static_cast<uint16_t>(vm_read16(vm_far_add(port, gr_port::kBitmap))))->bitmap;
  expect_golden_pixels(b.pixels, b.width, b.height, name);
}
