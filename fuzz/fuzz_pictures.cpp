// Fuzzes picture reading: the input is a first index, then a QrPc resource's bytes (its size words
// folded below 1,024 so every pixel block can be had). GR_PicRead must open the port on exactly the
// pixels a plain decoder of the same rules gives (zero where decoding stopped), with the resource
// released; the bitmap made and the port closed, no block may be left behind, and nothing may read
// or write outside a block (the machine faults, ASan watches every host byte). The same bytes then
// serve as a converted picture's cache file: ReadConvertedPictureFile answers 0, or a block of the
// stored pixels exactly as a plain RLL decoder gives them, holding at least width x height of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "game/gr/gr_artwork.h"
#include "game/gr/gr_pictures.h"
#include "game/gr/gr_ports.h"
#include "game/world/world_resources.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_blocks.h"
#include "support/dgroup_builder.h"
#include "support/game_rules.h"
#include "support/host_files_memory.h"
#include "support/macrsc_writer.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_dos.h"
#include "w16/w16_imports.h"
#include "w16/w16_routines.h"

#include "fuzz_blocks.h"
#include "fuzz_game.h"

namespace {

constexpr uint32_t kPicturesReturn = 0x10080123;
constexpr uint16_t kPicturesPortOffset = 0xA000;
constexpr int16_t kPictureId = 300;
constexpr uint32_t kSizeFold = 1024;

void pictures_check(bool ok) {
  if (!ok) std::abort();
}

// The decoder's rules on host bytes: sub-blocks until the data's end, codes past the next free one,
// an overrun or a full table stop it; the code size above 11 decodes nothing.
std::vector<uint8_t> pictures_plain_decode(const std::vector<uint8_t>& in, size_t at, uint32_t first,
                                           uint32_t code_size, size_t pixels) {
  std::vector<uint8_t> out(pixels, 0);
  if (code_size > 11) return out;
  struct Entry {
    int32_t prefix;
    uint8_t value;
    uint32_t length;
  };
  std::vector<Entry> table(4096);
  const uint32_t clear = 1u << code_size;
  for (uint32_t e = 0; e < std::min(2 * (clear + 2), 4096u); ++e) table[e] = {-1, uint8_t(first + 10 + e), 1};
  uint32_t width = code_size + 1, next_free = clear + 2, previous = clear, buffer = 0, bits = 0;
  size_t left = 0, o = 0;
  auto put = [&](uint32_t code, size_t n) {
    for (size_t k = n; k > 0; --k) {
      out[o + k - 1] = table[code].value;
      if (table[code].prefix < 0) break;
      code = static_cast<uint32_t>(table[code].prefix);
    }
  };
  for (;;) {
    while (bits < width) {
      while (left == 0 && at < in.size()) left = in[at++];
      if (at >= in.size()) return out;
      buffer |= uint32_t{in[at++]} << bits;
      --left;
      bits += 8;
    }
    const uint32_t code = buffer & ((1u << width) - 1);
    buffer >>= width;
    bits -= width;
    if (code > next_free || code == clear + 1) return out;
    if (code == clear) {
      width = code_size + 1;
      next_free = clear + 2;
      previous = clear;
      continue;
    }
    if (previous == clear) {
      if (o + table[code].length > pixels) return out;
      put(code, table[code].length);
      o += table[code].length;
      previous = code;
      continue;
    }
    if (next_free >= 4096) return out;
    table[next_free].prefix = static_cast<int32_t>(previous);
    table[next_free].length = table[previous].length + 1;
    const size_t n = code < next_free ? table[code].length : table[previous].length + 1;
    if (o + n > pixels) return out;
    if (code < next_free) {
      put(code, n);
    } else {
      put(previous, n - 1);
      out[o + n - 1] = out[o];
    }
    table[next_free].value = out[o];
    o += n;
    if (++next_free > (1u << width) - 1 && width < 12) ++width;
    previous = code;
  }
}

// The RLL code's rules on host bytes, into at most capacity bytes.
std::vector<uint8_t> plain_rll_decode(const uint8_t* in, size_t count, size_t capacity) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < count;) {
    const uint8_t c = in[i];
    const size_t n = c & 0x7F;
    if (n > capacity - out.size()) break;
    if (c >= 0x80) {
      if (n > count - i - 1) break;
      out.insert(out.end(), in + i + 1, in + i + 1 + n);
      i += 1 + n;
    } else {
      if (count - i < 2) break;
      out.insert(out.end(), n, in[i + 1]);
      i += 2;
    }
  }
  return out;
}

uint32_t le32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

void fuzz_cache_file(const uint8_t* data, size_t size) {
  constexpr uint32_t kWorkBytes = 600000;
  HostFilesMemory files;
  files.put(std::string("P") + std::to_string(kPictureId) + ".Q16", std::vector<uint8_t>(data, data + size));
  vm_write_bytes(gg_addr(gg::g_szPicCachePrefixRead), "P", 2);
  vm_write_bytes(gg_addr(gg::g_szPicCacheSuffixRead), ".q16", 5);
  gg_set_word(gg::g_is16ColorDisplay, 1);
  const uint32_t before = fuzz_live_blocks();
  const FarPtr header = vm_far(kVmDataSelector, kPicturesPortOffset);
  const auto block = static_cast<uint16_t>(
      rt_call_caller_pops(ReadConvertedPictureFile, kPicturesReturn, static_cast<uint16_t>(kPictureId), header));
  gg_set_word(gg::g_is16ColorDisplay, 0);
  const uint32_t stored = size >= 8 ? le32(data + 4) : 0;
  if (size < 8 || stored > kWorkBytes || size - 8 < stored) {
    pictures_check(block == 0 && fuzz_live_blocks() == before);
    return;
  }
  if (stored == 0) {  // nothing coded: whether the decoder's empty work block can be had is the allocator's
    if (block != 0) GlobalFree(block);
    pictures_check(fuzz_live_blocks() == before);
    return;
  }
  const std::vector<uint8_t> want = plain_rll_decode(data + 8, stored, kWorkBytes);
  const size_t pixels = size_t{uint32_t{data[0]} | uint32_t{data[1]} << 8} * (uint32_t{data[2]} | uint32_t{data[3]} << 8);
  if (want.size() < pixels) {
    pictures_check(block == 0 && fuzz_live_blocks() == before);
    return;
  }
  pictures_check(block != 0 && GlobalSize(block) >= want.size() + 3 && fuzz_live_blocks() == before + 1);
  const FarPtr p = GlobalLock(block);
  for (size_t i = 0; i < want.size(); ++i)
    pictures_check(vm_read8(vm_huge_add(p, static_cast<uint32_t>(i))) == want[i]);
  GlobalUnlock(block);
  GlobalFree(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t first = data[0];
  std::vector<uint8_t> picture(data + 1, data + size);
  if (picture.size() >= 4) {
    for (size_t i = 0; i < 4; i += 2) {
      const uint32_t v = (uint32_t{picture[i]} << 8 | picture[i + 1]) % kSizeFold;
      picture[i] = static_cast<uint8_t>(v >> 8);
      picture[i + 1] = static_cast<uint8_t>(v);
    }
  }
  fuzz_game_machine();
  w16_palette_start();
  w16_gdi_start();
  w16_dc_start();
  vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
  HostFilesMemory files;
  MacrscWriterRes res = macrsc_writer_res("QrPc", kPictureId, "", "");
  res.data = picture;
  files.put("QORDATA0.RSC", macrsc_writer_build({res}).bytes);
  pictures_check(rt_call_caller_pops(OpenResFile, kPicturesReturn, gg_addr(gg::g_resFileNames, 0)) == 0);

  const uint32_t before = fuzz_live_blocks();
  const FarPtr port = vm_far(kVmDataSelector, kPicturesPortOffset);
  pictures_check(
      rt_call_caller_pops(GR_PicRead, kPicturesReturn, static_cast<uint16_t>(kPictureId), uint16_t{first}, port) == 0);
  const uint16_t pixels = static_cast<uint16_t>(vm_read16(vm_far_add(port, gr_port::kPixels)));
  if (picture.size() < 6) {
    pictures_check(pixels == 0);
  } else {
    const uint32_t width = uint32_t{picture[0]} << 8 | picture[1], height = uint32_t{picture[2]} << 8 | picture[3];
    const size_t n = size_t{width} * height;
    const std::vector<uint8_t> want = pictures_plain_decode(picture, 6 + 3 * (picture[5] + 1u), first, picture[4], n);
    pictures_check(pixels != 0 && GlobalSize(pixels) >= n + 5);
    const FarPtr p = GlobalLock(pixels);
    for (size_t i = 0; i < n; ++i) pictures_check(vm_read8(vm_huge_add(p, static_cast<uint32_t>(i))) == want[i]);
    GlobalUnlock(pixels);
  }
  rt_call_caller_pops(GR_PortDataToBitmap, kPicturesReturn, port, uint16_t{1});
  rt_call_caller_pops(GR_PortClose, kPicturesReturn, port);
  pictures_check(fuzz_live_blocks() == before);
  rt_call_caller_pops(DisposeResourceMgr, kPicturesReturn);
  fuzz_cache_file(data, size);
  w16_routines = W16Routines{};
  return 0;
}
