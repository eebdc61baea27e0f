// Test-side PNG helpers shared by the reader and writer tests: a chunk builder with its own
// CRC-32 and Adler-32 (independent of the code under test), stored zlib streams, row filters,
// and, natively, ImageMagick's and libpng's decodings of a file as oracles.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <dlfcn.h>
#include <unistd.h>
#endif

#include "host/host_bytes.h"

namespace png_fixture {

using Bytes = std::vector<uint8_t>;

inline uint32_t crc32_bitwise(const uint8_t* p, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline uint32_t adler32_simple(const Bytes& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t v : data) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

inline void put_be32(Bytes* out, uint32_t v) {
  out->resize(out->size() + 4);
  store_be32(out->data() + out->size() - 4, v);
}

inline uint32_t get_be32(const uint8_t* p) { return load_be32(p); }

// A zlib stream of stored blocks (at most 65,535 bytes each) and its Adler-32.
inline Bytes zlib_stored(const Bytes& raw) {
  Bytes out = {0x78, 0x01};
  size_t pos = 0;
  do {
    size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
    bool last = pos + n == raw.size();
    out.push_back(last ? 1 : 0);
    out.resize(out.size() + 4);
    store_le16(out.data() + out.size() - 4, static_cast<uint32_t>(n));
    store_le16(out.data() + out.size() - 2, static_cast<uint32_t>(~n));
    out.insert(out.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
    pos += n;
  } while (pos < raw.size());
  put_be32(&out, adler32_simple(raw));
  return out;
}

// A PNG file built chunk by chunk.
struct Builder {
  Bytes bytes{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

  Builder& chunk(const char* type, const Bytes& data) {
    put_be32(&bytes, static_cast<uint32_t>(data.size()));
    size_t at = bytes.size();
    bytes.insert(bytes.end(), type, type + 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    put_be32(&bytes, crc32_bitwise(bytes.data() + at, data.size() + 4));
    return *this;
  }
  Builder& ihdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour, uint8_t interlace = 0,
                uint8_t compression = 0, uint8_t filter = 0) {
    Bytes d;
    put_be32(&d, width);
    put_be32(&d, height);
    d.insert(d.end(), {depth, colour, compression, filter, interlace});
    return chunk("IHDR", d);
  }
  // Raw rows (each with its filter byte) as one stored zlib stream in one IDAT.
  Builder& idat_rows(const Bytes& raw) { return chunk("IDAT", zlib_stored(raw)); }
  Builder& iend() { return chunk("IEND", {}); }
};

// Applies filter type f to one row (n bytes, unit bytes per pixel) given the raw row above.
inline Bytes filter_row(uint8_t f, const Bytes& row, const Bytes& above, size_t unit) {
  Bytes out(row.size() + 1);
  out[0] = f;
  for (size_t i = 0; i < row.size(); ++i) {
    int a = i >= unit ? row[i - unit] : 0;
    int b = above.empty() ? 0 : above[i];
    int c = i >= unit && !above.empty() ? above[i - unit] : 0;
    int pred = 0;
    switch (f) {
      case 1: pred = a; break;
      case 2: pred = b; break;
      case 3: pred = (a + b) / 2; break;
      case 4: {
        int p = a + b - c, pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
        pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        break;
      }
      default: break;
    }
    out[i + 1] = static_cast<uint8_t>(row[i] - pred);
  }
  return out;
}

#ifndef _WIN32
// ImageMagick's own decoding as 16-bit RGBA samples (so no rounding of its own enters), or
// false when it is not there or refuses the file. A file with gAMA 1.0 is labelled linear by
// ImageMagick and would be converted to sRGB on output; relabelling it keeps the samples as stored.
inline bool imagemagick_rgba16(const std::string& path, size_t pixel_count, std::vector<uint16_t>* out) {
  if (access("/usr/bin/convert", X_OK) != 0) return false;
  std::string cmd = "/usr/bin/convert '" + path + "' -set colorspace sRGB -endian MSB -depth 16 RGBA:- 2>/dev/null";
  FILE* f = popen(cmd.c_str(), "r");
  if (f == nullptr) return false;
  Bytes raw;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) raw.insert(raw.end(), buf, buf + n);
  int status = pclose(f);
  if (status != 0 || raw.size() != pixel_count * 8) return false;
  out->resize(pixel_count * 4);
  for (size_t i = 0; i < out->size(); ++i) (*out)[i] = load_be16(&raw[2 * i]);
  return true;
}

inline bool imagemagick_available() { return access("/usr/bin/convert", X_OK) == 0; }

inline std::string temp_path(const std::string& name) {
  return std::string(QOR_BINARY_DIR) + "/fmtb-" + std::to_string(getpid()) + "-" + name;
}

inline void write_file(const std::string& path, const uint8_t* data, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(data, 1, n, f);
  std::fclose(f);
}

// libpng's simplified reader, loaded at run time so the build needs no link to it. Gives 8-bit
// RGBA bytes, or false when the library is absent or refuses the file.
struct LibPng {
  struct Image {
    void* opaque;
    uint32_t version, width, height, format, flags, colormap_entries, warning_or_error;
    char message[64];
  };
  void* handle = nullptr;
  int (*begin)(Image*, const void*, size_t) = nullptr;
  int (*finish)(Image*, const void*, void*, int32_t, void*) = nullptr;
  void (*free_image)(Image*) = nullptr;

  LibPng() {
    handle = dlopen("libpng16.so.16", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return;
    begin = reinterpret_cast<decltype(begin)>(dlsym(handle, "png_image_begin_read_from_memory"));
    finish = reinterpret_cast<decltype(finish)>(dlsym(handle, "png_image_finish_read"));
    free_image = reinterpret_cast<decltype(free_image)>(dlsym(handle, "png_image_free"));
  }
  bool ok() const { return begin && finish && free_image; }

  bool decode_rgba8(const Bytes& file, uint32_t* width, uint32_t* height, Bytes* out) const {
    Image img{};
    img.version = 1;  // PNG_IMAGE_VERSION
    if (!begin(&img, file.data(), file.size())) return false;
    img.format = 3;  // PNG_FORMAT_RGBA: colour, alpha, 8-bit, R G B A
    out->assign(size_t{img.width} * img.height * 4, 0);
    bool done = finish(&img, nullptr, out->data(), 0, nullptr) != 0;
    *width = img.width;
    *height = img.height;
    free_image(&img);
    return done;
  }
};
#endif

}  // namespace png_fixture
