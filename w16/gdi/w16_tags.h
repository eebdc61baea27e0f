// Chrome tags: beside every byte w16 draws, an optional 32-bit tag saying which piece of window
// chrome, which fill colour or which glyph pixel it shows, so the presentations can redraw the
// chrome with artwork of their own. Two planes per global block, per bitmap and for the screen,
// allocated lazily; tags follow the bytes through copies and vanish with a freed block.
#pragma once
#include <cstdint>

#include "w16/gdi/w16_draw_target.h"
#include "w16/gdi/w16_region.h"

// The top three bits of a tag tell its form; 0 is untagged.
inline constexpr uint32_t kW16TagKindGlyph = 3;   // 0x60000000
inline constexpr uint32_t kW16TagKindColour = 4;  // 0x80000000
inline constexpr uint32_t kW16TagKindChrome = 5;  // 0xA0000000

inline constexpr uint32_t kW16ChromeElementCount = 46;  // 0 (none) to 45
inline constexpr uint32_t kW16ElementDesktop = 1;

// One record per tagged store. The planes are host memory from the zeroing allocator, made on
// first write, so a record may exist without any plane.
struct W16TagBlock {
  uint32_t* plane0;       // the tags proper
  uint32_t* plane1;       // what lay beneath a masked sprite
  uint32_t entries;       // tags in each plane
  uint32_t alloc_serial;  // which allocation of its global block the record describes
};

constexpr uint32_t w16_tag_kind(uint32_t tag) { return tag >> 29; }

// A chrome tag as the presentations read it: kind 5 in bits 29-31, the element in bits 23-28,
// x in the element in bits 11-22 and y in bits 0-10.
using W16ChromeTag = uint32_t;

// 0xA0000000 | element << 23 | x << 11 | y, each field masked to its width (6, 12, 11 bits).
constexpr W16ChromeTag w16_chrome_tag_value(uint32_t element, uint32_t x, uint32_t y) {
  return 0xA0000000u | (element & 0x3Fu) << 23 | (x & 0xFFFu) << 11 | (y & 0x7FFu);
}
// The tag of a pixel set by a plain colour fill: 0x80000000 | palette index.
constexpr uint32_t w16_colour_index_tag(uint32_t index) { return 0x80000000u | (index & 0xFFu); }
// The tag of a foreground glyph pixel: 0x60000000 | font id << 19 | character << 11 |
// column << 6 | row. Font 255 (no id) and cells beyond 32 columns or 64 rows carry no tag.
constexpr uint32_t w16_glyph_tag(uint32_t font_id, uint32_t character, uint32_t column, uint32_t row) {
  if (font_id == 255 || column >= 32 || row >= 64) return 0;
  return 0x60000000u | (font_id & 0x3Fu) << 19 | (character & 0xFFu) << 11 | column << 6 | row;
}

// "desktop" for 1 ... "listbox.focus" for 45; null for 0 and above 45.
const char* w16_chrome_element_name(uint32_t element);

int32_t w16_chrome_tagging_on();
// Off at start. On creates the table and tags a pristine screen as desktop; off frees every
// plane of blocks, the screen and bitmaps, and the table.
void w16_set_chrome_tagging(int32_t on);

// The record of the block whose first selector this is; null while tagging is off, for a
// selector that is not a block's first tile, or (without create) when the block has none yet.
// A record left from an earlier allocation on the same selector is emptied on the way.
W16TagBlock* w16_chrome_tags_of_block(uint32_t first_selector, int32_t create);
// 0 with the block's first selector and the byte's linear offset in the block, or -1 when the
// address is not inside a block tile.
int32_t w16_block_offset(uint32_t far_address, uint16_t* first_selector, uint32_t* linear_offset);
// The plane's array (made when create is set) and its entries; null when there is none.
uint32_t* w16_chrome_tag_plane(uint32_t first_selector, int32_t plane, int32_t create, uint32_t* entries);
// The rectangle (clipped to the screen) gives every screen pixel without a plane-0 tag the colour tag
// of its present pixel; tagged pixels stay. Nothing while tagging is off.
void w16_clear_screen_tags(const W16Rect& rect);
// The tag, 0 when there is none.
uint32_t w16_chrome_tag_at(uint32_t first_selector, uint32_t linear_offset, int32_t plane);

// Makes the destination bytes' tags those of the source bytes. Without huge the copy is the
// far kind: pieces end at the next 64 KiB boundary of either offset and each offset wraps in
// its own tile, exactly as the bytes moved. A source outside any block counts as untagged.
void w16_chrome_tags_follow_copy(uint32_t dest, uint32_t source, uint32_t count, int32_t huge);
// Both planes, as memmove would (overlap safe); source selector 0 means untagged.
void w16_copy_chrome_tags(uint32_t dest_selector, uint32_t dest_offset, uint32_t source_selector,
                          uint32_t source_offset, uint32_t count);
// Plane 0 of count bytes (wrapping inside the tile) gets the tag; plane 1 is cleared.
void w16_fill_chrome_tags(uint32_t far_address, uint32_t count, uint32_t tag);

// Drawing-target forms: the tag of pixel (x, y) is at tag pitch x y + x of the target's record.
// Rectangles are in store coordinates; each writes plane 0 and clears plane 1.
void w16_fill_chrome_tags_rect(const W16DrawTarget* target, const W16Rect& rect, uint32_t tag);
// Chrome tags measured from the element's origin, clamped to 0..4095 and 0..2047.
void w16_tag_chrome_rect(const W16DrawTarget* target, const W16Rect& rect, uint32_t element, int32_t origin_x,
                         int32_t origin_y);
void w16_tag_pixel(const W16DrawTarget* target, int32_t x, int32_t y, uint32_t tag);

// The planes of a record, made zeroed on first use; null for a null record or 0 entries.
uint32_t* w16_tag_plane0(W16TagBlock* record);
uint32_t* w16_tag_plane1(W16TagBlock* record);
void w16_free_tag_planes(W16TagBlock* record);

// Frees the tags of the block with this first selector; the machine calls it when it frees a block.
void w16_drop_chrome_tags(uint32_t first_selector);
// Empties every block record, keeping the table; the machine calls it before a reset.
void w16_clear_chrome_tags();
