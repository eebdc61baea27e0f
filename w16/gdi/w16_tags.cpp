// Chrome tags of global blocks, and the tag writes of drawing targets. Block records live in a
// table beside the descriptor table and carry the allocation serial of their block, so a
// selector freed and handed out again never shows the old block's tags.
#include "w16/gdi/w16_tags.h"

#include <cstring>

#include "host/host_api.h"
#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "w16/gdi/w16_bitmap.h"
#include "w16/w16_routines.h"
#include "w16/gdi/w16_screen.h"

namespace {
// A block tile covers 64 KiB, so masking a linear offset with kTile - 1 gives the 16-bit offset
// and the rest gives the tile base. Linear 0x20010 is offset 0x10 in the third tile.
constexpr uint32_t kTile = 0x10000u;

// One record per descriptor index; exists only while tagging is on.
W16TagBlock* g_table = nullptr;
// Set after the table has been allocated and cleared before it is freed, so a lookup that finds
// this nonzero goes on to index g_table.
int32_t g_on = 0;

// The position in the list is the element number stored in a tag, so a name inserted in the middle
// renumbers those after it.
constexpr const char* kElementNames[kW16ChromeElementCount] = {
    nullptr,
    "desktop",
    "frame.active",
    "frame.inactive",
    "caption.active",
    "caption.inactive",
    "sysbox",
    "sysbox.open",
    "minbox",
    "minbox.pressed",
    "maxbox",
    "maxbox.pressed",
    "restorebox",
    "restorebox.pressed",
    "menubar",
    "menubar.hilite",
    "vscroll.track",
    "vscroll.up",
    "vscroll.up.pressed",
    "vscroll.down",
    "vscroll.down.pressed",
    "vscroll.thumb",
    "hscroll.track",
    "hscroll.left",
    "hscroll.left.pressed",
    "hscroll.right",
    "hscroll.right.pressed",
    "hscroll.thumb",
    "sizebox",
    "icon",
    "icontitle.active",
    "icontitle.inactive",
    "popup",
    "popup.item",
    "popup.item.hilite",
    "popup.separator",
    "popup.shadow",
    "button.push",
    "button.push.pressed",
    "button.default",
    "button.default.pressed",
    "edit.frame",
    "checkbox",
    "radio",
    "listbox.hilite",
    "listbox.focus",
};
// The array takes its length from kW16ChromeElementCount, so this pins that constant at 46. A name
// left off the end would not fail here; its slot would be a null pointer.
static_assert(sizeof(kElementNames) / sizeof(kElementNames[0]) == 46);

// The count is widened to 64 bits before the multiplication so the byte size cannot wrap. Zeroed
// memory makes a fresh plane read as untagged.
uint32_t* make_plane(uint32_t entries) {
  return static_cast<uint32_t*>(host_calloc(static_cast<uint64_t>(entries) * sizeof(uint32_t)));
}

// Serial 0 marks a record that describes no allocation; w16_chrome_tags_of_block then fills in the
// serial and entries again when asked to create.
void reset_record(W16TagBlock* r) {
  w16_free_tag_planes(r);
  r->entries = 0;
  r->alloc_serial = 0;
}

// Accepts a null plane because a plane that was not made already reads as 0, so clearing it needs
// no work. The caller must keep from + n within the plane.
void set_tags(uint32_t* plane, uint32_t from, uint32_t n, uint32_t tag) {
  if (plane == nullptr) return;
  for (uint32_t i = 0; i < n; ++i) plane[from + i] = tag;
}

// Plane p of a record as a pointer to its slot, so both planes share one code path.
uint32_t** plane_slot(W16TagBlock* r, int32_t p) { return p == 0 ? &r->plane0 : &r->plane1; }
uint32_t* make_plane_of(W16TagBlock* r, int32_t p) { return p == 0 ? w16_tag_plane0(r) : w16_tag_plane1(r); }

// The piece of one row of a target's rectangle that its store and its tag planes can hold.
// Callers clip to the target already; this keeps a careless caller from writing past a plane.
bool clip_to_target(const W16DrawTarget* t, const W16Rect& rect, W16Rect* out) {
  // A target without a record takes no tags. The pitch test also protects the division by
  // tag_pitch further down.
  const W16TagBlock* r = t->tags;
  if (r == nullptr || t->tag_pitch <= 0) return false;
  const int32_t left = rect.left > 0 ? rect.left : 0;
  const int32_t top = rect.top > 0 ? rect.top : 0;
  int32_t right = rect.right < t->width ? rect.right : t->width;
  int32_t bottom = rect.bottom < t->height ? rect.bottom : t->height;
  // A column at or past the tag pitch would index into the next row's tags, so the pitch limits
  // the right edge as well as the width does.
  if (right > t->tag_pitch) right = t->tag_pitch;
  if (left >= right || top >= bottom) return false;
  // Whole rows only: 1000 entries at a pitch of 320 hold 3 rows, so a bottom of 200 is lowered to
  // 3 and the 40 entries left over are not used.
  const uint64_t rows_held = r->entries / static_cast<uint32_t>(t->tag_pitch);
  if (static_cast<uint64_t>(bottom) > rows_held) bottom = static_cast<int32_t>(rows_held);
  // Tested again because the rows held may have pulled bottom up to or above top.
  if (top >= bottom) return false;
  *out = W16Rect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                 static_cast<int16_t>(bottom)};
  return true;
}

// Plane 0 of the rectangle set to tag, plane 1 cleared; a zero tag makes no plane.
void fill_target_rect(const W16DrawTarget* t, const W16Rect& rect, uint32_t tag) {
  W16Rect c;
  if (!clip_to_target(t, rect, &c)) return;
  W16TagBlock* r = t->tags;
  // Writing 0 where no plane exists would change nothing, so erasing works on whatever plane is
  // there and allocates none.
  uint32_t* p0 = tag != 0 ? w16_tag_plane0(r) : r->plane0;
  uint32_t* p1 = r->plane1;
  const uint32_t width = static_cast<uint32_t>(c.right - c.left);
  for (int32_t y = c.top; y < c.bottom; ++y) {
    const uint32_t row = static_cast<uint32_t>(y * t->tag_pitch + c.left);
    set_tags(p0, row, width, tag);
    set_tags(p1, row, width, 0);
  }
}
}  // namespace

const char* w16_chrome_element_name(uint32_t element) {
  return element < kW16ChromeElementCount ? kElementNames[element] : nullptr;
}

int32_t w16_chrome_tagging_on() { return g_on; }

void w16_set_chrome_tagging(int32_t on) {
  if (on) {
    // Turning tagging on twice keeps the table and its tags. A new table is zeroed, so its records
    // start with serial 0 and no planes.
    if (g_table == nullptr) {
      g_table = static_cast<W16TagBlock*>(host_calloc(sizeof(W16TagBlock) * kVmDescriptorCount));
    }
    g_on = 1;
    // Also when w16's table was never installed: tags of freed blocks must not outlive them.
    w16_routines.drop_block_tags = [](uint16_t first) { w16_drop_chrome_tags(first); };
    w16_routines.clear_all_tags = &w16_clear_chrome_tags;
    w16_retag_pristine_screen();
    return;
  }
  // Cleared before anything is freed, so lookups return null from here on instead of reaching a
  // table that is going away.
  g_on = 0;
  if (g_table != nullptr) {
    for (uint32_t i = 0; i < kVmDescriptorCount; ++i) {
      W16TagBlock* r = &g_table[i];
      // Records that were never used have nothing to release and are passed over.
      if (r->alloc_serial != 0 || r->plane0 != nullptr || r->plane1 != nullptr) reset_record(r);
    }
    host_free(g_table);
    g_table = nullptr;
  }
  // The planes of the screen and of bitmaps are not in the block table, so they are released
  // separately, even when no table exists.
  w16_free_screen_tags();
  w16_free_bitmap_tags();
}

W16TagBlock* w16_chrome_tags_of_block(uint32_t first_selector, int32_t create) {
  if (!g_on || first_selector == 0 || !vm_selector_well_formed(first_selector)) return nullptr;
  const DescriptorEntry& d = vm_descriptor_table[first_selector >> 3];
  // The record sits at the block's first tile. A selector of a later tile has a different
  // first_selector and gets null, so callers holding such an address go through w16_block_offset
  // first.
  if (d.type != kDescBlockTile || d.first_selector != first_selector) return nullptr;
  W16TagBlock* r = &g_table[first_selector >> 3];
  if (r->alloc_serial == d.alloc_serial) return r;
  // The selector now belongs to another allocation: the old block's tags must not show.
  if (r->alloc_serial != 0) reset_record(r);
  // A stale record has been emptied by now even when the caller only wanted to look.
  if (!create) return nullptr;
  const DescriptorEntry& last = vm_descriptor_table[(first_selector >> 3) + d.tiles - 1u];
  r->alloc_serial = d.alloc_serial;
  // Every tile but the last counts as a full 64 KiB, and a limit is the last valid offset, hence
  // the + 1. Three tiles with a last limit of 0x0FFF give 2 * 65536 + 4096 = 135168 entries.
  r->entries = (d.tiles - 1u) * kTile + last.limit + 1u;
  return r;
}

// On -1 the outputs keep their old values, so callers must test the result or preset them. Either
// output pointer may be null.
int32_t w16_block_offset(uint32_t far_address, uint16_t* first_selector, uint32_t* linear_offset) {
  const uint32_t sel = vm_sel(far_address);
  const uint32_t off = vm_off(far_address);
  if (sel == 0 || !vm_selector_well_formed(sel)) return -1;
  const DescriptorEntry& d = vm_descriptor_table[sel >> 3];
  if (d.type != kDescBlockTile || off > d.limit) return -1;
  if (first_selector) *first_selector = d.first_selector;
  // The selectors of a block's tiles lie 8 apart. With first selector 0x0107, address
  // 0x0117:0x0020 is in tile (0x10 / 8) = 2, at linear offset 0x20020.
  if (linear_offset) *linear_offset = (sel - d.first_selector) / 8u * kTile + off;
  return 0;
}

uint32_t* w16_chrome_tag_plane(uint32_t first_selector, int32_t plane, int32_t create, uint32_t* entries) {
  if (entries) *entries = 0;
  if (plane != 0 && plane != 1) return nullptr;
  W16TagBlock* r = w16_chrome_tags_of_block(first_selector, create);
  if (r == nullptr) return nullptr;
  // With create the plane is allocated if absent; otherwise its slot is just read, which may give
  // null even though the record exists.
  uint32_t* p = create ? make_plane_of(r, plane) : *plane_slot(r, plane);
  if (p != nullptr && entries) *entries = r->entries;
  return p;
}

// A pure query that makes neither record nor plane; a missing record, a missing plane and an
// offset past the end all read as untagged.
uint32_t w16_chrome_tag_at(uint32_t first_selector, uint32_t linear_offset, int32_t plane) {
  if (plane != 0 && plane != 1) return 0;
  W16TagBlock* r = w16_chrome_tags_of_block(first_selector, 0);
  if (r == nullptr || linear_offset >= r->entries) return 0;
  const uint32_t* p = *plane_slot(r, plane);
  return p != nullptr ? p[linear_offset] : 0;
}

void w16_copy_chrome_tags(uint32_t dest_selector, uint32_t dest_offset, uint32_t source_selector,
                          uint32_t source_offset, uint32_t count) {
  W16TagBlock* dest = w16_chrome_tags_of_block(dest_selector, 0);
  W16TagBlock* source = source_selector != 0 ? w16_chrome_tags_of_block(source_selector, 0) : nullptr;
  const bool source_has_plane = source != nullptr && (source->plane0 != nullptr || source->plane1 != nullptr);
  // The destination gets a record only when the source has tags to bring. If neither side has any,
  // the destination already reads as untagged and the copy ends here.
  if (dest == nullptr && source_has_plane) dest = w16_chrome_tags_of_block(dest_selector, 1);
  if (dest == nullptr || dest_offset >= dest->entries) return;
  // The test above keeps this subtraction from wrapping below zero.
  const uint32_t n = count < dest->entries - dest_offset ? count : dest->entries - dest_offset;
  for (int32_t p = 0; p < 2; ++p) {
    const uint32_t* from = source != nullptr ? *plane_slot(source, p) : nullptr;
    if (from != nullptr && source_offset < source->entries) {
      const uint32_t left = source->entries - source_offset;
      const uint32_t m = n < left ? n : left;
      uint32_t* to = make_plane_of(dest, p);
      std::memmove(to + dest_offset, from + source_offset, static_cast<size_t>(m) * sizeof(uint32_t));
      // Bytes past the end of the source's tags become untagged: with n = 100 and 60 source
      // entries left, 60 tags move and 40 are cleared.
      set_tags(to, dest_offset + m, n - m, 0);
    } else {
      // The source has no such tags, so old ones at the destination must go, or they would
      // describe bytes that have been overwritten.
      set_tags(*plane_slot(dest, p), dest_offset, n, 0);
    }
  }
}

void w16_chrome_tags_follow_copy(uint32_t dest, uint32_t source, uint32_t count, int32_t huge) {
  if (!g_on || count == 0) return;
  uint16_t dest_first = 0, source_first = 0;
  uint32_t dest_linear = 0, source_linear = 0;
  if (w16_block_offset(dest, &dest_first, &dest_linear) != 0) return;
  // The copy still goes on with selector 0, which clears the destination's tags.
  if (w16_block_offset(source, &source_first, &source_linear) != 0) source_first = 0;
  if (huge) {
    w16_copy_chrome_tags(dest_first, dest_linear, source_first, source_linear, count);
    return;
  }
  // Far copies wrap each offset inside its own tile, so the tags go in pieces that end at the
  // next tile boundary of either side.
  const uint32_t dest_tile = dest_linear & ~(kTile - 1u);
  const uint32_t source_tile = source_linear & ~(kTile - 1u);
  uint32_t d = vm_off(dest);
  uint32_t s = vm_off(source);
  while (count > 0) {
    // With d = 0xFFF0, s = 0x0100 and count = 0x40, the first piece is 0x10 long. Then d wraps to
    // 0, and the other 0x30 tags land at the start of the same destination tile.
    uint32_t piece = kTile - d;
    if (kTile - s < piece) piece = kTile - s;
    if (count < piece) piece = count;
    w16_copy_chrome_tags(dest_first, dest_tile + d, source_first, source_tile + s, piece);
    d = (d + piece) & 0xFFFFu;
    s = (s + piece) & 0xFFFFu;
    count -= piece;
  }
}

void w16_fill_chrome_tags(uint32_t far_address, uint32_t count, uint32_t tag) {
  if (!g_on || count == 0) return;
  uint16_t first = 0;
  uint32_t linear = 0;
  if (w16_block_offset(far_address, &first, &linear) != 0) return;
  // A zero tag does not create a record, since a block without one is untagged already.
  W16TagBlock* r = w16_chrome_tags_of_block(first, tag != 0);
  if (r == nullptr) return;
  uint32_t* p0 = tag != 0 ? w16_tag_plane0(r) : r->plane0;
  uint32_t* p1 = r->plane1;
  // A fill longer than a tile only writes the same tile again.
  if (count > kTile) count = kTile;
  const uint32_t tile = linear & ~(kTile - 1u);
  uint32_t off = vm_off(far_address);
  while (count > 0) {
    uint32_t piece = kTile - off;
    if (count < piece) piece = count;
    const uint32_t from = tile + off;
    // The last tile may end before 64 KiB. Tags past the end are dropped, while the offset still
    // advances and wraps, so the part that comes round to the tile's start is written.
    if (from < r->entries) {
      const uint32_t n = piece < r->entries - from ? piece : r->entries - from;
      set_tags(p0, from, n, tag);
      set_tags(p1, from, n, 0);
    }
    off = (off + piece) & 0xFFFFu;
    count -= piece;
  }
}

void w16_fill_chrome_tags_rect(const W16DrawTarget* target, const W16Rect& rect, uint32_t tag) {
  fill_target_rect(target, rect, tag);
}

void w16_tag_chrome_rect(const W16DrawTarget* target, const W16Rect& rect, uint32_t element, int32_t origin_x,
                         int32_t origin_y) {
  W16Rect c;
  if (!clip_to_target(target, rect, &c)) return;
  W16TagBlock* r = target->tags;
  uint32_t* p0 = w16_tag_plane0(r);
  uint32_t* p1 = r->plane1;
  if (p0 == nullptr) return;
  // The shift binds tighter than the mask, which keeps bits 23 to 28. Element 5 gives 0xA2800000.
  const uint32_t head = 0xA0000000u | (element << 23 & 0x1F800000u);
  for (int32_t y = c.top; y < c.bottom; ++y) {
    int32_t ry = y - origin_y;
    // Clamped, where w16_chrome_tag_value masks: row 2048 stays at 2047 here instead of starting
    // again at 0.
    ry = ry < 0 ? 0 : (ry > 2047 ? 2047 : ry);
    const uint32_t row = static_cast<uint32_t>(y * target->tag_pitch);
    for (int32_t x = c.left; x < c.right; ++x) {
      int32_t rx = x - origin_x;
      rx = rx < 0 ? 0 : (rx > 4095 ? 4095 : rx);
      // For element 5 at rx = 3, ry = 2 this stores 0xA2800000 | 0x1800 | 2 = 0xA2801802.
      p0[row + x] = head | static_cast<uint32_t>(rx) << 11 | static_cast<uint32_t>(ry);
    }
    set_tags(p1, row + c.left, static_cast<uint32_t>(c.right - c.left), 0);
  }
}

void w16_tag_pixel(const W16DrawTarget* target, int32_t x, int32_t y, uint32_t tag) {
  // The rectangle's far edges are x + 1 and y + 1, which must fit in 16 bits, so 0x7FFE is the
  // largest coordinate taken.
  if (x < 0 || y < 0 || x > 0x7FFE || y > 0x7FFE) return;
  fill_target_rect(target, W16Rect{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + 1),
                                   static_cast<int16_t>(y + 1)},
                   tag);
}

uint32_t* w16_tag_plane0(W16TagBlock* record) {
  // An emptied record has 0 entries and so cannot grow a plane until w16_chrome_tags_of_block has
  // given it a size again.
  if (record == nullptr || record->entries == 0) return nullptr;
  if (record->plane0 == nullptr) record->plane0 = make_plane(record->entries);
  return record->plane0;
}

uint32_t* w16_tag_plane1(W16TagBlock* record) {
  if (record == nullptr || record->entries == 0) return nullptr;
  if (record->plane1 == nullptr) record->plane1 = make_plane(record->entries);
  return record->plane1;
}

// The pointers are nulled so that a second call does no harm and the next tag write can make new
// planes; entries and serial stay as they are.
void w16_free_tag_planes(W16TagBlock* record) {
  if (record == nullptr) return;
  host_free(record->plane0);
  host_free(record->plane1);
  record->plane0 = nullptr;
  record->plane1 = nullptr;
}

void w16_drop_chrome_tags(uint32_t first_selector) {
  // The limit keeps the table index at 4095 or below. The descriptor is not consulted, so the drop
  // does not depend on what it holds at that moment.
  if (!g_on || first_selector >= 0x8000u || g_table == nullptr) return;
  reset_record(&g_table[first_selector >> 3]);
}

void w16_clear_chrome_tags() {
  if (g_table == nullptr) return;
  for (uint32_t i = 0; i < kVmDescriptorCount; ++i) reset_record(&g_table[i]);
}

void w16_clear_screen_tags(const W16Rect& rect) { w16_colour_tag_screen_rect(rect); }
