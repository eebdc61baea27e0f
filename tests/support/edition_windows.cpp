// The synthetic Windows edition's shell resources and font file.
#include "support/edition_windows.h"

#include <algorithm>
#include <utility>

#include "support/edition_glyphs.h"
#include "support/fnt_writer.h"
#include "support/game_rules.h"

const std::array<EditionMenuGroup, 8> kEditionMenuGroups = {{
    {"&Game", 101, 115},
    {"&Orders", 201, 208},
    {"&Views", 301, 318},
    {"&Advisors", 401, 406},
    {"&World", 501, 506},
    {"&Plans", 601, 606},
    {"&Map", 701, 709},
    {"&Help", 801, 803},
}};

namespace {

// The first popup's items read as a player expects them; the others are numbered.
// Commands 101-115 as the game handles them: saving, the two rates and the city finder by their
// keys, the eight option bits (105-112, checked by the game), revolution, retiring and the quit question.
constexpr std::array<const char*, 15> kGameItems = {
    "Save Game &As...\tCtrl+S", "&Tax Rate",   "&Luxuries",      "&Find City...", "Instant &Advice",
    "Auto&save",                "&End of Turn", "A&nimations",    "S&ound",        "Enemy &Moves",
    "&Descriptions",            "&Palace",      "&Revolution...", "&Retire",       "E&xit\tCtrl+Q"};

constexpr uint8_t kVirtKey = 0x01, kControl = 0x08;

// A 32 x 32 arrow with its point at the hot spot (0, 0): white inside a black edge, the rest
// transparent. The cursor's number less 128 is written in five black squares in the lower right,
// so that no two cursors look alike.
NePicture cursor_picture(uint16_t id) {
  NePicture p;
  p.bits = 1;
  p.palette = {0x000000, 0xFFFFFF};
  p.pixels.assign(32 * 32, 0);
  p.mask.assign(32 * 32, 1);
  const auto inside = [](int32_t x, int32_t y) { return (y < 16 && x <= y * 10 / 16) || (y >= 16 && y < 22 && x >= 4 && x <= 6); };
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 32; ++x) {
      if (!inside(x, y)) continue;
      const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      p.mask[y * 32 + x] = 0;
      p.pixels[y * 32 + x] = edge ? 0 : 1;
    }
  }
  const uint32_t number = id - kEditionFirstCursorId;
  for (uint32_t bit = 0; bit < 5; ++bit) {
    if ((number >> bit & 1) == 0) continue;
    for (int32_t dy = 0; dy < 2; ++dy)
      for (int32_t dx = 0; dx < 2; ++dx) {
        const int32_t at = (28 + dy) * 32 + static_cast<int32_t>(20 + 2 * bit) + dx;
        p.mask[at] = 0;
        p.pixels[at] = 0;
      }
  }
  return p;
}

// A blue disc in a yellow ring on a transparent ground, in the sixteen colours of the icon's palette.
NePicture icon_picture() {
  NePicture p;
  p.bits = 4;
  p.palette = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
               0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  p.pixels.assign(32 * 32, 0);
  p.mask.assign(32 * 32, 1);
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 32; ++x) {
      const int32_t d2 = (2 * x - 31) * (2 * x - 31) + (2 * y - 31) * (2 * y - 31);
      if (d2 > 30 * 30) continue;
      p.mask[y * 32 + x] = 0;
      p.pixels[y * 32 + x] = d2 > 24 * 24 ? 11 : 12;
    }
  }
  return p;
}

// Every printable character in the edition's own letters (support/edition_glyphs.h), as wide as
// its ink; the average width that of "x", as a font editor reckons it for a proportional face.
FntDesc font_desc(const EditionFontFace& f) {
  FntDesc d;
  d.face = f.face;
  d.pixel_height = f.pixel_height;
  d.ascent = static_cast<int16_t>(f.pixel_height - f.pixel_height / 4);
  d.points = static_cast<int16_t>(f.pixel_height * 3 / 4);
  int32_t widest = 0;
  for (int c = 32; c <= 126; ++c) {
    FntGlyph g = edition_glyph(static_cast<char>(c), d.pixel_height, d.ascent);
    widest = std::max(widest, g.width);
    d.glyphs.push_back({static_cast<uint8_t>(c), std::move(g)});
  }
  d.average_width = static_cast<int16_t>(edition_glyph('x', d.pixel_height, d.ascent).width);
  d.maximum_width = static_cast<int16_t>(widest);
  d.blank_width = edition_glyph(' ', d.pixel_height, d.ascent).width;
  return d;
}

}  // namespace

std::string edition_menu_item_text(uint16_t command) {
  const EditionMenuGroup& group = kEditionMenuGroups.at(command / 100 - 1);
  if (group.first == kEditionMenuGroups[0].first) return kGameItems.at(command - group.first);
  std::string title;
  for (const char* c = group.title; *c != 0; ++c)
    if (*c != '&') title += *c;
  return title + " " + std::to_string(command);
}

std::vector<NeMenuItem> edition_menu() {
  std::vector<NeMenuItem> bar;
  for (const EditionMenuGroup& g : kEditionMenuGroups) {
    std::vector<NeMenuItem> items;
    for (uint16_t id = g.first; id <= g.last; ++id) items.emplace_back(0, id, edition_menu_item_text(id));
    bar.emplace_back(0, 0, g.title, std::move(items));
  }
  return bar;
}

std::vector<NeAccel> edition_accelerators() {
  return {{kVirtKey | kControl, 'S', 101}, {kVirtKey | kControl, 'Q', 115},
          {kVirtKey, 0x70 /* F1 */, 801}};
}

void edition_add_shell_resources(NeWriter& writer, bool with_menu) {
  if (with_menu)
    writer.add_resource(NeWriterId::of(4), NeWriterId::of(kEditionMenuId), ne_menu_resource(edition_menu()));
  writer.add_resource(NeWriterId::of(9), NeWriterId::of(kEditionAcceleratorsId),
                      ne_accelerators(edition_accelerators()));
  for (uint16_t id = kEditionFirstCursorId; id <= kEditionLastCursorId; ++id)
    ne_add_cursor(writer, id, static_cast<uint16_t>(id - kEditionFirstCursorId + 1), 0, 0, cursor_picture(id));
  ne_add_icon(writer, kEditionIconId, kEditionLastCursorId - kEditionFirstCursorId + 2, {icon_picture()});
}

std::vector<EditionFontFace> edition_font_faces() {
  const std::string prefix = GameRules::kQorFontPrefix;
  std::vector<EditionFontFace> faces;
  for (int16_t i = 1; i <= 14; ++i)
    faces.push_back({prefix + "Show" + (i < 10 ? "0" : "") + std::to_string(i), static_cast<int16_t>(10 + 2 * (i % 7))});
  constexpr std::array<int16_t, 7> kBodyHeights = {8, 9, 10, 12, 14, 16, 20};
  for (size_t i = 0; i < kBodyHeights.size(); ++i)
    faces.push_back({prefix + "Text" + std::to_string(i + 1), kBodyHeights[i]});
  return faces;
}

std::vector<uint8_t> edition_fonts_fon() {
  std::vector<std::vector<uint8_t>> fonts;
  for (const EditionFontFace& f : edition_font_faces()) fonts.push_back(fnt_build(font_desc(f)));
  return fon_build(fonts);
}
