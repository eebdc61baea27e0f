// Cursors and icons: stock and resource loading with the table limits, SetCursor's reports to
// the controller, resource names, and the icon pictures with every check on the picture's block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/vm_blocks.h"
#include "support/ne_current_module.h"
#include "support/ne_user_resources.h"
#include "w16/user/w16_cursor.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_user_fixture.h"

namespace {

// Builds small NE modules in memory, makes one current and loads cursors and icons from it,
// comparing the returned blocks, the tables of remembered handles, the presenter's records and the
// decoded pictures with what was written. Resources have to be added before make_current_module,
// and loading comes after it. Instance 0 selects stock items, and kInstance the module's
// resources. Tests that change modules under the same instance and id call w16_cursor_reset first,
// because a remembered entry would otherwise return the earlier module's block.
constexpr uint16_t kInstance = 0x1422;

std::vector<uint8_t> block_bytes(uint16_t handle, uint32_t n) {
  std::vector<uint8_t> out(n);
  EXPECT_EQ(w16_read_block(handle, out.data(), n), 0);
  return out;
}

// A picture whose every pixel differs from its neighbours, so that a flipped, shifted or
// mis-masked read shows: index (x + 3y) within the palette, the mask on a diagonal band.
NePicture pattern(int32_t width, int32_t height, uint16_t bits) {
  NePicture p;
  p.width = width;
  p.height = height;
  p.bits = bits;
  const uint32_t colours = 1u << bits;
  // Entry 0 is 0x010203 and entry 1 is 0x020406; the mask keeps later products within 24 bits. The
  // channels of an entry differ, so a swap of red and blue shows in the comparison.
  for (uint32_t i = 0; i < colours; ++i) p.palette.push_back(0x00010203u * (i + 1) & 0x00FFFFFFu);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // With 16 colours, the pixel at 5,4 gets index 17 % 16 = 1. The step of 3 per row makes a
      // row differ from the one below, so an upside-down read is noticed.
      p.pixels.push_back(static_cast<uint8_t>((x + 3 * y) % static_cast<int32_t>(colours)));
      p.mask.push_back((x + y) % 5 == 0 ? 1 : 0);
    }
  }
  return p;
}

// What w16_icon_image should give for the top-left 32 x 32 of a pattern.
void expect_picture(const NePicture& p, const uint32_t* colours, const uint8_t* mask, const std::string& what) {
  const int32_t w = std::min(p.width, 32);
  const int32_t h = std::min(p.height, 32);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // The source is p.width pixels wide, but the output rows are 32 apart whatever the picture's
      // width. In a 40 pixel wide picture the pixel 3,2 is source index 83 and output index 67.
      const size_t i = static_cast<size_t>(y * p.width + x);
      uint32_t index = p.pixels[i];
      const uint32_t used = p.colours_used != 0 ? p.colours_used : 1u << p.bits;
      // An index at or past the number of used colours falls back to entry 0, which also keeps the
      // palette lookup below in range when the palette was shortened.
      if (index >= used) index = 0;
      const uint32_t rgb = p.palette[index];
      // The palette holds red in the high byte while a COLORREF holds it in the low byte, so
      // 0x010203 is expected as 0x030201.
      const uint32_t colorref = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
      ASSERT_EQ(colours[y * 32 + x], colorref) << what << " at " << x << "," << y;
      ASSERT_EQ(mask[y * 32 + x], p.mask[i]) << what << " at " << x << "," << y;
    }
  }
}

class W16CursorTest : public W16UserTest {
 protected:
  PresentRecorder& recorder() { return present_; }
};

TEST_F(W16CursorTest, StockCursorsAreOneBlockPerIdWithinTheirRange) {
  const uint16_t arrow = LoadCursor(0, 0x7F00);
  ASSERT_NE(arrow, 0);
  EXPECT_EQ(LoadCursor(0, 0x7F00), arrow);
  // A stock block begins with its id, low byte first, so 0x7F00 reads as 00 7F.
  EXPECT_EQ(block_bytes(arrow, 2), (std::vector<uint8_t>{0x00, 0x7F}));
  // 0x7F8A is the last id accepted and 0x7F00 the first; the neighbours on both sides, 0x7F8B and
  // 0x7EFF, give 0.
  EXPECT_NE(LoadCursor(0, 0x7F8A), 0);
  EXPECT_EQ(LoadCursor(0, 0x7F8B), 0);
  EXPECT_EQ(LoadCursor(0, 0x7EFF), 0);
  EXPECT_EQ(LoadCursor(0, far_string("#32512")), 0) << "cursor names are never strings";

  // Both start at 1, so the zeros expected below must have been written by the call. An unknown
  // handle returns -1 and zeroes both outputs.
  uint16_t instance = 1, id = 1;
  EXPECT_EQ(w16_cursor_resource(arrow, &instance, &id), 0);
  EXPECT_EQ(instance, 0);
  EXPECT_EQ(id, 0x7F00);
  EXPECT_EQ(w16_cursor_resource(0x1234, &instance, &id), -1);
  EXPECT_EQ(instance, 0);
  EXPECT_EQ(id, 0);
}

TEST_F(W16CursorTest, TheSixtyFifthCursorIsHandedOutWithoutAnEntry) {
  // Different ids are needed to fill the table, since loading one id twice returns the same entry.
  for (uint16_t i = 0; i < kW16CursorMax; ++i) ASSERT_NE(LoadCursor(0, kW16StockCursorFirst + i), 0);
  int32_t count = 0;
  w16_cursor_table(&count);
  ASSERT_EQ(count, kW16CursorMax);
  const uint16_t extra = LoadCursor(0, kW16StockCursorFirst + kW16CursorMax);
  EXPECT_NE(extra, 0);
  // With the table full, the block is still made but nothing records it, so the second load makes
  // another one and the handle differs. The count must not pass the maximum.
  EXPECT_NE(LoadCursor(0, kW16StockCursorFirst + kW16CursorMax), extra) << "not remembered, so loaded again";
  w16_cursor_table(&count);
  EXPECT_EQ(count, kW16CursorMax);
}

TEST_F(W16CursorTest, ResourceCursorsComeFromTheFirstEntryOfTheirGroup) {
  NeWriter writer;
  // Adds cursor 7 with its hotspot at 3,4 and group 5 that names it. The group is added last,
  // which is why the next line can take it from the back of the list.
  ne_add_cursor(writer, 5, 7, 3, 4, pattern(32, 32, 1));
  // Damaged groups, each naming a cursor that exists.
  const std::vector<uint8_t> good_group = writer.resources.back().bytes;
  // A group is a 6-byte header and 14 bytes per entry, so one entry needs 20 bytes and 19 is one
  // too few. The count stands at offset 4, and the first entry's cursor id at 18.
  std::vector<uint8_t> short_group(good_group.begin(), good_group.begin() + 19);
  std::vector<uint8_t> no_entries = good_group;
  ne_put16(no_entries, 4, 0);
  std::vector<uint8_t> missing = good_group;
  ne_put16(missing, 18, 99);
  std::vector<uint8_t> empty_cursor = good_group;
  ne_put16(empty_cursor, 18, 8);
  // Cursor 8 exists but has no bytes, so group 23 leads to a resource that is found and yet empty.
  // Group 22 differs: it names cursor 99, which does not exist.
  writer.add_resource(NeWriterId::of(1), NeWriterId::of(8), {});
  writer.add_resource(NeWriterId::of(12), NeWriterId::of(20), short_group);
  writer.add_resource(NeWriterId::of(12), NeWriterId::of(21), no_entries);
  writer.add_resource(NeWriterId::of(12), NeWriterId::of(22), missing);
  writer.add_resource(NeWriterId::of(12), NeWriterId::of(23), empty_cursor);
  const NeModule* module = make_current_module(writer);

  const uint16_t cursor = LoadCursor(kInstance, 5);
  ASSERT_NE(cursor, 0);
  EXPECT_EQ(LoadCursor(kInstance, 5), cursor);
  const NeResource* image = ne_find_resource(module, 1, 7);
  ASSERT_NE(image, nullptr);
  const uint8_t* bytes = ne_resource_data(module, image);
  // The block holds the resource's bytes unchanged, over its full length.
  EXPECT_EQ(block_bytes(cursor, image->length), std::vector<uint8_t>(bytes, bytes + image->length));
  uint16_t instance = 0, id = 0;
  EXPECT_EQ(w16_cursor_resource(cursor, &instance, &id), 0);
  EXPECT_EQ(instance, kInstance);
  EXPECT_EQ(id, 5);

  // 24 was never written, so it covers the missing group beside the four damaged ones. None of the
  // failures may use up a table entry, hence the count of 1 below.
  for (uint16_t damaged : {20, 21, 22, 23, 24}) EXPECT_EQ(LoadCursor(kInstance, damaged), 0) << damaged;
  int32_t count = 0;
  w16_cursor_table(&count);
  EXPECT_EQ(count, 1);
}

TEST_F(W16CursorTest, SetCursorReportsChangesAndHandsTheControllerTheImage) {
  NeWriter writer;
  ne_add_cursor(writer, 5, 7, 3, 4, pattern(32, 32, 1));
  const NeModule* module = make_current_module(writer);
  const NeResource* image = ne_find_resource(module, 1, 7);
  const uint16_t resource = LoadCursor(kInstance, 5);
  const uint16_t arrow = LoadCursor(0, 0x7F00);

  // SetCursor returns the cursor it replaces, and 0 here because none was set before. The calls
  // that follow depend on this chain of previous handles.
  EXPECT_EQ(SetCursor(resource), 0);
  EXPECT_EQ(w16_cursor_handle(), resource);
  int32_t x = 0, y = 0;
  EXPECT_EQ(w16_cursor_hotspot(&x, &y), 1);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(SetCursor(resource), resource) << "the same cursor again";
  EXPECT_EQ(SetCursor(arrow), resource);
  // A stock cursor has no image to take a hotspot from, so the query returns 0 and sets x to -1.
  EXPECT_EQ(w16_cursor_hotspot(&x, &y), 0);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(SetCursor(0), arrow);
  // A handle that belongs to no cursor is accepted and becomes the current one. It is reported as
  // a change, but with no image and id 0.
  EXPECT_EQ(SetCursor(0x1234), 0);
  // A busy controller refuses the report and is handed no image, but the cursor changes all the same.
  const uint32_t dropped = recorder().dropped;
  // Marks the controller as busy for one call. The flag is cleared before the checks, so just this
  // call is refused.
  recorder().reentry_flag = 1;
  EXPECT_EQ(SetCursor(arrow), 0x1234);
  recorder().reentry_flag = 0;
  EXPECT_EQ(w16_cursor_handle(), arrow);
  EXPECT_EQ(recorder().dropped, dropped + 1);
  EXPECT_EQ(recorder().reentry_dropped, 1u);

  const std::vector<RecordedWindowEvent> changes = events(28);
  // Six calls give four events: the repeated cursor is no change and the busy call's report was
  // dropped. In each event a is the new handle and b the one before.
  ASSERT_EQ(changes.size(), 4u);
  const uint32_t expected[4][2] = {{resource, 0}, {arrow, resource}, {0, arrow}, {0x1234, 0}};
  for (size_t i = 0; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].a, expected[i][0]) << i;
    EXPECT_EQ(changes[i].b, expected[i][1]) << i;
  }
  const std::vector<RecordedCursorImage>& images = recorder().cursor_images;
  ASSERT_EQ(images.size(), 4u);
  // The pointer is to the resource inside the module, not to the block that LoadCursor returned.
  EXPECT_EQ(images[0].image, ne_resource_data(module, image));
  EXPECT_EQ(images[0].size, image->length);
  EXPECT_EQ(images[0].id, 5) << "the resource's number, as the pack names the game's cursors";
  EXPECT_EQ(images[1].image, nullptr);
  EXPECT_EQ(images[1].id, 0x7F00);
  for (size_t i : {2u, 3u}) {
    EXPECT_EQ(images[i].image, nullptr) << i;
    EXPECT_EQ(images[i].size, 0u) << i;
    EXPECT_EQ(images[i].id, 0) << i;
  }
  EXPECT_EQ(recorder().ticks + recorder().ticks_dropped, 6u) << "every call ticks, changed or not";
}

TEST_F(W16CursorTest, ResourceNamesAreIdsOrHashDigits) {
  struct Case {
    const char* text;
    int32_t result;
    uint16_t id;
  };
  // Digits are read up to the first other character, six at most, and the low 16 bits are kept:
  // 65537 gives 1, and 123456 is 0x1E240, which gives 0xE240. A bare "#" succeeds with 0, while
  // text without it fails and sets the id to 0.
  const Case cases[] = {
      {"#129", 0, 129}, {"#12a", 0, 12}, {"#", 0, 0}, {"#65537", 0, 1}, {"#1234567", 0, 0xE240},  // 123456
      {"129", -1, 0},   {"", -1, 0},
  };
  for (const Case& c : cases) {
    uint16_t id = 7;
    EXPECT_EQ(w16_resource_id(far_string(c.text), &id), c.result) << c.text;
    EXPECT_EQ(id, c.id) << c.text;
  }
  uint16_t id = 0;
  // A far pointer with a zero high word is the id itself, so no string is read and even 0xFFFF
  // passes unchanged.
  EXPECT_EQ(w16_resource_id(0xFFFF, &id), 0);
  EXPECT_EQ(id, 0xFFFF);
}

TEST_F(W16CursorTest, IconsTakeTheThirtyTwoPixelSixteenColourEntryElseTheFirst) {
  NeWriter writer;
  // The pictures are numbered from 10, so the 32 by 32 picture with 4 bits is 11, although it is
  // not first. Group 2 has no such picture and falls back to its first, 20.
  ne_add_icon(writer, 1, 10, {pattern(16, 16, 4), pattern(32, 32, 4), pattern(32, 32, 1)});
  ne_add_icon(writer, 2, 20, {pattern(32, 32, 8), pattern(16, 16, 4)});
  const std::vector<uint8_t> good_group = writer.resources.back().bytes;
  std::vector<uint8_t> no_entries = good_group;
  ne_put16(no_entries, 4, 0);
  std::vector<uint8_t> too_many = good_group;
  // The group has two entries in 34 bytes; a count of 3 would need 48, so reading by the count
  // would run past the end.
  ne_put16(too_many, 4, 3);
  writer.add_resource(NeWriterId::of(14), NeWriterId::of(30), no_entries);
  writer.add_resource(NeWriterId::of(14), NeWriterId::of(31), too_many);
  writer.add_resource(NeWriterId::of(14), NeWriterId::of(32), std::vector<uint8_t>(good_group.begin(), good_group.begin() + 19));
  const NeModule* module = make_current_module(writer);

  struct Case {
    FarPtr name;
    uint16_t picture;
  };
  const Case cases[] = {{1, 11}, {far_string("#2"), 20}};
  for (const Case& c : cases) {
    const uint16_t icon = LoadIcon(kInstance, c.name);
    ASSERT_NE(icon, 0) << c.picture;
    EXPECT_EQ(LoadIcon(kInstance, c.name), icon);
    const NeResource* r = ne_find_resource(module, 3, c.picture);
    const uint8_t* bytes = ne_resource_data(module, r);
    EXPECT_EQ(block_bytes(icon, r->length), std::vector<uint8_t>(bytes, bytes + r->length)) << c.picture;
  }
  for (uint16_t damaged : {30, 31, 32, 33}) EXPECT_EQ(LoadIcon(kInstance, damaged), 0) << damaged;
  EXPECT_EQ(LoadIcon(kInstance, far_string("ICON")), 0);

  const uint16_t application = LoadIcon(0, 0x7F00);
  EXPECT_NE(application, 0);
  EXPECT_NE(LoadIcon(0, 0x7F04), 0);
  EXPECT_EQ(LoadIcon(0, 0x7F05), 0);
  uint32_t colours[32 * 32];
  uint8_t mask[32 * 32];
  int32_t width = 1, height = 1;
  EXPECT_EQ(w16_icon_image(application, colours, mask, &width, &height), 0) << "stock icons have no picture";
  EXPECT_EQ(width, 0);

  // Eight entries fill the table; a ninth icon is handed out but not remembered.
  w16_cursor_reset();
  // Five stock icons and the three loads below make eight entries. The last of them uses the same
  // name as an earlier one, so the instance must be part of what identifies an entry.
  for (uint16_t i = 0; i <= 4; ++i) ASSERT_NE(LoadIcon(0, 0x7F00 + i), 0);
  ASSERT_NE(LoadIcon(kInstance, 1), 0);
  ASSERT_NE(LoadIcon(kInstance, 2), 0);
  ASSERT_NE(LoadIcon(kInstance + 2, 1), 0) << "another instance is another entry";
  int32_t count = 0;
  w16_icon_table(&count);
  EXPECT_EQ(count, kW16IconMax);
  const uint16_t ninth = LoadIcon(kInstance + 2, 2);
  EXPECT_NE(ninth, 0);
  EXPECT_NE(LoadIcon(kInstance + 2, 2), ninth);
  w16_icon_table(&count);
  EXPECT_EQ(count, kW16IconMax);
}

TEST_F(W16CursorTest, IconPicturesAreTheTopLeftOfTheStoredRows) {
  NePicture narrow_palette = pattern(20, 20, 4);
  narrow_palette.colours_used = 5;  // indexes 5 to 15 fall back to entry 0
  narrow_palette.palette.resize(5);
  const NePicture cases[] = {pattern(32, 32, 4), pattern(32, 32, 1), pattern(40, 36, 8), pattern(7, 3, 4),
                             narrow_palette};
  for (const NePicture& p : cases) {
    const std::string what = std::to_string(p.width) + "x" + std::to_string(p.height) + "x" + std::to_string(p.bits);
    // Each round loads the same instance and id, so without the reset the second round would get
    // the first picture's block back.
    w16_cursor_reset();
    NeWriter writer;
    ne_add_icon(writer, 1, 10, {p});
    make_current_module(writer);
    const uint16_t icon = LoadIcon(kInstance, 1);
    ASSERT_NE(icon, 0) << what;
    uint32_t colours[32 * 32] = {};
    uint8_t mask[32 * 32] = {};
    int32_t width = 0, height = 0;
    ASSERT_EQ(w16_icon_image(icon, colours, mask, &width, &height), 1) << what;
    // Larger pictures are cut to 32 and smaller ones keep their size: 40 by 36 gives 32 by 32, and
    // 7 by 3 stays 7 by 3.
    EXPECT_EQ(width, std::min(p.width, 32)) << what;
    EXPECT_EQ(height, std::min(p.height, 32)) << what;
    expect_picture(p, colours, mask, what);
  }
}

// Every field the picture check reads, damaged one at a time; the palette case is a picture
// whose rows fit but whose 256 palette entries pass the block's end.
TEST_F(W16CursorTest, DamagedIconPicturesGiveNoPicture) {
  const std::vector<uint8_t> good = ne_picture_dib(pattern(1, 1, 8));
  struct Case {
    const char* what;
    uint32_t at;       // field offset, or ~0 to cut the data instead
    uint32_t value;    // the new field value, or the cut length
    int32_t width;     // bytes of the field: 2 or 4
  };
  // The stored height counts colour and mask rows together, so 1 halves to 0 and 514 to 257. In
  // the palette case, 112 bytes would hold the header, 16 colours and two 4-byte rows, but 256
  // colours alone take 1024 bytes.
  const Case cases[] = {
      {"header size 39", 0, 39, 4},
      {"header size past the data", 0, static_cast<uint32_t>(good.size()), 4},
      {"width 0", 4, 0, 4},
      {"width 257", 4, 257, 4},
      {"height 1 (half of it 0)", 8, 1, 4},
      {"height 514", 8, 514, 4},
      {"24 bits", 14, 24, 2},
      {"2 bits", 14, 2, 2},
      {"palette past the end", ~0u, 40 + 16 * 4 + 8, 0},
      {"last mask row missing", ~0u, static_cast<uint32_t>(good.size()) - 1, 0},
      {"under 40 bytes", ~0u, 39, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> dib = good;
    // The marker has to be tested first, since it is not an offset and the field writers below
    // would take it for one.
    if (c.at == ~0u) {
      dib.resize(c.value);
    } else if (c.width == 2) {
      ne_put16(dib, c.at, static_cast<uint16_t>(c.value));
    } else {
      ne_put32(dib, c.at, c.value);
    }
    w16_cursor_reset();
    NeWriter writer;
    writer.add_resource(NeWriterId::of(3), NeWriterId::of(10), dib);
    writer.add_resource(NeWriterId::of(14), NeWriterId::of(1),
                        ne_icon_group({NeGroupEntry{1, 1, 0, 8, static_cast<uint32_t>(dib.size()), 10}}));
    make_current_module(writer);
    const uint16_t icon = LoadIcon(kInstance, 1);
    // Loading succeeds for every damaged picture; it is w16_icon_image that examines the block and
    // refuses it.
    ASSERT_NE(icon, 0) << c.what;
    uint32_t colours[32 * 32];
    uint8_t mask[32 * 32];
    int32_t width = 0, height = 0;
    EXPECT_EQ(w16_icon_image(icon, colours, mask, &width, &height), 0) << c.what;
  }
  w16_cursor_reset();
  NeWriter writer;
  ne_add_icon(writer, 1, 10, {pattern(1, 1, 8)});
  make_current_module(writer);
  const uint16_t icon = LoadIcon(kInstance, 1);
  uint32_t colours[32 * 32];
  uint8_t mask[32 * 32];
  int32_t width = 0, height = 0;
  // The same picture without damage is accepted, so the refusals above come from the changed field
  // or length and not from its small size.
  EXPECT_EQ(w16_icon_image(icon, colours, mask, &width, &height), 1) << "the undamaged picture";
  GlobalFree(icon);
  // The handle is the one that just worked, so the refusal comes from the freed block.
  EXPECT_EQ(w16_icon_image(icon, colours, mask, &width, &height), 0) << "a freed block";
}

}  // namespace
