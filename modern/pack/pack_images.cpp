// The pack's decoded pictures: decoded on demand (or adopted from the background loader), kept
// within a budget by a least-recently-used list, halved into variants for small scales, trimmed
// once the startup screens are gone, and the frame an animation shows at a given time. While a
// compose runs on the pool, band threads read decoded entries unlocked and change them only
// under stripe 4; nothing is freed until the compose ends.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "formats/png_read.h"
#include "host/host_api.h"
#include "host/host_bytes.h"
#include "host/host_pool.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_thread.h"
#include "modern/pack/pack_reader.h"
#include "present/diag/present_trace.h"

namespace {

uint64_t budget_bytes = kPackDefaultBudget;
// Advances whenever pixels are freed, so a holder of a picture's pointer can tell that it may be
// stale.
std::atomic<uint32_t> generation{0};
std::atomic<int32_t> trim_on{0};
uint64_t last_trim_us;
bool trimmed_once;

// The most a decode may take: the budget, but never less than the floor, so that the smallest
// budget still shows a picture (after each decode all others are evicted and it stays).
uint64_t decode_bound_bytes() { return std::max(budget_bytes, kPackDecodeFloorBytes); }

// The entry's fields are plain, so each shared access goes through atomic_ref; the cast is there
// because that needs a non-const object. This acquire pairs with the release in
// pack_store_picture.
uint32_t* pixels_of(const PackFileEntry& e) {
  return std::atomic_ref<uint32_t*>(const_cast<uint32_t*&>(e.pixels)).load(std::memory_order_acquire);
}
bool failed_of(const PackFileEntry& e) {
  return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(e.failed)).load(std::memory_order_acquire) != 0;
}
bool busy_of(const PackFileEntry& e) {
  return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(e.busy)).load(std::memory_order_acquire) != 0;
}
void set_busy(PackFileEntry& e, uint8_t v) { std::atomic_ref<uint8_t>(e.busy).store(v, std::memory_order_release); }
// Levels count from 1, so level 0 must not reach this. The value is the variant's entry index plus
// one, and 0 means not made yet.
int32_t reduced_of(const PackFileEntry& e, int32_t level) {
  return std::atomic_ref<int32_t>(const_cast<int32_t&>(e.reduced[level - 1])).load(std::memory_order_acquire);
}

// The pixels first: their acquire is what makes the size written before them visible.
void give(const PackFileEntry& e, PackImage* out) {
  uint32_t* px = pixels_of(e);
  *out = PackImage{e.width, e.height, px};
}

// The caller unlinks the entry from the recency list first. The pointer is cleared before the
// memory is released, and the entry's bytes leave the total.
void free_pixels(PackFileEntry& e) {
  uint32_t* px = pixels_of(e);
  if (px == nullptr) return;
  std::atomic_ref<uint32_t*>(e.pixels).store(nullptr, std::memory_order_release);
  generation.fetch_add(1);
  host_free(px);
  pack_reader.decoded_total -= e.bytes;
  e.bytes = 0;
}

// Reads and decodes manifest file n with the main source: 0 with the picture stored, or -1 with
// the file marked failed.
void trace_decode(int32_t n, uint64_t start_us, int32_t where) {
  // Packs the size into one number: 640 x 480 is traced as 6400480.
  const PackFileEntry& e = pack_reader.files[n];
  present_trace_event("decode", n, e.width * 10000 + e.height,
                      static_cast<int32_t>((host_clock_us() - start_us) / 1000), where);
}

// The bytes the picture's header asks for (saturated), or 0 when the bytes do not begin as a PNG
// does; such a file is left to the reader's own sentence.
uint64_t header_bytes(const uint8_t* bytes, uint64_t length) {
  // The fixed start of a PNG: eight signature bytes, the first chunk's length and its type. The
  // length is not compared; width and height follow at bytes 16 and 20, which is why 24 bytes are
  // needed.
  static constexpr uint8_t kSignature[16] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  if (length < 24 || std::memcmp(bytes, kSignature, 8) != 0 || std::memcmp(bytes + 12, kSignature + 12, 4) != 0)
    return 0;
  const uint64_t w = load_be32(bytes + 16), h = load_be32(bytes + 20);
  // Dividing first keeps the test itself from overflowing. A 640 x 480 header gives 1228800 bytes.
  if (w != 0 && h > UINT64_MAX / 4 / w) return UINT64_MAX;
  return w * h * 4;
}

// A picture larger than a decode may take is not broken: it is refused while the bound stands,
// with its two warning lines once, and tried again when the budget has grown.
bool refused_now(PackFileEntry& e) { return e.refused_bytes != 0 && e.refused_bytes > decode_bound_bytes(); }

// Records the size needed, which refused_now later compares with the bound. A need of 0, for a
// file that does not begin as a PNG, passes through to the decoder.
bool refuse_for_size(int32_t n, uint64_t need) {
  if (need <= decode_bound_bytes()) return false;
  PackFileEntry& e = pack_reader.files[n];
  if (e.refused_bytes == 0) {
    char line[600];
    std::snprintf(line, sizeof line, "file %s", e.name);
    pack_warn(line);
    pack_warn("  skipped: The PNG image's size is not accepted.");
  }
  e.refused_bytes = need;
  return true;
}

// Room for need more bytes before they are allocated, the oldest pictures first: a decode never
// holds a new picture beside the old ones it will evict.
void evict_for(uint64_t need, int32_t keep) {
  // On the pool, bands may be reading any decoded picture, so nothing is freed and the total may
  // pass the budget for a while.
  if (compose_self().on_pool != 0) return;
  PackReader& p = pack_reader;
  // Testing need against the budget first keeps the subtraction from wrapping. With a budget of
  // 100 and a need of 30, pictures go until at most 70 remain; a need above the budget empties the
  // list.
  while (p.decoded_total > 0 && (need > budget_bytes || p.decoded_total > budget_bytes - need)) {
    const int32_t n = p.lru_tail;
    if (n < 0 || n == keep) return;
    pack_lru_unlink(n);
    free_pixels(p.files[n]);
  }
}

// The order matters: the header gives the size before any pixels exist, so an oversized picture is
// refused cheaply and room is made before the decoder allocates.
int32_t decode_from_source(int32_t n) {
  const uint64_t start_us = present_trace_on() ? host_clock_us() : 0;
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  char reason[200] = {};
  if (pack_file_read_msg(n, &bytes, &length, reason, sizeof reason) != 0) {
    pack_file_fail_held(n, reason);
    return -1;
  }
  const uint64_t need = header_bytes(bytes, length);
  if (refuse_for_size(n, need)) {
    host_free(bytes);
    return -1;
  }
  evict_for(need, -1);
  PngImage image{};
  // The decoder's limit counts pixels, hence the division by four bytes each.
  const int32_t r = png_read(bytes, length, &image, reason, sizeof reason, decode_bound_bytes() / 4);
  host_free(bytes);
  if (r != 0) {
    pack_file_fail_held(n, reason);
    return -1;
  }
  // Forgetting the refusal lets a later one, under a smaller budget, warn again.
  pack_reader.files[n].refused_bytes = 0;
  pack_store_picture(n, image.width, image.height, image.pixels);
  if (present_trace_on()) trace_decode(n, start_us, compose_self().on_pool != 0 ? 1 : 0);
  return 0;
}

// Returns a picture, making it if needed: a manifest file is decoded, a variant is halved from its
// base, recursively. It changes the recency list and the entries, so on the pool it runs under
// stripe 4.
int32_t image_get(int32_t n, PackImage* out) {
  *out = PackImage{};
  PackReader& p = pack_reader;
  PackFileEntry* e = p.loaded != 0 ? pack_entry(n) : nullptr;
  if (e == nullptr || failed_of(*e)) return -1;
  const auto decoded = [&] {
    if (pixels_of(*e) == nullptr) return false;
    // A use moves the picture to the newest end; one already there is left alone.
    if (p.lru_head != n) {
      pack_lru_unlink(n);
      pack_lru_push(n);
    }
    give(*e, out);
    return true;
  };
  if (decoded()) return 0;
  // A variant has no source of its own, so a pending loader job is looked for at the file it
  // descends from and its result taken before decoding here.
  const int32_t root = pack_root_of(n);
  if (p.files[root].job != 0) pack_loader_take(root);
  e = &p.files[n];
  if (decoded()) return 0;
  if (e->base < 0) {
    if (refused_now(*e) || decode_from_source(n) != 0) return -1;
    // The new picture is at the head of the list, so older ones go first and it stays even if it
    // alone exceeds the budget.
    pack_evict(n);
    give(p.files[n], out);
    return 0;
  }
  PackImage base{};
  if (image_get(e->base, &base) != 0) return -1;
  e = &p.files[n];
  // Odd sides round up, so 5 x 3 becomes 3 x 2 and no side reaches 0.
  const int32_t w = (base.width + 1) / 2, h = (base.height + 1) / 2;
  // The base must survive this eviction, because its pixels are read just below.
  evict_for(uint64_t(w) * uint64_t(h) * 4, e->base);
  auto* px = static_cast<uint32_t*>(host_calloc(uint64_t(w) * uint64_t(h) * 4));
  pack_halve(base.pixels, base.width, base.height, px);
  pack_store_picture(n, w, h, px);
  pack_evict(n);
  give(p.files[n], out);
  return 0;
}

// A band thread's decode of manifest file n with stripe 4 released around the PNG work.
void decode_unlocked(int32_t n) {
  PackReader& p = pack_reader;
  for (;;) {
    PackFileEntry& e = p.files[n];
    if (e.base >= 0 || pixels_of(e) != nullptr || failed_of(e)) return;
    if (e.job != 0) {
      if (pack_loader_job_state(n) == 1) {
        // Waiting with the stripe held would block the other bands, so it is released around the
        // sleep.
        host_stripe_unlock(kPackStripe);
        host_loader_priority(1);
        host_sleep_short();
        host_stripe_lock(kPackStripe);
      } else {
        pack_loader_take(n);
      }
      continue;
    }
    // Another band is decoding this file; waiting for its result avoids decoding it twice.
    if (busy_of(e)) {
      host_stripe_unlock(kPackStripe);
      host_sleep_short();
      host_stripe_lock(kPackStripe);
      continue;
    }
    if (refused_now(e)) return;
    const uint64_t start_us = present_trace_on() ? host_clock_us() : 0;
    uint8_t* bytes = nullptr;
    uint64_t length = 0;
    char reason[200] = {};
    // The failure is not marked here; the image_get that follows tries the read again and marks
    // it.
    if (pack_file_read_msg(n, &bytes, &length, reason, sizeof reason) != 0) return;
    if (refuse_for_size(n, header_bytes(bytes, length))) {
      host_free(bytes);
      return;
    }
    // Set before the stripe is released, so that a band arriving during the decode sees it and
    // waits.
    set_busy(e, 1);
    host_stripe_unlock(kPackStripe);
    PngImage image{};
    const int32_t r = png_read(bytes, length, &image, reason, sizeof reason, decode_bound_bytes() / 4);
    host_free(bytes);
    host_stripe_lock(kPackStripe);
    // Cleared ahead of the error branch, so waiting bands are released on failure too. The entry
    // is indexed anew because the stripe was free in between.
    set_busy(p.files[n], 0);
    if (r != 0) {
      pack_file_fail_held(n, reason);
      return;
    }
    p.files[n].refused_bytes = 0;
    pack_store_picture(n, image.width, image.height, image.pixels);
    if (present_trace_on()) trace_decode(n, start_us, 2);
    return;
  }
}

// Finds or adds the chain of half-size entries down to the level, then lets image_get fill in the
// pixels. Level 2 of file 5 is an entry whose base is the level 1 entry, whose base is 5. Variants
// themselves cannot be asked for a level.
int32_t scaled_get(int32_t n, int32_t level, PackImage* out) {
  if (level <= 0) return image_get(n, out);
  *out = PackImage{};
  PackReader& p = pack_reader;
  PackFileEntry* e = p.loaded != 0 ? pack_entry(n) : nullptr;
  if (e == nullptr || e->base >= 0 || failed_of(*e)) return -1;
  level = std::min(level, kPackMaxLevel);
  int32_t previous = n;
  for (int32_t k = 1; k <= level; ++k) {
    int32_t slot = reduced_of(p.files[n], k);
    if (slot == 0) {
      slot = pack_add_reduced(previous) + 1;
      // Stored last, with release, so a band that reads the index without the stripe finds a
      // finished entry behind it.
      std::atomic_ref<int32_t>(p.files[n].reduced[k - 1]).store(slot, std::memory_order_release);
    }
    previous = slot - 1;
  }
  return image_get(previous, out);
}

}  // namespace

int32_t pack_compose_running() { return compose_self().on_pool; }

// Makes n the newest entry. It must not be in the list already, since its links are overwritten.
void pack_lru_push(int32_t n) {
  PackReader& p = pack_reader;
  PackFileEntry& e = p.files[n];
  e.lru_newer = -1;
  e.lru_older = p.lru_head;
  if (p.lru_head >= 0) p.files[p.lru_head].lru_newer = n;
  p.lru_head = n;
  if (p.lru_tail < 0) p.lru_tail = n;
}

// Also accepts an entry that is not in the list: with both links -1 and neither end naming it,
// nothing changes.
void pack_lru_unlink(int32_t n) {
  PackReader& p = pack_reader;
  PackFileEntry& e = p.files[n];
  if (e.lru_newer >= 0) p.files[e.lru_newer].lru_older = e.lru_older;
  else if (p.lru_head == n) p.lru_head = e.lru_older;
  if (e.lru_older >= 0) p.files[e.lru_older].lru_newer = e.lru_newer;
  else if (p.lru_tail == n) p.lru_tail = e.lru_newer;
  e.lru_newer = e.lru_older = -1;
}

// Takes ownership of pixels. The entry must hold no picture, because an old pointer would be lost.
// Size and byte count are written before the pointer is published, so a reader that sees the
// pixels also sees their size.
void pack_store_picture(int32_t n, int32_t width, int32_t height, uint32_t* pixels) {
  PackFileEntry& e = pack_reader.files[n];
  e.width = width;
  e.height = height;
  e.bytes = uint64_t(width) * uint64_t(height) * 4;
  pack_reader.decoded_total += e.bytes;
  std::atomic_ref<uint32_t*>(e.pixels).store(pixels, std::memory_order_release);
  pack_lru_push(n);
}

// Brings the total back within the budget, oldest first, stopping when keep is the oldest left.
// Passing -1 protects nothing.
void pack_evict(int32_t keep) {
  if (compose_self().on_pool != 0) return;
  PackReader& p = pack_reader;
  while (p.decoded_total > budget_bytes) {
    const int32_t n = p.lru_tail;
    if (n < 0 || n == keep) return;
    pack_lru_unlink(n);
    free_pixels(p.files[n]);
  }
}

int32_t pack_add_reduced(int32_t base) {
  PackReader& p = pack_reader;
  const size_t n = std::strlen(p.files[base].name);
  // Ten characters for the suffix and one for the terminator, which the zeroed memory provides.
  char* name = static_cast<char*>(host_calloc(n + 11));
  std::memcpy(name, p.files[base].name, n);
  std::memcpy(name + n, " (reduced)", 10);
  const int32_t index = pack_add_entry(name);
  host_free(name);
  p.files[index].base = base;
  return index;
}

// Averages each 2 x 2 block with colours weighted by alpha, so clear pixels do not darken an edge.
// One opaque red pixel among three clear ones gives alpha 64 and still full red 255.
void pack_halve(const uint32_t* in, int32_t w, int32_t h, uint32_t* out) {
  const int32_t ow = (w + 1) / 2, oh = (h + 1) / 2;
  for (int32_t y = 0; y < oh; ++y) {
    // At an odd height the last row pairs with itself, as the last column does below: with h 5,
    // output row 2 reads row 4 twice.
    const int32_t y0 = 2 * y, y1 = std::min(2 * y + 1, h - 1);
    for (int32_t x = 0; x < ow; ++x) {
      const int32_t x0 = 2 * x, x1 = std::min(2 * x + 1, w - 1);
      const uint32_t px[4] = {in[int64_t(y0) * w + x0], in[int64_t(y0) * w + x1], in[int64_t(y1) * w + x0],
                              in[int64_t(y1) * w + x1]};
      uint32_t s = 0, c[3] = {0, 0, 0};
      for (uint32_t v : px) {
        const uint32_t a = v >> 24;
        s += a;
        c[0] += (v >> 16 & 0xFF) * a;
        c[1] += (v >> 8 & 0xFF) * a;
        c[2] += (v & 0xFF) * a;
      }
      // A fully clear block has no weight to divide by.
      if (s == 0) {
        out[int64_t(y) * ow + x] = 0;
        continue;
      }
      // Rounds s / 4 to the nearest value: a sum of 510 gives 127.5 and becomes 128. The largest
      // sum, 1020, still fits in 32 bits.
      const uint32_t alpha = (s * 4194304u + 0x800000u) >> 24;
      out[int64_t(y) * ow + x] = alpha << 24 | ((c[0] + s / 2) / s) << 16 | ((c[1] + s / 2) / s) << 8 |
                                 ((c[2] + s / 2) / s);
    }
  }
}

// On the pool a decoded picture is returned without the stripe and without touching the recency
// list. Otherwise the stripe is taken, the file is decoded, and image_get delivers the result.
int32_t pack_image(int32_t n, PackImage* out) {
  if (compose_self().on_pool == 0) return image_get(n, out);
  *out = PackImage{};
  const PackFileEntry* e = pack_reader.loaded != 0 ? pack_entry(n) : nullptr;
  if (e == nullptr) return -1;
  if (pixels_of(*e) != nullptr && !failed_of(*e)) {
    give(*e, out);
    return 0;
  }
  host_stripe_lock(kPackStripe);
  decode_unlocked(n);
  const int32_t r = image_get(n, out);
  host_stripe_unlock(kPackStripe);
  return r;
}

int32_t pack_image_scaled(int32_t n, int32_t level, PackImage* out) {
  if (compose_self().on_pool == 0) return scaled_get(n, level, out);
  if (level <= 0) return pack_image(n, out);
  *out = PackImage{};
  const PackFileEntry* e = pack_reader.loaded != 0 ? pack_entry(n) : nullptr;
  if (e == nullptr) return -1;
  // Reading the index does not create anything, so this can run without the stripe; a missing
  // variant falls through to the locked path.
  const int32_t slot = e->base < 0 ? reduced_of(*e, std::min(level, kPackMaxLevel)) : 0;
  if (slot != 0) {
    const PackFileEntry* v = pack_entry(slot - 1);
    if (v != nullptr && pixels_of(*v) != nullptr && !failed_of(*v)) {
      give(*v, out);
      return 0;
    }
  }
  host_stripe_lock(kPackStripe);
  const int32_t r = scaled_get(n, level, out);
  host_stripe_unlock(kPackStripe);
  return r;
}

// Reports whether the picture could be had at once; it starts no decode and adds no variant.
int32_t pack_image_ready(int32_t n, int32_t level) {
  const PackFileEntry* e = pack_reader.loaded != 0 ? pack_entry(n) : nullptr;
  if (e == nullptr) return 0;
  if (level > 0) {
    if (e->base >= 0) return 0;
    const int32_t slot = reduced_of(*e, std::min(level, kPackMaxLevel));
    e = slot != 0 ? pack_entry(slot - 1) : nullptr;
    if (e == nullptr) return 0;
  }
  return pixels_of(*e) != nullptr && !failed_of(*e) ? 1 : 0;
}

uint32_t pack_image_generation() { return generation.load(); }

void pack_set_budget(uint64_t bytes) {
  // A budget of 0 is stored as 1. Decoding still works, because the decode bound has its own
  // floor.
  budget_bytes = bytes == 0 ? 1 : bytes;
  if (pack_reader.loaded != 0) pack_evict(-1);
}

uint64_t pack_budget() { return budget_bytes; }

// Applies the budget that evictions skipped while a compose ran on the pool.
void pack_evict_idle() {
  if (pack_reader.loaded != 0 && compose_self().on_pool == 0) pack_evict(-1);
}

// Enlarges the entry array ahead of time, so variants added within that capacity need not move it.
// With 100 manifest files and no variants yet, it reserves 1300 entries. Growing replaces the
// array, so no reference into it may be held across the call.
void pack_reserve_variants() {
  PackReader& p = pack_reader;
  if (p.loaded == 0) return;
  int64_t manifest = 0;
  for (int32_t i = 0; i < p.file_count; ++i) manifest += p.files[i].base < 0;
  const int64_t need = 12 * manifest + p.file_count;
  if (need <= p.file_capacity) return;
  auto* grown = static_cast<PackFileEntry*>(host_calloc(static_cast<uint64_t>(need) * sizeof(PackFileEntry)));
  if (p.file_count > 0) std::memcpy(grown, p.files, static_cast<size_t>(p.file_count) * sizeof(PackFileEntry));
  host_free(p.files);
  p.files = grown;
  p.file_capacity = static_cast<int32_t>(need);
}

void pack_trim_images(int32_t flag) {
  if (flag == 0) {
    trim_on.store(0);
    return;
  }
  trim_on.store(1);
  PackReader& p = pack_reader;
  if (p.loaded == 0 || compose_self().on_pool != 0) return;
  const uint64_t now = host_clock_us();
  // At most one pass a second. The comparison with the last time keeps the subtraction from
  // wrapping if the clock reads earlier.
  if (trimmed_once && now >= last_trim_us && now - last_trim_us < 1000000) return;
  trimmed_once = true;
  last_trim_us = now;
  for (int32_t i = 0; i < p.file_count; ++i) {
    PackFileEntry& e = p.files[i];
    // Skips variants, undecoded files, files with a loader job and files that have a level 1
    // variant.
    if (e.base >= 0 || pixels_of(e) == nullptr || e.job != 0 || e.reduced[0] != 0) continue;
    if (!pack_under_startup(e.name)) continue;
    pack_lru_unlink(i);
    free_pixels(e);
  }
}

int32_t pack_trimming() { return trim_on.load(); }

// Frees every picture at once and empties the list. The pointers are cleared with plain writes, so
// no band may be reading entries at this time.
void pack_images_reset() {
  PackReader& p = pack_reader;
  generation.fetch_add(1);
  for (int32_t i = 0; i < p.file_count; ++i) {
    PackFileEntry& e = p.files[i];
    uint32_t* px = pixels_of(e);
    host_free(px);
    e.pixels = nullptr;
    e.bytes = 0;
  }
  p.decoded_total = 0;
  p.lru_head = p.lru_tail = -1;
  // The pass a second ago was over pictures that are gone: the next pack is trimmed when first asked.
  trimmed_once = false;
}

namespace {

// The position in the cycle: the first return is the frame when a once animation has ended.
bool cycle_time(const PackFrames* f, int64_t time_ms, int64_t start_ms, uint64_t* t) {
  // The end times accumulate, so the last one is the length of the whole cycle. At least one frame
  // is required.
  const uint64_t cycle = f->ends_ms[f->count - 1];
  if (f->once != 0) {
    const uint64_t since = time_ms < start_ms ? 0 : static_cast<uint64_t>(time_ms - start_ms);
    // Before its start a once animation counts as just begun; from the end of its cycle on, it has
    // ended.
    if (since >= cycle) return true;
    *t = since;
    return false;
  }
  // Frames with no duration would otherwise divide by zero below.
  if (cycle == 0) {
    *t = 0;
    return false;
  }
  // A looping animation follows the clock and ignores start_ms. A negative remainder is wrapped:
  // with a cycle of 1000, time -250 becomes 750.
  const int64_t m = time_ms % static_cast<int64_t>(cycle);
  *t = static_cast<uint64_t>(m < 0 ? m + static_cast<int64_t>(cycle) : m);
  return false;
}

// A frame's end time belongs to the next frame: with ends 100 and 250, t 99 is frame 0 and t 100
// is frame 1.
int32_t frame_at(const PackFrames* f, uint64_t t) {
  for (int32_t i = 0; i < f->count; ++i)
    if (t < f->ends_ms[i]) return i;
  return f->count - 1;
}

}  // namespace

int32_t pack_frame_image(const PackFrames* frames, int32_t fallback, int64_t time_ms, int64_t start_ms) {
  if (frames == nullptr || frames->count <= 0) return fallback;
  // Returned before the flag below is set, so a single picture does not mark the pixel as changing
  // with time.
  if (frames->count == 1) return frames->images[0];
  compose_thread().pixel_time_varying = 1;
  uint64_t t = 0;
  if (cycle_time(frames, time_ms, start_ms, &t)) return frames->images[frames->count - 1];
  return frames->images[frame_at(frames, t)];
}

// Gives frame positions, not picture numbers as pack_frame_image does, plus a blend weight from 0
// to 256 towards next. With fewer than two frames everything is 0.
int32_t pack_frame_pair(const PackFrames* frames, int64_t time_ms, int64_t start_ms, int32_t* next, int32_t* weight) {
  if (next != nullptr) *next = 0;
  if (weight != nullptr) *weight = 0;
  if (frames == nullptr || frames->count < 2) return 0;
  compose_thread().pixel_time_varying = 1;
  uint64_t t = 0;
  if (cycle_time(frames, time_ms, start_ms, &t)) {
    if (next != nullptr) *next = frames->count - 1;
    return frames->count - 1;
  }
  const int32_t i = frame_at(frames, t);
  if (next != nullptr) *next = i;
  if (frames->interpolate != 0) {
    const uint64_t s = i > 0 ? frames->ends_ms[i - 1] : 0, e = frames->ends_ms[i];
    // After the last frame the blend leads back to frame 0.
    if (next != nullptr) *next = (i + 1) % frames->count;
    // The position within the frame in 256ths, rounded: for a frame from 100 to 200, t 150 gives
    // (50 * 256 + 50) / 100 = 128. A frame of zero length keeps weight 0.
    if (weight != nullptr && e > s) *weight = static_cast<int32_t>(std::min<uint64_t>(((t - s) * 256 + (e - s) / 2) / (e - s), 256));
  }
  return i;
}
