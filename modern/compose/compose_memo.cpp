// The frame memo's two banks, the draw lists of the bands and the damage they feed, and the cache
// of composed terrain cells' release. The memo is direct-mapped: a collision overwrites, entries
// age by generation and are never evicted.
#include "modern/compose/compose_memo.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "host/host_api.h"
#include "host/host_pool.h"
#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_prepared.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tiles.h"
#include "modern/pack/pack_routines.h"

namespace {

// Size of the entries alone, without the version words behind them; the clear on a generation wrap
// covers just this part.
constexpr uint64_t kMemoBytes = uint64_t{kComposeMemoEntries} * sizeof(ComposeMemoEntry);
// The entries and their version words in one block.
constexpr uint64_t kMemoBlockBytes = kMemoBytes + uint64_t{kComposeMemoVersions} * sizeof(uint32_t);
constexpr int32_t kDrawListFirstCapacity = 1024;

// Steps from 0xFFFF to 1, passing over 0, because zero-filled entries carry generation 0 and must
// not match a live one.
uint16_t next_generation(uint16_t g) { return g == 0xFFFF ? 1 : static_cast<uint16_t>(g + 1); }

void free_phases(ComposePhaseTables* p) {
  host_free(p->fractions_x);
  host_free(p->fractions_y);
  *p = ComposePhaseTables{};
}

}  // namespace

uint32_t compose_memo_index(uint32_t tag, uint32_t units_x, uint32_t units_y, uint32_t fraction_x,
                            uint32_t fraction_y) {
  fraction_x &= 0xFFFF;
  fraction_y &= 0xFFFF;
  // The multiplied tag bits, units and y fraction scatter unrelated pixels, while the x terms are
  // added after the mixing so a row walks through adjacent entries. With 5 in the tag's bits 10 to
  // 20 and fraction_x 0x6000, the offset from the mixed base is 5 * 8 + 3 = 43. The final mask
  // needs kComposeMemoEntries to be a power of two.
  uint32_t h = ((tag >> 21) & 0xFF) * 0x9E3779B1u ^ ((units_x ^ (units_y & 0xFF) * 16) << 20) ^
               (fraction_y >> 13) * 97u ^ (tag & 0x3FF) * 0x9E37u;
  h ^= h >> 15;
  h *= 0x85EBCA77u;
  // The x position inside the picture and the x fraction's high bits pick neighbouring entries.
  return ((h ^ (h >> 13)) + ((tag >> 10) & 0x7FF) * 8 + (fraction_x >> 13)) & (kComposeMemoEntries - 1);
}

// Gives the slot for a pixel, or null when the memo can't serve it; a slot is no hit until
// compose_memo_read has matched it. Units of 128 and above are turned away, so those that pass fit
// the entry's 8-bit fields.
ComposeMemoEntry* compose_memo_lookup(uint32_t tag, uint32_t units_x, uint32_t units_y, const ComposePixel* pixel) {
  ComposeRecord& rec = compose_self();
  if (pixel->pointer != nullptr || units_x >= 128 || units_y >= 128) return nullptr;
  ComposeMemoBank& b = rec.memo_bank;
  const int32_t stamps = pack_routines.prov_stamps();
  const bool key_differs = pixel->scale_x != b.scale_x || pixel->scale_y != b.scale_y || stamps != b.stamps;
  if (rec.on_pool != 0) {
    // The bands never change the key: the banded begin step touched the memo with the frame's scales.
    if (b.memo == nullptr || key_differs) return nullptr;
  } else {
    if (key_differs) {
      b.scale_x = pixel->scale_x;
      b.scale_y = pixel->scale_y;
      b.stamps = stamps;
      // Scales and stamps aren't stored in the entries, so a change in either retires the whole
      // bank by moving to a new generation.
      compose_memo_tick();
    }
    if (b.memo == nullptr) b.memo = static_cast<ComposeMemoEntry*>(host_calloc(kMemoBlockBytes));
  }
  return &b.memo[compose_memo_index(tag, units_x, units_y, pixel->fraction_x, pixel->fraction_y)];
}

namespace {

// The entry must come from the current memo_bank, since its index is taken from that bank's base.
// Several entries can share one version word, so a write to one may make a read of another miss,
// which costs only a recomposition.
std::atomic_ref<uint32_t> memo_version_of(const ComposeMemoEntry* entry) {
  ComposeMemoEntry* memo = compose_self().memo_bank.memo;
  auto* versions = reinterpret_cast<uint32_t*>(memo + kComposeMemoEntries);
  return std::atomic_ref<uint32_t>(versions[static_cast<uint32_t>(entry - memo) & (kComposeMemoVersions - 1)]);
}

}  // namespace

// Returns 1 and sets colour on a hit; on a miss it returns 0 and leaves colour alone. The
// fractions choose the slot but aren't compared here, so whatever else the colour depends on has
// to be part of key.
int32_t compose_memo_read(const ComposeMemoEntry* entry, uint32_t tag, uint32_t key, uint32_t units_x,
                          uint32_t units_y, uint32_t* colour) {
  const std::atomic_ref<uint32_t> version = memo_version_of(entry);
  const uint32_t before = version.load(std::memory_order_acquire);
  // An odd version marks a write in progress; the reader takes a miss rather than wait.
  if ((before & 1) != 0) return 0;
  // Acquire loads: a field a writer has begun to change brings its odd version with it, and the
  // version is read again only after them.
  auto& e = const_cast<ComposeMemoEntry&>(*entry);
  const bool match = std::atomic_ref<uint16_t>(e.generation).load(std::memory_order_acquire) ==
                         compose_self().memo_bank.generation &&
                     std::atomic_ref<uint32_t>(e.tag).load(std::memory_order_acquire) == tag &&
                     std::atomic_ref<uint32_t>(e.key).load(std::memory_order_acquire) == key &&
                     std::atomic_ref<uint8_t>(e.units_x).load(std::memory_order_acquire) == units_x &&
                     std::atomic_ref<uint8_t>(e.units_y).load(std::memory_order_acquire) == units_y;
  if (!match) return 0;
  const uint32_t c = std::atomic_ref<uint32_t>(e.colour).load(std::memory_order_acquire);
  // If the version was 6 before the fields were read and is 7 or 8 now, the fields may mix two
  // writes, so the colour is dropped.
  if (version.load(std::memory_order_relaxed) != before) return 0;
  *colour = c;
  return 1;
}

void compose_memo_write(ComposeMemoEntry* entry, uint32_t tag, uint32_t key, uint32_t units_x, uint32_t units_y,
                        uint32_t colour) {
  const bool pool = compose_self().on_pool != 0;
  // Writers sharing a version word must take the same lock, or their increments could overlap and
  // leave it even during a write. Picking the stripe by the low four index bits ensures this while
  // kComposeMemoVersions is a power of two of at least 16.
  const uint32_t stripe =
      kComposeMemoStripe + (static_cast<uint32_t>(entry - compose_self().memo_bank.memo) & 15);
  if (pool) host_stripe_lock(stripe);
  const std::atomic_ref<uint32_t> version = memo_version_of(entry);
  const uint32_t v = version.load(std::memory_order_relaxed);
  version.store(v + 1, std::memory_order_relaxed);
  // Release stores: a reader that sees any new field sees the odd version before it.
  std::atomic_ref<uint16_t>(entry->generation).store(compose_self().memo_bank.generation, std::memory_order_release);
  std::atomic_ref<uint32_t>(entry->tag).store(tag, std::memory_order_release);
  std::atomic_ref<uint32_t>(entry->key).store(key, std::memory_order_release);
  std::atomic_ref<uint8_t>(entry->units_x).store(static_cast<uint8_t>(units_x), std::memory_order_release);
  std::atomic_ref<uint8_t>(entry->units_y).store(static_cast<uint8_t>(units_y), std::memory_order_release);
  std::atomic_ref<uint32_t>(entry->colour).store(colour, std::memory_order_release);
  version.store(v + 2, std::memory_order_release);
  if (pool) host_stripe_unlock(stripe);
}

void compose_memo_tick() {
  ComposeMemoBank& b = compose_self().memo_bank;
  b.generation = next_generation(b.generation);
  // A wrap would make entries of the old generation 1 look live again.
  if (b.generation == 1 && b.memo != nullptr) std::memset(b.memo, 0, kMemoBytes);
}

// Scales, stamps, generation and phase tables move along with the entries, so each bank stays
// consistent with its own key.
void compose_memo_swap() { std::swap(compose_self().memo_bank, compose_self().memo_isolated_bank); }

void compose_memo_release() {
  ComposeMemoBank& b = compose_self().memo_isolated_bank;
  host_free(b.memo);
  b.memo = nullptr;
  b.generation = next_generation(b.generation);
  compose_prepared_free();
}

// Two swaps visit both banks and leave them in their original places.
void compose_memo_free_banks() {
  for (int32_t i = 0; i < 2; ++i) {
    compose_memo_swap();
    ComposeMemoBank& b = compose_self().memo_bank;
    host_free(b.memo);
    b.memo = nullptr;
    b.generation = next_generation(b.generation);
    free_phases(&b.phases);
  }
}

void compose_draw_list_free(ComposeDrawList* list) {
  host_free(list->items);
  *list = ComposeDrawList{};
}

// Marks the pixel animated even when no item is recorded. Inside a band the item goes to the
// band's own list, because compose_damage_note changes the shared record without a lock.
void compose_draw_append(int32_t x, int32_t y, uint64_t due) {
  ComposeThreadState& t = compose_thread();
  t.pixel_animated = 1;
  if (t.pixel_no_draw_list != 0 || compose_self().isolated != 0) return;
  t.pixel_has_draw_item = 1;
  if (t.pixel_band == nullptr) {
    compose_damage_note(x, y, due);
    return;
  }
  ComposeDrawList& list = t.pixel_band->draws;
  if (list.count == list.capacity) {
    // Capacity runs 1024, 2048, 4096 and so on, so appends rarely copy.
    const int32_t capacity = list.capacity == 0 ? kDrawListFirstCapacity : list.capacity * 2;
    auto* items = static_cast<ComposeDrawItem*>(host_calloc(sizeof(ComposeDrawItem) * static_cast<uint64_t>(capacity)));
    if (list.count > 0) std::memcpy(items, list.items, sizeof(ComposeDrawItem) * static_cast<size_t>(list.count));
    host_free(list.items);
    list.items = items;
    list.capacity = capacity;
  }
  list.items[list.count++] = ComposeDrawItem{x, y, due};
}

void compose_damage_note(int32_t x, int32_t y, uint64_t due) {
  ComposeRecord& rec = compose_self();
  host_rect_extend(&rec.anim_rect, x, y, x + 1, y + 1);
  // Never (-1) is the latest of all times.
  if (rec.anim_pending == 0 || due < static_cast<uint64_t>(rec.anim_due)) {
    rec.anim_due = static_cast<int64_t>(due);
  }
  rec.anim_pending = 1;
  compose_tile_note(x, y);
}

// Feeds a band's queued items into the shared damage, so it must not overlap with other writers of
// the record. The count is reset but the allocation stays for the next use.
void compose_draw_list_replay(ComposeDrawList* list) {
  for (int32_t i = 0; i < list->count; ++i) compose_damage_note(list->items[i].x, list->items[i].y, list->items[i].due);
  list->count = 0;
}

void compose_record_cache_free() { compose_cell_slots_free(); }
