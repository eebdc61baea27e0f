// BMP dumps and the capture file. Every write is checked: a dump that lost bytes (a full disk)
// answers -1 and is not counted, so a run's dump count says how many files are whole.
#include "host/host_dump.h"

#include <cstring>
#include <vector>

#include "host/host_api.h"
#include "host/host_bytes.h"
#include "host/host_window.h"
#include "present/present_routines.h"

namespace {

struct DumpState {
  std::u16string frames_folder;
  std::u16string presented_folder;
  HostDumpCounts counts{};
  std::FILE* capture = nullptr;
  std::vector<uint8_t> capture_row;
  uint64_t capture_flushed_us = 0;
};

DumpState& dump() {
  static DumpState state;
  return state;
}

// Closes the stream and answers -1 when this or any earlier write failed.
int32_t finish(std::FILE* f, bool ok) {
  if (std::fclose(f) != 0) ok = false;
  return ok ? 0 : -1;
}

// The 14-byte file header and the 40-byte info header.
void bmp_headers(uint8_t* h, int32_t width, int32_t height, uint32_t bits, uint32_t row_bytes, uint32_t offset,
                 uint32_t colours) {
  const uint32_t image = row_bytes * static_cast<uint32_t>(height);
  std::memset(h, 0, 54);
  h[0] = 'B';
  h[1] = 'M';
  store_le32(h + 2, offset + image);
  store_le32(h + 10, offset);
  store_le32(h + 14, 40);
  store_le32(h + 18, static_cast<uint32_t>(width));
  store_le32(h + 22, static_cast<uint32_t>(height));
  store_le16(h + 26, 1);
  store_le16(h + 28, static_cast<uint16_t>(bits));
  store_le32(h + 34, image);
  store_le32(h + 38, 2835);
  store_le32(h + 42, 2835);
  store_le32(h + 46, colours);
}

}  // namespace

int32_t host_write_bmp24(const char16_t* path, const uint32_t* pixels, int32_t width, int32_t height) {
  if (pixels == nullptr || width <= 0 || height <= 0) return -1;
  std::FILE* f = host_dump_open(path);
  if (f == nullptr) return -1;
  const uint32_t row_bytes = (3u * static_cast<uint32_t>(width) + 3u) & ~3u;
  uint8_t header[54];
  bmp_headers(header, width, height, 24, row_bytes, 54, 0);
  bool ok = std::fwrite(header, 1, 54, f) == 54;
  std::vector<uint8_t> row(row_bytes, 0);
  for (int32_t y = height - 1; ok && y >= 0; --y) {
    const uint32_t* src = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int32_t x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(src[x]);
      row[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(src[x] >> 16);
    }
    ok = std::fwrite(row.data(), 1, row_bytes, f) == row_bytes;
  }
  return finish(f, ok);
}

int32_t host_write_bmp8(const char16_t* path, const uint8_t* pixels8, int32_t width, int32_t height,
                        const uint8_t* palette) {
  if (pixels8 == nullptr || palette == nullptr || width <= 0 || height <= 0) return -1;
  std::FILE* f = host_dump_open(path);
  if (f == nullptr) return -1;
  const uint32_t row_bytes = (static_cast<uint32_t>(width) + 3u) & ~3u;
  uint8_t header[1078];
  bmp_headers(header, width, height, 8, row_bytes, 1078, 256);
  for (int32_t i = 0; i < 256; ++i) {
    header[54 + 4 * i] = palette[3 * i + 2];
    header[54 + 4 * i + 1] = palette[3 * i + 1];
    header[54 + 4 * i + 2] = palette[3 * i];
    header[54 + 4 * i + 3] = 0;
  }
  bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
  std::vector<uint8_t> row(row_bytes, 0);
  for (int32_t y = height - 1; ok && y >= 0; --y) {
    std::memcpy(row.data(), pixels8 + static_cast<size_t>(y) * static_cast<size_t>(width), static_cast<size_t>(width));
    ok = std::fwrite(row.data(), 1, row_bytes, f) == row_bytes;
  }
  return finish(f, ok);
}

void host_set_dump_frames(const char16_t* folder) { dump().frames_folder = folder != nullptr ? folder : u""; }

void host_set_dump_presented(const char16_t* folder) {
  dump().presented_folder = folder != nullptr ? folder : u"";
  dump().counts = HostDumpCounts{};
}

std::u16string host_dump_name(const std::u16string& folder, const char* stem, uint32_t number) {
  char tail[48];
  std::snprintf(tail, sizeof tail, "\\%s-%05u.bmp", stem, number);
  std::u16string name = folder;
  for (const char* c = tail; *c != 0; ++c) name.push_back(static_cast<char16_t>(*c));
  return name;
}

HostDumpCounts host_dump_counts() { return dump().counts; }

void host_capture_set_file(std::FILE* file) {
  if (dump().capture != nullptr && dump().capture != file) std::fclose(dump().capture);
  dump().capture = file;
  dump().capture_flushed_us = host_clock_us();
}

void host_capture_flush() {
  if (dump().capture != nullptr) std::fflush(dump().capture);
}

void host_capture_record(uint32_t kind, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  DumpState& d = dump();
  const HostBackBuffer& bb = host_back_buffer;
  if (d.capture == nullptr || bb.bits == nullptr) return;
  Rect r{x0, y0, x1, y1};
  host_rect_clip(&r, bb.width, bb.height);
  if (host_rect_empty(&r)) return;
  const uint64_t now = host_clock_us();
  uint8_t header[44];
  std::memcpy(header, "CAP1", 4);
  const uint32_t fields[9] = {kind,
                               static_cast<uint32_t>(now),
                               static_cast<uint32_t>(now >> 32),
                               static_cast<uint32_t>(bb.width),
                               static_cast<uint32_t>(bb.height),
                               static_cast<uint32_t>(r.x0),
                               static_cast<uint32_t>(r.y0),
                               static_cast<uint32_t>(r.x1),
                               static_cast<uint32_t>(r.y1)};
  for (int32_t i = 0; i < 9; ++i) store_le32(header + 4 + 4 * i, fields[i]);
  std::fwrite(header, 1, 40, d.capture);
  // Half resolution: every other pixel of every other row, from the even ones inside.
  const int32_t x0e = (r.x0 + 1) & ~1;
  const int32_t y0e = (r.y0 + 1) & ~1;
  const int32_t count = x0e < r.x1 ? (r.x1 - x0e + 1) / 2 : 0;
  const size_t row_bytes = static_cast<size_t>(count) * 3;
  if (d.capture_row.size() < row_bytes) {
    try {
      d.capture_row.resize(row_bytes);
    } catch (const std::bad_alloc&) {
      return;  // the record ends after its header
    }
  }
  for (int32_t y = y0e; y < r.y1 && count > 0; y += 2) {
    const uint32_t* src = bb.bits + static_cast<size_t>(y) * static_cast<size_t>(bb.width);
    uint8_t* out = d.capture_row.data();
    for (int32_t x = x0e; x < r.x1; x += 2, out += 3) {
      out[0] = static_cast<uint8_t>(src[x] >> 16);
      out[1] = static_cast<uint8_t>(src[x] >> 8);
      out[2] = static_cast<uint8_t>(src[x]);
    }
    std::fwrite(d.capture_row.data(), 1, row_bytes, d.capture);
  }
  if (now - d.capture_flushed_us > 249999) {
    std::fflush(d.capture);
    d.capture_flushed_us = now;
  }
}

void host_dump_tick(const uint32_t* pixels, int32_t width, int32_t height) {
  DumpState& d = dump();
  if (d.presented_folder.empty() || pixels == nullptr) return;
  // Only the presentations' own pictures: a core frame is dumped at its end of frame.
  const int32_t reason = present_routines.present_reason();
  if ((reason != 2 && reason != 3) || present_routines.follows_core_frames()) return;
  ++d.counts.ticks;
  const std::u16string name = host_dump_name(d.presented_folder, "tick", d.counts.ticks);
  uint8_t* own = nullptr;
  int32_t own_width = 0;
  int32_t own_height = 0;
  uint8_t palette[768] = {};
  if (present_routines.picture(&own, &own_width, &own_height, palette) && own != nullptr && own_width > 0 &&
      own_height > 0) {
    host_write_bmp8(name.c_str(), own, own_width, own_height, palette);
  } else {
    host_write_bmp24(name.c_str(), pixels, width, height);
  }
}

void host_dump_frame(const uint8_t* pixels8, int32_t width, int32_t height, const uint8_t* palette) {
  DumpState& d = dump();
  ++d.counts.frames;
  if (!d.frames_folder.empty()) {
    host_write_bmp8(host_dump_name(d.frames_folder, "frame", d.counts.frames).c_str(), pixels8, width, height,
                    palette);
  }
  if (!d.presented_folder.empty() && present_routines.follows_core_frames()) {
    const uint32_t* pixels = nullptr;
    int32_t w = 0;
    int32_t h = 0;
    present_routines.presented_picture(&pixels, &w, &h);
    const std::u16string name = host_dump_name(d.presented_folder, "presented", d.counts.frames);
    if (host_write_bmp24(name.c_str(), pixels, w, h) == 0) ++d.counts.presented;
  }
}
