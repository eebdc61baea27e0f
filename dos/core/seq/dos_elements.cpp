// The screen-element catalogue: elements by shape handle, the rebuild from the game's shape tables,
// the following of its tile extractions, the element hooks of the screen modules, the drawing.
#include "dos/core/seq/dos_elements.h"

#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_primitives.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_picture.h"
#include "host/host_api.h"
#include "present/core_read.h"
#include "present/probe.h"
#include "present/probe_tables.h"

namespace {

constexpr uint16_t kPictureNotFollowed = 137;
constexpr int32_t kNoteNoEntry = 9;
constexpr int32_t kNoteTilesFull = 15;
constexpr int32_t kNoteUnknownHandle = 32;

struct ShapeTable {
  uint16_t offset;
  uint16_t entries;
};
// In the game's data segment 1420, by kind.
constexpr ShapeTable kShapeTables[kDosShapeKinds] = {
    {0x9350, 320}, {0x972E, 192}, {0x95E2, 36}, {0x96EC, 33}, {0x96AC, 32}, {0x9632, 60}, {0x962A, 4},
    {0x933A, 11},  {0x95D0, 9},   {0x96AA, 1},  {0x98F4, 42}, {0x98E4, 8},  {0x98AE, 11}, {0x98C4, 16},
};

uint16_t read_u16(uint32_t address) {
  uint8_t b[2]{};
  if (core_read_block(address, b, 2) < 2) return 0;
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t read_far(uint32_t address) {
  uint8_t b[4]{};
  if (core_read_block(address, b, 4) < 4) return 0;
  const uint32_t off = b[0] | b[1] << 8;
  const uint32_t seg = b[2] | b[3] << 8;
  return seg << 16 | off;
}

// The far address n bytes on, the offset wrapping within its segment.
uint32_t far_add(uint32_t address, uint32_t n) {
  return (address & 0xFFFF0000u) | ((address + n) & 0xFFFFu);
}

DosElement style(int32_t sheet, int32_t index) {
  DosElement e{};
  e.type = 1;
  e.sheet = static_cast<uint8_t>(sheet);
  e.index = static_cast<uint16_t>(index);
  return e;
}

DosElement rect_of(uint8_t type, uint16_t picture, int32_t x, int32_t y, int32_t w, int32_t h) {
  DosElement e{};
  e.type = type;
  e.picture = picture;
  e.x = static_cast<int16_t>(x);
  e.y = static_cast<int16_t>(y);
  e.w = static_cast<int16_t>(w);
  e.h = static_cast<int16_t>(h);
  return e;
}

void ensure_index(DosElements* c) {
  if (c->index == nullptr) c->index = static_cast<uint16_t*>(host_calloc(65536 * sizeof(uint16_t)));
}

// The source rectangle (x, y, w, h) of an 8-bit picture drawn at (px, py), the outside of the
// source transparent. Only the part inside the source is copied: a rectangle from game data may be
// far larger than any picture.
void draw_part(DosEngine* engine, DosPort* port, int32_t px, int32_t py, const uint8_t* src, int32_t sw,
               int32_t sh, int32_t pitch, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0 || src == nullptr) return;
  int32_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  int64_t x1 = static_cast<int64_t>(x) + w, y1 = static_cast<int64_t>(y) + h;
  if (x1 > sw) x1 = sw;
  if (y1 > sh) y1 = sh;
  if (x0 >= x1 || y0 >= y1) return;
  const int32_t cw = static_cast<int32_t>(x1 - x0), ch = static_cast<int32_t>(y1 - y0);
  DosElements* c = &engine->elements;
  const int32_t need = cw * ch;
  if (need > c->scratch_size) {
    host_free(c->scratch);
    c->scratch = static_cast<uint8_t*>(host_calloc(static_cast<size_t>(need)));
    c->scratch_size = need;
  }
  for (int32_t i = 0; i < ch; ++i) std::memcpy(c->scratch + i * cw, src + static_cast<int64_t>(y0 + i) * pitch + x0, cw);
  DosPiece picture{};
  picture.width = static_cast<uint16_t>(cw);
  picture.height = static_cast<uint16_t>(ch);
  picture.pixels = c->scratch;
  dos_draw_picture_clipped(engine, port, px + (x0 - x), py + (y0 - y), &picture);
}

}  // namespace

uint32_t dos_core_address(int32_t kind) {
  if (kind < 0 || kind >= kDosShapeKinds) return 0;
  return 0x14200000u | kShapeTables[kind].offset;
}

int32_t dos_element_for_shape(int32_t kind, int32_t k, DosElement* out) {
  *out = DosElement{};
  switch (kind) {
    case 0:
      if ((k >= 4 && k <= 6) || (k >= 8 && k <= 39) || (k >= 64 && k <= 319)) *out = style(10, k);
      break;
    case 1:
      if (k < 160) *out = style(1, k);
      break;
    case 2:
      *out = k < 32 ? style(2, k) : style(3, k - 32);
      break;
    case 3:
      if (k <= 7) *out = style(4, k);
      else if (k >= 16 && k <= 23) *out = style(5, k - 16);
      else if (k == 32) *out = style(6, 0);
      break;
    case 4:
      if (k != 0 && k != 16) *out = style(7, k);
      break;
    case 5: *out = style(8, k); break;
    case 6: *out = style(9, k); break;
    case 8: *out = style(11, k); break;
    case 9: *out = style(12, 0); break;
    case 10:
      if (k < 40) *out = rect_of(2, 0, 161 + 19 * (k / 5), 50 + 10 * (k % 5), 18, 10);
      else *out = rect_of(2, 0, k == 40 ? 161 : 180, 100, 18, 10);
      break;
    case 11: *out = rect_of(2, 0, 160 + 8 * (k % 4), k < 4 ? 120 : 128, 8, 8); break;
    case 12:
      *out = k <= 6 ? rect_of(2, 0, 208 + 16 * k, 100, 16, 16) : rect_of(2, 0, 144 + 16 * k, 120, 16, 16);
      break;
    case 13:
      *out = rect_of(2, 0, (k < 8 ? 192 : 224) + 8 * (k % 4), (k & 4) ? 128 : 120, 8, 8);
      break;
    default: break;
  }
  return out->type != 0 ? 1 : 0;
}

void dos_elements_reset(DosEngine* engine) {
  DosElements* c = &engine->elements;
  ensure_index(c);
  std::memset(c->index, 0, 65536 * sizeof(uint16_t));
  std::memset(c->entries, 0, sizeof c->entries);
  for (int32_t i = 0; i < kDosElementEntries; ++i) c->free_list[i] = static_cast<uint16_t>(kDosElementEntries - 1 - i);
  c->free_count = kDosElementEntries;
  c->in_use = 0;
  c->rebuilds = 0;
  std::memset(c->recent, 0, sizeof c->recent);
  c->age = 0;
  c->pending_count = 0;
}

void dos_elements_free(DosEngine* engine) {
  DosElements* c = &engine->elements;
  host_free(c->index);
  host_free(c->scratch);
  c->index = nullptr;
  c->scratch = nullptr;
  c->scratch_size = 0;
}

const DosElement* dos_element_find(const DosEngine* engine, uint16_t handle) {
  const DosElements* c = &engine->elements;
  if (handle == 0 || c->index == nullptr || c->index[handle] == 0) return nullptr;
  return &c->entries[c->index[handle] - 1];
}

void dos_element_set(DosEngine* engine, uint16_t handle, const DosElement* element, int32_t pinned) {
  DosElements* c = &engine->elements;
  if (handle == 0) return;
  ensure_index(c);
  uint16_t slot = c->index[handle];
  if (element == nullptr) {
    if (slot == 0) return;
    c->entries[slot - 1] = DosElement{};
    c->index[handle] = 0;
    c->free_list[c->free_count++] = static_cast<uint16_t>(slot - 1);
    --c->in_use;
    return;
  }
  if (slot == 0) {
    if (c->free_count == 0) {
      dos_data_count(kNoteNoEntry);
      return;
    }
    slot = static_cast<uint16_t>(c->free_list[--c->free_count] + 1);
    c->index[handle] = slot;
    ++c->in_use;
  }
  DosElement& e = c->entries[slot - 1];
  e = *element;
  e.id = handle;
  e.in_use = 1;
  e.pinned = pinned ? 1 : 0;
}

void dos_elements_rebuild(DosEngine* engine) {
  DosElements* c = &engine->elements;
  ensure_index(c);
  for (int32_t i = 0; i < kDosElementEntries; ++i)
    if (c->entries[i].in_use && c->entries[i].pinned) dos_element_set(engine, c->entries[i].id, nullptr, 0);
  for (int32_t kind = 0; kind < kDosShapeKinds; ++kind) {
    const uint32_t base = dos_core_address(kind);
    for (int32_t k = 0; k < kShapeTables[kind].entries; ++k) {
      uint8_t b[2]{};
      if (core_read_block(far_add(base, 2u * k), b, 2) < 2) continue;
      const uint16_t h = static_cast<uint16_t>(b[0] | b[1] << 8);
      if (h == 0) continue;
      DosElement e;
      if (dos_element_for_shape(kind, k, &e)) {
        dos_element_set(engine, h, &e, 1);
      } else {
        const DosElement* old = dos_element_find(engine, h);
        if (old && !old->pinned) dos_element_set(engine, h, nullptr, 0);
      }
    }
  }
  ++c->rebuilds;
}

void dos_elements_call(DosEngine* engine, const CallEvent* event) {
  DosElements* c = &engine->elements;
  if (event->hook == kHookGR_PicRead && event->phase == 1) {
    const uint16_t picture = read_u16(event->args);
    const uint32_t port = read_far(far_add(event->args, 4));
    ++c->age;
    int32_t at = -1;
    for (int32_t i = 0; i < kDosRecentPictures && at < 0; ++i)
      if (c->recent[i].age != 0 && c->recent[i].port == port) at = i;
    if (at < 0) {
      at = 0;
      for (int32_t i = 1; i < kDosRecentPictures; ++i)
        if (c->recent[i].age < c->recent[at].age) at = i;
    }
    c->recent[at] = DosRecentPicture{port, picture, c->age};
  } else if (event->hook == kHookTileExtract && event->phase == 1) {
    if (c->pending_count >= kDosPendingTiles) {
      dos_data_count(kNoteTilesFull);
      return;
    }
    DosPendingTile& t = c->pending[c->pending_count++];
    t = DosPendingTile{};
    t.return_address = event->return_address;
    t.port = read_far(event->args);
    const uint32_t r = read_far(far_add(event->args, 4));
    if (r != 0) {
      t.left = static_cast<int16_t>(read_u16(r));
      t.top = static_cast<int16_t>(read_u16(far_add(r, 2)));
      t.right = static_cast<int16_t>(read_u16(far_add(r, 4)));
      t.bottom = static_cast<int16_t>(read_u16(far_add(r, 6)));
      t.has_rect = 1;
    }
  } else if (event->hook == kHookTileExtract && event->phase != 1) {
    int32_t n = c->pending_count - 1;
    while (n >= 0 && c->pending[n].return_address != event->return_address) --n;
    if (n < 0) return;
    const DosPendingTile t = c->pending[n];
    c->pending_count = n;
    const uint16_t h = core_reg_ax();
    if (h == 0) return;
    if (t.has_rect) {
      for (int32_t i = 0; i < kDosRecentPictures; ++i) {
        if (c->recent[i].age == 0 || c->recent[i].port != t.port) continue;
        const uint16_t picture = c->recent[i].picture;
        if (picture == kPictureNotFollowed) break;
        for (int32_t j = 0; j < c->hook_count; ++j) {
          const DosElementHookSlot& s = c->hooks[j];
          if (picture < s.first || picture > s.last) continue;
          DosElement e{};
          if (s.hook(picture, t.left, t.top, t.right, t.bottom, &e) && e.type != 0) {
            dos_element_set(engine, h, &e, 0);
            return;
          }
        }
        break;
      }
    }
    dos_element_set(engine, h, nullptr, 0);
  } else if (event->hook == kHookExtractGameSpriteShapes && event->phase != 1) {
    dos_elements_rebuild(engine);
  }
}

int32_t dos_draw_element(DosEngine* engine, DosPort* port, int16_t x, int16_t y, uint16_t handle) {
  const DosElement* e = dos_element_find(engine, handle);
  if (e == nullptr) {
    dos_data_count(kNoteUnknownHandle);
    return 0;
  }
  if (e->type == 1) {
    const DosPiece* p = dos_style_picture(engine, e->sheet, e->index);
    if (p) dos_draw_picture_clipped(engine, port, x, y, p);
  } else if (e->type == 2) {
    const DosSurface* s = &dos_back_screen(engine)->pages[2];
    draw_part(engine, port, x, y, s->pixels, s->width, s->height, s->pitch, e->x, e->y, e->w, e->h);
  } else if (e->type == 3) {
    const DosPicture* p = dos_data_picture(e->picture);
    if (p && p->pixels) draw_part(engine, port, x, y, p->pixels, p->width, p->height, p->width, e->x, e->y, e->w, e->h);
  }
  return 1;
}

int32_t dos_add_element_hook(DosEngine* engine, uint16_t first, uint16_t last, DosElementHook hook) {
  DosElements* c = &engine->elements;
  if (hook == nullptr || last < first) return -1;
  for (int32_t i = 0; i < c->hook_count; ++i)
    if (c->hooks[i].first == first && c->hooks[i].last == last && c->hooks[i].hook == hook) return 0;
  if (c->hook_count >= kDosElementHooks) return -1;
  c->hooks[c->hook_count++] = DosElementHookSlot{first, last, hook};
  return 0;
}

int32_t dos_elements_stat(const DosEngine* engine) { return engine->elements.in_use; }
int32_t dos_element_hook_count(const DosEngine* engine) { return engine->elements.rebuilds; }

uint32_t dos_name_hash(const char* name, uint32_t n) {
  uint32_t h = 0x811C9DC5u;
  if (name)
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) h = (h ^ *p) * 16777619u;
  for (int32_t i = 0; i < 4; ++i) h = (h ^ ((n >> (8 * i)) & 0xFF)) * 16777619u;
  return h ^ (h >> 16);
}

namespace {

DosElement picture_piece(int32_t picture, const DosPieceRect& r) {
  return rect_of(3, static_cast<uint16_t>(picture), r.x, r.y, r.w, r.h);
}

}  // namespace

int32_t dos_element_hook_reports(uint16_t, int32_t left, int32_t top, int32_t right, int32_t bottom, DosElement* out) {
  if (top != 161 || bottom != 257 || right - left != 53) return 0;
  for (int32_t j = 0; j < 4; ++j) {
    if (left != 538 + 105 * j) continue;
    *out = rect_of(2, 0, 160 + 40 * j, 140, 40, 60);
    return 1;
  }
  return 0;
}

int32_t dos_element_hook_spaceship(uint16_t, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   DosElement* out) {
  static constexpr int32_t kRows[10][3] = {{0, 24, 24},    {24, 24, 24},   {48, 24, 24},   {72, 48, 24},
                                           {96, 24, 24},   {120, 48, 48},  {168, 48, 48},  {216, 48, 48},
                                           {264, 48, 48},  {312, 48, 48}};
  if (left != 0) return 0;
  for (uint32_t i = 0; i < 10; ++i) {
    if (top != kRows[i][0] || right != kRows[i][1] || bottom - top != kRows[i][2]) continue;
    DosPieceRect r{};
    if (!dos_space_part_rect(i, &r)) return 0;
    *out = picture_piece(43, r);
    return 1;
  }
  return 0;
}

int32_t dos_element_hook_leader_faces(uint16_t picture, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                      DosElement* out) {
  int32_t p = 0;
  if (!dos_leader_picture_ids(static_cast<uint32_t>(picture - 500), &p, nullptr)) return 0;
  DosPieceRect r{};
  dos_leader_portrait_rect(&r);
  if (left == r.x * 133 / 100 && top == r.y * 16 / 10 && right == (r.x + r.w) * 133 / 100 &&
      bottom == (r.y + r.h) * 16 / 10) {
    *out = picture_piece(p, r);
    return 1;
  }
  if (right - left != 79 || left < 0 || left % 79 != 0 || left >= 395 || top < 1) return 0;
  const int32_t phase = (top - 1) % 81;
  if (phase != 0 && phase != 30) return 0;
  const int32_t k = left / 79 + 5 * ((top - 1) / 81);
  for (uint32_t i = 0; i <= 13; ++i) {
    if (dos_leader_picture_index(i) != k) continue;
    if (phase == 0 && bottom - top == 30) dos_leader_face_rect(i, 0, &r);
    else if (phase == 30 && bottom - top == 40) dos_leader_face_rect(i, 1, &r);
    else return 0;
    *out = picture_piece(p, r);
    return 1;
  }
  return 0;
}

int32_t dos_element_hook_leader_govts(uint16_t picture, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                      DosElement* out) {
  int32_t g = 0;
  if (!dos_leader_govt_pictures(static_cast<uint32_t>(picture - 400), &g, nullptr, nullptr)) return 0;
  if (right - left != 38 || bottom - top != 40 || left < 512 || (left - 512) % 38 != 0 || top < 80 ||
      (top - 80) % 40 != 0)
    return 0;
  const int32_t c = (left - 512) / 38, r = (top - 80) / 40;
  if (c > 5 || r > 1) return 0;
  DosPieceRect rect{};
  if (!dos_leader_attendant_rect(r + 2 * (c / 3), c % 3, &rect)) return 0;
  *out = picture_piece(g, rect);
  return 1;
}

int32_t dos_element_hook_palace(uint16_t picture, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                DosElement* out) {
  static constexpr int32_t kPieces[7][4] = {{0, 84, 0, 0},    {85, 124, 1, 0},  {125, 164, 2, 0}, {165, 210, 3, 0},
                                            {211, 256, 4, 0}, {165, 220, 3, 1}, {220, 275, 4, 1}};
  static constexpr int32_t kVariants[3] = {0, 2, 1};
  if (picture < 4457 || picture > 4469 || top != 2 || bottom != 160) return 0;
  int32_t level = 0, variant = 0;
  if (picture > 4457) {
    const int32_t d = picture - 4458;
    level = d / 3 + 1;
    variant = kVariants[d % 3];
  }
  for (const auto& piece : kPieces) {
    if (left != piece[0] || right != piece[1]) continue;
    DosPieceRect r{};
    if (!dos_palace_piece_rect(piece[2], piece[3] ? 1 : variant, piece[3], &r)) return 0;
    *out = picture_piece(21 + level, r);
    return 1;
  }
  return 0;
}
