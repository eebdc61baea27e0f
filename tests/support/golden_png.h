// A 32-bit picture compared colour for colour (alpha aside) with a golden PNG file that a developer
// has looked at, or written there when QOR_WRITE_GOLDEN is set (look at it before keeping it). A
// golden another run made (writable false) is only ever compared.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "formats/png_read.h"
#include "formats/png_write.h"
#include "host/host_api.h"
#include "support/test_files.h"

inline void expect_golden_png(const std::filesystem::path& path, const uint32_t* pixels, int32_t width,
                              int32_t height, bool writable = true) {
  if (writable && std::getenv("QOR_WRITE_GOLDEN") != nullptr) {
    uint64_t size = 0;
    uint8_t* file = png_encode(pixels, width, height, false, &size);
    ASSERT_NE(file, nullptr);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file), static_cast<std::streamsize>(size));
    host_free(file);
    return;
  }
  ASSERT_TRUE(std::ifstream(path, std::ios::binary).good()) << "missing golden " << path;
  const std::vector<uint8_t> bytes = read_file_bytes(path);
  PngImage golden{};
  char msg[128];
  ASSERT_EQ(png_read(bytes.data(), bytes.size(), &golden, msg, sizeof msg, 1u << 22), 0) << msg;
  EXPECT_EQ(golden.width, width);
  EXPECT_EQ(golden.height, height);
  int32_t different = 0;
  for (int32_t i = 0; golden.width == width && golden.height == height && i < width * height; ++i)
    different += (golden.pixels[i] & 0xFFFFFFu) != (pixels[i] & 0xFFFFFFu) ? 1 : 0;
  EXPECT_EQ(different, 0) << path.filename().string();
  png_free(&golden);
}
