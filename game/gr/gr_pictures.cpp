// Code segment 10B8: picture reading and the LZW decoder. The resource's bytes bound everything read
// from it: a short header reads as no picture, colours past its end as black, and the decoder stops
// at its end, as it does when its 4,096-entry table is full, so damaged data never reaches past a
// block.
#include "game/gr/gr_pictures.h"

#include <algorithm>
#include <cstring>

#include "game/game_globals.h"
#include "game/gr/gr_artwork.h"
#include "game/gr/gr_dither.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_toolbox.h"
#include "game/shell/shell_dialogs.h"
#include "game/world/world_resources.h"
#include "game/world/world_rll.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

using namespace gr_port;

constexpr uint16_t kPicturesGmemMoveableZeroInit = 0x0042;
constexpr uint32_t kPaletteBlockBytes = 1024, kPaletteEntries = 256, kGamePaletteEntries = 236;
constexpr uint32_t kPicturesHeaderBytes = 6, kPixelSlack = 5;
constexpr uint8_t kPcReserved = 1;
constexpr uint32_t kStandardColours = 16, kKeyEntry = 16, kExtraEntry1 = 17, kExtraEntry2 = 18;
constexpr int16_t kBitsPixel = 12, kPlanes = 14;
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint32_t kPortRect = 32;  // the embedded record's rectangle

// PicDecompress's code table: three arrays of 4,096 words, prefix (as twice the code), value, length.
constexpr uint32_t kTableBytes = 0x6000, kTableEntries = 4096, kMaxCodeBits = 12;
constexpr uint32_t kValues = 0x2000, kLengths = 0x4000;
constexpr uint16_t kNoPrefix = 0xFFFF;
constexpr uint32_t kMaxRootBits = 11;  // a larger code size leaves no room for the table's own codes

// GR_PicRead's frame: the four picture colours, the remembered port, the cache header, the
// rectangle and the colour count.
constexpr uint16_t kColoursLocal = 16, kSavedPortLocal = 20, kHeaderLocal = 28, kPicturesRectLocal = 36, kCountLocal = 38;

uint16_t field(FarPtr port, uint32_t offset) { return static_cast<uint16_t>(vm_read16(vm_far_add(port, offset))); }
void set_field(FarPtr port, uint32_t offset, uint32_t v) { vm_write16(vm_far_add(port, offset), v); }
FarPtr pictures_local(uint16_t bp, uint16_t below) { return vm_stack_ptr(static_cast<uint16_t>(bp - below)); }

void trace(uint32_t from) { rt_call_caller_pops(DebugTraceFunction, from, FarPtr{0}); }
void pictures_message(uint32_t from, uint16_t picture_id, const GameGlobal& text) {
  rt_call_caller_pops(ShowErrorMessage, from, uint32_t{picture_id}, gg_addr(text));
}

// Bytes from p to the end of what its global block holds: a resource's data block is rounded up by
// the allocator, so its entry's length counts there.
uint32_t bytes_left_in_block(uint32_t from, FarPtr p) {
  uint32_t left = world_room_behind(p);
  const uint32_t block = GlobalHandle(static_cast<uint16_t>(p >> 16));
  if (block == 0) return left;
  if (const auto entry = static_cast<uint16_t>(rt_call_caller_pops(FindResEntryByDataHandle, from, static_cast<uint16_t>(block)));
      entry != 0) {
    const uint32_t length = vm_read32(vm_far_add(GlobalLock(entry), resentry::kLength));
    GlobalUnlock(entry);
    const uint32_t used = vm_huge_diff(p, block & 0xFFFF0000u);
    left = std::min(left, length > used ? length - used : 0u);
  }
  return left;
}

// The 16-colour palette of a converted picture: the standard colours, the key colour, picture 200's
// two more, the fill colour everywhere else; the four colours are GR_PicRead's copies.
void write_16_colour_palette(FarPtr palette, FarPtr colours, int16_t picture_id) {
  for (uint32_t k = 0; k < kStandardColours; ++k)
    vm_write32(vm_far_add(palette, 4 * k), gg_read32(gg::g_standard16Colors, k));
  vm_write32(vm_far_add(palette, 4 * kKeyEntry), vm_read32(vm_far_add(colours, 4)));
  uint32_t next = kKeyEntry + 1;
  if (picture_id == kPictureWithExtraColours) {
    vm_write32(vm_far_add(palette, 4 * kExtraEntry1), vm_read32(vm_far_add(colours, 8)));
    vm_write32(vm_far_add(palette, 4 * kExtraEntry2), vm_read32(vm_far_add(colours, 12)));
    next = kExtraEntry2 + 1;
  }
  for (uint32_t k = next; k < kPaletteEntries; ++k) vm_write32(vm_far_add(palette, 4 * k), vm_read32(colours));
}

// The LZW decoder's table and output, on the machine's memory. The table is the decoder's own
// locked block, one tile, so it is read and written in its host bytes.
class LzwTable {
 public:
  explicit LzwTable(FarPtr table) : t_(vm_host(table, kTableBytes, 1)) {}
  explicit LzwTable(uint8_t* bytes) : t_(bytes) {}
  uint16_t prefix(uint32_t code) const { return word(2 * code); }
  uint16_t value(uint32_t code) const { return word(kValues + 2 * code); }
  uint16_t length(uint32_t code) const { return word(kLengths + 2 * code); }
  void set(uint32_t code, uint32_t prefix, uint32_t value, uint32_t length) const {
    set_word(2 * code, prefix);
    set_word(kValues + 2 * code, value);
    set_word(kLengths + 2 * code, length);
  }
  void set_prefix_length(uint32_t code, uint32_t prefix, uint32_t length) const {
    set_word(2 * code, prefix);
    set_word(kLengths + 2 * code, length);
  }
  void set_value(uint32_t code, uint32_t value) const { set_word(kValues + 2 * code, value); }
  uint8_t* bytes() const { return t_; }
  // The code's last n pixels, from at + n - 1 back to at, following the prefixes; a chain that
  // ends early leaves the rest as it was.
  // Gives the string's first pixel as it then stands.
  uint8_t write_string(uint32_t code, uint8_t* at, uint32_t n) const {
    for (uint32_t k = n; k > 0; --k) {
      const auto v = static_cast<uint8_t>(value(code));
      at[k - 1] = v;
      if (k == 1) return v;
      const uint16_t p = prefix(code);
      if (p == kNoPrefix) break;
      code = (p >> 1) & (kTableEntries - 1);
    }
    return at[0];
  }
  // The same into the machine's memory at output + out, byte by byte, faulting where the game would.
  void write_string(uint32_t code, FarPtr output, uint32_t out, uint32_t n) const {
    for (uint32_t k = n; k > 0; --k) {
      vm_write8(vm_huge_add(output, out + k - 1), value(code) & 0xFFu);
      const uint16_t p = prefix(code);
      if (p == kNoPrefix) break;
      code = (p >> 1) & (kTableEntries - 1);
    }
  }

 private:
  uint16_t word(uint32_t at) const {
    uint16_t v;
    std::memcpy(&v, t_ + at, 2);
    return v;
  }
  void set_word(uint32_t at, uint32_t v) const {
    const auto w = static_cast<uint16_t>(v);
    std::memcpy(t_ + at, &w, 2);
  }
  uint8_t* t_;
};

// GIF sub-blocks: a length byte, then that many data bytes; reading ends at the block's end. The
// bytes are read from the host bytes of the segment they lie in, a segment at a time; a span the
// machine's memory does not hold whole is read byte by byte, faulting where the game would.
class SubBlocks {
 public:
  SubBlocks(FarPtr data, uint32_t size) : data_(data), size_(size) {}
  bool next(uint8_t* byte) {
    while (left_ == 0) {
      if (at_ >= size_) return false;
      left_ = read();
    }
    if (at_ >= size_) return false;
    *byte = read();
    --left_;
    return true;
  }
  // Up to room of the next data bytes into to, as next would give them, while their sub-blocks'
  // bytes lie in host bytes: what is read is only read, so taking bytes early changes nothing. Stops
  // short at the data's end or at bytes the checked reads must fetch.
  uint32_t gather(uint8_t* to, uint32_t room) {
    uint32_t n = 0;
    while (n < room) {
      if (left_ == 0) {
        if (at_ >= size_ || !hosted()) break;
        left_ = read();
        continue;
      }
      if (at_ >= size_ || !hosted()) break;
      const uint32_t take = std::min({room - n, left_, size_ - at_, span_end_ - at_});
      std::memcpy(to + n, span_ + (at_ - span_start_), take);
      n += take;
      at_ += take;
      left_ -= take;
    }
    return n;
  }

 private:
  // The host bytes of the segment piece holding at_, made current; false where there are none.
  bool hosted() {
    if (at_ >= span_start_ && at_ < span_end_) return true;
    const FarPtr p = vm_huge_add(data_, at_);
    const uint32_t n = std::min(size_ - at_, 0x10000u - vm_off(p));
    const uint8_t* h = vm_try_host(p, n);
    if (h == nullptr) return false;
    span_ = h;
    span_start_ = at_;
    span_end_ = at_ + n;
    return true;
  }
  uint8_t read() {
    if (at_ < span_start_ || at_ >= span_end_) {
      const FarPtr p = vm_huge_add(data_, at_);
      const uint32_t n = std::min(size_ - at_, 0x10000u - vm_off(p));
      span_ = vm_try_host(p, n);
      span_start_ = at_;
      span_end_ = span_ != nullptr ? at_ + n : at_;
      if (span_ == nullptr) return static_cast<uint8_t>(vm_read8(vm_huge_add(data_, at_++)));
    }
    const uint8_t b = span_[at_ - span_start_];
    ++at_;
    return b;
  }
  FarPtr data_;
  uint32_t size_, at_ = 0, left_ = 0;
  const uint8_t* span_ = nullptr;
  uint32_t span_start_ = 0, span_end_ = 0;
};

// The codes' bits, least significant first, in a 64-bit buffer. The data bytes are gathered from
// their sub-blocks a few thousand at a time; while eight of them are at hand the buffer is topped
// up with one load, without a test per byte. Near the end the bytes come one at a time, as the
// code needs them, so that the data runs out exactly where a byte-by-byte reader's does. The
// state is a value of two words that the decoder keeps in registers, out of its stores' reach.
struct PicturesBits {
  uint64_t buffer;
  uint32_t count;  // kPicturesNoBits when the data ended before the bits asked for
  uint32_t at;     // the next byte of the chunk
};
constexpr uint32_t kPicturesNoBits = 0x80000000u;

class PicturesChunk {
 public:
  explicit PicturesChunk(SubBlocks& in) : in_(in) {}
  // At least width bits, when there are.
  VM_INLINE PicturesBits need(PicturesBits s, uint32_t width) {
    if (VM_LIKELY(end_ - s.at >= 8)) return top_up(s);
    if (s.count >= width) return s;
    return need_slowly(s, width);
  }
  const uint8_t* bytes() const { return bytes_; }
  uint32_t end() const { return end_; }

 private:
  VM_INLINE PicturesBits top_up(PicturesBits s) const {
    uint64_t v;
    std::memcpy(&v, bytes_ + s.at, 8);
    s.buffer |= v << s.count;
    s.at += (63 - s.count) >> 3;
    s.count |= 56;
    return s;
  }
  [[gnu::noinline]] PicturesBits need_slowly(PicturesBits s, uint32_t width) {
    const uint32_t kept = end_ - s.at;
    std::memmove(bytes_, bytes_ + s.at, kept);
    s.at = 0;
    end_ = kept + in_.gather(bytes_ + kept, kChunk - kept);
    if (end_ >= 8) return top_up(s);
    // Bits above the count came from bytes a load took early; the bytes are added again here.
    s.buffer &= (uint64_t{1} << s.count) - 1;
    while (s.count < width) {
      uint8_t byte = 0;
      if (s.at < end_) {
        byte = bytes_[s.at++];
      } else if (!in_.next(&byte)) {
        s.count = kPicturesNoBits;
        return s;
      }
      s.buffer |= uint64_t{byte} << s.count;
      s.count += 8;
    }
    return s;
  }
  static constexpr uint32_t kChunk = 4096;
  SubBlocks& in_;
  uint32_t end_ = 0;
  uint8_t bytes_[kChunk];
};

// The decoder's output, pixel out at output + out: the host bytes of the segment piece it lies in are
// kept while the decode stays inside them; a span no host bytes hold whole goes through the machine.
class LzwOutput {
 public:
  explicit LzwOutput(FarPtr output) : output_(output) {}
  // The host bytes of pixels out to out + n - 1 when one span holds them all, else null.
  uint8_t* span(uint32_t out, uint32_t n) {
    if (out >= start_ && out < end_ && n <= end_ - out) return host_ + (out - start_);
    const FarPtr p = vm_huge_add(output_, out);
    uint32_t room = 0x10000u - vm_off(p);
    if (const DescriptorEntry* d = vm_descriptor(vm_sel(p)); d != nullptr && vm_off(p) <= d->limit)
      room = std::min(room, d->limit + 1u - vm_off(p));
    if (n <= room) {
      if (uint8_t* h = vm_try_host(p, room)) {
        start_ = out;
        end_ = out + room;
        host_ = h;
        return h;
      }
    }
    return vm_try_host(p, n);
  }
  // The string of code written at out; gives the pixel at out as it then stands (n is at least 1).
  uint8_t write_string(const LzwTable& table, uint32_t code, uint32_t out, uint32_t n) {
    if (uint8_t* at = span(out, n)) return table.write_string(code, at, n);
    table.write_string(code, output_, out, n);
    return read(out);
  }
  uint8_t read(uint32_t out) {
    if (const uint8_t* at = span(out, 1)) return *at;
    return static_cast<uint8_t>(vm_read8(vm_huge_add(output_, out)));
  }
  void write(uint32_t out, uint8_t v) {
    if (uint8_t* at = span(out, 1)) {
      *at = v;
    } else {
      vm_write8(vm_huge_add(output_, out), v);
    }
  }

 private:
  FarPtr output_;
  uint32_t start_ = 0, end_ = 0;
  uint8_t* host_ = nullptr;
};

// The pixels from the output's start that one run of host bytes holds, up to limit: a huge block's
// tiles lie one after another on the host. None where they would overlap the table, whose words
// the strings are read from.
uint32_t pictures_output_run(FarPtr output, uint32_t limit, const uint8_t* table, uint8_t** host) {
  *host = nullptr;
  uint32_t held = 0;
  while (held < limit) {
    const FarPtr p = vm_huge_add(output, held);
    const DescriptorEntry* d = vm_descriptor(vm_sel(p));
    if (d == nullptr || vm_off(p) > d->limit) break;
    const uint32_t room = std::min(d->limit + 1u - vm_off(p), limit - held);
    uint8_t* h = vm_try_host(p, room);
    if (h == nullptr || (held != 0 && h != *host + held)) break;
    if (held == 0) *host = h;
    held += room;
  }
  if (held != 0 && *host < table + kTableBytes && table < *host + held) held = 0;
  return held;
}

// The usual codes, one after another while each is: a string of the table after a code that was
// no clear code, with room in the table, its pixels in the run's bytes and eight bytes of data at
// hand. The same steps as the decoder's, without their other cases, on a copy of its state in
// registers; the first code that is not usual is left to the decoder.
struct PicturesRun {
  uint64_t buffer;
  uint32_t count, at, out, room, next_free, previous, mask, width;
};

[[gnu::noinline]] void pictures_usual_codes(PicturesRun& run, const uint8_t* bytes, uint32_t end, uint8_t* table,
                                            uint8_t* host, uint32_t clear) {
  const LzwTable t(table);
  uint64_t buffer = run.buffer;
  uint32_t count = run.count, at = run.at, next_free = run.next_free, previous = run.previous, mask = run.mask;
  uint32_t width = run.width;
  // The previous code's length as its own step read it: only the entry made since has changed.
  uint32_t previous_length = t.length(previous);
  // The pixels as a pointer and the run's end: fewer words to keep in registers.
  uint8_t* o = host + run.out;
  const uint8_t* const o_end = o + run.room;
  for (;;) {
    // Topped up while fewer than two codes of 12 bits are at hand, from eight bytes of data.
    if (count < 2 * kMaxCodeBits) {
      if (end - at < 8) break;
      uint64_t v;
      std::memcpy(&v, bytes + at, 8);
      buffer |= v << count;
      at += (63 - count) >> 3;
      count |= 56;
    }
    const uint32_t code = static_cast<uint32_t>(buffer) & mask;
    if (code >= next_free || code - clear < 2u) break;
    const uint32_t n = t.length(code);
    if (n - 1u >= static_cast<uint32_t>(o_end - o)) break;
    t.set_prefix_length(next_free, 2 * previous, previous_length + 1u);
    uint8_t first;
    if (n == 1) {
      first = static_cast<uint8_t>(t.value(code));
      *o = first;
    } else {
      first = t.write_string(code, o, n);
    }
    t.set_value(next_free, first);
    o += n;
    ++next_free;
    previous = code;
    previous_length = n;
    buffer >>= width;
    count -= width;
    // Past the mask the width grows, but at 12 bits, where the table is then full.
    if (next_free > mask) {
      if (next_free >= kTableEntries) break;
      ++width;
      mask = mask * 2 + 1;
    }
  }
  const auto out = static_cast<uint32_t>(o - host);
  run = {buffer, count, at, out, run.room - (out - run.out), next_free, previous, mask, width};
}

uint8_t decode(const LzwTable& table, SubBlocks& in, uint32_t first_index, uint32_t code_size, FarPtr output_ptr,
               uint32_t limit) {
  LzwOutput output(output_ptr);
  uint8_t* host = nullptr;
  const uint32_t held = pictures_output_run(output_ptr, limit, table.bytes(), &host);
  // A copy of the table's handle the pixel stores cannot reach, kept in a register.
  const LzwTable t = table;
  const uint32_t clear = 1u << code_size, end = clear + 1;
  const uint32_t roots = std::min(2 * (clear + 2), kTableEntries);
  for (uint32_t e = 0; e < roots; ++e) t.set(e, kNoPrefix, (first_index + 10 + e) & 0xFFFFu, 1);
  uint32_t width = code_size + 1, mask = (1u << width) - 1, next_free = clear + 2, previous = clear;
  uint32_t out = 0;
  PicturesChunk chunk(in);
  PicturesBits bits{0, 0, 0};
  // Whether the next code may be a usual one: not after a clear code, nor with the table full. The
  // run's bytes from out on.
  bool usual = false;
  uint32_t room = held;
  for (;;) {
    if (usual) {
      PicturesRun run{bits.buffer, bits.count, bits.at, out, room, next_free, previous, mask, width};
      pictures_usual_codes(run, chunk.bytes(), chunk.end(), t.bytes(), host, clear);
      bits = {run.buffer, run.count, run.at};
      out = run.out;
      room = run.room;
      next_free = run.next_free;
      previous = run.previous;
      mask = run.mask;
      width = run.width;
    }
    bits = chunk.need(bits, width);
    if (bits.count == kPicturesNoBits) return kLzwBadCode;
    const uint32_t code = static_cast<uint32_t>(bits.buffer) & mask, read_width = width;
    if (code > next_free) return kLzwBadCode;
    if (code == end) return kLzwEnd;
    if (code == clear) {
      width = code_size + 1;
      mask = (1u << width) - 1;
      next_free = clear + 2;
      previous = clear;
    } else if (previous == clear) {
      const uint32_t n = t.length(code);
      if (out + n > limit) return kLzwOverrunAfterClear;
      if (n != 0) {
        // In the run's host bytes when they hold the string, else through the output's spans.
        if (out + n <= held) t.write_string(code, host + out, n);
        else output.write_string(t, code, out, n);
      }
      out += n;
      previous = code;
    } else {
      if (next_free >= kTableEntries) return kLzwBadCode;
      t.set_prefix_length(next_free, 2 * previous, t.length(previous) + 1u);
      uint32_t n = 0;
      uint8_t first = 0;
      if (code < next_free) {
        n = t.length(code);
        if (out + n > limit) return kLzwOverrunKnown;
        if (out + n <= held && n != 0) first = t.write_string(code, host + out, n);
        else first = n != 0 ? output.write_string(t, code, out, n) : output.read(out);
      } else {
        // Read after the entry is made: the entry may be the previous code's own.
        n = t.length(previous) + 1u;
        if (out + n > limit) return kLzwOverrunDefined;
        if (out + n <= held) {
          if (n - 1 != 0) t.write_string(previous, host + out, n - 1);
          host[out + n - 1] = host[out];
          first = host[out];
        } else {
          if (n - 1 != 0) output.write_string(t, previous, out, n - 1);
          output.write(out + n - 1, output.read(out));
          first = output.read(out);
        }
      }
      t.set_value(next_free, first);
      out += n;
      ++next_free;
      if (next_free > mask && width != kMaxCodeBits) {
        ++width;
        mask = mask * 2 + 1;
      }
      previous = code;
    }
    room = out < held ? held - out : 0;
    usual = previous != clear && next_free < kTableEntries;
    // The code leaves the buffer at the width it was read with; a change applies to the next one.
    bits.buffer >>= read_width;
    bits.count -= read_width;
  }
}

}  // namespace

uint32_t GR_PicRead(uint32_t ret, uint16_t picture_id, uint16_t first_index, FarPtr port) {
  return fr_framed(VM_FN(GR_PicRead), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(GR_PicRead);
    trace(from);
    const auto id = static_cast<int16_t>(picture_id);
    const FarPtr colours = pictures_local(bp, kColoursLocal);
    for (uint32_t k = 0; const GameGlobal* g : {&gg::g_picFillColor, &gg::g_picKeyColor16, &gg::g_pic200Color17,
                                                &gg::g_pic200Color18})
      vm_write32(vm_far_add(colours, 4 * k++), gg_read32(*g));
    const FarPtr saved = pictures_local(bp, kSavedPortLocal);
    rt_call_caller_pops(GetPort, from, saved);
    // A picture that never arrives leaves the port this empty rectangle.
    const FarPtr rect = pictures_local(bp, kPicturesRectLocal);
    for (uint32_t i = 0; i < 4; ++i) vm_write_word_at(rect, i, 0);
    const FarPtr header = pictures_local(bp, kHeaderLocal);
    auto pixels = static_cast<uint16_t>(rt_call_caller_pops(ReadConvertedPictureFile, from, picture_id, header));
    uint16_t palette = 0;
    if (pixels != 0) {
      SetRect(rect, 0, 0, static_cast<int16_t>(vm_read_word_at(header, 0)), static_cast<int16_t>(vm_read_word_at(header, 1)));
      palette = GlobalAlloc(kPicturesGmemMoveableZeroInit, kPaletteBlockBytes);
      if (palette != 0) {
        write_16_colour_palette(GlobalLock(palette), colours, id);
        GlobalUnlock(palette);
      }
    } else {
      palette = GlobalAlloc(kPicturesGmemMoveableZeroInit, kPaletteBlockBytes);
      if (palette == 0) pictures_message(from, picture_id, gg::g_strPicNoPaletteMemory);
      const FarPtr entries = palette != 0 ? GlobalLock(palette) : 0;
      pixels = static_cast<uint16_t>(rt_call_caller_pops(LoadGifPicture, from, picture_id, rect, first_index,
                                                          pictures_local(bp, kCountLocal), entries));
      if (gg_read16(gg::g_is16ColorDisplay) == 1 && id != kPictureNeverConverted && pixels != 0) {
        const uint16_t width = static_cast<uint16_t>(vm_read_word_at(rect, 2));
        const uint16_t height = static_cast<uint16_t>(vm_read_word_at(rect, 3));
        rt_call_caller_pops(DitherPictureTo16Colors, from, GlobalLock(pixels), entries, width, height, picture_id);
        if (gg_read16(gg::g_artConversionCancelled) == 1) {
          GlobalUnlock(pixels);
          GlobalFree(pixels);
          if (palette != 0) {
            GlobalUnlock(palette);
            GlobalFree(palette);
          }
          return rt_set_ax(1);
        }
        GlobalUnlock(pixels);
        if (entries != 0) write_16_colour_palette(entries, colours, id);
        rt_call_caller_pops(WriteConvertedPictureFile, from, picture_id, width, height, pixels);
      }
      if (palette != 0) GlobalUnlock(palette);
    }
    rt_call_caller_pops(GR_PortOpen, from, port, rect, gg_read16(gg::g_hGodPalette), uint32_t{0});
    set_field(port, kPixels, pixels);
    if (const uint16_t own = field(port, kPalette); own != 0) GlobalFree(own);
    set_field(port, kPalette, palette);
    // The record's colour table named the block just freed: it follows the picture's palette.
    set_field(port, kColorTable, palette);
    rt_call_caller_pops(SetCurrentPort, from, vm_read32(saved));
    return rt_set_ax(0);
  });
}

uint32_t LoadGifPicture(uint32_t ret, uint16_t picture_id, FarPtr rect, uint16_t first_index, FarPtr count,
                        FarPtr palette) {
  return fr_framed(VM_FN(LoadGifPicture), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(LoadGifPicture);
    trace(from);
    const auto resource = static_cast<uint16_t>(
        rt_call_caller_pops(GetResource, from, gg_addr(gg::g_szQrPcResType), picture_id));
    if (resource == 0) return rt_set_ax(0);
    const FarPtr data = GlobalLock(resource);
    const uint32_t size = bytes_left_in_block(from, data);
    if (size < kPicturesHeaderBytes) {
      GlobalUnlock(resource);
      rt_call_caller_pops(ReleaseResource, from, resource);
      return rt_set_ax(0);
    }
    for (uint32_t i = 0; i < 2; ++i)
      vm_write_word_at(data, i, rt_call_caller_pops(SwapBytes16, from, static_cast<uint16_t>(vm_read_word_at(data, i))));
    const uint32_t width = vm_read_word_at(data, 0), height = vm_read_word_at(data, 1);
    const uint32_t code_size = vm_read8(vm_far_add(data, 4));
    const uint32_t stored_count = vm_read8(vm_far_add(data, 5)) + 1u;
    const uint16_t pixels = GlobalAlloc(kPicturesGmemMoveableZeroInit, width * height + kPixelSlack);
    if (pixels == 0) pictures_message(from, picture_id, gg::g_szPictureLoadMemError);
    const FarPtr out = pixels != 0 ? GlobalLock(pixels) : 0;
    if (out != 0) {
      const int32_t first = first_index & 0xFFu;
      int32_t colours = static_cast<int32_t>(stored_count);
      if (first + colours > static_cast<int32_t>(kGamePaletteEntries)) colours = static_cast<int32_t>(kGamePaletteEntries) - first;
      vm_write16(count, static_cast<uint16_t>(colours));
      const uint8_t flags = gg_read16(gg::g_noPaletteDevice) == 0 ? kPcReserved : 0;
      for (int32_t k = 0; palette != 0 && k < static_cast<int32_t>(kGamePaletteEntries); ++k) {
        const FarPtr entry = vm_far_add(palette, static_cast<uint32_t>(4 * k));
        const int32_t j = k - first;
        for (uint32_t c = 0; c < 3; ++c) {
          const uint32_t at = kPicturesHeaderBytes + 3u * static_cast<uint32_t>(j) + c;
          vm_write8(vm_far_add(entry, c), j >= 0 && j < colours && at < size ? vm_read8(vm_far_add(data, at)) : 0);
        }
        vm_write8(vm_far_add(entry, 3), flags);
      }
      rt_call_caller_pops(PicDecompress, from, vm_huge_add(data, kPicturesHeaderBytes + 3 * stored_count),
                          static_cast<uint16_t>(first), static_cast<uint16_t>(code_size), static_cast<uint16_t>(width),
                          static_cast<uint16_t>(width), static_cast<uint16_t>(height), out);
      SetRect(rect, 0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height));
    }
    if (pixels != 0) GlobalUnlock(pixels);
    GlobalUnlock(resource);
    rt_call_caller_pops(ReleaseResource, from, resource);
    return rt_set_ax(pixels);
  });
}

uint32_t LoadPictureToPortBitmap(uint32_t ret, uint16_t picture_id, uint16_t first_index, FarPtr port) {
  return fr_framed(VM_FN(LoadPictureToPortBitmap), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(LoadPictureToPortBitmap);
    // A cancelled conversion leaves the port closed: there is nothing to make a bitmap of.
    if (rt_call_caller_pops(GR_PicRead, from, picture_id, first_index, port) == 0)
      rt_call_caller_pops(GR_PortDataToBitmap, from, port, uint16_t{0});
    return rt_set_ax(0);
  });
}

uint32_t GR_PortDataToBitmap(uint32_t ret, FarPtr port, uint16_t free_data) {
  return fr_framed(VM_FN(GR_PortDataToBitmap), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(GR_PortDataToBitmap);
    trace(from);
    const uint16_t data = field(port, kPixels), palette = field(port, kPalette), dc = field(port, kDc);
    const FarPtr pixels = data != 0 ? GlobalLock(data) : 0;
    const auto row = static_cast<int16_t>(field(port, kRowWidth));
    const auto width = static_cast<int16_t>(field(port, kWidth)), height = static_cast<int16_t>(field(port, kHeight));
    auto make = [&](uint16_t dib, int16_t w, int16_t h, uint16_t planes, uint16_t bits, FarPtr source) {
      return static_cast<uint16_t>(rt_call_caller_pops(CreatePortBitmap, from, palette, dib, static_cast<uint16_t>(w),
                                                       static_cast<uint16_t>(h), planes, bits, source));
    };
    auto caps = [&](int16_t index) { return static_cast<uint16_t>(GetDeviceCaps(dc, index)); };
    uint16_t bitmap = 0;
    if (row % 2 == 0) {
      bitmap = make(1, row, height, caps(kPlanes), caps(kBitsPixel), pixels);
    } else if (const auto even = static_cast<int16_t>(row + 1); gg_read16(gg::g_noPaletteDevice) == 1) {
      const uint16_t block = GlobalAlloc(kPicturesGmemMoveableZeroInit, static_cast<uint32_t>(int32_t{height} * even));
      const FarPtr packed = block != 0 ? GlobalLock(block) : 0;
      // Without pixels the rows stay blank rather than be copied from nowhere.
      for (int32_t i = 0; packed != 0 && pixels != 0 && i < height; ++i)
        hmemcpy(vm_huge_add(packed, static_cast<uint32_t>(i * even)), vm_huge_add(pixels, static_cast<uint32_t>(i * row)),
                row);
      bitmap = make(1, even, height, caps(kPlanes), caps(kBitsPixel), packed);
      if (block != 0) {
        GlobalUnlock(block);
        GlobalFree(block);
      }
    } else {
      const uint16_t row_dc = CreateCompatibleDC(dc), target_dc = CreateCompatibleDC(dc);
      bitmap = make(0, even, height, 1, 8, 0);
      const uint16_t one_row = make(0, even, 1, 1, 8, 0);
      const uint16_t row_previous = SelectObject(row_dc, one_row), target_previous = SelectObject(target_dc, bitmap);
      for (int32_t i = 0; pixels != 0 && i < height; ++i) {
        SetBitmapBits(one_row, static_cast<uint32_t>(width), vm_huge_add(pixels, static_cast<uint32_t>(i * row)));
        BitBlt(target_dc, 0, static_cast<int16_t>(i), row, 1, row_dc, 0, 0, kSrcCopy);
      }
      SelectObject(row_dc, row_previous);
      SelectObject(target_dc, target_previous);
      DeleteObject(one_row);
      DeleteDC(row_dc);
      DeleteDC(target_dc);
    }
    if (data != 0) GlobalUnlock(data);
    if (bitmap != 0) {
      SelectObject(dc, bitmap);
      if (const uint16_t old = field(port, kBitmap); old != 0) DeleteObject(old);
      set_field(port, kBitmap, bitmap);
    }
    if (free_data != 0 && field(port, kPixels) != 0) {
      GlobalFree(field(port, kPixels));
      set_field(port, kPixels, 0);
    }
    SetRect(vm_far_add(port, kPortRect), 0, 0, width, height);
  });
}

uint32_t PicDecompress(uint32_t ret, FarPtr data, uint16_t first_index, uint16_t code_size, uint16_t row_width,
                       uint16_t width, uint16_t rows, FarPtr output) {
  return fr_framed(VM_FN(PicDecompress), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(PicDecompress);
    trace(from);
    const uint16_t block = GlobalAlloc(kPicturesGmemMoveableZeroInit, kTableBytes);
    if (block == 0) rt_call_caller_pops(ShowErrorMessage, from, uint32_t{0}, gg_addr(gg::g_szDecompressTableMemError));
    const FarPtr table = block != 0 ? GlobalLock(block) : 0;
    uint8_t result = kLzwBadCode;
    if (table != 0 && (code_size & 0xFFu) <= kMaxRootBits) {
      SubBlocks in(data, bytes_left_in_block(from, data));
      result = decode(LzwTable(table), in, first_index & 0xFFu, code_size & 0xFFu, output,
                      static_cast<uint32_t>(rows) * width);
    }
    if (block != 0) {
      if (table != 0) GlobalUnlock(block);
      GlobalFree(block);
    }
    return rt_set_ax(result);
  });
}
