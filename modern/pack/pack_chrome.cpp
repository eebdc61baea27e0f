// Chrome pixels from the pack. Each chrome tag names its element and the pixel's place inside it,
// so the element's origin on the screen is known at once; its extent is measured on the tag map
// from its first visible pixel (a part covered by another window still stretches the image over
// what shows) and kept per compose thread until the tag map changes.
#include "modern/pack/pack_chrome.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "host/host_api.h"
#include "modern/compose/compose_anim.h"
#include "modern/compose/compose_lookup.h"
#include "modern/compose/compose_query.h"
#include "modern/pack/pack_cursors.h"
#include "modern/pack/pack_reader.h"
#include "w16/gdi/w16_tags.h"

namespace {

// The element field of a tag is six bits wide and can hold 0 to 63, so values 46 to 63 name no
// element and pack_chrome_pixel turns them away before it indexes the table.
constexpr int32_t kChromeElements = 46, kChromeIconElement = 29;
// Must stay 2 to the power 12: pchrome_slot takes the top 12 bits of a 32-bit hash as the index,
// so a change here needs a matching change to its shift.
constexpr uint32_t kChromeExtentSlots = 4096;

// entry and icon hold indices into the pack's chrome and exe_icons arrays, -1 for none. They are
// plain integers, published by the release store to resolved_for once they are filled, so a reader
// loads that pointer with acquire before it looks at them.
struct ChromeTable {
  int32_t entry[kChromeElements];
  int32_t icon;
  std::atomic<const PackState*> resolved_for{nullptr};
  std::mutex resolving;
};
ChromeTable pchrome_table;

// One remembered measurement in a direct-mapped cache: a different element that hashes to the same
// slot overwrites it. The origin and element are kept beside the key because two elements may
// share a key.
struct ChromeExtentSlot {
  uint32_t key;
  int32_t x0, y0, width, height, element;
};

// One per compose thread: band workers measure without sharing.
struct ChromeExtentCache {
  ChromeExtentSlot* slots = nullptr;
  uint32_t generation = 0;
  ~ChromeExtentCache() { host_free(slots); }
};
thread_local ChromeExtentCache pchrome_extents;

// Runs with the resolving mutex held. An element without a name, or whose name no chrome entry
// carries, stays at -1.
void pchrome_fill(const PackState* pack) {
  for (int32_t n = 0; n < kChromeElements; ++n) {
    int32_t& taken = pchrome_table.entry[n];
    taken = -1;
    const char* name = w16_chrome_element_name(static_cast<uint32_t>(n));
    if (name == nullptr) continue;
    for (int32_t i = 0; i < pack->chrome_count; ++i) {
      if (std::strcmp(pack->chrome[i].element, name) != 0) continue;
      // The >= lets a later entry replace an equal one: priorities 5, 9, 9 at indices 0, 1, 2 take
      // 0, then 1, then 2.
      if (taken < 0 || pack->chrome[i].look.priority >= pack->chrome[taken].look.priority) taken = i;
    }
  }
  pchrome_table.icon = -1;
  // Stops at the first match, so for icons the manifest order decides, not the priority.
  for (int32_t i = 0; i < pack->exe_count && pchrome_table.icon < 0; ++i) {
    const char* name = pack->exe_icons[i].name;
    if (std::strncmp(name, "qor.exe/ICON/", 13) == 0 || std::strncmp(name, "qor.exe/GROUP_ICON/", 19) == 0)
      pchrome_table.icon = i;
  }
}

// The usual case costs one atomic load and no lock; a different pack pointer makes the table
// resolve again.
void pchrome_ensure(const PackState* pack) {
  if (pchrome_table.resolved_for.load(std::memory_order_acquire) == pack) return;
  pack_chrome_resolve(pack);
}

uint32_t pchrome_element(uint32_t tag) { return tag >> 23 & 0x3Fu; }

// The tag the element shows at (column, row) when its origin is (x0, y0).
bool pchrome_at_own_place(uint32_t tag, int32_t element, int32_t x0, int32_t y0, int32_t column, int32_t row) {
  // Left of or above the origin the differences below would be negative and wrap to huge unsigned
  // values, so those points are refused first.
  if (w16_tag_kind(tag) != kW16TagKindChrome || column < x0 || row < y0) return false;
  return tag == w16_chrome_tag_value(static_cast<uint32_t>(element), static_cast<uint32_t>(column - x0),
                                     static_cast<uint32_t>(row - y0));
}

// Returns the one slot the key may live in, which can hold another element's data, so the caller
// compares the contents. Null means there is no cache memory, and the caller then measures without
// it.
ChromeExtentSlot* pchrome_slot(uint32_t key) {
  ChromeExtentCache& c = pchrome_extents;
  const uint32_t generation = compose_mirror_update_count();
  if (c.slots == nullptr) {
    c.slots = static_cast<ChromeExtentSlot*>(host_calloc(uint64_t{kChromeExtentSlots} * sizeof(ChromeExtentSlot)));
    c.generation = generation;
  } else if (c.generation != generation) {
    // A changed update count means the tag map may show something else, so the thread's
    // measurements are dropped together.
    std::memset(c.slots, 0, uint64_t{kChromeExtentSlots} * sizeof(ChromeExtentSlot));
    c.generation = generation;
  }
  // The top 12 bits of the product give 0 to 4095; key 1, for example, lands in slot 2531.
  return c.slots != nullptr ? &c.slots[(key * 0x9E3779B1u) >> 20] : nullptr;
}

}  // namespace

void pack_chrome_resolve(const PackState* pack) {
  std::lock_guard<std::mutex> hold(pchrome_table.resolving);
  if (pack == nullptr) {
    // The table keeps its old contents, but the null pointer makes the two entry getters answer -1
    // and the next pack_chrome_pixel resolve again.
    pchrome_table.resolved_for.store(nullptr, std::memory_order_release);
    return;
  }
  pchrome_fill(pack);
  pchrome_table.resolved_for.store(pack, std::memory_order_release);
}

// Does not resolve by itself: it answers -1 until pack_chrome_resolve or a drawn chrome pixel has
// filled the table.
int32_t pack_chrome_entry(int32_t element) {
  if (pchrome_table.resolved_for.load(std::memory_order_acquire) == nullptr) return -1;
  return element >= 0 && element < kChromeElements ? pchrome_table.entry[element] : -1;
}

int32_t pack_chrome_icon_entry() {
  return pchrome_table.resolved_for.load(std::memory_order_acquire) != nullptr ? pchrome_table.icon : -1;
}

int32_t pack_chrome_first_pixel(int32_t element, int32_t x0, int32_t y0, int32_t* x, int32_t* y) {
  int32_t width = 0, height = 0;
  compose_tag_map_size(&width, &height);
  // The origin can lie off the screen's top or left edge, so the scan starts at 0 there. For
  // origin (10, 5) and point (14, 7) it covers rows 5 and 6 from column 10 to the map's right
  // edge, then columns 10 to 13 of row 7.
  for (int32_t row = std::max(y0, 0); row <= *y && row < height; ++row) {
    const int32_t end = row == *y ? std::min(*x, width) : width;
    for (int32_t column = std::max(x0, 0); column < end; ++column)
      if (pchrome_at_own_place(compose_tag_at(column, row), element, x0, y0, column, row)) {
        *x = column;
        *y = row;
        return 1;
      }
  }
  return 0;
}

int32_t pack_chrome_extend(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t element, int32_t x0, int32_t y0) {
  int32_t width = 0, height = 0;
  compose_tag_map_size(&width, &height);
  int32_t last = dx != 0 ? x : y;
  // The caller passes 1 for one of dx and dy and 0 for the other, so the walk follows a single row
  // or column until the map's edge.
  for (int32_t cx = x + dx, cy = y + dy; cx >= 0 && cy >= 0 && cx < width && cy < height; cx += dx, cy += dy) {
    const uint32_t t = compose_tag_at(cx, cy);
    if (w16_tag_kind(t) == kW16TagKindGlyph) continue;  // text over the element
    if (!pchrome_at_own_place(t, element, x0, y0, cx, cy)) break;
    last = dx != 0 ? cx : cy;
  }
  return last;
}

ChromeExtent pack_chrome_measure(uint32_t tag, int32_t x, int32_t y) {
  const auto element = static_cast<int32_t>(pchrome_element(tag));
  // The tag holds the row in bits 0 to 10 and the column in bits 11 to 22. A pixel at (120, 45)
  // tagged column 20, row 5 puts the origin at (100, 40).
  const int32_t x0 = x - static_cast<int32_t>(tag >> 11 & 0xFFFu), y0 = y - static_cast<int32_t>(tag & 0x7FFu);
  // The added 1 keeps a zeroed slot from matching: element 0 at origin (0, 0) gets key 1, while an
  // empty slot has key 0.
  const uint32_t key = ((static_cast<uint32_t>(y0) * 19349663u) ^ (static_cast<uint32_t>(x0) * 73856093u) ^
                        (static_cast<uint32_t>(element) << 24)) +
                       1u;
  ChromeExtentSlot* slot = pchrome_slot(key);
  if (slot != nullptr && slot->key == key && slot->x0 == x0 && slot->y0 == y0 && slot->element == element)
    return ChromeExtent{x0, y0, slot->width, slot->height};
  int32_t fx = x, fy = y;
  // The result can be ignored: when no earlier pixel shows the element, fx and fy still hold the
  // pixel asked about.
  pack_chrome_first_pixel(element, x0, y0, &fx, &fy);
  // Extents count from the origin, not from the first visible pixel, so a covered left or top part
  // is included. With the origin at 100 and the last visible column at 179 the width is 80.
  const ChromeExtent e{x0, y0, pack_chrome_extend(fx, fy, 1, 0, element, x0, y0) - x0 + 1,
                       pack_chrome_extend(fx, fy, 0, 1, element, x0, y0) - y0 + 1};
  if (slot != nullptr) *slot = ChromeExtentSlot{key, x0, y0, e.width, e.height, element};
  return e;
}

uint32_t pack_chrome_pixel(const PackState* pack, uint32_t tag, int32_t x, int32_t y, uint32_t sub_x, uint32_t sub_y,
                           double footprint_x, double footprint_y, int32_t out_x, int32_t out_y, int32_t* drawn,
                           int32_t* blend) {
  // Cleared before the first return, so each early exit reports that nothing was drawn.
  if (drawn != nullptr) *drawn = 0;
  if (blend != nullptr) *blend = 0;
  if (pack == nullptr) return 0;
  pchrome_ensure(pack);
  const auto element = static_cast<int32_t>(pchrome_element(tag));
  if (element >= kChromeElements) return 0;
  const PackLook* look = nullptr;
  int32_t slice[4] = {0, 0, 0, 0};
  // Without a program icon the icon element falls back to its ordinary chrome entry. With one, the
  // insets stay 0 and the whole icon is stretched.
  if (element == kChromeIconElement && pchrome_table.icon >= 0) {
    look = &pack->exe_icons[pchrome_table.icon].look;
  } else {
    const int32_t e = pchrome_table.entry[element];
    if (e < 0) return 0;
    look = &pack->chrome[e].look;
    std::memcpy(slice, pack->chrome[e].slice, sizeof slice);
  }
  // Read once, so the frame shown and the next change time worked out below belong to the same
  // moment.
  const int64_t clock = compose_anim_time_ms();
  const int32_t image = pack_frame_image(&look->frames, look->file, clock, 0);
  PackImage im{};
  if (image < 0 || pack_image(image, &im) != 0 || im.pixels == nullptr || im.width <= 0 || im.height <= 0) return 0;
  const ChromeExtent ext = pack_chrome_measure(tag, x, y);
  // Scales are image pixels per game pixel: an image 64 high over an element 32 high gives 2.
  const double sv = look->scale_y > 0 ? look->scale_y : static_cast<double>(im.height) / ext.height;
  // With side insets the horizontal scale follows the vertical one, so the end pieces keep their
  // proportions and the middle takes up the remaining length. At scale 2 an inset of 8 image
  // pixels covers 4 game pixels.
  const double sh = look->scale_x > 0                   ? look->scale_x
                    : slice[0] + slice[2] <= 0          ? static_cast<double>(im.width) / ext.width
                                                        : sv;
  const double px = x - ext.x0 + sub_x / 65536.0, py = y - ext.y0 + sub_y / 65536.0;
  if (look->frames.count > 1) {
    // A negative time means no coming change; it is tested before the cast, which would turn it
    // into a huge unsigned time.
    const int64_t next = compose_anim_next_change_ref(&look->frames, clock);
    if (next >= 0) compose_draw_append_ref(out_x, out_y, static_cast<uint64_t>(next));
  }
  const double sx = pack_nine_slice(px, ext.width, sh, slice[0], slice[2], im.width);
  const double sy = pack_nine_slice(py, ext.height, sv, slice[1], slice[3], im.height);
  const uint32_t colour =
      compose_sample_text_reduced(image, im.width, im.height, im.pixels, sx, sy, sh * footprint_x, sv * footprint_y);
  if (drawn != nullptr) *drawn = 1;
  if (blend != nullptr) *blend = look->blend;
  return colour;
}

void pack_chrome_forget() {
  pack_chrome_resolve(nullptr);
  host_free(pchrome_extents.slots);
  // Cleared so that the next pchrome_slot call on this thread allocates anew instead of using
  // freed memory.
  pchrome_extents.slots = nullptr;
}
