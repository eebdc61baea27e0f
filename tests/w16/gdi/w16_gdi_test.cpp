// GDI objects: the stock objects, creation of pens, brushes, fonts and palettes, the selection
// rules, DeleteObject's refusals for selected objects, and pool exhaustion.
#include "w16/w16_graphics_fixture.h"

#include <cstring>
#include <utility>

namespace {

class W16Gdi : public W16GraphicsTest {};

TEST_F(W16Gdi, StockObjects) {
  EXPECT_EQ(GetStockObject(13), 0x0E1A);
  EXPECT_EQ(GetStockObject(9), 0);
  EXPECT_EQ(GetStockObject(17), 0);
  EXPECT_EQ(GetStockObject(-1), 0);
  EXPECT_EQ(w16_gdi_object(0x0E12), nullptr);
  EXPECT_EQ(w16_gdi_object(0x0E22), nullptr);

  struct Brush {
    int16_t n;
    int16_t style;
    uint32_t colour;
  };
  for (const Brush& b : {Brush{0, 0, 0xFFFFFF}, Brush{1, 0, 0xC0C0C0}, Brush{2, 0, 0x808080},
                         Brush{3, 0, 0x404040}, Brush{4, 0, 0}, Brush{5, 1, 0}}) {
    const W16GdiObject* o = w16_gdi_object_of_type(GetStockObject(b.n), kW16ObjBrush);
    ASSERT_NE(o, nullptr) << b.n;
    EXPECT_EQ(o->stock, 1);
    EXPECT_EQ(o->brush.style, b.style) << b.n;
    EXPECT_EQ(o->brush.colour, b.colour) << b.n;
  }
  const W16GdiObject* null_pen = w16_gdi_object(GetStockObject(8));
  EXPECT_EQ(null_pen->pen.style, 5);
  EXPECT_EQ(null_pen->pen.width, 1);
  EXPECT_EQ(w16_gdi_object(GetStockObject(6))->pen.colour, 0xFFFFFFu);

  // Without fonts there is no system font: index -1 and an empty LOGFONT.
  for (int16_t n : {10, 11, 12, 13, 14, 16}) {
    const W16GdiObject* f = w16_gdi_object_of_type(GetStockObject(n), kW16ObjFont);
    ASSERT_NE(f, nullptr) << n;
    EXPECT_EQ(f->font.font_index, -1);
    EXPECT_EQ(f->font.logfont[0], 0);
  }

  const W16GdiObject* def = w16_gdi_object_of_type(GetStockObject(15), kW16ObjPalette);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->palette.count, 20);
  EXPECT_EQ(def->palette.mapped, 1);
  EXPECT_EQ(def->palette.map[9], 9);
  EXPECT_EQ(def->palette.map[10], 246);
  EXPECT_EQ(std::memcmp(&def->palette.entries[13 * 4], kStaticColours[13], 3), 0);

  EXPECT_EQ(DeleteObject(0x0E00), 1);
  EXPECT_NE(w16_gdi_object(0x0E00), nullptr) << "stock objects are never deleted";
}

TEST_F(W16Gdi, StockFontsTakeTheSystemFontWhenFontsExist) {
  w16_font_routines.system_font = []() -> int32_t { return 63; };
  w16_font_routines.fill_logfont = [](int32_t font, uint8_t* out) { out[0] = 16; out[18] = static_cast<uint8_t>(font); };
  w16_font_routines.match_font = [](const uint8_t* lf) -> int32_t { return lf[0] == 20 ? 4 : 63; };
  w16_gdi_start();
  const W16GdiObject* f = w16_gdi_object(GetStockObject(13));
  EXPECT_EQ(f->font.font_index, 63);
  EXPECT_EQ(f->font.logfont[0], 16);
  EXPECT_EQ(f->font.logfont[18], 63);

  const FarPtr lf = block(50);
  vm_write8(lf, 20);
  vm_write8(lf + 49, 0x5A);
  const uint16_t font = CreateFontIndirect(lf);
  const W16GdiObject* o = w16_gdi_object_of_type(font, kW16ObjFont);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->font.font_index, 4);
  EXPECT_EQ(o->font.logfont[49], 0x5A);
}

TEST_F(W16Gdi, CreationFunctions) {
  const uint16_t pen = CreatePen(7, -3, 0x01000005);
  ASSERT_EQ(pen, 0x4000);
  const W16GdiObject* p = w16_gdi_object_of_type(pen, kW16ObjPen);
  EXPECT_EQ(p->pen.style, 7) << "no validation";
  EXPECT_EQ(p->pen.width, -3);
  EXPECT_EQ(p->pen.colour, 0x01000005u);
  EXPECT_EQ(w16_gdi_object_of_type(CreateSolidBrush(0x123456), kW16ObjBrush)->brush.colour, 0x123456u);

  // A pattern brush repeats a 3 x 2 bitmap over its 8 x 8 cells and keeps its own copy.
  const FarPtr bits = block(8);
  put_bytes(bits, {1, 2, 3, 0, 4, 5, 6, 0});
  const uint16_t bm = CreateBitmap(3, 2, 1, 8, bits);
  const uint16_t brush = CreatePatternBrush(bm);
  const W16GdiObject* b = w16_gdi_object_of_type(brush, kW16ObjBrush);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->brush.style, 3);
  EXPECT_EQ(b->brush.mono_pattern, 0u);
  const uint8_t row0[8] = {1, 2, 3, 1, 2, 3, 1, 2};
  const uint8_t row7[8] = {4, 5, 6, 4, 5, 6, 4, 5};
  EXPECT_EQ(std::memcmp(b->brush.pattern, row0, 8), 0);
  EXPECT_EQ(std::memcmp(b->brush.pattern + 56, row7, 8), 0);
  w16_gdi_object(bm)->bitmap.pixels[0] = 9;
  EXPECT_EQ(b->brush.pattern[0], 1);
  const uint16_t mono = CreateBitmap(8, 8, 1, 1, 0);
  EXPECT_EQ(w16_gdi_object(CreatePatternBrush(mono))->brush.mono_pattern, 1u);
  EXPECT_EQ(CreatePatternBrush(pen), 0);

  // Palettes: 1 to 256 entries.
  EXPECT_EQ(CreatePalette(logpalette({{1, 2, 3, 0}}, 0xFFFF)), 0);
  EXPECT_EQ(CreatePalette(logpalette({{1, 2, 3, 0}}, 257)), 0);
  const FarPtr none = logpalette({{1, 2, 3, 0}});
  vm_write16(vm_far_add(none, 2), 0);
  EXPECT_EQ(CreatePalette(none), 0);
  const uint32_t created = delivered(kCoreEventCreatePalette);
  const uint16_t pal = CreatePalette(logpalette({{1, 2, 3, 4}, {5, 6, 7, 1}}));
  const W16GdiObject* q = w16_gdi_object_of_type(pal, kW16ObjPalette);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->palette.count, 2);
  EXPECT_EQ(q->palette.mapped, 0);
  EXPECT_EQ(q->palette.entries[7], 1);
  EXPECT_EQ(delivered(kCoreEventCreatePalette), created + 1);
  EXPECT_EQ(present_.last_palette.value1, 2u);
}

// A pattern brush is its bitmap's top-left 8 x 8 pixels, repeated across where the bitmap is
// narrower or shorter: each size against the pixel-by-pixel repetition.
TEST_F(W16Gdi, PatternBrushesRepeatSmallBitmapsAcrossTheirEightByEight) {
  for (const auto& [width, height] : {std::pair{1, 1}, {3, 2}, {7, 9}, {8, 8}, {9, 3}, {12, 12}}) {
    const uint16_t bm = CreateBitmap(static_cast<int16_t>(width), static_cast<int16_t>(height), 1, 8, 0);
    W16Bitmap& b = w16_gdi_object(bm)->bitmap;
    for (int32_t i = 0; i < width * height; ++i) b.pixels[i] = static_cast<uint8_t>(i * 5 + 1);
    const W16GdiObject* brush = w16_gdi_object_of_type(CreatePatternBrush(bm), kW16ObjBrush);
    ASSERT_NE(brush, nullptr);
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x)
        EXPECT_EQ(brush->brush.pattern[y * 8 + x], b.pixels[(y % height) * width + x % width])
            << width << " x " << height << " at " << x << ", " << y;
  }
}

TEST_F(W16Gdi, SelectingObjects) {
  const uint16_t dc = GetDC(0);
  const uint16_t pen = CreatePen(0, 1, 0);
  EXPECT_EQ(SelectObject(dc, pen), 0x0E0E);
  EXPECT_EQ(SelectObject(dc, GetStockObject(kW16WhitePen)), pen);
  EXPECT_EQ(SelectObject(dc, GetStockObject(kW16NullBrush)), 0x0E00);
  EXPECT_EQ(SelectObject(dc, GetStockObject(kW16AnsiVarFont)), 0x0E1A);
  EXPECT_EQ(SelectObject(0x3FFE, pen), 0);
  EXPECT_EQ(SelectObject(dc, 0x4FFE), 0);
  EXPECT_EQ(SelectObject(dc, GetStockObject(kW16DefaultPalette)), 0) << "palettes go through SelectPalette";

  // Bitmaps: memory DCs only, and one DC at a time.
  const uint16_t bm = CreateBitmap(4, 4, 1, 8, 0);
  EXPECT_EQ(SelectObject(dc, bm), 0);
  const uint16_t a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
  const uint16_t own_a = w16_dc_record(a)->own_bitmap;
  EXPECT_EQ(w16_gdi_object(own_a)->bitmap.selected_into, a);
  EXPECT_EQ(SelectObject(a, bm), own_a);
  EXPECT_EQ(w16_gdi_object(own_a)->bitmap.selected_into, 0);
  EXPECT_EQ(w16_gdi_object(bm)->bitmap.selected_into, a);
  EXPECT_EQ(SelectObject(b, bm), 0);
  EXPECT_EQ(w16_dc_record(b)->bitmap, w16_dc_record(b)->own_bitmap);
  EXPECT_EQ(w16_dc_record(a)->bitmap, bm);

  // SelectPalette reports the DC and its window and returns the old palette.
  const uint16_t pal = CreatePalette(logpalette({{1, 2, 3, 0}}));
  EXPECT_EQ(SelectPalette(dc, pen, 0), 0);
  EXPECT_EQ(SelectPalette(dc, pal, 1), 0x0E1E);
  EXPECT_EQ(present_.last_palette.event, kCoreEventSelectPalette);
  EXPECT_EQ(present_.last_palette.dc, dc);
  EXPECT_EQ(SelectPalette(dc, GetStockObject(kW16DefaultPalette), 0), pal);
}

TEST_F(W16Gdi, DeleteObjectRefusesWhatADcHolds) {
  const uint16_t dc = GetDC(0);
  const uint16_t brush = CreateSolidBrush(0xFF);
  SelectObject(dc, brush);
  EXPECT_EQ(DeleteObject(brush), 0);
  EXPECT_EQ(log_lines(host_, kW16DeleteSelectedText), 1u);
  SelectObject(dc, GetStockObject(kW16WhiteBrush));
  EXPECT_EQ(DeleteObject(brush), 1);
  EXPECT_EQ(w16_gdi_object(brush), nullptr);
  EXPECT_EQ(DeleteObject(brush), 0) << "already gone";

  const uint16_t pal = CreatePalette(logpalette({{1, 2, 3, 0}}));
  SelectPalette(dc, pal, 0);
  EXPECT_EQ(DeleteObject(pal), 0);
  SelectPalette(dc, GetStockObject(kW16DefaultPalette), 0);
  EXPECT_EQ(DeleteObject(pal), 1);

  // A bitmap is refused while its selected-into mark is set.
  const uint16_t mem = CreateCompatibleDC(0);
  const uint16_t bm = CreateBitmap(2, 2, 1, 1, 0);
  SelectObject(mem, bm);
  EXPECT_EQ(DeleteObject(bm), 0);
  EXPECT_EQ(log_lines(host_, kW16DeleteSelectedText), 3u);
  DeleteDC(mem);
  EXPECT_EQ(w16_gdi_object(bm)->bitmap.selected_into, 0);
  // The controller reads the bitmap inside the report, so it must still be there.
  static auto recorded = present_routines.emit_bitmap;
  static int16_t width_when_reported;
  recorded = present_routines.emit_bitmap;
  width_when_reported = -1;
  present_routines.emit_bitmap = [](uint16_t kind, uint16_t bitmap, uint16_t dc, const W16Rect* rect) {
    const W16GdiObject* o = w16_gdi_object_of_type(bitmap, kW16ObjBitmap);
    width_when_reported = o != nullptr ? o->bitmap.width : -1;
    recorded(kind, bitmap, dc, rect);
  };
  const uint32_t deleted = delivered(kCoreEventBitmap);
  EXPECT_EQ(DeleteObject(bm), 1);
  EXPECT_EQ(delivered(kCoreEventBitmap), deleted + 1);
  EXPECT_EQ(present_.last_bitmap.kind, kCoreBitmapDeleted);
  EXPECT_EQ(present_.last_bitmap.bitmap, bm);
  EXPECT_EQ(width_when_reported, 2) << "reported before it is freed";
}

TEST_F(W16Gdi, AMemoryDcNeverDeletesAnObjectThatReusedItsOwnBitmapsHandle) {
  // The game swaps the 1 x 1 bitmap out and deletes it; its handle is later handed out again.
  const uint16_t mem = CreateCompatibleDC(0);
  const uint16_t own = SelectObject(mem, CreateBitmap(4, 4, 1, 8, 0));
  ASSERT_EQ(DeleteObject(own), 1);
  uint16_t reused = 0;
  while (reused != own) {
    reused = CreateSolidBrush(0x00FF00);
    ASSERT_NE(reused, 0);
  }
  EXPECT_EQ(DeleteDC(mem), 1);
  const W16GdiObject* brush = w16_gdi_object(own);
  ASSERT_NE(brush, nullptr) << "the brush on the reused handle survives the DC";
  EXPECT_EQ(brush->type, kW16ObjBrush);
}

TEST_F(W16Gdi, ThePoolHoldsEightThousandOneHundredNinetyTwoObjects) {
  for (int32_t i = 0; i < 8192; ++i) ASSERT_NE(CreateSolidBrush(0), 0) << i;
  EXPECT_EQ(CreatePen(0, 1, 0), 0);
  EXPECT_EQ(CreateBitmap(1, 1, 1, 1, 0), 0);
  EXPECT_EQ(CreateCompatibleDC(0), 0) << "no room for its bitmap";
  EXPECT_EQ(w16_dc_live_count(), 0) << "the DC was given back";
  EXPECT_EQ(log_lines(host_, kW16GdiExhaustedText), 3u);
  EXPECT_EQ(DeleteObject(0x4000), 1);
  EXPECT_EQ(CreatePen(0, 1, 0), 0x4000);
}

// Objects made and deleted over and over (a brush from a bitmap per square) come back as fresh
// ones: every field of a new record and every pixel of a new bitmap zero whatever the deleted ones
// held, and the handles in the pool's own order.
TEST_F(W16Gdi, RemadeObjectsStartAsFreshOnesInThePoolsOrder) {
  const FarPtr bits = block(64);
  put_bytes(bits, std::vector<uint8_t>(64, 0x5A));
  std::vector<uint16_t> handles;
  for (int32_t round = 0; round < 3; ++round) {
    const uint16_t bm = CreateBitmap(8, 8, 1, 8, bits);
    const uint16_t brush = CreatePatternBrush(bm);
    ASSERT_NE(brush, 0);
    W16GdiObject* b = w16_gdi_object(bm);
    b->bitmap.dimension_x = 77;
    EXPECT_EQ(DeleteObject(bm), 1);
    EXPECT_EQ(DeleteObject(brush), 1);
    handles.insert(handles.end(), {bm, brush});

    // The same sizes again: a bitmap made without bits is all zero, a pen's record holds nothing
    // of the brush, the bitmap's dimension is not kept.
    const uint16_t blank = CreateBitmap(8, 8, 1, 8, 0);
    const W16Bitmap& fresh = w16_gdi_object(blank)->bitmap;
    EXPECT_EQ(std::vector<uint8_t>(fresh.pixels, fresh.pixels + 64), std::vector<uint8_t>(64, 0));
    EXPECT_EQ(fresh.dimension_x, 0);
    EXPECT_EQ(fresh.selected_into, 0);
    const uint16_t pen = CreatePen(0, 1, 0x10203);
    const W16GdiObject* p = w16_gdi_object(pen);
    W16GdiObject want;
    std::memset(&want, 0, sizeof want);
    want.type = kW16ObjPen;
    want.pen = W16Pen{.style = 0, .width = 1, .colour = 0x10203};
    EXPECT_EQ(std::memcmp(p, &want, sizeof want), 0) << "round " << round;
    EXPECT_EQ(DeleteObject(blank), 1);
    EXPECT_EQ(DeleteObject(pen), 1);
    handles.insert(handles.end(), {blank, pen});
  }
  // Fresh slots first, one after another, whatever records were at hand.
  for (size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(handles[i], 0x4000 + 2 * i) << i;
}

}  // namespace
