// A DosEngineOps whose answers a test sets, made the current instance's table while it lives: the
// open drop-down menus, the bitmap cache's counters, its pictures by key (found, their surfaces)
// and their dirty rectangles (taken and cleared).
// Header only.
#pragma once
#include <cstdint>
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_routines.h"

class DosEngineRecorder {
 public:
  DosEngineRecorder() {
    saved_ = dos_routines;
    current() = this;
    ops_.preskin_dropdowns = &DosEngineRecorder::dropdowns;
    ops_.bitmaps_stat = &DosEngineRecorder::stat;
    ops_.bitmap_find = &DosEngineRecorder::find;
    ops_.bitmap_surface = &DosEngineRecorder::surface;
    ops_.surface_take_dirty = &DosEngineRecorder::take_dirty;
    ops_.port_init = &DosEngineRecorder::port_init;
    ops_.surface_dirty = &DosEngineRecorder::surface_dirty;
    ops_.style_picture = &DosEngineRecorder::style_picture;
    ops_.draw_picture_clipped = &DosEngineRecorder::draw_picture;
    ops_.port_plot = &DosEngineRecorder::port_plot;
    ops_.port_recolour = &DosEngineRecorder::port_recolour;
    ops_.put_span = &DosEngineRecorder::put_span;
    ops_.sixteen_colours = &DosEngineRecorder::sixteen;
    ops_.frame_box = &DosEngineRecorder::frame_box;
    ops_.draw_text_plain = &DosEngineRecorder::text_plain;
    ops_.draw_text_shadow = &DosEngineRecorder::text_shadow;
    ops_.base_picture_set = &DosEngineRecorder::base_set;
    ops_.nation_colour = &DosEngineRecorder::nation_colour;
    ops_.font_height = &DosEngineRecorder::font_height;
    ops_.text_width = &DosEngineRecorder::text_width;
    ops_.fit_text = &DosEngineRecorder::fit_text;
    ops_.overlay_remove = &DosEngineRecorder::overlay_remove;
    ops_.present_mode = &DosEngineRecorder::present_mode;
    ops_.unit_blink = &DosEngineRecorder::unit_blink;
    ops_.preskin_boxes = &DosEngineRecorder::boxes;
    ops_.preskin_box_rects = &DosEngineRecorder::box_rects;
    ops_.preskin_box_count = &DosEngineRecorder::box_count;
    ops_.surface_alloc = &DosEngineRecorder::surface_alloc;
    ops_.surface_free = &DosEngineRecorder::surface_free;
    ops_.bitmap_data = &DosEngineRecorder::data;
    ops_.bitmap_variant = &DosEngineRecorder::variant;
    ops_.bitmap_get = &DosEngineRecorder::get;
    ops_.bitmaps_add_provider = &DosEngineRecorder::add_provider;
    ops_.bitmaps_remove_provider = &DosEngineRecorder::remove_provider;
    ops_.bitmaps_set_rules = &DosEngineRecorder::set_rules;
    ops_.bitmaps_overlay_bits = &DosEngineRecorder::overlay_bits_of;
    ops_.bitmaps_overlay_data = &DosEngineRecorder::overlay_data;
    ops_.overlay_add = &DosEngineRecorder::overlay_add;
    ops_.back_screen = &DosEngineRecorder::back_screen;
    ops_.palette_rgb8_cached = &DosEngineRecorder::palette_rgb8;
    dos_routines.current_ops = &DosEngineRecorder::table;
  }
  ~DosEngineRecorder() {
    dos_routines = saved_;
    current() = nullptr;
  }
  DosEngineRecorder(const DosEngineRecorder&) = delete;
  DosEngineRecorder& operator=(const DosEngineRecorder&) = delete;

  std::vector<Rect> dropdown_rects;  // the menus open over the map
  int32_t counters[2] = {0, 0};      // the bitmap cache's two counters
  uint32_t dropdown_calls = 0;

  // A picture of the bitmap cache under its key ((kind | 0x80) << 24 | variant << 16 | handle),
  // zero-filled, with an empty dirty rectangle; its pixels stay where they are while it lives.
  DosSurface* picture(uint32_t key, int32_t width, int32_t height) {
    Picture& p = pictures_[key];
    p.pixels.assign(static_cast<size_t>(width) * height, 0);
    p.surface = DosSurface{};
    p.surface.pixels = p.pixels.data();
    p.surface.width = width;
    p.surface.height = height;
    p.surface.pitch = width;
    p.surface.generation = 1;
    p.key = key;
    p.data = nullptr;
    return &p.surface;
  }
  void forget(uint32_t key) { pictures_.erase(key); }
  uint32_t finds = 0, dirty_takes = 0;
  // Each port set up (its scale) and each dirty rectangle handed on.
  std::vector<int32_t> port_scales;
  std::vector<Rect> dirtied;
  // The style sheets' pictures by kind and index (a sheet without one answers none), and the calls
  // drawing with them, plotting and recolouring: "pic kind.index x,y", "plot x,y c", "recolour x,y wxh a>b".
  void sheet_picture(int32_t kind, int32_t index, uint16_t width, uint16_t height) {
    DosPiece& piece = sheets_[kind << 16 | index];
    piece = DosPiece{width, height, nullptr, 1, nullptr};
  }
  std::vector<std::string> calls;
  // Each span put: its place and bytes.
  struct Span {
    int32_t x, y;
    std::vector<uint8_t> bytes;
  };
  std::vector<Span> spans;
  // The port origin (surface pixels) of each text and sheet picture drawn, in the order of calls.
  std::vector<std::pair<int32_t, int32_t>> origins;
  // A nation's colour is 40 + nation; font 1 is font_rows high and every character char_width wide;
  // fitting keeps the characters that fit ("fit width" recorded, with the port's scale and font).
  int32_t font_rows = 7, char_width = 4;
  // Surfaces the engine made and freed for its callers (zero-filled, rows exactly their width).
  uint32_t surface_allocs = 0, surface_frees = 0;
  std::vector<std::string> fits;
  // Overlay items taken off ("remove key layer"), the presentation mode, the unit blink record,
  // and the DOS boxes: all of them (boxes), those of layer 1 (box_rects).
  std::vector<std::string> overlay_removes;
  int32_t presenting = 0;
  DosUnitBlink blink{};
  std::vector<Rect> all_boxes, layer1_boxes;
  // The art mode: 16 colours, and with them the base picture set.
  int32_t sixteen_colours = 0;
  bool base_pictures = false;
  // The cache's providers and rules as handed over ("add name mask", "remove name", "rules name n"),
  // each refused while its flag is set; the overlay bits and active calls the rules' overlays show.
  std::map<std::string, DosBitmapProviderDesc> providers;
  std::vector<DosProbeRule> rules;
  std::vector<std::string> cache_calls;
  int32_t refuse_provider = 0, refuse_rules = 0;
  std::map<uint32_t, uint32_t> overlay_bits;  // by kind << 16 | handle
  std::map<uint16_t, DosOverlayCall> overlay_calls;
  // The size the game gave a handle that bitmap_get makes an entry for.
  int32_t made_width = 0, made_height = 0;
  // Overlay items handed over (refused while the flag is set).
  std::vector<DosOverlayItem> overlay_adds;
  int32_t refuse_overlay = 0;
  // The back screen's palette in 8-bit form and its change counter.
  uint8_t palette_rgb[768] = {};
  uint32_t palette_generation = 1;
  // An entry as the cache makes it: the first provider that claims it gives its size and data;
  // none when no provider claims it.
  DosSurface* make(uint8_t kind, uint16_t handle, uint32_t variant, int32_t width, int32_t height) {
    for (const auto& [name, desc] : providers) {
      DosBitmapClaim claim{};
      void* data = nullptr;
      if (((desc.variant_mask >> variant) & 1) == 0 || desc.claim == nullptr ||
          desc.claim(kind, handle, width, height, variant, &claim, &data, nullptr) <= 0)
        continue;
      const uint32_t key = uint32_t(kind | 0x80) << 24 | (variant & 0xFF) << 16 | handle;
      DosSurface* s = picture(key, claim.width, claim.height);
      pictures_[key].data = data;
      return s;
    }
    return nullptr;
  }

 private:
  static DosEngineRecorder*& current() {
    static DosEngineRecorder* r = nullptr;
    return r;
  }
  static const DosEngineOps* table() { return &current()->ops_; }
  static int32_t dropdowns(DosEngine*, Rect* out, int32_t capacity) {
    DosEngineRecorder* r = current();
    ++r->dropdown_calls;
    int32_t n = 0;
    for (const Rect& rect : r->dropdown_rects) {
      if (n >= capacity) break;
      out[n++] = rect;
    }
    return n;
  }
  static int32_t stat(DosEngine*, int32_t which) { return which == 0 || which == 1 ? current()->counters[which] : 0; }
  // The entries handed out are the pictures themselves.
  struct Picture {
    DosSurface surface;
    std::vector<uint8_t> pixels;
    uint32_t key = 0;
    void* data = nullptr;
  };
  static void* data(DosEngine*, const DosBitmapEntry* entry) {
    return reinterpret_cast<const Picture*>(entry)->data;
  }
  static uint32_t variant(DosEngine*, const DosBitmapEntry* entry) {
    return reinterpret_cast<const Picture*>(entry)->key >> 16 & 0xFF;
  }
  static DosBitmapEntry* get(DosEngine* e, uint8_t kind, uint16_t handle, uint32_t variant, int32_t create) {
    DosEngineRecorder* r = current();
    if (DosBitmapEntry* found = find(e, kind, handle, variant)) return found;
    if (create == 0 || r->make(kind, handle, variant, r->made_width, r->made_height) == nullptr) return nullptr;
    return find(e, kind, handle, variant);
  }
  static int32_t add_provider(DosEngine*, const char* name, const DosBitmapProviderDesc* desc, void*) {
    DosEngineRecorder* r = current();
    r->cache_calls.push_back("add " + std::string(name) + " " + std::to_string(desc->variant_mask));
    if (r->refuse_provider != 0) return -1;
    r->providers[name] = *desc;
    return 0;
  }
  static int32_t remove_provider(DosEngine*, const char* name) {
    current()->cache_calls.push_back("remove " + std::string(name));
    return current()->providers.erase(name) != 0 ? 0 : -1;
  }
  static int32_t set_rules(DosEngine*, const char* name, const DosProbeRule* rules, int32_t count) {
    DosEngineRecorder* r = current();
    r->cache_calls.push_back("rules " + std::string(name) + " " + std::to_string(count));
    if (r->refuse_rules != 0) return -1;
    r->rules.assign(rules, rules + count);
    return 0;
  }
  static uint32_t overlay_bits_of(DosEngine*, uint8_t kind, uint16_t handle) {
    auto it = current()->overlay_bits.find(uint32_t(kind) << 16 | handle);
    return it != current()->overlay_bits.end() ? it->second : 0;
  }
  static DosScreen* back_screen(DosEngine*) {
    static DosScreen screen{};
    return &screen;
  }
  static const uint8_t* palette_rgb8(DosEngine*, DosPaletteCycles*, const DosPalette*, uint32_t* generation) {
    *generation = current()->palette_generation;
    return current()->palette_rgb;
  }
  static int32_t overlay_add(DosEngine*, const DosOverlayItem* item) {
    current()->overlay_adds.push_back(*item);
    return current()->refuse_overlay != 0 ? -1 : 0;
  }
  static const DosOverlayCall* overlay_data(DosEngine*, uint16_t code) {
    auto it = current()->overlay_calls.find(code);
    return it != current()->overlay_calls.end() ? &it->second : nullptr;
  }
  static DosBitmapEntry* find(DosEngine*, uint8_t kind, uint16_t handle, uint32_t variant) {
    DosEngineRecorder* r = current();
    ++r->finds;
    auto it = r->pictures_.find(uint32_t(kind | 0x80) << 24 | (variant & 0xFF) << 16 | handle);
    return it != r->pictures_.end() ? reinterpret_cast<DosBitmapEntry*>(&it->second) : nullptr;
  }
  static DosSurface* surface(DosEngine*, const DosBitmapEntry* entry) {
    return &reinterpret_cast<Picture*>(const_cast<DosBitmapEntry*>(entry))->surface;
  }
  static Rect take_dirty(DosEngine*, DosSurface* s) {
    ++current()->dirty_takes;
    const Rect d = s->dirty;
    s->dirty = Rect{0, 0, 0, 0};
    return d;
  }

  static void port_init(DosEngine*, DosPort* port, DosSurface* surface, int32_t scale) {
    current()->port_scales.push_back(scale);
    *port = DosPort{};
    port->surface = surface;
    port->scale = static_cast<uint8_t>(scale);
  }
  static void surface_dirty(DosEngine*, DosSurface*, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    current()->dirtied.push_back(Rect{x0, y0, x1, y1});
  }

  static const DosPiece* style_picture(DosEngine*, int32_t kind, int32_t index) {
    auto it = current()->sheets_.find(kind << 16 | index);
    return it != current()->sheets_.end() ? &it->second : nullptr;
  }
  static DosCovered draw_picture(DosEngine*, DosPort* port, int32_t x, int32_t y, const DosPiece* piece) {
    DosEngineRecorder* r = current();
    r->origins.emplace_back(port->origin_x, port->origin_y);
    for (const auto& [key, p] : r->sheets_)
      if (&p == piece)
        r->calls.push_back("pic " + std::to_string(key >> 16) + "." + std::to_string(key & 0xFFFF) + " " +
                           std::to_string(x) + "," + std::to_string(y));
    const int32_t x0 = x > 0 ? x : 0, y0 = y > 0 ? y : 0;
    const int32_t x1 = std::min<int32_t>(x + piece->width, port->clip_right + 1);
    const int32_t y1 = std::min<int32_t>(y + piece->height, port->clip_bottom + 1);
    return x0 < x1 && y0 < y1 ? DosCovered{x0, y0, x1, y1} : DosCovered{};
  }
  static void port_plot(DosEngine*, DosPort* port, int32_t x, int32_t y, int32_t colour, int32_t, Rect* acc) {
    current()->calls.push_back("plot " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(colour));
    const int32_t s = port->scale == 2 ? 2 : 1;
    *acc = Rect{port->origin_x + x * s, port->origin_y + y * s, port->origin_x + (x + 1) * s, port->origin_y + (y + 1) * s};
  }
  static void port_recolour(DosEngine*, DosPort*, int32_t x, int32_t y, int32_t w, int32_t h, int32_t from, int32_t to) {
    current()->calls.push_back("recolour " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) +
                               "x" + std::to_string(h) + " " + std::to_string(from) + ">" + std::to_string(to));
  }

  static void put_span(DosEngine*, DosPort*, int32_t x, int32_t y, const uint8_t* pixels, int32_t count) {
    current()->spans.push_back(Span{x, y, std::vector<uint8_t>(pixels, pixels + count)});
  }

  static int32_t sixteen(DosEngine*) { return current()->sixteen_colours; }
  static void frame_box(DosEngine*, DosPort*, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
    current()->calls.push_back("box " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                               std::to_string(h) + " " + std::to_string(colour));
  }
  static int32_t text_shadow(DosEngine*, DosPort* port, const char* text, int32_t x, int32_t y, uint16_t colour) {
    current()->origins.emplace_back(port->origin_x, port->origin_y);
    current()->calls.push_back("shadow " + std::string(text) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                               std::to_string(colour));
    return 0;
  }
  static int32_t text_plain(DosEngine*, DosPort* port, const char* text, int32_t x, int32_t y, uint16_t colour) {
    current()->origins.emplace_back(port->origin_x, port->origin_y);
    current()->calls.push_back("text " + std::string(text) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                               std::to_string(colour));
    return 0;
  }
  static const DosStyleSheetSet* base_set(DosEngine*) {
    return current()->base_pictures ? reinterpret_cast<const DosStyleSheetSet*>(&current()->sheets_) : nullptr;
  }

  static void overlay_remove(DosEngine*, uint16_t key, uint8_t layer) {
    current()->overlay_removes.push_back("remove " + std::to_string(key) + " " + std::to_string(layer));
  }
  static int32_t present_mode(DosEngine*) { return current()->presenting; }
  static const DosUnitBlink* unit_blink(DosEngine*) { return &current()->blink; }
  static int32_t copy_rects(const std::vector<Rect>& from, Rect* out, int32_t capacity) {
    int32_t n = 0;
    for (const Rect& r : from)
      if (n < capacity) out[n++] = r;
    return n;
  }
  static int32_t boxes(DosEngine*, Rect* out, int32_t capacity) { return copy_rects(current()->all_boxes, out, capacity); }
  static int32_t box_rects(DosEngine*, int32_t layer, Rect* out, int32_t capacity) {
    return layer == 1 ? copy_rects(current()->layer1_boxes, out, capacity) : 0;
  }
  static int32_t box_count(DosEngine*) { return static_cast<int32_t>(current()->all_boxes.size()); }
  static int32_t nation_colour(DosEngine*, int32_t nation) { return 40 + nation; }
  static void surface_alloc(DosEngine*, DosSurface* s, int32_t width, int32_t height, int32_t) {
    ++current()->surface_allocs;
    *s = DosSurface{};
    s->pixels = new uint8_t[static_cast<size_t>(width) * static_cast<size_t>(height)]();
    s->width = width, s->height = height, s->pitch = width, s->generation = 1, s->scale = 1;
  }
  static void surface_free(DosEngine*, DosSurface* s) {
    ++current()->surface_frees;
    delete[] s->pixels;
    *s = DosSurface{};
  }
  static int32_t font_height(DosEngine*, int32_t font) { return font == 1 ? current()->font_rows : 0; }
  static int32_t text_width(DosEngine*, const DosPort*, const char* text) {
    return static_cast<int32_t>(std::string(text).size()) * current()->char_width;
  }
  static void fit_text(DosEngine*, const DosPort* port, char* buffer, int32_t width) {
    DosEngineRecorder* r = current();
    r->fits.push_back("fit " + std::to_string(width) + " scale " + std::to_string(port->scale) + " font " +
                      std::to_string(port->font) + (port->surface == nullptr ? " no surface" : ""));
    const size_t keep = width > 0 ? static_cast<size_t>(width / r->char_width) : 0;
    if (std::string(buffer).size() > keep) buffer[keep] = 0;
  }

  std::map<int32_t, DosPiece> sheets_;
  std::map<uint32_t, Picture> pictures_;
  DosRoutines saved_;
  DosEngineOps ops_{};
};
