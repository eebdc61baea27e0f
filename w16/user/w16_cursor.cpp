// Cursors and icons: loading from the module's group resources or the stock sets, the current
// cursor with its reports to the controller, and the icon pictures of minimised windows.
#include "w16/user/w16_cursor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "machine/vm_blocks.h"
#include "present/present_routines.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_ne.h"
#include "w16/user/w16_accel.h"
#include "w16/user/w16_observer_queries.h"

namespace {

// Loads go through two tables keyed by instance and id: LoadCursor and LoadIcon search theirs
// first, and otherwise copy the module's resource, or a stock item's id, into a new global block
// whose handle the program gets. The later functions work back from such a handle to its entry, to
// report a cursor's bytes and number, find its hotspot or decode an icon. w16_set_cursor keeps the
// current handle and tells the presentation about changes. All of this state lives in g, which
// w16_cursor_reset empties.
constexpr uint16_t kRtCursor = 1;
constexpr uint16_t kRtIcon = 3;
constexpr uint16_t kRtGroupCursor = 12;
constexpr uint16_t kRtGroupIcon = 14;
constexpr uint16_t kBlockFlags = 0x42;  // GMEM_MOVEABLE | GMEM_ZEROINIT
// The 6-byte header plus one 14-byte entry, the least from which a first entry can be read.
constexpr uint32_t kGroupMinBytes = 20;
constexpr uint32_t kGroupHeaderBytes = 6;
constexpr uint32_t kGroupEntryBytes = 14;
constexpr uint32_t kTileBytes = 0x10000;
// A block above 64 KB continues in further tiles whose selectors lie 8 apart: byte 70000 is offset
// 4464 of selector first + 8.
constexpr uint32_t kTileSelectorStep = 8;

// Entries are appended and stay until the reset, so only those below the count are valid. The
// current handle is stored as given and need not have an entry.
struct CursorState {
  W16CursorEntry cursors[kW16CursorMax];
  int32_t cursor_count;
  W16IconEntry icons[kW16IconMax];
  int32_t icon_count;
  uint16_t current;
};
CursorState g;

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The top byte is widened to unsigned before its shift, so that a value of 0x80 or more does not
// reach the sign bit of an int.
uint32_t read32(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | uint32_t{p[3]} << 24; }

// The id is stored low byte first, 0x7F00 as 00 7F, which gives a stock item a real block and
// handle like a loaded one.
uint16_t stock_block(uint16_t id) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
  return w16_resource_block(bytes, sizeof bytes);
}

// Null for handle 0 and for a handle without an entry. The pointer leads into the table, so it
// must not be kept across a reset.
const W16CursorEntry* cursor_entry(uint16_t handle) {
  if (handle == 0) return nullptr;
  for (int32_t i = 0; i < g.cursor_count; ++i) {
    if (g.cursors[i].handle == handle) return &g.cursors[i];
  }
  return nullptr;
}

const W16IconEntry* icon_entry(uint16_t handle) {
  if (handle == 0) return nullptr;
  for (int32_t i = 0; i < g.icon_count; ++i) {
    if (g.icons[i].handle == handle) return &g.icons[i];
  }
  return nullptr;
}

// The cursor resource named by the first entry of the group, copied into a block.
uint16_t load_resource_cursor(uint16_t id, const uint8_t** bytes_out, uint32_t* length_out) {
  uint32_t group_length = 0;
  const uint8_t* group = w16_module_resource(kRtGroupCursor, id, &group_length);
  // An empty or cut-off group ends here, before the entry is read; a result of 0 leaves both
  // outputs untouched.
  if (group == nullptr || group_length < kGroupMinBytes || read16(group + 4) == 0) return 0;
  uint32_t length = 0;
  // The picture's id lies at offset 12 of an entry, so the first entry has it at 6 + 12 = 18.
  const uint8_t* bytes = w16_module_resource(kRtCursor, read16(group + 18), &length);
  if (bytes == nullptr || length == 0) return 0;
  const uint16_t handle = w16_resource_block(bytes, length);
  *bytes_out = bytes;
  *length_out = length;
  return handle;
}

// The 32 x 32 16-colour picture of the group, else its first.
uint16_t load_resource_icon(uint16_t id, uint32_t* size_out) {
  uint32_t group_length = 0;
  const uint8_t* group = w16_module_resource(kRtGroupIcon, id, &group_length);
  if (group == nullptr || group_length < kGroupMinBytes) return 0;
  const uint32_t count = read16(group + 4);
  // The count comes from the resource itself, so the whole table must fit before the loop walks
  // it: 3 entries need 6 + 3 * 14 = 48 bytes.
  if (count == 0 || group_length < kGroupHeaderBytes + kGroupEntryBytes * count) return 0;
  const uint8_t* chosen = group + kGroupHeaderBytes;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = group + kGroupHeaderBytes + kGroupEntryBytes * i;
    // The entry starts with width, height and number of colours, one byte each.
    if (e[0] == 32 && e[1] == 32 && e[2] == 16) {
      chosen = e;
      break;
    }
  }
  uint32_t length = 0;
  const uint8_t* bytes = w16_module_resource(kRtIcon, read16(chosen + 12), &length);
  if (bytes == nullptr) return 0;
  *size_out = length;
  return w16_resource_block(bytes, length);
}

}  // namespace

const uint8_t* w16_module_resource(uint16_t type, uint16_t id, uint32_t* length) {
  *length = 0;
  const NeModule* m = ne_module();
  const NeResource* r = ne_find_resource(m, type, id);
  const uint8_t* bytes = ne_resource_data(m, r);
  // The record is read only once its data has been found; in every other case the length stays 0.
  if (bytes != nullptr) *length = r->length;
  return bytes;
}

uint16_t w16_resource_block(const uint8_t* bytes, uint32_t length) {
  uint16_t handle = 0;
  const uint16_t first = vm_alloc_block(length, kBlockFlags, &handle);
  if (first == 0) return 0;
  // Consecutive offsets do not carry over into the next selector, so the copy goes tile by tile.
  for (uint32_t done = 0; done < length; done += kTileBytes) {
    const uint32_t n = std::min(kTileBytes, length - done);
    const uint32_t selector = first + kTileSelectorStep * (done / kTileBytes);
    std::memcpy(vm_try_host(vm_far(selector, 0), n), bytes + done, n);
  }
  return handle;
}

int32_t w16_read_block(uint16_t handle, uint8_t* out, uint32_t n) {
  const uint16_t first = vm_selector_of_handle(handle);
  if (first == 0) return -1;
  for (uint32_t done = 0; done < n; done += kTileBytes) {
    const uint32_t part = std::min(kTileBytes, n - done);
    const uint8_t* tile = vm_try_host(vm_far(first + kTileSelectorStep * (done / kTileBytes), 0), part);
    // A tile that cannot be reached in full ends the copy, and out may then already hold the tiles
    // before it.
    if (tile == nullptr) return -1;
    std::memcpy(out + done, tile, part);
  }
  return 0;
}

int32_t w16_resource_id(FarPtr name, uint16_t* id) {
  *id = 0;
  if (name < 0x10000u) {
    *id = static_cast<uint16_t>(name);
    return 0;
  }
  char text[8];
  vm_read_string(name, text, sizeof text);
  if (text[0] != '#') return -1;
  uint32_t value = 0;
  // Reading stops at the first character that is not a digit: "#12a" gives 12, and "#32512" gives
  // 0x7F00.
  for (const char* c = text + 1; *c >= '0' && *c <= '9'; ++c) value = value * 10 + static_cast<uint32_t>(*c - '0');
  *id = static_cast<uint16_t>(value);
  return 0;
}

uint16_t LoadCursor(uint16_t instance, FarPtr name) {
  if (name >= 0x10000u) return 0;
  const uint16_t id = static_cast<uint16_t>(name);
  // Loading the same id again must answer the same handle, so the table comes before any new
  // block.
  for (int32_t i = 0; i < g.cursor_count; ++i) {
    if (g.cursors[i].instance == instance && g.cursors[i].id == id) return g.cursors[i].handle;
  }
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  uint16_t handle = 0;
  if (instance == 0) {
    if (id < kW16StockCursorFirst || id > kW16StockCursorLast) return 0;
    handle = stock_block(id);
  } else {
    handle = load_resource_cursor(id, &bytes, &length);
  }
  // With a full table the handle is still returned but not recorded, so the lookups by handle do
  // not know it.
  if (handle != 0 && g.cursor_count < kW16CursorMax) {
    g.cursors[g.cursor_count++] = W16CursorEntry{instance, id, handle, bytes, static_cast<int32_t>(length)};
  }
  return handle;
}

uint16_t w16_set_cursor(uint16_t cursor) {
  const uint16_t old = g.current;
  // The flush and the frame tick run even when the cursor stays the same, and before the new
  // handle is stored.
  w16_flush_screen(0);
  present_routines.frame_tick();
  g.current = cursor;
  if (cursor == old) return old;
  present_routines.emit_cursor(cursor, old);
  // The controller is called only when the re-entry guard admits it, and the guard is left again
  // afterwards. The emit_cursor report above does not depend on it.
  if (present_routines.reentry_enter(0, 0)) {
    const W16CursorEntry* e = cursor_entry(cursor);
    if (e == nullptr) {
      // Handle 0 and unrecorded handles are reported without bytes and with number 0; a stock
      // cursor has no bytes either but keeps its id.
      present_routines.cursor_changed(nullptr, 0, 0);
    } else if (e->bytes != nullptr) {
      // The resource's number goes along: a pack replaces the game's cursors by it.
      present_routines.cursor_changed(e->bytes, static_cast<uint32_t>(e->length), e->id);
    } else {
      present_routines.cursor_changed(nullptr, 0, e->id);
    }
    present_routines.reentry_leave();
  }
  return old;
}

uint16_t SetCursor(uint16_t cursor) { return w16_set_cursor(cursor); }

uint16_t w16_cursor_handle() { return g.current; }

int32_t w16_cursor_resource(uint16_t cursor, uint16_t* instance, uint16_t* id) {
  const W16CursorEntry* e = cursor_entry(cursor);
  *instance = e != nullptr ? e->instance : 0;
  *id = e != nullptr ? e->id : 0;
  return e != nullptr ? 0 : -1;
}

int32_t w16_cursor_hotspot(int32_t* x, int32_t* y) {
  const W16CursorEntry* e = cursor_entry(g.current);
  // RT_CURSOR data begins with the hotspot as two 16-bit words, so 05 00 07 00 is (5, 7). Stock
  // cursors have no such data and answer -1, -1.
  if (e == nullptr || e->bytes == nullptr || e->length < 4) {
    *x = -1;
    *y = -1;
    return 0;
  }
  *x = read16(e->bytes);
  *y = read16(e->bytes + 2);
  return 1;
}

uint16_t LoadIcon(uint16_t instance, FarPtr name) {
  uint16_t id = 0;
  if (w16_resource_id(name, &id) != 0) return 0;
  for (int32_t i = 0; i < g.icon_count; ++i) {
    if (g.icons[i].instance == instance && g.icons[i].id == id) return g.icons[i].handle;
  }
  uint16_t handle = 0;
  uint32_t size = 0;
  if (instance == 0) {
    if (id < kW16StockIconFirst || id > kW16StockIconLast) return 0;
    handle = stock_block(id);
    // This size is below the 40 bytes of a bitmap header, which is how w16_icon_image recognises a
    // stock icon and refuses it.
    size = kW16StockIconSize;
  } else {
    handle = load_resource_icon(id, &size);
  }
  if (handle != 0 && g.icon_count < kW16IconMax) {
    g.icons[g.icon_count++] = W16IconEntry{instance, id, handle, static_cast<int32_t>(size)};
  }
  return handle;
}

int32_t w16_icon_image(uint16_t icon, uint32_t* colours, uint8_t* mask, int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
  const W16IconEntry* e = icon_entry(icon);
  if (e == nullptr || e->size < 40) return 0;
  const uint32_t size = static_cast<uint32_t>(e->size);
  // The picture is read from the program's block, not from the module, so the block must still be
  // alive and at least as long as recorded.
  std::vector<uint8_t> data(size);
  if (w16_read_block(icon, data.data(), size) != 0) return 0;
  const uint8_t* d = data.data();
  const uint32_t header = read32(d);
  const int32_t w = static_cast<int32_t>(read32(d + 4));
  // The stored height counts the colour rows and the mask rows together, so a 32-row icon says 64.
  const int32_t h = static_cast<int32_t>(read32(d + 8)) / 2;
  const uint32_t bits = read16(d + 14);
  if (header < 40 || header >= size || w < 1 || w > 256 || h < 1 || h > 256) return 0;
  if (bits != 1 && bits != 4 && bits != 8) return 0;
  const uint32_t full_palette = 1u << bits;
  const uint32_t used = read32(d + 32);
  // A count of 0 means the full palette for the depth; a larger one is cut to it.
  const uint32_t palette_count = used == 0 || used > full_palette ? full_palette : used;
  // Rows are padded to 4 bytes. For 32 x 32 at 4 bits a colour row has 16 bytes and a mask row 4;
  // with a 40-byte header and 16 palette entries the colours start at 104, the mask at 616, and
  // the end is 744.
  const uint64_t xor_row = (static_cast<uint64_t>(w) * bits + 31) / 32 * 4;
  const uint64_t and_row = (static_cast<uint64_t>(w) + 31) / 32 * 4;
  const uint64_t palette_at = header;
  const uint64_t xor_at = palette_at + uint64_t{palette_count} * 4;
  const uint64_t and_at = xor_at + xor_row * static_cast<uint64_t>(h);
  // Header, palette and both masks are all checked against the block before any of them is read.
  if (and_at + and_row * static_cast<uint64_t>(h) > size) return 0;
  const int32_t out_w = std::min(w, kW16IconPixels);
  const int32_t out_h = std::min(h, kW16IconPixels);
  const uint32_t pixel_mask = full_palette - 1;
  for (int32_t y = 0; y < out_h; ++y) {
    // Bitmap rows are stored bottom first, so output row 0 is the last stored one.
    const uint64_t stored_row = static_cast<uint64_t>(h - 1 - y);
    const uint8_t* xor_bits = d + xor_at + xor_row * stored_row;
    const uint8_t* and_bits = d + and_at + and_row * stored_row;
    for (int32_t x = 0; x < out_w; ++x) {
      const uint32_t bit = static_cast<uint32_t>(x) * bits;
      // The leftmost pixel sits in the highest bits: at 4 bits per pixel x = 0 shifts by 4 and x =
      // 1 by 0.
      const uint32_t shift = 8 - bits - bit % 8;
      uint32_t index = (xor_bits[bit / 8] >> shift) & pixel_mask;
      if (index >= palette_count) index = 0;
      const uint8_t* quad = d + palette_at + index * 4;
      // Palette entries are stored blue, green, red, and are turned round here to put red in the
      // low byte.
      colours[y * kW16IconPixels + x] = quad[2] | quad[1] << 8 | static_cast<uint32_t>(quad[0]) << 16;
      mask[y * kW16IconPixels + x] = static_cast<uint8_t>((and_bits[x / 8] >> (7 - x % 8)) & 1);
    }
  }
  *width = out_w;
  *height = out_h;
  return 1;
}

const W16CursorEntry* w16_cursor_table(int32_t* count) {
  *count = g.cursor_count;
  return g.cursors;
}

const W16IconEntry* w16_icon_table(int32_t* count) {
  *count = g.icon_count;
  return g.icons;
}

// Only the tables and the current handle are cleared; the blocks behind the handles are not
// touched.
void w16_cursor_reset() { g = CursorState{}; }

void w16_user_reset() {
  w16_cursor_reset();
  w16_accel_reset();
}
