// The Modern pack of the chrome painters' tests: the style roles and atlases, and the assets and
// materials the painters find by name or palette index.
#include <string>

#include "support/modern_pack_writer.h"

namespace {

// w x h pixels from a colour function of (x, y).
template <typename F>
std::vector<uint32_t> paint_pack_pixels(int32_t w, int32_t h, F colour) {
  std::vector<uint32_t> p(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = colour(x, y);
  return p;
}

// A filled disc of the colour on transparency, radius r around the middle.
std::vector<uint32_t> paint_pack_disc(int32_t side, uint32_t colour, int32_t hole) {
  return paint_pack_pixels(side, side, [=](int32_t x, int32_t y) {
    const int32_t dx = 2 * x + 1 - side, dy = 2 * y + 1 - side, d = dx * dx + dy * dy;
    return d <= side * side && d >= hole * hole ? colour : 0u;
  });
}

}  // namespace

ModernPackStartup modern_pack_paint_style() {
  ModernPackStartup s;
  s.fonts.push_back(modern_pack_startup_font(90, modern_pack_block_letters(90, 40, 32, 24)));
  s.fonts.push_back(modern_pack_startup_font(92, modern_pack_block_letters(92, 36, 28, 20)));
  auto add = [&](const std::string& role, int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
    s.images.push_back({role, {"startup/" + role + ".png", modern_pack_png(w, h, pixels)}});
  };
  // Brown darkening downwards, the same in every column.
  add("style/menubar", 64, 64, paint_pack_pixels(64, 64, [](int32_t, int32_t y) {
        const uint32_t v = static_cast<uint32_t>(0x50 - y / 2);
        return 0xFF000000u | v << 16 | (v * 7 / 8) << 8 | v * 5 / 8;
      }));
  add("style/sidebar", 16, 16, paint_pack_pixels(16, 16, [](int32_t x, int32_t y) {
        return ((x / 8 + y / 8) % 2 == 0) ? 0xFF2A3A30u : 0xFF34463Au;
      }));
  add("style/water", 128, 128, paint_pack_pixels(128, 128, [](int32_t x, int32_t y) {
        return ((y + (x / 16 % 2) * 8) / 16 % 2 == 0) ? 0xFF1E4A78u : 0xFF2C6090u;
      }));
  const uint32_t icons[] = {0xFFE04040u, 0xFF00FF00u, 0xFF4060FFu, 0xFFFFFFFFu};
  for (int32_t i = 0; i < 4; ++i) add("style/menu-icon/" + std::to_string(i), 16, 16, std::vector<uint32_t>(256, icons[i]));
  add("style/hourglass", 16, 16, paint_pack_pixels(16, 16, [](int32_t x, int32_t y) {
        const int32_t d = y < 8 ? y : 15 - y;
        return x >= d && x < 16 - d ? 0xFFE8C040u : 0u;
      }));
  add("style/coins", 16, 16, paint_pack_disc(16, 0xFFF0D020u, 0));
  add("style/laurel", 32, 32, paint_pack_disc(32, 0xFF3C9040u, 22));
  return s;
}

void modern_pack_paint_assets(ModernPackWriter& w) {
  w.add(kModernPaintUnitSheet, modern_pack_png(20, 20, paint_pack_pixels(20, 20, [](int32_t x, int32_t y) {
          return x > 3 && x < 16 && y > 1 && y < 18 - (x > 9 ? x - 9 : 9 - x) / 2 ? 0xFFE07020u : 0u;
        })));
  w.add(kModernPaintUnit, modern_pack_png_solid(20, 20, 0xFF8090A0u));
  w.add("c__icon__citizen__2.png", modern_pack_png(8, 16, paint_pack_pixels(8, 16, [](int32_t x, int32_t y) {
          return (y < 5 && x > 1 && x < 6) || (y >= 6 && x > 0 && x < 7) ? 0xFFF0A0C0u : 0u;
        })));
  w.add(kModernPaintResearch, modern_pack_png(16, 16, paint_pack_disc(16, 0xFF60B0FFu, 0)));
  w.add(kModernPaintWarming, modern_pack_png(16, 16, paint_pack_disc(16, 0xFFFF5030u, 0)));
  w.add("material32.png", modern_pack_png(8, 8, paint_pack_pixels(8, 8, [](int32_t x, int32_t y) {
          return (x + y) % 4 < 2 ? 0xFF5A4630u : 0xFF4A3824u;
        })));
  w.add("material7.png", modern_pack_png(4, 4, paint_pack_pixels(4, 4, [](int32_t x, int32_t y) {
          return (x / 2 + y / 2) % 2 == 0 ? 0xFF703070u : 0xFF502050u;
        })));
  std::string members = R"("assets":[)";
  int32_t pic = 1;
  for (const char* f : {kModernPaintUnitSheet, kModernPaintUnit, "c__icon__citizen__2.png", kModernPaintResearch,
                        kModernPaintWarming})
  {
    members += std::string(pic == 1 ? "" : ",") + R"({"pic":)" + std::to_string(pic) + R"(,"file":")" + f +
               R"(","x":0,"y":0,"w":20,"h":20})";
    ++pic;
  }
  members += R"(],"materials":[{"index":32,"file":"material32.png"},{"index":7,"file":"material7.png"}],)";
  w.manifest.insert(1, members);
}
