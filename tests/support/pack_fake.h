// A Modern pack in memory for the compositor's tests: rectangle assets with frames and tints, ARGB
// images, palette materials, window pictures, a terrain sheet with animated entries, glyph
// coverage, provenance pictures and records, and recorded text rectangles. install() puts it into pack_routines as the
// loaded pack; the destructor puts the least bodies back. Header-only, as its routines call the
// compositor, which only the tests that use it link.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "modern/compose/compose_services.h"
#include "modern/compose/compose_thread.h"
#include "modern/pack/pack_prov.h"
#include "modern/pack/pack_routines.h"

class PackFake {
 public:
  PackFake() {
    state_.terrain_sheet = -1;
    state_.terrain_cell = 128;
    for (int32_t& m : state_.materials) m = -1;
  }
  ~PackFake() {
    if (current() == this) {
      current() = nullptr;
      pack_routines = PackRoutines{};
    }
  }
  PackFake(const PackFake&) = delete;
  PackFake& operator=(const PackFake&) = delete;

  // An image of w x h whose pixel (x, y) is fill(x, y); its index.
  int32_t add_image(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& fill) {
    Image im{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) im.pixels[static_cast<size_t>(y) * w + x] = fill(x, y);
    images_.push_back(std::move(im));
    return static_cast<int32_t>(images_.size()) - 1;
  }
  // The image given back and decoded again into other memory, with the pixels fill gives (its
  // earlier memory freed): the image generation moves.
  void replace_image(int32_t image, const std::function<uint32_t(int32_t, int32_t)>& fill) {
    Image& im = images_[static_cast<size_t>(image)];
    std::vector<uint32_t> pixels(im.pixels.size());
    for (int32_t y = 0; y < im.h; ++y)
      for (int32_t x = 0; x < im.w; ++x) pixels[static_cast<size_t>(y) * im.w + x] = fill(x, y);
    im.pixels = std::move(pixels);
    ++image_generation;
  }
  // The file name an image was read from (none by default).
  void set_image_name(int32_t image, std::string name) { image_names_[image] = std::move(name); }
  // A named pack element ("style/ring") and the index element_find gives for it.
  void set_element(std::string name, int32_t index) { elements_[std::move(name)] = index; }
  int32_t add_solid(int32_t w, int32_t h, uint32_t argb) {
    return add_image(w, h, [argb](int32_t, int32_t) { return argb; });
  }
  // A rectangle asset of game picture pic drawn from image; its index.
  int32_t add_asset(int32_t pic, int32_t image, int32_t x = 0, int32_t y = 0, int32_t w = 0, int32_t h = 0) {
    PackAsset a{};
    a.image = image;
    a.tint = -1;
    a.pic = pic;
    a.x = x, a.y = y, a.w = w, a.h = h;
    assets_.push_back(a);
    frames_.emplace_back();
    return static_cast<int32_t>(assets_.size()) - 1;
  }
  PackAsset& asset(int32_t i) { return assets_[static_cast<size_t>(i)]; }
  void set_frames(int32_t asset_index, std::vector<int32_t> images, std::vector<uint32_t> durations_ms,
                  int32_t interpolate = 0, int32_t once = 0) {
    Frames& f = frames_[static_cast<size_t>(asset_index)];
    f.images = std::move(images);
    f.durations = std::move(durations_ms);
    assets_[static_cast<size_t>(asset_index)].frames.interpolate = interpolate;
    assets_[static_cast<size_t>(asset_index)].frames.once = once;
  }
  void set_tint(int32_t asset_index, int32_t image) { assets_[static_cast<size_t>(asset_index)].tint = image; }
  // A record override of key and variant (-1 any) drawn from image with its blend mode.
  void add_override(uint32_t key, int32_t variant, int32_t image, int32_t blend = 0) {
    overrides_.push_back(PackRecordOverride{key, variant, image, blend, PackFrames{}});
  }
  void set_material(int32_t palette_index, int32_t asset_index) { state_.materials[palette_index] = asset_index; }
  // How many fonts the pack says its text runs have (the pixels' text-run path is asked where any is).
  void set_text_run_fonts(int32_t count) { state_.text_run_font_count = count; }
  // A window picture for windows of a kind and number (-1 any) and text ("" any) drawn from image,
  // with the scales it is tiled at (0 unscaled); its index.
  int32_t add_window_picture(int32_t kind, int32_t number, std::string text, int32_t image, double scale_x = 0,
                             double scale_y = 0) {
    windows_.push_back(PackWindowPicture{kind, number, nullptr, scale_x, scale_y, PackFrames{}, image});
    window_texts_.push_back(std::move(text));
    window_frames_.emplace_back();
    return static_cast<int32_t>(windows_.size()) - 1;
  }
  void set_window_picture_frames(int32_t index, std::vector<int32_t> images, std::vector<uint32_t> durations_ms) {
    window_frames_[static_cast<size_t>(index)] = Frames{std::move(images), std::move(durations_ms)};
  }
  // The ink rule: colours darker than the threshold over dark backgrounds become the ink colour.
  void set_ink(int32_t threshold, uint32_t colour) {
    state_.ink_threshold = threshold;
    state_.ink_colour = colour;
  }
  // The terrain sheet with its cell size (16 or 128) and art level.
  void set_terrain(int32_t sheet_image, int32_t cell, int32_t art_level = 0) {
    state_.terrain_sheet = sheet_image;
    state_.terrain_cell = cell;
    state_.terrain_art_level = art_level;
  }
  // A terrain sheet of columns x rows cells of cell pixels, made the pack's sheet; pixel (x, y) of
  // cell (column, row) is fill(column, row, x, y). Its image index.
  int32_t add_terrain_sheet(int32_t cell, int32_t columns, int32_t rows,
                            const std::function<uint32_t(int32_t, int32_t, int32_t, int32_t)>& fill) {
    const int32_t sheet = add_image(columns * cell, rows * cell, [&](int32_t x, int32_t y) {
      return fill(x / cell, y / cell, x % cell, y % cell);
    });
    set_terrain(sheet, cell);
    return sheet;
  }
  // The plain colour of a sheet cell: opaque, row and column in its red and green.
  static uint32_t terrain_cell_colour(int32_t column, int32_t row) {
    return 0xFF000000u | static_cast<uint32_t>(row * 16) << 16 | static_cast<uint32_t>(column * 16) << 8 | 0x40u;
  }
  void add_animated(std::vector<int32_t> frame_images, std::vector<int32_t> cells, int32_t packed = 0,
                    int32_t columns = 0) {
    animated_.push_back(Animated{std::move(frame_images), std::move(cells), packed, columns, {}, 0, {}});
  }
  // The frames' timing of the last animated entry added (durations per frame, interpolated or not).
  void set_animated_timing(std::vector<uint32_t> durations_ms, int32_t interpolate = 0) {
    animated_.back().durations = std::move(durations_ms);
    animated_.back().interpolate = interpolate;
    uint32_t end = 0;
    animated_.back().ends.clear();
    for (const uint32_t d : animated_.back().durations) animated_.back().ends.push_back(end += d);
  }
  void add_glyph(uint32_t font_id, uint32_t character, uint32_t argb) {
    const uint32_t key = font_id << 8 | character;
    glyphs_[key] = argb;
    if (key < kGlyphKeys) {
      glyph_argb_[key] = argb;
      glyph_kind_[key] |= kGlyphAdded;
    }
  }
  // A glyph whose atlas draws it in its own colours (the cells file's `own`).
  void set_glyph_own(uint32_t font_id, uint32_t character) {
    const uint32_t key = font_id << 8 | character;
    if (key < kGlyphKeys) glyph_kind_[key] |= kGlyphOwn;
  }
  // When set, a covered glyph's sample at (x, y) in the glyph with the scale (else its one colour);
  // every sample asked for is noted.
  std::function<uint32_t(uint32_t tag, double x, double y, double scale)> glyph_shape;
  // When set, where a covered glyph serves a sample at all (else everywhere).
  std::function<bool(uint32_t tag, double x, double y, double scale)> glyph_serves;
  struct GlyphAsk {
    uint32_t tag;
    double x, y, scale;
  };
  std::vector<GlyphAsk> glyph_asks;
  int32_t glyph_asks_kept = 1;  // benchmarks keep none
  // The recorder's picture of a slot: its id and the size the game read it at (as the recorder keeps it).
  void set_prov_picture(int32_t slot, uint16_t picture_id, int32_t width = 0, int32_t height = 0) {
    PackProvPicture& p = picture_slot(slot);
    p.id = static_cast<int16_t>(picture_id);
    p.width = width;
    p.height = height;
  }
  // The picture's own 8-bit pixels as the recorder read them (width x height of the slot's picture).
  void set_prov_picture_pixels(int32_t slot, std::vector<uint8_t> pixels) {
    std::vector<uint8_t>& kept = picture_pixels_[slot];
    kept = std::move(pixels);
    picture_slot(slot).pixels = kept.data();
  }
  // A record of a map square; its 1-based id.
  uint32_t add_prov_record(const PackProvRecord& r) {
    records_.push_back(r);
    return static_cast<uint32_t>(records_.size());
  }
  void add_text_rect(Rect r, std::string text) {
    texts_.push_back(Text{r, std::move(text)});
    pending_.push_back(r);
    ++text_generation;
  }

  // Counters the compositor reads; tests move them.
  uint32_t image_generation = 0;
  int32_t prov_stamps = 0;
  int32_t prov_new_stamps = 0;
  int32_t text_generation = 0;
  int32_t text_overflowed = 0;
  std::set<int32_t> decoding;  // images the loader still has queued: not available, no pixels yet
  int32_t fresh_images = 0;    // new_images answers it once
  int32_t resolve_answer = 1;  // what prov_resolve answers for picture, record and fill tags
  int32_t resolve_mode = 0;    // the colour mode it gives with a picture tag it accepts
  std::map<int32_t, int32_t> resolve_modes;  // by picture slot, in place of resolve_mode
  int32_t unloads = 0;
  uint64_t budget = 0;

  const PackState* state() { return &state_; }

  // The loaded pack: every routine of pack_routines answers from this fake.
  void install() {
    finish();
    current() = this;
    pack_routines = PackRoutines{
        .get = []() -> const PackState* { return current() ? &current()->state_ : nullptr; },
        .is_loaded = [] { return current() ? 1 : 0; },
        .load = [](const char*, const char** message) {
          if (message != nullptr) *message = "";
          return 0;
        },
        .unload = [] {
          if (current() == nullptr) return;
          ++current()->unloads;
          compose_finish_pending();
          compose_reset();
        },
        .set_image_budget = [](uint64_t bytes) { current()->budget = bytes == 0 ? 1 : bytes; },
        .image = [](int32_t i, PackImage* out) { return current()->image(i, 0, out); },
        .image_available = [](int32_t i, int32_t) {
          return current()->valid_image(i) && !current()->decoding_image(i) ? 1 : 0;
        },
        .image_generation = [] { return current()->image_generation; },
        .image_name = [](int32_t i) -> const char* {
          const auto it = current()->image_names_.find(i);
          return it != current()->image_names_.end() ? it->second.c_str() : nullptr;
        },
        .image_reduced = [](int32_t i) { return current()->decoding_image(i) ? 1 : 0; },
        .image_scaled = [](int32_t i, int32_t step, PackImage* out) { return current()->image(i, step, out); },
        .frame_image = [](const PackFrames* f, int32_t default_image, int64_t clock, int64_t start) {
          if (f == nullptr || f->count < 1) return default_image;
          if (f->count == 1) return f->images[0];
          compose_thread().pixel_time_varying = 1;
          return f->images[frame_at(f, clock, start, nullptr)];
        },
        .frame_pair = [](const PackFrames* f, int64_t clock, int64_t start, int32_t* second, int32_t* weight) {
          compose_thread().pixel_time_varying = 1;
          int32_t w = 0;
          const int32_t i = frame_at(f, clock, start, &w);
          const int32_t next = f->once != 0 ? std::min(i + 1, f->count - 1) : (i + 1) % f->count;
          *second = f->images[next];
          *weight = next == i ? 0 : w;
          return f->images[i];
        },
        .element_find = [](const char* name) {
          const auto it = current()->elements_.find(name != nullptr ? name : "");
          return it != current()->elements_.end() ? it->second : -1;
        },
        .new_images = [] { return std::exchange(current()->fresh_images, 0); },
        .parallel_begin = [] {},
        .parallel_end = [] {},
        .prov_find = [](uint32_t key, int32_t second) -> uint32_t {
          const auto& r = current()->records_;
          for (size_t i = 0; i < r.size(); ++i)
            if (r[i].first_key == key && r[i].second_key == second) return static_cast<uint32_t>(i + 1);
          return 0;
        },
        .prov_new_stamps = [] { return current()->prov_new_stamps; },
        .prov_picture = [](int32_t slot) -> const uint16_t* {
          const PackFake& f = *current();
          // The compositor asks per pixel: the slots that have a picture are found in the flat index.
          if (slot >= 0 && slot < kPictureSlots) return reinterpret_cast<const uint16_t*>(f.picture_index_[size_t(slot)]);
          const auto it = f.pictures_.find(slot);
          return it != f.pictures_.end() ? reinterpret_cast<const uint16_t*>(&it->second) : nullptr;
        },
        .prov_record = [](uint32_t id) -> const PackProvRecord* {
          const auto& r = current()->records_;
          return id >= 1 && id <= r.size() ? &r[id - 1] : nullptr;
        },
        .prov_resolve = [](uint32_t tag, uint8_t, int32_t* mode) {
          if (mode != nullptr) *mode = 0;
          const uint32_t kind = tag >> 29;
          const int32_t answer = kind == 3 || kind == 5 ? 1 : (kind >= 1 && kind <= 4 ? current()->resolve_answer : 0);
          if (mode != nullptr && kind == 1 && answer != 0) {
            const auto it = current()->resolve_modes.find(static_cast<int32_t>((tag >> 21) & 255));
            *mode = it != current()->resolve_modes.end() ? it->second : current()->resolve_mode;
          }
          return answer;
        },
        .prov_stamps = [] { return current()->prov_stamps; },
        .text_generation = [] { return current()->text_generation; },
        .text_rects_take = [](Rect* out, int32_t capacity) {
          PackFake& f = *current();
          if (out == nullptr) {  // taken without a list: discarded
            f.pending_.clear();
            return 0;
          }
          if (f.text_overflowed != 0) {
            f.text_overflowed = 0;
            f.pending_.clear();
            return -1;
          }
          const int32_t n = std::min(capacity, static_cast<int32_t>(f.pending_.size()));
          std::copy(f.pending_.begin(), f.pending_.begin() + n, out);
          f.pending_.erase(f.pending_.begin(), f.pending_.begin() + n);
          return n;
        },
        .text_region_at = [](int32_t x, int32_t y) {
          const auto& t = current()->texts_;
          for (size_t i = 0; i < t.size(); ++i)
            if (x >= t[i].r.x0 && x < t[i].r.x1 && y >= t[i].r.y0 && y < t[i].r.y1) return static_cast<int32_t>(i);
          return -1;
        },
        .text_region_rect = [](int32_t i, Rect* out) {
          const auto& t = current()->texts_;
          if (i < 0 || i >= static_cast<int32_t>(t.size())) return 0;
          *out = t[static_cast<size_t>(i)].r;
          return 1;
        },
        .text_region_text = [](int32_t i) -> const char* {
          const auto& t = current()->texts_;
          return i >= 0 && i < static_cast<int32_t>(t.size()) ? t[static_cast<size_t>(i)].text.c_str() : "";
        },
        .glyph_bind_fonts = [](const PackState*, uint32_t tag) -> uint32_t {
          // The key's six font bits and eight character bits always fall within the flat tables.
          return (current()->glyph_kind_[((tag >> 19) & 0x3F) << 8 | ((tag >> 11) & 0xFF)] & kGlyphOwn) != 0 ? 1u : 0u;
        },
        .text_runs = [](const PackState*, uint32_t tag, double x, double y, double scale, uint32_t* out) {
          PackFake& f = *current();
          const uint32_t key = ((tag >> 19) & 0x3F) << 8 | ((tag >> 11) & 0xFF);
          if ((f.glyph_kind_[key] & kGlyphAdded) == 0) return 0;
          if (f.glyph_serves && !f.glyph_serves(tag, x, y, scale)) return 0;
          if (f.glyph_asks_kept != 0) {
            const std::lock_guard<std::mutex> hold(f.asks_mutex_);  // bands on the pool sample too
            f.glyph_asks.push_back(GlyphAsk{tag, x, y, scale});
          }
          *out = f.glyph_shape ? f.glyph_shape(tag, x, y, scale) : f.glyph_argb_[key];
          return 1;
        },
    };
  }

  // A still image of the fake, or its reduced variant (every 2^step-th pixel), made once. Bands on the
  // pool ask for variants at once, so the first one to ask makes it under the lock and the rest wait for
  // it; a made variant's node and pixels never move, so its pointer stays good after the lock is let go.
  int32_t image(int32_t i, int32_t step, PackImage* out) {
    if (!valid_image(i) || decoding_image(i)) {
      *out = PackImage{0, 0, nullptr};
      return -1;
    }
    Image& full = images_[static_cast<size_t>(i)];
    if (step <= 0) {
      *out = PackImage{full.w, full.h, full.pixels.data()};
      return 0;
    }
    const std::lock_guard<std::mutex> hold(reduced_mutex_);
    Image& reduced = reduced_[uint64_t(i) << 8 | uint32_t(step)];
    if (reduced.pixels.empty()) {
      reduced.w = std::max(full.w >> step, 1);
      reduced.h = std::max(full.h >> step, 1);
      reduced.pixels.resize(static_cast<size_t>(reduced.w) * reduced.h);
      for (int32_t y = 0; y < reduced.h; ++y)
        for (int32_t x = 0; x < reduced.w; ++x)
          reduced.pixels[static_cast<size_t>(y) * reduced.w + x] =
              full.pixels[static_cast<size_t>(std::min(y << step, full.h - 1)) * full.w + std::min(x << step, full.w - 1)];
    }
    *out = PackImage{reduced.w, reduced.h, reduced.pixels.data()};
    return 0;
  }

 private:
  struct Image {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
  };
  struct Frames {
    std::vector<int32_t> images;
    std::vector<uint32_t> durations;
  };
  struct Animated {
    std::vector<int32_t> frames;
    std::vector<int32_t> cells;
    int32_t packed, columns;
    std::vector<uint32_t> durations;
    int32_t interpolate;
    std::vector<uint32_t> ends;  // the running sums of the durations
  };
  struct Text {
    Rect r;
    std::string text;
  };

  static PackFake*& current() {
    static PackFake* fake = nullptr;
    return fake;
  }
  bool valid_image(int32_t i) const { return i >= 0 && i < static_cast<int32_t>(images_.size()); }
  // Asked per pixel, and the set is mostly empty.
  bool decoding_image(int32_t i) const { return !decoding.empty() && decoding.count(i) != 0; }
  PackProvPicture& picture_slot(int32_t slot) {
    PackProvPicture& p = pictures_[slot];
    if (slot >= 0 && slot < kPictureSlots) picture_index_[size_t(slot)] = &p;
    return p;
  }

  // The frame shown at clock - start (clamped for a once animation, else looping) and, with
  // weight, how far into it in 0..255.
  static int32_t frame_at(const PackFrames* f, int64_t clock, int64_t start, int32_t* weight) {
    uint64_t total = 0;
    for (int32_t i = 0; i < f->count; ++i) total += f->duration_ms[i];
    if (total == 0) return 0;
    int64_t t = clock - start;
    if (f->once != 0) {
      t = std::clamp<int64_t>(t, 0, static_cast<int64_t>(total) - 1);
    } else {
      t = ((t % static_cast<int64_t>(total)) + static_cast<int64_t>(total)) % static_cast<int64_t>(total);
    }
    for (int32_t i = 0; i < f->count; ++i) {
      if (t < f->duration_ms[i]) {
        if (weight != nullptr) *weight = static_cast<int32_t>(t * 256 / f->duration_ms[i]);
        return i;
      }
      t -= f->duration_ms[i];
    }
    return f->count - 1;
  }

  // Points the PackState at the fake's vectors and orders each picture's assets by priority.
  void finish() {
    for (size_t i = 0; i < assets_.size(); ++i) {
      Frames& f = frames_[i];
      assets_[i].frames.count = static_cast<int32_t>(f.images.size());
      assets_[i].frames.images = f.images.data();
      assets_[i].frames.duration_ms = f.durations.data();
    }
    int32_t pics = 0;
    for (const PackAsset& a : assets_) pics = std::max(pics, a.pic + 1);
    runs_.assign(static_cast<size_t>(pics), PackPicRun{0, 0});
    index_.clear();
    for (int32_t pic = 0; pic < pics; ++pic) {
      runs_[static_cast<size_t>(pic)].start = static_cast<int32_t>(index_.size());
      std::vector<int32_t> of;
      for (size_t i = 0; i < assets_.size(); ++i)
        if (assets_[i].pic == pic) of.push_back(static_cast<int32_t>(i));
      std::stable_sort(of.begin(), of.end(), [&](int32_t a, int32_t b) {
        return assets_[static_cast<size_t>(a)].priority > assets_[static_cast<size_t>(b)].priority;
      });
      index_.insert(index_.end(), of.begin(), of.end());
      runs_[static_cast<size_t>(pic)].count = static_cast<int32_t>(of.size());
    }
    animated_records_.clear();
    for (const Animated& a : animated_)
      animated_records_.push_back(PackAnimatedCells{a.frames.data(), static_cast<int32_t>(a.frames.size()),
                                                    a.cells.data(), static_cast<int32_t>(a.cells.size() / 2),
                                                    a.packed, a.columns,
                                                    a.durations.empty() ? nullptr : a.durations.data(),
                                                    a.interpolate, a.ends.empty() ? nullptr : a.ends.data()});
    state_.asset_count = static_cast<int32_t>(assets_.size());
    state_.assets = assets_.data();
    state_.pic_count = pics;
    state_.pic_runs = runs_.data();
    state_.asset_index = index_.data();
    state_.max_overflow = 0;
    state_.has_cover_rect = 0;
    for (const PackAsset& a : assets_) {
      state_.max_overflow = std::max(state_.max_overflow, a.overflow);
      if (a.cover != 0 && a.w > 0) state_.has_cover_rect = 1;
    }
    state_.override_count = static_cast<int32_t>(overrides_.size());
    state_.overrides = overrides_.data();
    state_.animated_count = static_cast<int32_t>(animated_records_.size());
    state_.animated = animated_records_.data();
    state_.glyph_font_count = glyphs_.empty() ? 0 : 1;
    for (size_t i = 0; i < windows_.size(); ++i) {
      windows_[i].text = window_texts_[i].c_str();
      Frames& f = window_frames_[i];
      windows_[i].frames.count = static_cast<int32_t>(f.images.size());
      windows_[i].frames.images = f.images.data();
      windows_[i].frames.duration_ms = f.durations.data();
    }
    state_.window_picture_count = static_cast<int32_t>(windows_.size());
    state_.window_pictures = windows_.data();
  }

  PackState state_{};
  std::vector<Image> images_;
  std::map<uint64_t, Image> reduced_;
  std::mutex reduced_mutex_;
  std::vector<PackAsset> assets_;
  std::vector<Frames> frames_;
  std::vector<PackWindowPicture> windows_;
  std::vector<std::string> window_texts_;
  std::vector<Frames> window_frames_;
  std::vector<PackPicRun> runs_;
  std::vector<PackRecordOverride> overrides_;
  std::vector<int32_t> index_;
  std::vector<Animated> animated_;
  std::vector<PackAnimatedCells> animated_records_;
  std::map<uint32_t, uint32_t> glyphs_;
  std::map<int32_t, std::string> image_names_;
  std::map<std::string, int32_t> elements_;
  std::mutex asks_mutex_;
  std::map<int32_t, PackProvPicture> pictures_;
  // The compositor's per-pixel questions answered from flat tables beside the maps: the pictures of the slots
  // below kPictureSlots (null: none), and the glyphs added and drawn in their own colours by key.
  static constexpr int32_t kPictureSlots = 1024;
  std::vector<const PackProvPicture*> picture_index_ = std::vector<const PackProvPicture*>(kPictureSlots, nullptr);
  static constexpr uint32_t kGlyphKeys = 64 << 8, kGlyphAdded = 1, kGlyphOwn = 2;
  std::vector<uint32_t> glyph_argb_ = std::vector<uint32_t>(kGlyphKeys, 0);
  std::vector<uint8_t> glyph_kind_ = std::vector<uint8_t>(kGlyphKeys, 0);
  std::map<int32_t, std::vector<uint8_t>> picture_pixels_;
  std::vector<PackProvRecord> records_;
  std::vector<Text> texts_;
  std::vector<Rect> pending_;
};
