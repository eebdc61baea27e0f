// Host cursors over a recording platform: resources, pictures and pack cursors scaled to the
// factors the controller reports, built once per change, and the game's cursor over click regions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/host_bytes.h"
#include "host/host_cursor.h"
#include "host/host_dump.h"
#include "host/host_frame.h"
#include "host/host_present.h"
#include "present/present_routines.h"

namespace {

// What the platform was asked to make and show; cursors are numbered handles.
struct Recorder {
  struct Resource {
    std::vector<uint8_t> bytes;
    int32_t width, height;
  };
  static inline std::vector<HostCursorPicture> pictures;
  static inline std::vector<Resource> resources;
  static inline std::vector<void*> shown;
  static inline int32_t made = 0, destroyed = 0, over = 1;
  static inline int32_t view_fx = 1, view_fy = 1, pointer_fx = 1, pointer_fy = 1;
  static inline int32_t region = 0;
  static inline std::vector<uint8_t> special;  // the game's special cursor, empty: none seen

  static void* handle() { return reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + ++made)); }

  Recorder() {
    pictures.clear();
    resources.clear();
    shown.clear();
    made = destroyed = 0;
    over = 1;
    view_fx = view_fy = pointer_fx = pointer_fy = 1;
    region = 0;
    special.clear();
    host_cursor_ops() = HostCursorOps{
        .from_picture = [](const HostCursorPicture& p) -> void* {
          pictures.push_back(p);
          return handle();
        },
        .from_resource = [](const uint8_t* r, uint32_t size, int32_t w, int32_t h) -> void* {
          resources.push_back(Resource{std::vector<uint8_t>(r, r + size), w, h});
          return handle();
        },
        .system = [](uint16_t id) -> void* { return reinterpret_cast<void*>(static_cast<uintptr_t>(id)); },
        .destroy = [](void*) { ++destroyed; },
        .show = [](void* c) { shown.push_back(c); },
        .pointer_over = []() -> int32_t { return over; },
        .pointer_position = [](int32_t* x, int32_t* y) -> int32_t {
          *x = 5;
          *y = 5;
          return over != 0 ? 1 : 0;
        },
    };
    present_routines = PresentRoutines{};
    present_routines.view_factors = [](int32_t* fx, int32_t* fy) {
      *fx = view_fx;
      *fy = view_fy;
    };
    present_routines.pointer_scale = [](int32_t* fx, int32_t* fy) {
      *fx = pointer_fx;
      *fy = pointer_fy;
    };
    present_routines.point_hits_region = [](int32_t, int32_t) { return region; };
    present_routines.special_cursor = [](const uint8_t** image, uint32_t* size) -> int32_t {
      *image = special.empty() ? nullptr : special.data();
      *size = static_cast<uint32_t>(special.size());
      return special.empty() ? 0 : 1;
    };
    host_cursor_reset();
  }
  ~Recorder() {
    host_cursor_reset();
    host_cursor_ops() = host_cursor_ops_default();
    present_routines = PresentRoutines{};
  }
};

// A plain monochrome cursor resource: the hot spot, the info header, two palette colours, then
// the XOR and the AND mask (bottom row first, as stored).
std::vector<uint8_t> mono_cursor(int32_t w, int32_t h, int32_t hot_x, int32_t hot_y, bool (*xor_bit)(int32_t, int32_t),
                                 bool (*and_bit)(int32_t, int32_t)) {
  const uint32_t stride = (w + 31) / 32 * 4;
  std::vector<uint8_t> r(44 + 8 + 2 * stride * h, 0);
  store_le16(&r[0], hot_x);
  store_le16(&r[2], hot_y);
  store_le32(&r[4], 40);
  store_le32(&r[8], w);
  store_le32(&r[12], 2 * h);
  store_le16(&r[16], 1);
  store_le16(&r[18], 1);
  store_le32(&r[28], 2 * stride * h);
  store_le32(&r[48], 0x00FFFFFF);  // colour 1 white
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if (xor_bit(x, y)) r[52 + y * stride + x / 8] |= 0x80 >> (x & 7);
      if (and_bit(x, y)) r[52 + stride * h + y * stride + x / 8] |= 0x80 >> (x & 7);
    }
  }
  return r;
}

bool bit_at(const std::vector<uint8_t>& r, uint32_t at, uint32_t stride, int32_t x, int32_t y) {
  return (r[at + y * stride + x / 8] >> (7 - (x & 7)) & 1) != 0;
}

TEST(HostCursor, AMonochromeResourceIsEnlargedBitByBit) {
  Recorder rec;
  rec.view_fx = rec.view_fy = 3;
  auto xor_bit = [](int32_t x, int32_t y) { return (x + 2 * y) % 5 == 0; };
  auto and_bit = [](int32_t x, int32_t y) { return x > y; };
  const std::vector<uint8_t> source = mono_cursor(32, 32, 5, 7, xor_bit, and_bit);
  host_set_cursor_resource(source.data(), static_cast<uint32_t>(source.size()), 0);

  ASSERT_EQ(rec.resources.size(), 1u);
  const Recorder::Resource& got = rec.resources[0];
  EXPECT_EQ(got.width, 96);
  EXPECT_EQ(got.height, 96);
  const std::vector<uint8_t>& r = got.bytes;
  ASSERT_EQ(r.size(), 52u + 2 * 12 * 96);
  EXPECT_EQ(load_le16(&r[0]), 15);  // the hot spot three times over
  EXPECT_EQ(load_le16(&r[2]), 21);
  EXPECT_EQ(load_le32(&r[8]), 96u);
  EXPECT_EQ(load_le32(&r[12]), 192u);
  EXPECT_EQ(load_le32(&r[24]), 2u * 12 * 96);
  EXPECT_EQ(load_le32(&r[48]), 0x00FFFFFFu);
  for (int32_t y = 0; y < 96; ++y) {
    for (int32_t x = 0; x < 96; ++x) {
      ASSERT_EQ(bit_at(r, 52, 12, x, y), xor_bit(x / 3, y / 3)) << x << "," << y;
      ASSERT_EQ(bit_at(r, 52 + 12 * 96, 12, x, y), and_bit(x / 3, y / 3)) << x << "," << y;
    }
  }
  EXPECT_EQ(host_current_cursor(), rec.shown.back()) << "shown over the host window";

  // Anything but a plain monochrome cursor goes to the system as it is, asked at 32 x factor.
  std::vector<uint8_t> colour = source;
  store_le16(&colour[18], 4);
  host_set_cursor_resource(colour.data(), static_cast<uint32_t>(colour.size()), 0);
  ASSERT_EQ(rec.resources.size(), 2u);
  EXPECT_EQ(rec.resources[1].bytes, colour);
  EXPECT_EQ(rec.resources[1].width, 96);
  EXPECT_EQ(rec.destroyed, 1) << "the first cursor was made here and is destroyed";
  // Masks that do not fit the size are not taken as plain either.
  std::vector<uint8_t> cut(source.begin(), source.end() - 1);
  host_set_cursor_resource(cut.data(), static_cast<uint32_t>(cut.size()), 0);
  EXPECT_EQ(rec.resources[2].bytes.size(), cut.size());
}

TEST(HostCursor, PresentationPicturesAreRepeatedOrHideThePointer) {
  Recorder rec;
  rec.pointer_fx = 2;
  rec.pointer_fy = 3;
  rec.view_fx = rec.view_fy = 5;  // not used for a picture
  const uint32_t picture[2] = {0x01102030, 0x00FFFFFF};
  host_set_cursor_image(picture, 2, 1, 9, -4);  // the hot spot is clamped into the picture
  ASSERT_EQ(rec.pictures.size(), 1u);
  const HostCursorPicture& p = rec.pictures[0];
  EXPECT_EQ(p.width, 4);
  EXPECT_EQ(p.height, 3);
  EXPECT_EQ(p.hot_x, 2);
  EXPECT_EQ(p.hot_y, 0);
  for (int32_t y = 0; y < 3; ++y) {
    EXPECT_EQ(p.pixels[y * 4 + 1], 0xFF102030u) << "any alpha bit makes a pixel opaque";
    EXPECT_EQ(p.pixels[y * 4 + 2], 0u);
    EXPECT_EQ(p.mask[y * 4 + 1], 0);
    EXPECT_EQ(p.mask[y * 4 + 3], 1);
  }

  std::vector<uint32_t> wide(300 * 20, 0xFF000000);
  host_set_cursor_image(wide.data(), 300, 20, 0, 0);
  EXPECT_EQ(rec.pictures.size(), 1u) << "nothing built";
  EXPECT_EQ(host_current_cursor(), nullptr);
  EXPECT_EQ(rec.shown.back(), nullptr) << "the pointer is hidden over the host window";
  host_set_cursor_image(nullptr, 2, 2, 0, 0);
  EXPECT_EQ(host_current_cursor(), nullptr);
  host_set_cursor_resource(nullptr, 0, kHostArrowCursor);
  EXPECT_EQ(host_current_cursor(), reinterpret_cast<void*>(static_cast<uintptr_t>(kHostArrowCursor)));
}

// The controller reaches the cursors through the present table the host fills at creation.
TEST(HostCursor, ThePresentTableCarriesTheControllersCursorsToTheHost) {
  Recorder rec;
  rec.pointer_fx = rec.pointer_fy = 1;
  host_present_install();
  const uint32_t dot = 0xFF102030;
  host_present_routines.set_cursor_image(&dot, 1, 1, 0, 0);
  EXPECT_EQ(rec.pictures.size(), 1u);
  host_present_routines.set_cursor_resource(nullptr, 0, kHostArrowCursor);
  EXPECT_EQ(host_current_cursor(), reinterpret_cast<void*>(static_cast<uintptr_t>(kHostArrowCursor)));
  host_present_routines = HostPresentRoutines{};
  host_frame_routines = HostFrameRoutines{};
}

// A pack cursor of 64 x 64 at scale 2: columns 0-32 opaque red, the rest transparent.
std::vector<uint32_t> pack_cursor() {
  std::vector<uint32_t> px(64 * 64, 0);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x <= 32; ++x) px[y * 64 + x] = 0xFFFF0000;
  return px;
}

TEST(HostCursor, PackCursorsAreScaledByFactorOverScaleWithAveragedEdges) {
  Recorder rec;
  const std::vector<uint32_t> px = pack_cursor();
  rec.view_fx = rec.view_fy = 2;
  host_set_cursor_scaled(px.data(), 64, 64, 10, 20, 2.0);
  ASSERT_EQ(rec.pictures.size(), 1u);
  EXPECT_EQ(rec.pictures[0].width, 64);
  EXPECT_EQ(rec.pictures[0].height, 64);
  EXPECT_EQ(rec.pictures[0].pixels, px) << "factor 2 at scale 2 is the picture itself";
  EXPECT_TRUE(rec.pictures[0].mask.empty());

  rec.view_fx = rec.view_fy = 3;
  host_cursor_rescale();
  ASSERT_EQ(rec.pictures.size(), 2u);
  const HostCursorPicture& p = rec.pictures[1];
  EXPECT_EQ(p.width, 96);
  EXPECT_EQ(p.height, 96);
  EXPECT_EQ(p.hot_x, 15);
  EXPECT_EQ(p.hot_y, 30);
  EXPECT_EQ(p.pixels[10 * 96 + 48], 0xFFFF0000u);  // source column 32 alone
  EXPECT_EQ(p.pixels[10 * 96 + 49], 0x80800000u);  // columns 32 and 33 averaged
  EXPECT_EQ(p.pixels[10 * 96 + 50], 0u);
  EXPECT_EQ(rec.shown.back(), host_current_cursor()) << "the rescaled cursor is set over the window";
  host_cursor_rescale();
  EXPECT_EQ(rec.pictures.size(), 2u) << "unchanged factors rebuild nothing";

  // A result over 256 x 256 is no cursor.
  rec.view_fx = rec.view_fy = 9;
  host_cursor_rescale();
  EXPECT_EQ(rec.pictures.size(), 2u);
  EXPECT_EQ(host_current_cursor(), nullptr);
}

TEST(HostCursor, TheSamePackCursorIsBuiltOnce) {
  Recorder rec;
  std::vector<uint32_t> px = pack_cursor();
  host_set_cursor_scaled(px.data(), 64, 64, 1, 1, 2.0);
  host_set_cursor_scaled(px.data(), 64, 64, 1, 1, 2.0);
  EXPECT_EQ(rec.pictures.size(), 1u);
  px[5] = 0xFF00FF00;  // other pixels, the same size: a new cursor
  host_set_cursor_scaled(px.data(), 64, 64, 1, 1, 2.0);
  host_set_cursor_scaled(px.data(), 64, 64, 1, 2, 2.0);
  host_set_cursor_scaled(px.data(), 64, 64, 1, 2, 1.0);
  EXPECT_EQ(rec.pictures.size(), 4u);
  EXPECT_EQ(rec.destroyed, 3);
  // Refused outright: no pixels, sizes outside 1-1024, a scale not above 0.
  host_set_cursor_scaled(nullptr, 64, 64, 1, 1, 2.0);
  host_set_cursor_scaled(px.data(), 1025, 1, 1, 1, 2.0);
  host_set_cursor_scaled(px.data(), 64, 64, 1, 1, 0.0);
  EXPECT_EQ(rec.pictures.size(), 4u);
}

TEST(HostCursor, TheGameCursorShowsOverClickRegionsAndIsCached) {
  Recorder rec;
  rec.special = mono_cursor(32, 32, 0, 0, [](int32_t, int32_t) { return false; }, [](int32_t, int32_t) { return true; });
  host_set_cursor_resource(nullptr, 0, kHostArrowCursor);
  void* arrow = host_current_cursor();
  rec.shown.clear();

  host_cursor_for_point(5, 5, 0);
  EXPECT_TRUE(rec.shown.empty()) << "still the host cursor: no new kind, nothing set";
  rec.region = 1;
  host_cursor_for_point(5, 5, 0);
  ASSERT_EQ(rec.shown.size(), 1u);
  void* game = rec.shown[0];
  EXPECT_NE(game, arrow);
  EXPECT_EQ(rec.resources.size(), 1u);
  host_cursor_for_point(6, 6, 1);
  EXPECT_EQ(rec.shown.back(), game);
  EXPECT_EQ(rec.resources.size(), 1u) << "the same source at the same factors is cached";

  // A new host cursor leaves the game cursor shown while the pointer is on a region.
  host_set_cursor_resource(nullptr, 0, kHostArrowCursor);
  EXPECT_EQ(rec.shown.back(), game);
  rec.view_fx = rec.view_fy = 2;
  host_cursor_for_point(5, 5, 1);
  EXPECT_EQ(rec.resources.size(), 2u) << "new factors build it again";
  EXPECT_EQ(rec.resources[1].width, 64);
  // A presentation's picture in force, and a hidden pointer, win over the regions.
  const uint32_t dot = 0xFF000000;
  host_set_cursor_image(&dot, 1, 1, 0, 0);
  host_cursor_for_point(5, 5, 1);
  EXPECT_EQ(rec.shown.back(), host_current_cursor());
  host_set_cursor_resource(nullptr, 0, 0);
  host_cursor_for_point(5, 5, 1);
  EXPECT_EQ(rec.shown.back(), nullptr);
  // Without a special cursor seen, the region shows the host cursor.
  rec.special.clear();
  host_set_cursor_resource(nullptr, 0, kHostArrowCursor);
  host_cursor_for_point(5, 5, 1);
  EXPECT_EQ(rec.shown.back(), arrow);
}

}  // namespace
