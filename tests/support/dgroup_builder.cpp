// The data-segment builder and the runtime tables it lays out. The contents are conventional
// choices made here, not the game's; the game's own tables arrive with its data segment at run
// time. Later areas (streams, time, start-up tables, game state) add their own runtime_* steps.
#include "support/dgroup_builder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/game_globals.h"

#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_printf.h"
#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"

DgroupBuilder::DgroupBuilder(uint16_t selector, uint32_t size_bytes)
    : selector_(selector), image_(size_bytes, 0), written_(size_bytes, 0) {}

DgroupBuilder& DgroupBuilder::region(std::string_view name, uint32_t offset, uint32_t size) {
  if (static_cast<uint64_t>(offset) + size > image_.size()) {
    ADD_FAILURE() << "data segment region " << name << " at " << offset << " (+" << size << ") lies past the segment";
    return *this;
  }
  for (const Region& r : regions_) {
    const bool overlap = offset < r.offset + r.size && r.offset < offset + size;
    if (!overlap) continue;
    if (r.name == name && r.offset == offset && r.size == size) return *this;
    ADD_FAILURE() << "data segment region " << name << " at 0x" << std::hex << offset << " (+0x" << size
                  << ") overlaps " << r.name << " at 0x" << r.offset << " (+0x" << r.size << ")";
    return *this;
  }
  regions_.push_back(Region{std::string(name), offset, size});
  return *this;
}

DgroupBuilder& DgroupBuilder::put_bytes(uint32_t offset, const void* bytes, uint32_t n) {
  if (static_cast<uint64_t>(offset) + n > image_.size()) {
    ADD_FAILURE() << "data segment store at " << offset << " (+" << n << ") lies past the segment";
    return *this;
  }
  std::memcpy(image_.data() + offset, bytes, n);
  std::memset(written_.data() + offset, 1, n);
  return *this;
}

DgroupBuilder& DgroupBuilder::put8(uint32_t offset, uint8_t value) { return put_bytes(offset, &value, 1); }

DgroupBuilder& DgroupBuilder::put16(uint32_t offset, uint16_t value) {
  const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  return put_bytes(offset, b, 2);
}

DgroupBuilder& DgroupBuilder::put32(uint32_t offset, uint32_t value) {
  put16(offset, static_cast<uint16_t>(value));
  return put16(offset + 2, static_cast<uint16_t>(value >> 16));
}

DgroupBuilder& DgroupBuilder::put_string(uint32_t offset, std::string_view text) {
  put_bytes(offset, text.data(), static_cast<uint32_t>(text.size()));
  return put8(offset + static_cast<uint32_t>(text.size()), 0);
}

// _ctype: entry 0 is EOF (no class); characters 9-13 and 32 are white space, '0'-'9' digits,
// 'A'-'Z' upper case, 'a'-'z' lower case; bytes 128-255 have no class.
DgroupBuilder& DgroupBuilder::runtime_ctype() {
  region("_ctype", kRtCtypeOffset, kRtCtypeEntries);
  uint8_t table[kRtCtypeEntries] = {};
  for (uint32_t c = 0; c < 256; ++c) {
    uint8_t bits = 0;
    if ((c >= 9 && c <= 13) || c == ' ') bits |= kRtCtypeSpace;
    if (c >= '0' && c <= '9') bits |= kRtCtypeDigit;
    if (c >= 'A' && c <= 'Z') bits |= kRtCtypeUpper;
    if (c >= 'a' && c <= 'z') bits |= kRtCtypeLower;
    table[c + 1] = bits;
  }
  return put_bytes(kRtCtypeOffset, table, kRtCtypeEntries);
}

// The printf class table gives the usual roles: ' ' and '+' sign, '#' alternate, '*' star,
// '-' left, '.' point, '1'-'9' digits and '0' zero, 'l' long, 'L' long double, 'h' short, 'N'
// near and 'F' far; conversions d i (signed), o, u, x X, p, e E f g G (floating), c, s and n.
// Every other character, '%' among them, is invalid (class 19). The null-string text is
// "(null)"; the real-conversion vector holds the one routine the engine accepts.
DgroupBuilder& DgroupBuilder::runtime_printf() {
  region("g_printfNullStr", kRtPrintfNullStrOffset, kRtPrintfNullStrSize);
  region("g_printfCharClass", kRtPrintfCharClassOffset, kRtPrintfCharClassSize);
  region("g_realcvtVector", kRtRealcvtVectorOffset, 2);
  uint8_t classes[kRtPrintfCharClassSize];
  std::memset(classes, kRtPfInvalid, sizeof classes);
  const auto set = [&classes](std::string_view chars, RtPrintfClass cls) {
    for (char c : chars) classes[static_cast<uint8_t>(c) - 32] = cls;
  };
  set(" +", kRtPfSign);
  set("#", kRtPfAlternate);
  set("*", kRtPfStar);
  set("-", kRtPfLeft);
  set(".", kRtPfPoint);
  set("123456789", kRtPfDigit);
  set("0", kRtPfZero);
  set("l", kRtPfLong);
  set("L", kRtPfLongDouble);
  set("h", kRtPfShort);
  set("di", kRtPfSigned);
  set("o", kRtPfOctal);
  set("u", kRtPfUnsigned);
  set("xX", kRtPfHex);
  set("p", kRtPfPointer);
  set("eEfgG", kRtPfFloat);
  set("c", kRtPfChar);
  set("s", kRtPfString);
  set("n", kRtPfCount);
  set("N", kRtPfNear);
  set("F", kRtPfFar);
  put_bytes(kRtPrintfCharClassOffset, classes, sizeof classes);
  put_string(kRtPrintfNullStrOffset, "(null)");
  return put16(kRtRealcvtVectorOffset, kRtRealcvtEntry);
}

// The seed a program sees before any srand: 1.
DgroupBuilder& DgroupBuilder::runtime_rand_seed(uint32_t seed) {
  region("g_randSeed", kRtRandSeedOffset, 4);
  return put32(kRtRandSeedOffset, seed);
}

DgroupBuilder& DgroupBuilder::runtime_part_one() {
  runtime_ctype();
  runtime_printf();
  return runtime_rand_seed();
}

const DgroupBuilder::Region* DgroupBuilder::find(std::string_view name) const {
  for (const Region& r : regions_)
    if (r.name == name) return &r;
  return nullptr;
}

void DgroupBuilder::install() const {
  const DescriptorEntry* d = vm_descriptor(selector_);
  if (d == nullptr || d->base == nullptr) {
    const auto size = static_cast<uint32_t>(image_.size());
    if (vm_define_selector(selector_, kDescData, image_.data(), size, size) != 0)
      ADD_FAILURE() << "data segment " << std::hex << selector_ << " could not be defined";
    return;
  }
  // Runs of written bytes, so a live segment keeps everything else.
  const auto n = static_cast<uint32_t>(image_.size());
  for (uint32_t i = 0; i < n;) {
    if (!written_[i]) {
      ++i;
      continue;
    }
    uint32_t j = i;
    while (j < n && written_[j]) ++j;
    vm_write_bytes(vm_far(selector_, i), image_.data() + i, j - i);
    i = j;
  }
}

DgroupBuilder& DgroupBuilder::game_window_positions(const PositionRect& main_window, const PositionRect& small_map,
                                                    const PositionRect& status, uint16_t tail) {
  region("window positions", gg::g_preferences.offset, gg::g_preferences.bytes());
  uint32_t at = gg::g_preferences.offset;
  for (const PositionRect& r : {main_window, small_map, status}) {
    for (int16_t v : {r.left, r.top, r.right, r.bottom}) {
      put16(at, static_cast<uint16_t>(v));
      at += 2;
    }
  }
  return put16(at, tail);
}
