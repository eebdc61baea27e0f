// Colour matching, RealizePalette and AnimatePalette. Only one logical palette is mapped onto
// entries 10-245 at a time besides DEFAULT_PALETTE; realizing another unmaps it, and the screen
// palette changes only through these two calls (the static colours never change here).
#include "w16/gdi/w16_palette.h"

#include <cstring>

#include "machine/vm_memory.h"
#include "present/present_routines.h"
#include "w16/w16_adapters.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"

namespace {
// Handle of the palette realized last, 0 for none. DeleteObject clears it through
// w16_forget_realized_palette, so it does not carry over to a later object with the same handle.
uint16_t g_realized = 0;

// Squared distance, enough for comparing. The largest value is 3 x 255 x 255 = 195075, so nothing
// overflows.
uint32_t distance(uint32_t r1, uint32_t g1, uint32_t b1, uint32_t r2, uint32_t g2, uint32_t b2) {
  const int32_t dr = static_cast<int32_t>(r1) - static_cast<int32_t>(r2);
  const int32_t dg = static_cast<int32_t>(g1) - static_cast<int32_t>(g2);
  const int32_t db = static_cast<int32_t>(b1) - static_cast<int32_t>(b2);
  return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

bool same_rgb(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
}  // namespace

// Looks only at entries 0-9 and 246-255, which RealizePalette and AnimatePalette leave alone, so a
// result stays right when they change the rest. On a tie the lower index wins.
uint8_t w16_nearest_static_color(uint32_t rgb) {
  const uint32_t r = rgb & 0xFF, g = rgb >> 8 & 0xFF, b = rgb >> 16 & 0xFF;
  const uint8_t* pal = w16_screen_palette();
  uint8_t best = 0;
  uint32_t best_distance = UINT32_MAX;
  for (int32_t k = 0; k < 20; ++k) {
    const int32_t index = k < 10 ? k : k + 236;
    const uint8_t* e = &pal[index * 3];
    const uint32_t d = distance(r, g, b, e[0], e[1], e[2]);
    if (d < best_distance) {
      best = static_cast<uint8_t>(index);
      best_distance = d;
    }
  }
  return best;
}

uint32_t w16_index_rgb(uint8_t index) {
  const uint8_t* e = &w16_screen_palette()[index * 3];
  return w16_rgb(e[0], e[1], e[2]);
}

uint8_t w16_mono_of_index(uint8_t index) {
  const uint8_t* e = &w16_screen_palette()[index * 3];
  // The weights add up to 100, so the threshold is at half brightness: grey 128 gives 12800 and
  // becomes 1, grey 127 gives 12700 and becomes 0.
  return 30u * e[0] + 59u * e[1] + 11u * e[2] > 12799u ? 1 : 0;
}

uint8_t w16_mono_of_color(uint16_t dc, uint32_t colour) { return w16_mono_of_index(w16_color_to_index(dc, colour)); }

// Falls back on the default palette when the DC is unknown or its palette is no longer live. The
// result is null only if the stock palette is not built either.
W16GdiObject* w16_dc_palette(uint16_t dc) {
  if (const W16Dc* d = w16_dc_record(dc)) {
    if (W16GdiObject* p = w16_gdi_object_of_type(d->palette, kW16ObjPalette)) return p;
  }
  return w16_gdi_object_of_type(w16_stock_handle(kW16DefaultPalette), kW16ObjPalette);
}

uint8_t w16_palette_entry_index(const W16GdiObject* palette, uint32_t entry) {
  const W16Palette& p = palette->palette;
  // An entry past the end counts as entry 0, so neither the map nor the entries are read out of
  // range.
  if (entry >= static_cast<uint32_t>(p.count)) entry = 0;
  if (p.mapped) return p.map[entry];
  const uint8_t* e = &p.entries[entry * 4];
  return w16_nearest_static_color(w16_rgb(e[0], e[1], e[2]));
}

uint8_t w16_color_to_index(uint16_t dc, uint32_t colour) {
  const uint32_t kind = colour >> 24;
  // Plain RGB colours are settled here without looking up the DC.
  if (kind != 1 && kind != 2) return w16_nearest_static_color(colour & 0xFFFFFF);
  return w16_color_to_index_in(w16_dc_palette(dc), colour);
}

uint8_t w16_color_to_index_in(const W16GdiObject* palette, uint32_t colour) {
  const uint32_t kind = colour >> 24;
  if (kind != 1 && kind != 2) return w16_nearest_static_color(colour & 0xFFFFFF);
  if (palette == nullptr) return 0;  // before the stock objects exist
  const W16Palette& p = palette->palette;
  // High byte 1 means the low 16 bits are an entry number: 0x01000003 is entry 3. High byte 2 is
  // an RGB value to be matched against the palette's own entries.
  if (kind == 1) {
    const uint32_t entry = colour & 0xFFFF;
    return w16_palette_entry_index(palette, entry < static_cast<uint32_t>(p.count) ? entry : 0);
  }
  const uint32_t r = colour & 0xFF, g = colour >> 8 & 0xFF, b = colour >> 16 & 0xFF;
  uint32_t best = 0, best_distance = UINT32_MAX;
  for (int32_t j = 0; j < p.count; ++j) {
    const uint8_t* e = &p.entries[j * 4];
    const uint32_t d = distance(r, g, b, e[0], e[1], e[2]);
    if (d < best_distance) {
      best = static_cast<uint32_t>(j);
      best_distance = d;
    }
  }
  // The search picks a logical entry, and the answer is that entry's screen index. While the
  // palette is unmapped, this becomes the static colour nearest to the entry, not to the colour
  // asked for.
  return w16_palette_entry_index(palette, best);
}

uint16_t w16_realized_palette() { return g_realized; }

void w16_forget_realized_palette(uint16_t palette) {
  if (palette == g_realized) g_realized = 0;
}

void w16_reset_realized_palette() { g_realized = 0; }

// ---- Win16 functions -----------------------------------------------------------------------

uint16_t RealizePalette(uint16_t dc) {
  const W16Dc* d = w16_dc_record(dc);
  if (d == nullptr) return 0;
  W16GdiObject* object = w16_gdi_object_of_type(d->palette, kW16ObjPalette);
  if (object == nullptr || object->stock) return 0;
  if (g_realized != 0 && g_realized != d->palette) {
    // Its screen entries are about to be overwritten, so its map can no longer be relied on. Its
    // colours resolve to static ones until it is realized again.
    if (W16GdiObject* previous = w16_gdi_object_of_type(g_realized, kW16ObjPalette)) previous->palette.mapped = 0;
  }

  W16Palette& p = object->palette;
  uint8_t* screen = w16_screen_palette();
  // Screen entries claimed during this call. The search below accepts a free-range entry only once
  // it is claimed, since an unclaimed one may still be overwritten for a later colour.
  bool used[256] = {};
  int32_t cursor = kW16FirstFreeEntry;
  uint16_t changed = 0;
  for (int32_t j = 0; j < p.count; ++j) {
    const uint8_t* e = &p.entries[j * 4];
    const uint8_t flags = e[3];
    int32_t index = -1;
    if (flags & kW16PcExplicit) {
      // An explicit entry names a screen index in its first byte and takes whatever colour is
      // there; nothing is written to the screen.
      index = e[0];
    } else {
      // Equal colours share one screen entry: if two entries are the same red and the first took
      // index 10, the second gets 10 too. Reserved and no-collapse entries skip the search and ask
      // for a slot of their own.
      if ((flags & (kW16PcReserved | kW16PcNoCollapse)) == 0) {
        for (int32_t i = 0; i < 256; ++i) {
          if (i >= kW16FirstFreeEntry && i <= kW16LastFreeEntry && !used[i]) continue;
          if (same_rgb(&screen[i * 3], e)) {
            index = i;
            break;
          }
        }
      }
      if (index < 0) {
        while (cursor <= kW16LastFreeEntry && used[cursor]) ++cursor;
        if (cursor <= kW16LastFreeEntry) {
          index = cursor++;
          // Only real differences are written and counted, so realizing the same palette again
          // over an untouched screen returns 0 and causes no flush or broadcast.
          if (!same_rgb(&screen[index * 3], e)) {
            std::memcpy(&screen[index * 3], e, 3);
            ++changed;
          }
        } else {
          // The free range is used up, so the remaining colours settle for the nearest static one.
          index = w16_nearest_static_color(w16_rgb(e[0], e[1], e[2]));
        }
      }
    }
    used[index] = true;
    p.map[j] = static_cast<uint8_t>(index);
  }
  p.mapped = 1;
  g_realized = d->palette;

  if (changed != 0) {
    W16ScreenFlushState& s = w16_screen_flush_state();
    s.palette_changed = 1;
    // The change is reported as a full one, not as an animation. AnimatePalette leaves this at 0
    // while palette_changed is still set.
    s.palette_animated = 0;
    present_routines.emit_palette(kCoreEventRealizePalette, d->palette, 0, changed, dc, 1, d->window);
    w16_flush_screen(1);
    w16_window_routines.broadcast_palette_changed(d->window);
  }
  return changed;
}

void AnimatePalette(uint16_t palette, uint16_t start, uint16_t count, FarPtr entries) {
  W16GdiObject* object = w16_gdi_object_of_type(palette, kW16ObjPalette);
  if (object == nullptr) return;
  W16ScreenFlushState& s = w16_screen_flush_state();
  // Several animations within one frame accumulate their entries.
  if (!s.palette_changed) {
    s.palette_animated = 1;
    std::memset(s.animated, 0, sizeof s.animated);
  }
  W16Palette& p = object->palette;
  uint8_t* screen = w16_screen_palette();
  uint32_t touched = 0;
  // Stops at the palette's end: start 254 and count 4 on a 256-entry palette touch only 254 and
  // 255.
  for (uint32_t i = 0; i < count && start + i < static_cast<uint32_t>(p.count); ++i) {
    const uint32_t k = start + i;
    uint8_t* e = &p.entries[k * 4];
    // Only entries created with the reserved flag may be animated; the others are skipped but
    // still use up their place in the source array.
    if ((e[3] & kW16PcReserved) == 0) continue;
    const FarPtr from = vm_far_add(entries, 4 * i);
    e[0] = static_cast<uint8_t>(vm_read8(from));
    e[1] = static_cast<uint8_t>(vm_read8(vm_far_add(from, 1)));
    e[2] = static_cast<uint8_t>(vm_read8(vm_far_add(from, 2)));
    // The logical colour is already updated, so an unmapped palette shows it when it is next
    // realized.
    if (!p.mapped) continue;
    const uint8_t index = p.map[k];
    // An entry that fell back on a static colour shares it with everyone: it stays as it is.
    if (index < kW16FirstFreeEntry || index > kW16LastFreeEntry) continue;
    // Has to compare before the copy, which makes the two equal.
    if (!same_rgb(&screen[index * 3], e)) s.animated[index] = 1;
    std::memcpy(&screen[index * 3], e, 3);
    touched = 1;
  }
  // Sent even when no screen entry was touched; the flag passed along tells the two cases apart.
  present_routines.emit_palette(kCoreEventAnimatePalette, palette, start, count, 0, touched, 0);
  if (touched) {
    s.palette_changed = 1;
    w16_flush_screen(1);
  }
}
