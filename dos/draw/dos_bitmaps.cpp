// The bitmap cache's entries and providers: DOS surfaces for the game's windows and bitmaps, kept
// in step with the game's window and bitmap events, and the top replica window that shows the
// topmost followed dialog on the front screen. Callbacks may call the cache again: every loop here
// re-reads the slots after a callback and touches no entry a callback may have freed.
#include "dos/draw/dos_bitmaps.h"

#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/dos_module_parts.h"
#include "formats/dos/dosfmt_data.h"
#include "host/host_api.h"
#include "present/core_events.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "present/probe_tables.h"

namespace {

// These four go to dos_data_count where the cache runs out of entry slots, provider slots or
// conversion records, or shows a window that reaches past the page. The work is skipped or goes
// on; the count is the only report.
constexpr int32_t kNoteShadowFull = 10;
constexpr int32_t kNoteMacroFull = 14;
constexpr int32_t kNoteBracketDeep = 15;
constexpr int32_t kNoteOffPage = 29;
// One element for each value a uint16_t handle can take, so a handle indexes the tables without a
// range check.
constexpr int32_t kHandles = 65536;
constexpr int32_t kVariants = 8;  // a provider's variant mask has 8 bits

// C++ division rounds toward zero, which would fold -1 and 0 onto the same pixel. This rounds
// down: for -1 / 16 the quotient is 0, the remainder is not, the signs differ, and the answer is
// -1.
int32_t floor_div(int32_t a, int32_t b) {
  const int32_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

DosBitmapCache* cache(DosEngine* e) { return &e->bitmaps; }

// Makes only the tables that are still absent, so it can run at the start of each message.
void make_tables(DosBitmapCache* c) {
  const uint64_t bytes = static_cast<uint64_t>(kHandles) * sizeof(uint16_t);
  if (!c->bitmap_width) c->bitmap_width = static_cast<uint16_t*>(host_calloc(bytes));
  if (!c->bitmap_height) c->bitmap_height = static_cast<uint16_t*>(host_calloc(bytes));
  if (!c->dialog_template) c->dialog_template = static_cast<uint16_t*>(host_calloc(bytes));
}

// Before the tables exist a handle reads as 0, which callers take as no size or no dialog
// template.
uint16_t table_at(const uint16_t* table, uint16_t handle) { return table ? table[handle] : 0; }

// The game's size of a window or bitmap; 0 when it cannot be had.
int32_t host_size(DosBitmapCache* c, uint8_t kind, uint16_t handle, int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
  // Bitmap sizes come from what the creation event stored, window sizes are asked for live. A
  // deleted bitmap therefore has no size once its table cells are cleared.
  if (kind == kDosBitmapKindBitmap) {
    const uint16_t w = table_at(c->bitmap_width, handle), h = table_at(c->bitmap_height, handle);
    if (w == 0 || h == 0) return 0;
    *width = w;
    *height = h;
    return 1;
  }
  W16WindowInfo info{};
  if (!core_window_info(handle, &info)) return 0;
  *width = info.window_rect.right - info.window_rect.left;
  *height = info.window_rect.bottom - info.window_rect.top;
  return 1;
}

int32_t same_name(const char* a, const char* b) { return std::strncmp(a, b, kDosBitmapNameChars) == 0; }

DosSurface* front_page(DosEngine* e) { return &dos_front_screen(e)->pages[0]; }

}  // namespace

// ---- units

int32_t dos_coord_to_dos(int32_t units, int32_t v) {
  // The 9 makes this the exact inverse of dos_coord_from_dos: DOS 2 becomes host 3, and (30 + 9) /
  // 16 gives 2 again. Several host positions may share one pixel: host 1 and 2 both give 1.
  if (units == 1) return floor_div(10 * v + 9, 16);
  if (units == 3) return floor_div(v, 2);
  return v;
}

int32_t dos_coord_from_dos(int32_t units, int32_t d) {
  if (units == 1) return floor_div(16 * d, 10);
  if (units == 3) return 2 * d;
  return d;
}

// Rounds up and never answers less than 1: 320 gives 3215 / 16 = 200, while 0 gives 1, so a
// surface always has a pixel.
int32_t dos_size_to_dos(int32_t v) {
  const int32_t d = floor_div(10 * v + 15, 16);
  return d < 1 ? 1 : d;
}

// Right and bottom are exclusive. Each end is the pixel of the last host position inside, plus
// one, so a non-empty host rectangle never vanishes: 2 to 3 in units 1 gives 1 to 2. An empty one
// can still come out one pixel wide, as 2 to 2 also gives 1 to 2.
Rect* dos_rect_to_dos(Rect* out, int32_t units, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (units == 1) {
    *out = Rect{floor_div(10 * left + 9, 16), floor_div(10 * top + 9, 16), floor_div(10 * right - 1, 16) + 1,
                floor_div(10 * bottom - 1, 16) + 1};
  } else if (units == 3) {
    *out = Rect{floor_div(left, 2), floor_div(top, 2), floor_div(right + 1, 2), floor_div(bottom + 1, 2)};
  } else {
    *out = Rect{left, top, right, bottom};
  }
  return out;
}

void dos_bitmap_dos_size(int32_t units, int32_t host_width, int32_t host_height, int32_t* width, int32_t* height) {
  // Rounds up in units 1 and 3 with a floor of 1, as dos_size_to_dos does, so a window shrunk to
  // nothing keeps a 1 x 1 size.
  auto one = [units](int32_t v) {
    const int32_t d = units == 1 ? floor_div(10 * v + 15, 16) : units == 3 ? floor_div(v + 1, 2) : v;
    return d < 1 ? 1 : d;
  };
  *width = one(host_width);
  *height = one(host_height);
}

// The 0x80 bit keeps a key from ever being 0, which is what marks a slot as not findable. Window
// kind 2, variant 1, handle 0x1234 gives 0x82011234.
uint32_t dos_bitmap_key(uint8_t kind, uint16_t handle, uint32_t variant) {
  return (static_cast<uint32_t>(kind | 0x80) << 24) | ((variant & 0xFF) << 16) | handle;
}

int32_t dos_is_followed_dialog(int32_t id) {
  return id == 130 || (id >= 142 && id <= 144) || (id >= 146 && id <= 148) || id == 151 ? 1 : 0;
}

// ---- entries

DosBitmapEntry* dos_bitmap_find(DosEngine* e, uint8_t kind, uint16_t handle, uint32_t variant) {
  if (variant >= kVariants) return nullptr;
  DosBitmapCache* c = cache(e);
  const uint32_t key = dos_bitmap_key(kind, handle, variant);
  for (int32_t i = 0; i < kDosBitmapEntries; ++i)
    if (c->keys[i] == key) return &c->entries[i];
  return nullptr;
}

// Does not look for an entry with the same key; dos_bitmap_get searches before it comes here.
// Answers null during a reset or when the slots are full.
DosBitmapEntry* dos_bitmap_create(DosEngine* e, uint8_t kind, uint16_t handle, uint32_t variant, uint8_t units,
                                  int32_t width, int32_t height, int32_t host_width, int32_t host_height,
                                  uint8_t provider, void* provider_data) {
  DosBitmapCache* c = cache(e);
  // Released callbacks run while the entries are being freed; refusing here keeps them from
  // leaving a new entry in a slot the loop has already passed.
  if (c->resetting) return nullptr;
  int32_t slot = -1;
  // Tests in_use and not the key: an entry whose released callback is still running has key 0 but
  // keeps its slot.
  for (int32_t i = 0; i < kDosBitmapEntries && slot < 0; ++i)
    if (!c->entries[i].in_use) slot = i;
  if (slot < 0) {
    dos_data_count(kNoteShadowFull);
    return nullptr;
  }
  DosBitmapEntry* entry = &c->entries[slot];
  std::memset(entry, 0, sizeof *entry);
  entry->in_use = 1;
  entry->kind = kind;
  entry->variant = static_cast<uint8_t>(variant);
  entry->handle = handle;
  c->keys[slot] = dos_bitmap_key(kind, handle, variant);
  entry->units = units;
  entry->port_scale = units == 2 ? 2 : 1;
  entry->host_width = host_width;
  entry->host_height = host_height;
  entry->provider = provider;
  entry->provider_data = provider_data;
  dos_surface_alloc(&entry->own, width, height, 0);
  entry->surface = &entry->own;
  // A variant-0 surface follows the default screen's colour mode, like the screen's own pages.
  entry->own.screen_colours = variant == 0 ? 1 : 0;
  // A plain window starts with nothing pending, so the first sync carries over only what is drawn
  // later.
  if (kind == kDosBitmapKindWindow && provider == 0) dos_surface_take_dirty(&entry->own);
  // These marks are compared with the surface's generation later: drawn_generation tells show_top
  // whether anything was drawn since, synced_generation tells sync_top whether the page is behind.
  entry->drawn_generation = entry->synced_generation = entry->own.generation;
  ++c->in_use;
  return entry;
}

// Looks for an existing entry, then asks the providers in slot order, then falls back to a plain
// entry. The create argument matters only for plain bitmaps; claimed entries and followed dialogs
// are made without it.
DosBitmapEntry* dos_bitmap_get(DosEngine* e, uint8_t kind, uint16_t handle, uint32_t variant, int32_t create) {
  // Variants above 7 have no mask bit: nobody is asked and nothing is made.
  if (variant >= kVariants) return nullptr;
  if (DosBitmapEntry* found = dos_bitmap_find(e, kind, handle, variant)) return found;
  DosBitmapCache* c = cache(e);
  if (c->resetting) return nullptr;
  int32_t host_w = 0, host_h = 0;
  // An unknown size does not stop the search: providers are asked with 0 x 0 and may claim with a
  // size of their own. Only the plain entries below need a known size.
  const int32_t known = host_size(c, kind, handle, &host_w, &host_h);
  for (int32_t i = 0; i < kDosBitmapProviders; ++i) {
    const DosBitmapProvider* p = &c->providers[i];
    // The shift binds before the mask. A provider registered with an empty description has mask 0
    // and is passed over here.
    if (!p->in_use || p->closing || !(p->desc.variant_mask >> variant & 1) || !p->desc.claim) continue;
    DosBitmapClaim claim{};
    void* data = nullptr;
    const int32_t answer = p->desc.claim(kind, handle, host_w, host_h, variant, &claim, &data, p->data);
    if (answer < 0) return nullptr;
    if (answer == 0) continue;
    // The provider number is the slot plus one, since 0 stands for a plain entry.
    DosBitmapEntry* entry = dos_bitmap_create(e, kind, handle, variant, claim.units, claim.width, claim.height,
                                              host_w, host_h, static_cast<uint8_t>(i + 1), data);
    // The claim's size is in DOS pixels, so a 320 x 200 claim gets a 640 x 400 surface with scale
    // 2. The colour mode is carried across the re-allocation, and the generation marks are taken
    // again because they belonged to the surface just freed.
    if (entry && claim.surface_scale == 2 && claim.units == 1) {
      const uint8_t colours = entry->own.screen_colours;
      dos_surface_free(&entry->own);
      dos_surface_alloc(&entry->own, 2 * claim.width, 2 * claim.height, 0);
      entry->own.scale = 2;
      entry->own.screen_colours = colours;
      entry->drawn_generation = entry->synced_generation = entry->own.generation;
    }
    return entry;
  }
  if (variant != 0 || !known) return nullptr;
  if (kind == kDosBitmapKindWindow) {
    if (!dos_is_followed_dialog(table_at(c->dialog_template, handle))) return nullptr;
    DosBitmapEntry* entry = dos_bitmap_create(e, kind, handle, 0, 1, dos_size_to_dos(host_w), dos_size_to_dos(host_h),
                                              host_w, host_h, 0, nullptr);
    // dos_bitmaps_set_top remembers its window even when that has no entry yet, so an entry made
    // afterwards has to be shown from here.
    if (entry && handle == c->top_handle && !c->top_entry) dos_bitmaps_show_top(e, entry);
    return entry;
  }
  if (kind == kDosBitmapKindBitmap && create)
    return dos_bitmap_create(e, kind, handle, 0, 1, dos_size_to_dos(host_w), dos_size_to_dos(host_h), host_w, host_h,
                             0, nullptr);
  return nullptr;
}

// Accepts null and entries already freed, so the result of dos_bitmap_find can be passed straight
// in. The pointer must lie in the cache's own array, as the slot is worked out from it.
void dos_bitmap_free(DosEngine* e, DosBitmapEntry* entry) {
  DosBitmapCache* c = cache(e);
  if (!entry || !entry->in_use) return;
  const int32_t slot = static_cast<int32_t>(entry - c->entries);
  // Unfindable before the callback, still in use so that nothing takes its slot: a callback that
  // asks for the same key gets a new entry, one that frees this entry again finds it gone.
  if (c->keys[slot] == 0) return;
  c->keys[slot] = 0;
  // The callback runs while the entry's surface and data still exist; both are gone after it.
  if (const DosBitmapProvider* p = dos_bitmap_provider(e, entry)) {
    if (p->desc.released) p->desc.released(entry, p->data);
  }
  // A shown entry is dropped without dos_bitmaps_hide_top, so its pixels stay on the front page.
  if (c->top_entry == entry) c->top_entry = nullptr;
  dos_surface_free(&entry->own);
  // Clearing in_use is what opens the slot again, hence it comes after the callback and the
  // surface release.
  std::memset(entry, 0, sizeof *entry);
  --c->in_use;
}

void dos_bitmap_resize(DosEngine* e, DosBitmapEntry* entry, int32_t host_width, int32_t host_height) {
  DosBitmapCache* c = cache(e);
  const bool was_shown = c->top_entry == entry;
  // Hiding first points entry->surface back at the entry's own surface. Without it, resizing a
  // full-screen entry would resize the front page itself.
  if (was_shown) dos_bitmaps_hide_top(e);
  int32_t w = 0, h = 0;
  dos_bitmap_dos_size(entry->units, host_width, host_height, &w, &h);
  // The new size is in DOS pixels; multiplying by the surface's scale keeps a double-size surface
  // double.
  const int32_t scale = dos_surface_scale(entry->surface);
  dos_surface_resize(entry->surface, w * scale, h * scale);
  entry->host_width = host_width;
  entry->host_height = host_height;
  // For a plain window the resize itself does not count as drawing. The show_top call below then
  // finds equal generations and leaves the page's pixels alone.
  if (entry->kind == kDosBitmapKindWindow && entry->provider == 0) {
    dos_surface_take_dirty(entry->surface);
    entry->drawn_generation = entry->synced_generation = entry->surface->generation;
  }
  if (was_shown) dos_bitmaps_show_top(e, entry);
  // Told last, so the provider finds the surface at its new size and can redraw it.
  if (const DosBitmapProvider* p = dos_bitmap_provider(e, entry)) {
    if (p->desc.resized) p->desc.resized(entry, host_width, host_height, p->data);
  }
}

void dos_bitmaps_drop_handle(DosEngine* e, uint8_t kind, uint16_t handle) {
  // Each variant is looked up afresh, because the released callback of the first may have changed
  // the slots. The overlays are told even when no entry existed.
  for (uint32_t v = 0; v < 2; ++v) dos_bitmap_free(e, dos_bitmap_find(e, kind, handle, v));
  dos_overlays_target_lost(e, kind, handle);
}

// Moves the entries and the bound overlays of one handle to another, keeping surfaces and provider
// data. Whatever already stood under the new handle gives way.
void dos_bitmaps_rekey(DosEngine* e, uint8_t kind, uint16_t old_handle, uint16_t new_handle) {
  if (old_handle == new_handle) return;
  DosBitmapCache* c = cache(e);
  // Must precede the overlay loop below, so that overlays already on the new handle are not mixed
  // up with those that move there.
  dos_overlays_target_lost(e, kind, new_handle);
  for (uint32_t v = 0; v < 2; ++v) {
    DosBitmapEntry* entry = dos_bitmap_find(e, kind, old_handle, v);
    // A released callback may free the entry being moved or make the new key again.
    for (int32_t guard = 0; entry && guard < kDosBitmapEntries; ++guard) {
      // The guard bounds the loop should a callback keep making the new key again.
      DosBitmapEntry* taken = dos_bitmap_find(e, kind, new_handle, v);
      if (!taken) break;
      dos_bitmap_free(e, taken);
      entry = dos_bitmap_find(e, kind, old_handle, v);
    }
    // If the new key is still taken, the entry stays under its old handle: with two equal keys
    // dos_bitmap_find would reach only the first.
    if (!entry || dos_bitmap_find(e, kind, new_handle, v)) continue;
    entry->handle = new_handle;
    // The key and entry->handle have to change together, since searches go by the key alone.
    c->keys[entry - c->entries] = dos_bitmap_key(kind, new_handle, v);
    int32_t w = 0, h = 0;
    // With no size known for the new handle the entry keeps its old one.
    if (host_size(c, kind, new_handle, &w, &h) && (w != entry->host_width || h != entry->host_height))
      dos_bitmap_resize(e, entry, w, h);
  }
  for (int32_t i = 0; i < c->overlay_count; ++i) {
    DosOverlayCall* call = &c->overlays[i].call;
    if (call->bound && call->kind == kind && call->handle == old_handle && !call->target_lost) {
      call->handle = new_handle;
      c->overlays[i].summary.handle = static_cast<int16_t>(new_handle);
    }
  }
}

// These four accept a null entry, so a failed lookup needs no test before them.
void* dos_bitmap_data(DosEngine*, const DosBitmapEntry* entry) { return entry ? entry->provider_data : nullptr; }
uint32_t dos_bitmap_variant(DosEngine*, const DosBitmapEntry* entry) { return entry ? entry->variant : 0; }
// The surface can change: it is the front page while the entry is shown full-screen and its own
// surface otherwise. Ask again after a show, hide or resize.
DosSurface* dos_bitmap_surface(DosEngine*, const DosBitmapEntry* entry) { return entry ? entry->surface : nullptr; }
int32_t dos_bitmap_units(const DosBitmapEntry* entry) { return entry ? entry->units : 0; }

DosPort* dos_bitmap_port(DosPort* port, DosBitmapEntry* entry) {
  // The entry must not be null here, unlike in the accessors above.
  dos_port_init(port, entry->surface, entry->port_scale);
  return port;
}

// ---- providers

const DosBitmapProvider* dos_bitmap_provider(DosEngine* e, const DosBitmapEntry* entry) {
  if (!entry || entry->provider < 1 || entry->provider > kDosBitmapProviders) return nullptr;
  const DosBitmapProvider* p = &cache(e)->providers[entry->provider - 1];
  return p->in_use ? p : nullptr;
}

int32_t dos_bitmaps_provider_slot(DosEngine* e, const char* name, int32_t make) {
  DosBitmapCache* c = cache(e);
  // All slots are searched for the name before a free one is taken; otherwise a name could be
  // registered twice when an earlier slot has been vacated.
  for (int32_t i = 0; i < kDosBitmapProviders; ++i)
    if (c->providers[i].in_use && same_name(c->providers[i].name, name)) return i;
  if (!make) return -1;
  for (int32_t i = 0; i < kDosBitmapProviders; ++i) {
    DosBitmapProvider* p = &c->providers[i];
    if (p->in_use) continue;
    std::memset(p, 0, sizeof *p);
    p->in_use = 1;
    // At most 15 characters are copied into a 16-byte field that was just cleared, so the name
    // stays terminated. Longer names that agree in those 15 share one slot.
    std::strncpy(p->name, name, kDosBitmapNameChars);
    return i;
  }
  return -1;
}

// Adding a name that exists replaces its description and data in place. Entries it has already
// claimed keep their slot number and go to the new callbacks from then on. A null description
// leaves a provider that claims nothing.
int32_t dos_bitmaps_add_provider(DosEngine* e, const char* name, const DosBitmapProviderDesc* desc, void* data) {
  const int32_t slot = dos_bitmaps_provider_slot(e, name, 1);
  if (slot < 0) {
    dos_data_count(kNoteMacroFull);
    return -1;
  }
  DosBitmapProvider* p = &cache(e)->providers[slot];
  p->desc = desc ? *desc : DosBitmapProviderDesc{};
  p->data = data;
  return 0;
}

int32_t dos_bitmaps_remove_provider(DosEngine* e, const char* name) {
  const int32_t slot = dos_bitmaps_provider_slot(e, name, 0);
  if (slot < 0) return -1;
  DosBitmapCache* c = cache(e);
  DosBitmapProvider* p = &c->providers[slot];
  // A released callback below may ask for the same removal again; it gets success at once and the
  // outer call finishes the work.
  if (p->closing) return 0;
  p->closing = 1;
  dos_overlays_drop_all(e);
  // The slot stays registered until its entries are gone, because dos_bitmap_free finds the
  // released callback through it. An entry left over would pass to whichever provider took the
  // slot next. A key of 0 means the entry is already being freed further up the call chain.
  for (int32_t i = 0; i < kDosBitmapEntries; ++i)
    if (c->entries[i].in_use && c->keys[i] != 0 && c->entries[i].provider == slot + 1) dos_bitmap_free(e, &c->entries[i]);
  dos_overlays_remove_provider_rules(e, static_cast<uint8_t>(slot + 1));
  std::memset(p, 0, sizeof *p);
  return 0;
}

// ---- the top replica window

void dos_bitmaps_show_top(DosEngine* e, DosBitmapEntry* entry) {
  DosBitmapCache* c = cache(e);
  DosSurface* page = front_page(e);
  int32_t x = 0, y = 0;
  // An entry of exactly the page's size is drawn straight on the page at 0, 0; its window position
  // does not matter.
  if (entry->own.width == 320 && entry->own.height == 200) {
    entry->full_screen = 1;
  } else {
    entry->full_screen = 0;
    W16WindowInfo win{}, desk{};
    if (core_window_info(entry->handle, &win) && core_window_info(core_desktop_window(), &desk)) {
      const W16Rect& d = desk.window_rect;
      // The window's position is taken relative to a 512 x 320 area centred on the desktop, which
      // scales by 10/16 to 320 x 200. On a 640 x 480 desktop at 0, 0 a window at 96, 100 lies at
      // 32, 20 in that area and at DOS 20, 13. If either window cannot be read, the position stays
      // 0, 0.
      const int32_t hx = win.window_rect.left - ((d.right - d.left) - 512) / 2 - d.left;
      const int32_t hy = win.window_rect.top - ((d.bottom - d.top) - 320) / 2 - d.top;
      x = floor_div(10 * hx + 9, 16);
      y = floor_div(10 * hy + 9, 16);
    }
  }
  entry->x = x;
  entry->y = y;
  // Reaching past the page is only counted; the window is shown all the same.
  if (x < 0 || y < 0 || x + entry->own.width > page->width || y + entry->own.height > page->height)
    dos_data_count(kNoteOffPage);
  // An entry not drawn into since it was made, resized or last hidden is not copied, so what the
  // page holds there stays.
  if (entry->own.generation != entry->drawn_generation)
    dos_surface_copy_rect(page, x, y, &entry->own, 0, 0, entry->own.width, entry->own.height);
  // The page is now up to date, so sync_top has only later drawing to bring over.
  dos_surface_take_dirty(&entry->own);
  entry->synced_generation = entry->own.generation;
  entry->surface = entry->full_screen ? page : &entry->own;
  entry->shown = 1;
  c->top_entry = entry;
}

void dos_bitmaps_sync_top(DosEngine* e) {
  DosBitmapEntry* entry = cache(e)->top_entry;
  // A full-screen entry has nothing to bring over, as its drawing goes to the page directly.
  if (!entry || entry->full_screen || entry->own.generation == entry->synced_generation) return;
  // The dirty rectangle is in the entry's own coordinates and is moved by x, y for the page. At
  // 20, 13 a change starting at 5, 5 lands at 25, 18.
  const Rect r = dos_surface_take_dirty(&entry->own);
  if (!host_rect_empty(&r))
    dos_surface_copy_rect(front_page(e), entry->x + r.x0, entry->y + r.y0, &entry->own, r.x0, r.y0, r.x1, r.y1);
  entry->synced_generation = entry->own.generation;
}

void dos_bitmaps_hide_top(DosEngine* e) {
  DosBitmapCache* c = cache(e);
  DosBitmapEntry* entry = c->top_entry;
  if (!entry) return;
  // Pending drawing must reach the page first, or the copy back would overwrite it with older
  // pixels. That copy is shifted by the negated position: with the window at 20, 13, page pixel
  // 20, 13 lands at 0, 0.
  dos_bitmaps_sync_top(e);
  // The entry keeps what the screen shows over the window, also what was drawn on the page itself.
  dos_surface_copy_rect(&entry->own, -entry->x, -entry->y, front_page(e), 0, 0, 320, 200);
  // The copy back is not new drawing. Taking its dirty area and generation here keeps the next
  // show_top from treating it as such.
  dos_surface_take_dirty(&entry->own);
  entry->surface = &entry->own;
  entry->drawn_generation = entry->synced_generation = entry->own.generation;
  entry->shown = 0;
  entry->full_screen = 0;
  c->top_entry = nullptr;
}

void dos_bitmaps_set_top(DosEngine* e, uint16_t window) {
  DosBitmapCache* c = cache(e);
  // The old window is hidden while its entry is still top_entry, then the new handle is stored,
  // whether or not it has an entry.
  if (window != c->top_handle) {
    dos_bitmaps_hide_top(e);
    c->top_handle = window;
  }
  // Tried on each call as long as nothing is shown, so an entry that appears later for the same
  // window is picked up.
  if (!c->top_entry && window != 0) {
    DosBitmapEntry* entry = dos_bitmap_find(e, kDosBitmapKindWindow, window, 0);
    // Only plain variant-0 window entries are shown; one claimed by a provider never becomes the
    // top entry here.
    if (entry && entry->in_use && entry->kind == kDosBitmapKindWindow && entry->variant == 0 &&
        entry->provider == 0 && entry->units == 1)
      dos_bitmaps_show_top(e, entry);
  }
  dos_bitmaps_sync_top(e);
}

// ---- the engine's entries

void dos_bitmaps_reset(DosEngine* e) {
  DosBitmapCache* c = cache(e);
  // Set before the first free, so callbacks that ask for an entry get null until the loop has
  // finished.
  c->resetting = 1;
  c->top_entry = nullptr;  // forgotten: nothing is drawn back to the front screen
  for (int32_t i = 0; i < kDosBitmapEntries; ++i)
    if (c->entries[i].in_use) dos_bitmap_free(e, &c->entries[i]);
  c->resetting = 0;
  // Registered providers and their rules survive a reset; the overlays, open calls, conversions
  // and handle tables do not.
  c->overlay_count = 0;
  c->call_count = 0;
  c->serial = 0;
  c->top_handle = 0;
  c->top_entry = nullptr;
  c->unexplained[0] = c->unexplained[1] = 0;
  c->deferred_total = 0;
  c->conversion_count = 0;
  // A reset may be the cache's first use, and the clearing below needs the tables to exist.
  make_tables(c);
  const size_t bytes = static_cast<size_t>(kHandles) * sizeof(uint16_t);
  std::memset(c->bitmap_width, 0, bytes);
  std::memset(c->bitmap_height, 0, bytes);
  std::memset(c->dialog_template, 0, bytes);
  dos_overlays_recheck_rules(e);
}

void dos_bitmaps_free(DosEngine* e) {
  DosBitmapCache* c = cache(e);
  c->resetting = 1;
  for (int32_t i = 0; i < kDosBitmapEntries; ++i)
    if (c->entries[i].in_use) dos_bitmap_free(e, &c->entries[i]);
  if (c->bitmap_width) host_free(c->bitmap_width);
  if (c->bitmap_height) host_free(c->bitmap_height);
  if (c->dialog_template) host_free(c->dialog_template);
  if (c->probe_index) host_free(c->probe_index);
  // Unlike a reset this also forgets the providers and rules, and it clears the resetting flag set
  // above.
  std::memset(c, 0, sizeof *c);
}

void dos_bitmaps_message(DosEngine* e, const WindowEvent* ev) {
  DosBitmapCache* c = cache(e);
  make_tables(c);
  const uint16_t h = ev->handle;
  switch (ev->kind) {
    case kWinEvCreated:
      // A handle can come back for a new window, so whatever is left from its previous owner goes.
      // The template is cleared first, so a callback asking for this window during the drop is not
      // given a plain entry for the old dialog.
      c->dialog_template[h] = 0;
      dos_bitmaps_drop_handle(e, kDosBitmapKindWindow, h);
      break;
    case kWinEvDialogCreated:
      // Has to follow the created event for the same handle, which clears this cell. Without it
      // dos_bitmap_get makes no plain entry for the window.
      c->dialog_template[h] = ev->create.template_id;
      break;
    case kWinEvDestroyed:
      dos_bitmaps_drop_handle(e, kDosBitmapKindWindow, h);
      c->dialog_template[h] = 0;
      // Otherwise a later window with the same handle would count as the top window before
      // dos_bitmaps_set_top names it.
      if (c->top_handle == h) c->top_handle = 0;
      break;
    case kWinEvMoved:
      // A move without a size change alters nothing here: the position is worked out only when the
      // entry is shown.
      if (!ev->move.sized) break;
      for (uint32_t v = 0; v < 2; ++v) {
        DosBitmapEntry* entry = dos_bitmap_find(e, kDosBitmapKindWindow, h, v);
        int32_t w = 0, ht = 0;
        if (entry && host_size(c, kDosBitmapKindWindow, h, &w, &ht) &&
            (w != entry->host_width || ht != entry->host_height))
          dos_bitmap_resize(e, entry, w, ht);
      }
      break;
    case kCoreEventDraw:
      dos_bitmaps_draw_event(e, ev);
      break;
    case kCoreEventBitmap: {
      const uint16_t b = ev->bitmap.bitmap;
      if (ev->bitmap.action == kCoreBitmapCreated) {
        dos_bitmaps_drop_handle(e, kDosBitmapKindBitmap, b);
        // The sizes are read as signed 16-bit values, and those below 1 are stored as 0, meaning
        // unknown: 0xFFFF is -1 and becomes 0.
        const int16_t w = static_cast<int16_t>(ev->bitmap.width), ht = static_cast<int16_t>(ev->bitmap.height);
        c->bitmap_width[b] = static_cast<uint16_t>(w < 1 ? 0 : w);
        c->bitmap_height[b] = static_cast<uint16_t>(ht < 1 ? 0 : ht);
      } else if (ev->bitmap.action == kCoreBitmapDeleted) {
        // While a port conversion is open, the deleted bitmap may be the one its port held at
        // entry. If the port's DC now holds another bitmap, the deletion is a replacement, and the
        // entries move to the new handle instead of being dropped.
        DosBitmapConversion* top = c->conversion_count > 0 ? &c->conversions[c->conversion_count - 1] : nullptr;
        CoreDcInfo dc{};
        if (top && b != 0 && top->bitmap == b && top->dc != 0 && core_dc_info(top->dc, &dc) && dc.bitmap != 0 &&
            dc.bitmap != b) {
          // Cleared so that a second deletion of the same handle during this conversion counts as
          // a plain one.
          top->bitmap = 0;
          dos_bitmaps_rekey(e, kDosBitmapKindBitmap, b, dc.bitmap);
        } else {
          dos_bitmaps_drop_handle(e, kDosBitmapKindBitmap, b);
        }
        // The old handle's size goes in both cases; after a move the entry's size came from the
        // new handle's cells.
        c->bitmap_width[b] = 0;
        c->bitmap_height[b] = 0;
      } else {
        dos_bitmaps_bits_event(e, ev);
      }
      break;
    }
    default:
      break;
  }
  dos_bitmaps_sync_top(e);
}

void dos_bitmaps_call(DosEngine* e, const CallEvent* ev) {
  DosBitmapCache* c = cache(e);
  if (ev->hook == kHookGR_PortDataToBitmap) {
    // Phase 1 is the call's entry and phase 2 its exit. The records in between form a stack that
    // the bitmap deletion above consults.
    if (ev->phase == 1) {
      if (c->conversion_count >= kDosBitmapConversions) {
        dos_data_count(kNoteBracketDeep);
      } else {
        // The record is pushed even if the port cannot be read, so that the exit finds its match.
        // Its dc and bitmap then stay 0, which the deletion test takes as nothing to follow.
        DosBitmapConversion* r = &c->conversions[c->conversion_count++];
        *r = DosBitmapConversion{ev->return_address, 0, 0};
        uint8_t far_port[4] = {};
        if (core_read_block(ev->args, far_port, 4) == 4) {
          // The pointer is stored low byte first with the segment in the upper half: bytes 10 00
          // 34 12 give 0x12340010. Adding an offset wraps within the segment, so 24 past
          // 0x1234FFF0 is 0x12340008.
          const uint32_t port = static_cast<uint32_t>(far_port[0] | far_port[1] << 8 | far_port[2] << 16 |
                                                      static_cast<uint32_t>(far_port[3]) << 24);
          // The port's words lie in its own segment.
          auto at = [port](uint32_t offset) { return (port & 0xFFFF0000u) | ((port + offset) & 0xFFFFu); };
          uint8_t dc[2] = {}, bitmap[2] = {};
          // Both words must be readable; with only one of them the record stays empty.
          if (core_read_block(at(24), dc, 2) == 2 && core_read_block(at(26), bitmap, 2) == 2) {
            r->dc = static_cast<uint16_t>(dc[0] | dc[1] << 8);
            r->bitmap = static_cast<uint16_t>(bitmap[0] | bitmap[1] << 8);
          }
        }
      }
    } else if (ev->phase == 2) {
      // Searches from the innermost record outwards and drops the match with everything above it,
      // which clears records whose exit never came. With three open and a match at index 1, one
      // remains. An exit without a match changes nothing.
      for (int32_t i = c->conversion_count - 1; i >= 0; --i) {
        if (c->conversions[i].return_address != ev->return_address) continue;
        c->conversion_count = i;
        break;
      }
    }
  }
  // The overlays see each call, not just the hook above, and drawing they cause in the top window
  // reaches the page through the sync that follows.
  dos_overlays_call(e, ev);
  dos_bitmaps_sync_top(e);
}
