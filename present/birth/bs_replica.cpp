// The Birth replica's start and stepping: the game's sequence player, palettes, colour tables and
// fonts read through the checked readers and w16 snapshots, checked, copied into a private record,
// and the record stepped frame by frame through the items active at each frame.
#include "present/birth/bs_replica.h"

#include <cstdio>
#include <cstring>

#include "game/game_globals.h"
#include "host/host_api.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"

namespace {

// Byte offsets into the player's record in the game's memory. The last one is different: it counts
// from the port record, whose far address is the first doubleword of the player.
constexpr uint32_t kBsPlayerRect = 4, kBsPlayerSourceX = 12, kBsPlayerSourceY = 14, kBsPlayerItems = 16,
                   kBsPlayerCount = 20, kBsPlayerPalette = 34, kBsPortTextSize = 18;
constexpr int32_t kBsLogPaletteBytes = kBsGamePaletteEntries * 4;  // 944, after a 4-byte header
// Equal to 2048 x 2048 pixels. Areas are compared in int64_t because two 16-bit extents can
// multiply past int32_t.
constexpr int64_t kBsMaxArea = 4194304;

// Outlives the replica, so a refusal can still be read after its record is freed. The next kept
// message overwrites it.
char bs_start_message[kBsMessageBytes];

const char* bs_keep(const char* text) {
  std::snprintf(bs_start_message, sizeof bs_start_message, "%s", text);
  return bs_start_message;
}

// ---- the drawing services over the core's drawing, bound to the slot
int32_t bs_service_measure(void*, uint16_t font, const uint8_t* text, int32_t length, int32_t* width,
                           int32_t* height) {
  // The width comes back as the result of a text operation, so the text is drawn onto a one-pixel
  // surface whose content is thrown away. The height is the font's own and does not depend on the
  // text. On failure neither output is written.
  CoreFontInfo info{};
  if (core_font_info(font, &info) == 0) return -1;
  uint8_t dot = 0;
  const CoreGdiSurface target{&dot, 1, 1, 1, 0, nullptr, 0, 0};
  CoreGdiOp op{};
  op.op = kCoreGdiText;
  op.font = font;
  op.text = text;
  op.text_length = length;
  if (core_gdi_draw(&target, &op) < 0) return -1;
  *width = op.result;
  *height = info.height;
  return 0;
}

// The context is the slot itself, and the palette handle is read from it at each call, so the slot
// has to stay at the same address for as long as its replica is stepped.
int32_t bs_service_match(void* context, uint32_t rgb, int32_t* index) {
  const auto* slot = static_cast<const BirthReplicaSlot*>(context);
  CoreGdiOp op{};
  op.op = kCoreGdiMatch;
  op.palette = slot->god_palette;
  op.match_color = rgb;
  // Zero counts as failure here, while the text operations fail only on a negative result.
  if (core_gdi_draw(nullptr, &op) <= 0) return -1;
  *index = op.result;
  return 0;
}

int32_t bs_service_draw(void*, uint8_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, uint16_t font,
                        const uint8_t* text, int32_t length, uint8_t index) {
  // The rows are packed: the width is passed a second time as the distance between them.
  const CoreGdiSurface target{pixels, width, height, width, 0, nullptr, 0, 0};
  CoreGdiOp op{};
  op.op = kCoreGdiText;
  op.x1 = x;
  op.y1 = y;
  op.font = font;
  op.text = text;
  op.text_length = length;
  op.color = index;
  return core_gdi_draw(&target, &op) < 0 ? -1 : 0;
}

// What the start read from the game, checked again as a whole before the record is built.
struct BsInputs {
  // Entries from count onward keep their defaults and are not copied into the record.
  BirthScriptItem items[kBsMaxItems];
  int32_t count = 0;
  int16_t left = 0, top = 0, right = 0, bottom = 0, source_x = 0, source_y = 0;
  uint8_t* movie_palette = nullptr;  // owned by the start
  int32_t movie_palette_size = 0;
  uint8_t log_palette[kBsLogPaletteBytes] = {};
  CorePaletteInfo god{};
  // Borrowed, like the entries and map inside god. bs_build copies what they point at, and the
  // start does not free them.
  const uint8_t* screen_palette = nullptr;
  uint8_t system_colours[80] = {};
  uint8_t cluts[3][256] = {};
  // The bytes really read for each table, which can be fewer than 256; the rest of that table
  // stays zero.
  int32_t clut_bytes[3] = {};
  uint16_t fonts[30] = {};
  int16_t font_index = 0, text_size = 0;
  uint8_t* pixels = nullptr;  // owned by the start
};

// Gives null for an item the replica can play, otherwise the reason. value receives the parameter
// worth showing in the message, and picture is set for LoadPicture items alone.
const char* bs_check_item(const BirthScriptItem& it, const BirthPicture** picture, long* value) {
  switch (it.kind) {
    case kBsLoadClut:
      *value = it.param1;
      return (it.param1 == 129 || it.param1 == 130 || it.param1 == 133) ? nullptr
                                                                          : "the script: LoadClut of an unknown table";
    case kBsFadeIn:
    case kBsFadeOut:
      *value = it.param1;
      // The frames per step must survive truncation to 16 bits and stay above zero. Frames 100 to
      // 140 in 8 steps give 5; a span of 8 frames in 10 steps gives 0 and is refused. Testing
      // param1 first keeps the division away from zero.
      return (it.param1 > 0 && static_cast<int16_t>((it.end_frame - it.start_frame) / it.param1) > 0 &&
              it.param2 >= 0 && it.param3 >= 0)
                 ? nullptr
                 : "the script: a fade the replica does not hold";
    case kBsSetFont:
      *value = it.param1;
      return (it.param1 == 3 || it.param1 == 8) ? nullptr : "the script: SetFont of a font id other than 3 or 8";
    case kBsLoadPicture:
      *value = it.param1;
      *picture = bs_assets_picture(it.param1);
      // The picture's base must equal the low byte of param3, so a stored picture prepared for
      // another base is refused.
      return (*picture != nullptr && (*picture)->base == (it.param3 & 0xFF))
                 ? nullptr
                 : "the script: a picture the store does not hold";
    case kBsText:
      *value = it.param3;
      return ((it.param3 & 0xA00) == 0 && it.param2 != 9191 && it.param1 == kBirthCaptionList)
                 ? nullptr
                 : "the script: a text the replica does not hold";
    case kBsSwapAndShow:
      *value = it.param1;
      // The cast turns a negative count into a large one, so -1 becomes 65535 and a single
      // comparison covers both ends. 236 is the number of game palette entries.
      return static_cast<uint16_t>(it.param1) <= 236 ? nullptr : "the script: SwapAndShow's entries";
    default:
      *value = it.kind;
      return "the script: an item type the replica does not hold";
  }
}

// Steps 11 to 14: the record from the inputs, or -1 with the message.
int32_t bs_build(BirthReplicaSlot* slot, const BsInputs& in, int32_t start_frame, const char** message) {
  const int64_t width = in.right - in.left, height = in.bottom - in.top;
  // Everything below relies on these limits: the palette must hold at least the 944 bytes of the
  // game's entries, 256 colours is the most the fixed arrays take, and a zero origin makes right
  // and bottom equal to the width and height.
  if (in.count < 1 || in.count > kBsMaxItems || in.left >= in.right || in.top >= in.bottom ||
      width * height > kBsMaxArea || in.left != 0 || in.top != 0 || in.movie_palette == nullptr ||
      in.movie_palette_size < kBsLogPaletteBytes || in.movie_palette_size > 65536 || in.screen_palette == nullptr ||
      in.god.entries == nullptr || in.pixels == nullptr || in.god.count > 256 ||
      (in.god.realized && in.god.map == nullptr) || bs_assets_status() != kBsOpen) {
    *message = "the start's inputs are refused";
    return -1;
  }
  // Nothing is attached to the slot until the end, so a failure on the way has only this record to
  // release.
  auto* r = static_cast<BirthReplica*>(host_try_calloc(sizeof(BirthReplica)));
  if (r == nullptr) {
    *message = "no memory";
    return -1;
  }
  *r = BirthReplica{};
  const auto size = static_cast<uint64_t>(width * height);
  r->pixels = static_cast<uint8_t*>(host_try_calloc(size));
  r->movie_palette = static_cast<uint8_t*>(host_try_calloc(static_cast<uint64_t>(in.movie_palette_size)));
  r->scratch = static_cast<uint8_t*>(host_try_calloc(static_cast<uint64_t>(in.movie_palette_size)));
  bool memory = r->pixels != nullptr && r->movie_palette != nullptr && r->scratch != nullptr;
  // Snapshots are indexed by item, so fades[i] belongs to items[i] and other kinds keep a null
  // pointer. The loop stops at the first allocation that fails.
  for (int32_t i = 0; memory && i < in.count; ++i)
    if (in.items[i].kind == kBsFadeIn || in.items[i].kind == kBsFadeOut) {
      r->fades[i].snapshot = static_cast<uint8_t*>(host_try_calloc(static_cast<uint64_t>(in.movie_palette_size)));
      memory = r->fades[i].snapshot != nullptr;
    }
  if (!memory) {
    bs_replica_free(r);
    *message = "no memory";
    return -1;
  }

  std::memcpy(r->items, in.items, sizeof(BirthScriptItem) * static_cast<size_t>(in.count));
  r->item_count = in.count;
  r->movie_left = in.left;
  r->movie_top = in.top;
  r->movie_right = in.right;
  r->movie_bottom = in.bottom;
  r->width = static_cast<int32_t>(width);
  r->height = static_cast<int32_t>(height);
  std::memcpy(r->pixels, in.pixels, size);
  std::memcpy(r->movie_palette, in.movie_palette, static_cast<size_t>(in.movie_palette_size));
  r->movie_palette_size = in.movie_palette_size;
  std::memcpy(r->game_palette, in.log_palette, sizeof r->game_palette);
  // Four bytes an entry: the largest count, 256, fills the 1024 bytes exactly.
  std::memcpy(r->realised, in.god.entries, static_cast<size_t>(in.god.count) * 4);
  r->realised_count = static_cast<int16_t>(in.god.count);
  r->mapped = in.god.realized ? 1 : 0;
  // Without a realised palette the map stays zero, so mapped has to be tested before index_map is
  // used.
  if (r->mapped) std::memcpy(r->index_map, in.god.map, in.god.count);
  std::memcpy(r->screen_palette, in.screen_palette, sizeof r->screen_palette);
  std::memcpy(r->system_colours, in.system_colours, sizeof r->system_colours);
  std::memcpy(r->cluts, in.cluts, sizeof r->cluts);
  std::memcpy(r->clut_bytes, in.clut_bytes, sizeof r->clut_bytes);
  std::memcpy(r->fonts, in.fonts, sizeof r->fonts);
  r->font_index = in.font_index;
  r->text_size = in.text_size;
  r->source_x = in.source_x;
  r->source_y = in.source_y;
  // Both ports begin as the whole movie window with no picture. Using right and bottom as extents
  // holds only because the origin was required to be zero.
  for (BirthPort& p : r->ports) {
    p.x = in.left;
    p.y = in.top;
    p.width = in.right;
    p.height = in.bottom;
  }
  r->position = BirthPosition{start_frame, 0, 0};
  // Keeps the slot's address, not a copy of the slot.
  r->drawing = BirthDrawing{slot, bs_service_measure, bs_service_match, bs_service_draw};

  // Checking the whole script now refuses an unplayable item before any frame is drawn. The two
  // numbers in the message are the item's index and the value bs_check_item chose.
  for (int32_t i = 0; i < in.count; ++i) {
    const BirthPicture* picture = nullptr;
    long value = 0;
    if (const char* text = bs_check_item(in.items[i], &picture, &value); text != nullptr) {
      // The text lives inside the record, so it is copied to the static buffer before the record
      // is freed.
      bs_replica_fail(r, text, i, value);
      *message = bs_keep(r->message);
      bs_replica_free(r);
      return -1;
    }
  }
  slot->replica = r;
  return 0;
}

}  // namespace

// Later failures do not replace the first message, so the original cause stays readable. The
// constant -1 lets a caller report and return in one statement.
int32_t bs_replica_fail(BirthReplica* r, const char* text, long a, long b) {
  if (!r->failed) {
    r->failed = 1;
    std::snprintf(r->message, sizeof r->message, "%s (%ld, %ld) at frame %ld item %d", text, a, b,
                  static_cast<long>(r->position.frame), r->position.item);
  }
  return -1;
}

void bs_replica_free(BirthReplica* r) {
  if (r == nullptr) return;
  for (BirthFadeSlot& f : r->fades) host_free(f.snapshot);
  host_free(r->pixels);
  host_free(r->movie_palette);
  host_free(r->scratch);
  host_free(r);
}

const char* bs_replica_message(const BirthReplica* r) { return r != nullptr ? r->message : ""; }

// The slot must be default-initialised or hold a live replica, since whatever pointer it contains
// is freed.
void bs_slot_clear(BirthReplicaSlot* slot) {
  bs_replica_free(slot->replica);
  *slot = BirthReplicaSlot{};
}

int32_t bs_replica_start(BirthReplicaSlot* slot, uint32_t player, int32_t start_frame, const char** message) {
  // An earlier replica is gone from here on, even if this start is refused.
  bs_slot_clear(slot);
  // Lets the rest write a reason without testing whether the caller wanted one.
  const char* dummy = nullptr;
  const char** out = message != nullptr ? message : &dummy;
  *out = "";
  if (core_read16(gg::g_noPaletteDevice.base()) != 0 || core_read16(gg::g_is16ColorDisplay.base()) != 0 ||
      core_read16(gg::g_monochromeMode.base()) != 0) {
    *out = "not the 256-colour path (BRIEF-bs.md 3.5)";
    return -1;
  }
  auto* in = static_cast<BsInputs*>(host_calloc(sizeof(BsInputs)));
  *in = BsInputs{};
  // From here each return goes through this, which releases the inputs and their two buffers. The
  // reasons passed in are literals or the static buffer, so they stay valid after the inputs are
  // freed.
  const auto done = [&](int32_t result, const char* text) {
    if (text != nullptr) *out = text;
    host_free(in->movie_palette);
    host_free(in->pixels);
    host_free(in);
    return result;
  };

  int32_t ok = 1;
  const uint16_t count = core_read16(vm_far_add(player, kBsPlayerCount), &ok);
  const uint32_t items = core_read32(vm_far_add(player, kBsPlayerItems), &ok);
  // The count must be checked before the block read, because records has room for kBsMaxItems
  // items and no more.
  if (!ok || count < 1 || count > kBsMaxItems) return done(-1, "the script cannot be read");
  uint8_t records[kBsMaxItems * kBsItemRecordBytes];
  const uint32_t bytes = uint32_t{count} * kBsItemRecordBytes;
  if (core_read_block(items, records, bytes) != bytes) return done(-1, "the script cannot be read");
  for (int32_t i = 0; i < count; ++i) in->items[i] = bs_item_from_record(records + i * kBsItemRecordBytes);
  in->count = count;

  // Four consecutive 16-bit words, at offsets 4, 6, 8 and 10 of the player.
  int16_t* rect[] = {&in->left, &in->top, &in->right, &in->bottom};
  for (uint32_t i = 0; i < 4; ++i)
    *rect[i] = static_cast<int16_t>(core_read16(vm_far_add(player, kBsPlayerRect + 2 * i)));
  in->source_x = static_cast<int16_t>(core_read16(vm_far_add(player, kBsPlayerSourceX)));
  in->source_y = static_cast<int16_t>(core_read16(vm_far_add(player, kBsPlayerSourceY)));

  uint32_t address = 0, size = 0;
  const uint16_t movie_block = core_read16(vm_far_add(player, kBsPlayerPalette));
  if (core_global_info(movie_block, &address, &size) == 0 || size > 65536)
    return done(-1, "the movie palette cannot be read");
  // An empty block still gets a one-byte buffer; bs_build then refuses it for being under 944
  // bytes.
  in->movie_palette = static_cast<uint8_t*>(host_calloc(size > 0 ? size : 1));
  if (core_read_block(address, in->movie_palette, size) != size) return done(-1, "the movie palette cannot be read");
  in->movie_palette_size = static_cast<int32_t>(size);

  // The block must hold 948 bytes: the 4-byte header, which is skipped, and 236 entries of 4
  // bytes. The test order matters, since address and size are set by the first call.
  if (core_global_info(core_read16(gg::g_hGodLogPalette.base()), &address, &size) == 0 ||
      size < static_cast<uint32_t>(kBsLogPaletteBytes) + 4 ||
      core_read_block(vm_far_add(address, 4), in->log_palette, kBsLogPaletteBytes) != kBsLogPaletteBytes)
    return done(-1, "the god log palette cannot be read");

  slot->god_palette = core_read16(gg::g_hGodPalette.base());
  if (core_palette_info(slot->god_palette, &in->god) == 0) return done(-1, "no god palette");
  // Caps the copies into the 256-byte index maps and the 1024-byte realised table.
  if (in->god.count > 256) in->god.count = 256;
  slot->realised_count = in->god.count;
  slot->mapped = in->god.realized ? 1 : 0;
  if (in->god.map != nullptr) std::memcpy(slot->index_map, in->god.map, in->god.count);

  in->screen_palette = core_screen_palette();
  core_read_block(gg::g_staticSystemColors.base(), in->system_colours, sizeof in->system_colours);
  // The order fixes the index of each table in cluts: 0 for 129, 1 for 130, 2 for 133.
  const GameGlobal* tables[] = {&gg::g_clut129Colors, &gg::g_clut130Colors, &gg::g_clut133Colors};
  for (int32_t t = 0; t < 3; ++t)
    in->clut_bytes[t] = static_cast<int32_t>(core_read_block(tables[t]->base(), in->cluts[t], 256));
  for (uint32_t i = 0; i < 30; ++i) in->fonts[i] = core_read16(vm_far_add(gg::g_qorFonts.base(), 2 * i));
  in->font_index = static_cast<int16_t>(core_read16(gg::g_currentFontIndex.base()));
  // The player starts with the far address of its port, and the port starts with the window
  // handle.
  const uint32_t port = core_read32(player);
  slot->window = core_read16(port);
  in->text_size = static_cast<int16_t>(core_read16(vm_far_add(port, kBsPortTextSize)));

  const int64_t width = in->right - in->left, height = in->bottom - in->top;
  auto* region = static_cast<W16Region*>(host_calloc(sizeof(W16Region)));
  int32_t wx = 0, wy = 0;
  // Only the window's screen origin and the success of the call are used; the region is a
  // throwaway buffer. Zero means success here, the reverse of core_global_info.
  const int32_t region_read = core_window_region(slot->window, &wx, &wy, region);
  host_free(region);
  if (width <= 0 || height <= 0 || width * height > kBsMaxArea || region_read != 0)
    return done(-1, "the movie window");

  in->pixels = static_cast<uint8_t*>(host_try_calloc(static_cast<uint64_t>(width * height)));
  if (in->pixels == nullptr) return done(-1, "no memory");
  int32_t sw = 0, sh = 0;
  const uint8_t* screen = core_screen(&sw, &sh);
  // Copies what the screen shows inside the movie window. Pixels off the screen stay zero: with wx
  // at -2, columns 0 and 1 are skipped and column 2 takes screen column 0. With no screen the
  // whole buffer stays zero.
  for (int32_t j = 0; screen != nullptr && j < height; ++j)
    for (int32_t k = 0; k < width; ++k) {
      const int64_t sx = int64_t{wx} + k, sy = int64_t{wy} + j;
      if (sx >= 0 && sy >= 0 && sx < sw && sy < sh) in->pixels[j * width + k] = screen[sy * sw + sx];
    }

  const char* refusal = nullptr;
  // On refusal bs_build has freed its record and left slot->replica null, so the plain reset of
  // the slot loses no memory.
  if (bs_build(slot, *in, start_frame, &refusal) != 0) {
    *slot = BirthReplicaSlot{};
    return done(-1, refusal);
  }
  slot->player = player;
  slot->items_address = items;
  slot->item_count = count;
  slot->width = static_cast<int32_t>(width);
  slot->height = static_cast<int32_t>(height);
  return done(0, nullptr);
}

namespace {
// Orders positions by frame, then item, then done, so (5, 3, 0) comes before (6, 0, 0).
bool bs_below(const BirthPosition& a, const BirthPosition& b) {
  if (a.frame != b.frame) return a.frame < b.frame;
  if (a.item != b.item) return a.item < b.item;
  return a.done < b.done;
}
}  // namespace

int32_t bs_replica_run_to(BirthReplica* r, int32_t target) {
  if (r == nullptr || r->failed) return -1;
  // The goal is the start of the frame after target, which makes target inclusive. For target 10
  // it is (11, 0, 0): a replica exactly there returns 0 without work, and one at (11, 2, 0)
  // returns 1.
  const BirthPosition goal{target + 1, 0, 0};
  if (bs_below(goal, r->position)) return 1;
  while (bs_below(r->position, goal)) {
    BirthPosition& p = r->position;
    // Past the last item the position moves to the first item of the next frame, so frames with
    // nothing active are still walked through.
    if (p.item >= r->item_count) {
      p = BirthPosition{p.frame + 1, 0, 0};
      continue;
    }
    const BirthScriptItem& it = r->items[p.item];
    // Both end frames count as active. When an item fails, the position stays on it.
    if (it.start_frame <= p.frame && it.end_frame >= p.frame && bs_replica_item(r, p.item, p.frame) != 0) return -1;
    ++p.item;
  }
  return 0;
}
